/*
 * Draws a modal checklist of discovered PDFs and hands the chosen ones to the view model as local
 * paths. The set of chosen URLs is the single source of truth: check marks, the count, the "Select
 * All" box and the import button are all derived from it in one update step. Clicks and the Space
 * key reach that set through a callback, and the row painter reads back only the check state
 * stored on each item. Opening and closing follow the view model's flag, and closing the dialog in
 * turn clears that flag.
 */
#include "ui/ImportPickerView.h"

#include "library/LibraryViewModel.h"
#include "ui/AccentColor.h"
#include "ui/DocumentSymbol.h"
#include "ui/ViewStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <functional>

namespace quarrylume {

namespace {

// Each row's item carries its full URL under this role, which is how painting, toggling and
// refreshing tell which file a row stands for.
constexpr int URL_ROLE = Qt::UserRole + 1;
constexpr QRgb CHOSEN_GREEN = qRgb(0x34, 0xc7, 0x59);

// One discovered file: the check box, the document symbol, the file name over
// its folder (elided at the start, so that its end stays visible) and, while
// chosen, a green check mark. The check box only shows the state: a click
// anywhere on the row toggles it.
class ImportRowDelegate final : public QStyledItemDelegate {
public:
    static constexpr int VERTICAL_PADDING = 4;
    static constexpr int SPACING = 12;
    static constexpr int SYMBOL_SIZE = 24;
    static constexpr int MIN_WIDTH = 240;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The list stretches each row to its viewport, so only the narrowest
    // useful row is asked for: a width taken from the viewport itself is the
    // one before a vertical scroll bar takes its share.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The 2 is the gap between the two lines of text, the same one paint() uses. With texts 30
        // high a row is 8 + 30 + 4 = 42 high; with texts below 24 the symbol decides and it is 8 +
        // 24 + 4 = 36.
        const int texts = QFontMetrics(viewstyle::headline()).height() + 2 + QFontMetrics(viewstyle::caption()).height();
        return {MIN_WIDTH, 2 * VERTICAL_PADDING + std::max(SYMBOL_SIZE, texts) + 4};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QUrl url = index.data(URL_ROLE).toUrl();
        const bool chosen = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // The qualified assignment copies just the common part of the option, such as rect,
            // state and palette; the background colour belongs to the focus option itself and is
            // set separately.
            focus.QStyleOption::operator=(option);
            focus.backgroundColor = option.palette.color(QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }

        // What is still free in the row. Each element takes its share and shrinks it, so the
        // drawing order matters and the texts come last. In a row 500 wide at x 0 with a 16 wide
        // indicator, it starts as 8 to 491, begins at 35 after the box and at 71 after the symbol.
        QRect rest = option.rect.adjusted(8, VERTICAL_PADDING, -8, -VERTICAL_PADDING);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled | (chosen ? QStyle::State_On : QStyle::State_Off);
        const QSize boxSize(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
        box.rect = QRect(QPoint(rest.left(), rest.center().y() - boxSize.height() / 2), boxSize);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
        rest.setLeft(box.rect.right() + SPACING);

        const QRectF symbol(rest.left(), rest.center().y() - SYMBOL_SIZE / 2.0, SYMBOL_SIZE, SYMBOL_SIZE);
        paintDocumentSymbol(*painter, symbol, QColor(ACCENT_COLOR), true);
        rest.setLeft(int(symbol.right()) + SPACING);

        // The mark takes its room from the right before the texts are measured, so that they are
        // elided short of it. In the same 500 wide row the mark starts at 473 and the texts end at
        // 461, leaving them 391 instead of 421.
        if (chosen) {
            const QRectF mark(rest.right() - 18, rest.center().y() - 9, 18, 18);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(CHOSEN_GREEN));
            painter->drawEllipse(mark);
            QPainterPath tick;
            tick.moveTo(mark.left() + 5, mark.center().y());
            tick.lineTo(mark.left() + 8, mark.center().y() + 3.5);
            tick.lineTo(mark.right() - 4.5, mark.top() + 6);
            painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
            rest.setRight(int(mark.left()) - SPACING);
        }

        const QFont name = viewstyle::headline();
        const QFont folder = viewstyle::caption();
        const QFontMetrics nameMetrics(name);
        const QFontMetrics folderMetrics(folder);
        const int textHeight = nameMetrics.height() + 2 + folderMetrics.height();
        const int top = rest.center().y() - textHeight / 2;
        painter->setFont(name);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(rest.left(), top, rest.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(url.fileName(), Qt::ElideRight, rest.width()));
        painter->setFont(folder);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(QRect(rest.left(), top + nameMetrics.height() + 2, rest.width(), folderMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, ImportPickerView::elidedFolder(url, folderMetrics, rest.width()));
        painter->restore();
    }
};

// The checklist: a click on a row, or Space on the current row, toggles it.
class ImportRowList final : public QListWidget {
public:
    ImportRowList(std::function<void(const QUrl &)> toggle, QWidget *parent)
        : QListWidget(parent), m_toggle(std::move(toggle))
    {
        // The list changes no state of its own on a click; it only reports the URL through the
        // callback, and the new check state comes back from the view.
        connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { toggleItem(item); });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Space with a modifier held, like every other key, keeps the list's usual handling.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            toggleItem(currentItem());
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    void toggleItem(QListWidgetItem *item)
    {
        // There is no current item in an empty list, so Space may arrive here with null.
        if (item)
            m_toggle(item->data(URL_ROLE).toUrl());
    }

    std::function<void(const QUrl &)> m_toggle;
};

} // namespace

// Builds the widgets as children of the dialog, then connects the signals, and finally runs both
// update slots once by hand, since the view model may already hold files or a raised flag from
// before the connections existed.
ImportPickerView::ImportPickerView(LibraryViewModel &vm, QWidget *window)
    : QDialog(window), m_vm(&vm), m_selectAll(new QCheckBox(this)),
      m_rows(new ImportRowList([this](const QUrl &url) { toggleRow(url); }, this)),
      m_count(new QLabel(this)), m_cancel(new QPushButton(tr("Cancel"), this)),
      m_import(new QPushButton(tr("Import Selected"), this))
{
    setWindowTitle(tr("Import Review"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(WIDTH, HEIGHT);

    auto *title = new QLabel(tr("Import Review"), this);
    QFont titleFont = viewstyle::headline();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    auto *subtitle = new QLabel(tr("Select which of the discovered PDFs you want to add to your library."), this);
    subtitle->setFont(viewstyle::subheadline());
    viewstyle::makeSecondary(*subtitle);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(16, 14, 16, 14);
    header->setSpacing(4);
    header->addWidget(title);
    header->addWidget(subtitle);

    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    QFont selectAllFont = viewstyle::subheadline();
    selectAllFont.setBold(true);
    m_selectAll->setFont(selectAllFont);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setItemDelegate(new ImportRowDelegate(m_rows));
    // Being chosen is a matter of m_selected, not of the list's own selection, which is therefore
    // turned off.
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate's size hint does not depend on the row.
    m_rows->setUniformItemSizes(true);
    m_rows->setMouseTracking(true);
    auto *list = new QVBoxLayout;
    list->setContentsMargins(12, 8, 12, 0);
    list->setSpacing(8);
    list->addWidget(m_selectAll);
    list->addWidget(m_rows, 1);

    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setFont(viewstyle::subheadline());
    viewstyle::makeSecondary(*m_count);
    // Push buttons in a dialog are auto-default, so a focused Cancel would otherwise take Return
    // away from "Import Selected".
    m_cancel->setAutoDefault(false);
    m_import->setObjectName(QStringLiteral("importSelected"));
    m_import->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 12, 16, 12);
    bottom->addWidget(m_count);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_import);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(viewstyle::divider(this));
    layout->addLayout(list, 1);
    layout->addWidget(viewstyle::divider(this));
    layout->addLayout(bottom);

    // Listens to clicked rather than toggled: updateSelectionState() calls setChecked(), which
    // emits toggled, and that must not be taken for a request to select or clear everything.
    connect(m_selectAll, &QCheckBox::clicked, this, &ImportPickerView::setAllSelected);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_import, &QPushButton::clicked, this, &ImportPickerView::confirmImport);
    // Emitted after accept() as well as reject(), so each way of closing through them clears the
    // flag. The dialog is already hidden by then, so the flag's change does not make
    // presentOrDismiss() reject it again.
    connect(this, &QDialog::finished, this, [this] {
        if (m_vm)
            m_vm->setShowImportPicker(false);
    });
    connect(&vm, &LibraryViewModel::showImportPickerChanged, this, &ImportPickerView::presentOrDismiss);
    connect(&vm, &LibraryViewModel::discoveredPDFsChanged, this, &ImportPickerView::rebuildRows);
    rebuildRows();
    presentOrDismiss();
}

// Compares the flag with the visibility and acts only where they differ, so repeated notifications
// do no harm.
void ImportPickerView::presentOrDismiss()
{
    if (!m_vm)
        return;
    if (m_vm->showImportPicker() && !isVisible()) {
        // Every discovered file starts out chosen, whatever was chosen last time.
        setAllSelected(true);
        // Returns at once; the outcome arrives through the finished signal.
        open();
    } else if (!m_vm->showImportPicker() && isVisible()) {
        reject();
    }
}

// Recreates the rows but leaves the chosen set alone; updateSelectionState() then gives the new
// items their check states.
void ImportPickerView::rebuildRows()
{
    m_rows->clear();
    if (m_vm) {
        for (const QUrl &url : m_vm->discoveredPDFs()) {
            auto *item = new QListWidgetItem(url.fileName(), m_rows);
            item->setData(URL_ROLE, url);
            // Not user-checkable, so the list cannot change a check state by itself and bypass
            // m_selected.
            item->setFlags(Qt::ItemIsEnabled);
            item->setToolTip(url.path());
        }
    }
    updateSelectionState();
}

void ImportPickerView::toggleRow(const QUrl &url)
{
    // remove() tells whether the URL was in the set: if it was, it is now unchosen, otherwise it
    // gets added.
    if (!m_selected.remove(url))
        m_selected.insert(url);
    updateSelectionState();
}

bool ImportPickerView::allSelected() const
{
    // Compares counts only, which presumes that the chosen URLs are among the discovered ones. 3
    // of 3 gives true and 2 of 3 false; 0 of 0 is false too, so an empty list leaves "Select All"
    // unchecked.
    const qsizetype discovered = m_vm ? m_vm->discoveredPDFs().size() : 0;
    return discovered != 0 && m_selected.size() == discovered;
}

void ImportPickerView::setAllSelected(bool on)
{
    m_selected.clear();
    if (on && m_vm) {
        for (const QUrl &url : m_vm->discoveredPDFs())
            m_selected.insert(url);
    }
    updateSelectionState();
}

// Brings every widget in line with m_selected. Whatever changes the set or the rows has to end
// here, or the display goes stale.
void ImportPickerView::updateSelectionState()
{
    const qint64 discovered = m_vm ? m_vm->discoveredPDFs().size() : 0;
    m_selectAll->setText(tr("Select All (%1 new PDFs found)").arg(QString::number(discovered)));
    m_selectAll->setChecked(allSelected());
    m_count->setText(tr("%1 selected").arg(QString::number(qint64(m_selected.size()))));
    m_import->setEnabled(!m_selected.isEmpty());
    for (int row = 0; row < m_rows->count(); ++row) {
        QListWidgetItem *item = m_rows->item(row);
        item->setData(Qt::CheckStateRole,
                      m_selected.contains(item->data(URL_ROLE).toUrl()) ? Qt::Checked : Qt::Unchecked);
    }
}

QString ImportPickerView::elidedFolder(const QUrl &url, const QFontMetrics &metrics, int width)
{
    // "/home/a/papers/x.pdf" becomes "/home/a/papers", while a file directly in the root shows
    // "/".
    const QString path = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash).path();
    return metrics.elidedText(path.isEmpty() ? QStringLiteral("/") : path, Qt::ElideLeft, width);
}

void ImportPickerView::confirmImport()
{
    // The button is disabled while nothing is chosen, but this method is public and can be called
    // without it.
    if (m_selected.isEmpty())
        return;
    // The paths come out in the set's order, which is unspecified and need not match the rows.
    QStringList paths;
    paths.reserve(m_selected.size());
    for (const QUrl &url : std::as_const(m_selected))
        paths.append(url.toLocalFile());
    // Closing first means that the finished handler has already cleared showImportPicker when the
    // import starts.
    accept();
    if (m_vm)
        m_vm->startImport(paths);
}

} // namespace quarrylume
