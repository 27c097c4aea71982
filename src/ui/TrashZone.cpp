/*
 * Accepts papers dragged onto it and hands a dropped one to the view model for confirmation.
 * Whether a drag is over the zone is stored in the view model, not here: the drag handlers set it,
 * its change signal triggers a repaint, and paintEvent() reads it to draw the outline.
 */
#include "ui/TrashZone.h"

#include "library/LibraryViewModel.h"
#include "reader/ThemeIcon.h"
#include "ui/PaperMimeData.h"
#include "ui/ViewStyle.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quarrylume {

namespace {

constexpr int VERTICAL_PADDING = 10;
constexpr int OUTLINE_WIDTH = 2;
constexpr int OUTLINE_INSET = 2;
constexpr qreal OUTLINE_RADIUS = 6;

} // namespace

TrashZone::TrashZone(LibraryViewModel &vm, QWidget *parent) : QWidget(parent), m_vm(vm)
{
    setAcceptDrops(true);
    // The height stays at the size hint, so the zone does not take space from the list above it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QFont caption = viewstyle::caption();
    auto *icon = new QLabel(this);
    // Sizes the icon to the height of the caption text beside it.
    const int iconSize = QFontMetrics(caption).height();
    icon->setPixmap(themeIcon({QStringLiteral("user-trash")}, QStyle::SP_TrashIcon).pixmap(iconSize, iconSize));
    auto *label = new QLabel(tr("Remove from Library"), this);
    label->setFont(caption);
    viewstyle::makeSecondary(*label);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, VERTICAL_PADDING, 0, VERTICAL_PADDING);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch();

    // update() is overloaded; qOverload<>() picks the one without arguments.
    connect(&m_vm, &LibraryViewModel::trashTargetedChanged, this, qOverload<>(&QWidget::update));
}

void TrashZone::dragEnterEvent(QDragEnterEvent *event)
{
    // Refused before the flag is set, so a drag without a paper does not show the outline.
    if (!paperFromMimeData(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_vm.setTrashTargeted(true);
}

void TrashZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_vm.setTrashTargeted(false);
    event->accept();
}

void TrashZone::dropEvent(QDropEvent *event)
{
    // Qt sends no leave event after a drop, so the flag is cleared here. Doing it first also
    // removes the outline when the data turns out to hold no paper.
    m_vm.setTrashTargeted(false);
    const std::optional<Paper> paper = paperFromMimeData(event->mimeData());
    if (!paper) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_vm.setConfirmDeletePaper(*paper); // nothing is removed until the alert is confirmed
}

void TrashZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), viewstyle::secondary(*this, 0.05));
    if (!m_vm.trashTargeted())
        return;
    // The 2-point line is centred on a shape inset by 2 points.
    const qreal inset = OUTLINE_INSET;
    // With a width of 2 the line covers 1 to 3 points from the widget's edge, so it is not
    // clipped.
    painter.setPen(QPen(Qt::red, OUTLINE_WIDTH));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), OUTLINE_RADIUS, OUTLINE_RADIUS);
}

} // namespace quarrylume
