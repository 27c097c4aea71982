/*
 * Stacks a header, a divider and the details of one paper, and passes each changed paper to both
 * header and details. m_paper holds the last value passed on.
 */
#include "ui/PaperDetailPanel.h"

#include "ui/DetailsView.h"
#include "ui/PaperHeader.h"

#include <QFrame>
#include <QVBoxLayout>

namespace quarrylume {

PaperDetailPanel::PaperDetailPanel(LibraryViewModel &vm, const Paper &paper, DetailPanelServices services,
                                   QWidget *parent)
    : QWidget(parent), m_paper(paper), m_header(new PaperHeader(paper)),
      m_details(new DetailsView(vm, paper, std::move(services)))
{
    setMinimumWidth(MINIMUM_WIDTH);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(16, 16, 16, 8);
    headerBox->addWidget(m_header);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header and the details were created without a parent; joining this panel's layout makes
    // the panel their owner.
    column->addLayout(headerBox);
    column->addWidget(divider);
    column->addWidget(m_details, 1);
}

void PaperDetailPanel::setPaper(const Paper &paper)
{
    // An equal paper ends here, so neither child is refreshed without need.
    if (paper == m_paper)
        return;
    m_paper = paper;
    m_header->setPaper(paper);
    m_details->setPaper(paper);
}

QSize PaperDetailPanel::sizeHint() const
{
    return QSize(IDEAL_WIDTH, QWidget::sizeHint().height());
}

} // namespace quarrylume
