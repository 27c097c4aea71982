/*
 * Builds a tag's label and remove button in one row and paints a tinted capsule behind them.
 */
#include "ui/TagChip.h"

#include "reader/ThemeIcon.h"
#include "ui/ViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace quarrylume {

namespace {

constexpr int SYMBOL_SIZE = 8;

} // namespace

TagChip::TagChip(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_removeButton(new QToolButton(this))
{
    auto *name = new QLabel(this);
    // Without this, QLabel would guess the format and could render a tag such as "<b>x</b>" as
    // markup.
    name->setTextFormat(Qt::PlainText);
    name->setText(label);
    name->setFont(viewstyle::caption());

    // The member has the base type; auto-raise exists only on QToolButton.
    auto *remove = static_cast<QToolButton *>(m_removeButton);
    remove->setObjectName(QStringLiteral("removeTagButton"));
    remove->setAutoRaise(true);
    remove->setIcon(themeIcon({QStringLiteral("window-close-symbolic")}, QStyle::SP_TitleBarCloseButton));
    remove->setIconSize(QSize(SYMBOL_SIZE, SYMBOL_SIZE));
    // Leaves 2 pixels around the icon on each side: 8 + 4 = 12.
    remove->setFixedSize(SYMBOL_SIZE + 4, SYMBOL_SIZE + 4);
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    remove->setAccessibleName(tr("Remove tag"));
    remove->setCursor(Qt::ArrowCursor);
    connect(remove, &QToolButton::clicked, this, &TagChip::removeRequested);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    // Holds the chip at its size hint, so a surrounding layout cannot stretch the capsule.
    row->setSizeConstraint(QLayout::SetFixedSize);
}

void TagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the capsule's edge.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height makes the ends semicircles: a chip 24 pixels high has a capsule of 23 and a
    // radius of 11.5.
    const qreal radius = capsule.height() / 2;
    painter.setPen(QPen(viewstyle::accent(*this, 0.4), 1));
    painter.setBrush(viewstyle::accent(*this, 0.15));
    painter.drawRoundedRect(capsule, radius, radius);
}

} // namespace quarrylume
