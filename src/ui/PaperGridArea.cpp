/*
 * Joins one model with one grid and stacks the grid with a placeholder, so that one of the two is
 * visible at a time. Card signals carry a paper id, which is looked up as a row when the signal is
 * handled; an id the model does not know is ignored. A click sets the selection in the view model,
 * and the mark on the card follows from that model's change signal, not from the click itself.
 */
#include "ui/PaperGridArea.h"

#include "library/LibraryViewModel.h"
#include "ui/CoverCache.h"
#include "ui/PaperGridItemDelegate.h"
#include "ui/PaperGridItemMenu.h"
#include "ui/PaperGridPlaceholder.h"
#include "ui/PaperGridView.h"
#include "ui/PaperListModel.h"

#include <QGuiApplication>
#include <QMenu>
#include <QStackedLayout>

namespace quarrylume {

// The initializer of m_grid reads m_model and m_covers, so both must stay declared before it. A
// cache created here is a child of this area and goes with it, while one passed in is not taken
// over.
PaperGridArea::PaperGridArea(LibraryViewModel &vm, WindowOpener &opener, CoverCache *covers, bool withPassages,
                             QWidget *parent)
    : QWidget(parent), m_vm(&vm), m_opener(opener),
      m_covers(covers ? covers
                      : new CoverCache(QSize(PaperGridItemDelegate::COVER_WIDTH, PaperGridItemDelegate::COVER_HEIGHT),
                                       qApp->devicePixelRatio(), PaperGridItemDelegate::CORNER_RADIUS,
                                       CoverCache::DEFAULT_BUDGET_BYTES, this)),
      m_model(new PaperListModel(this)), m_grid(new PaperGridView(*m_model, *m_covers, withPassages, this)),
      m_placeholder(new PaperGridPlaceholder(this)), m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_grid);
    m_stack->addWidget(m_placeholder);

    const auto markSelection = [this] {
        if (!m_vm)
            return;
        const std::optional<Paper> &selected = m_vm->selectedPaper();
        m_model->setSelectedId(selected ? std::optional<QString>(selected->id) : std::nullopt);
    };
    connect(&vm, &LibraryViewModel::selectedPaperChanged, this, markSelection);
    // A paper selected before this view existed sends no signal any more, so it is marked here.
    markSelection();
    connect(m_grid, &PaperGridView::cardClicked, this, &PaperGridArea::selectCard);
    connect(m_grid, &PaperGridView::cardDoubleClicked, this, [this](const QString &paperId) {
        if (const int row = m_model->rowOf(paperId); row >= 0)
            openCard(row);
    });
    connect(m_grid, &PaperGridView::cardMenuRequested, this, &PaperGridArea::showCardMenu);
}

PaperGridArea::~PaperGridArea() = default;

bool PaperGridArea::showsGrid() const
{
    return m_stack->currentWidget() == m_grid;
}

void PaperGridArea::showGrid()
{
    m_stack->setCurrentWidget(m_grid);
}

void PaperGridArea::showPlaceholder()
{
    m_stack->setCurrentWidget(m_placeholder);
}

void PaperGridArea::selectCard(const QString &paperId)
{
    const int row = m_model->rowOf(paperId);
    if (m_vm && row >= 0)
        m_vm->setSelectedPaper(m_model->entry(row).paper);
}

void PaperGridArea::showCardMenu(const QString &paperId, const QPoint &globalPos)
{
    const int row = m_model->rowOf(paperId);
    if (!m_vm || row < 0)
        return;
    // popup() returns at once with the menu still open, so the menu has to outlive this call.
    makePaperCardMenu(*m_vm, m_model->entry(row).paper, this)->popup(globalPos);
}

} // namespace quarrylume
