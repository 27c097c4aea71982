/*
 * Draws a faint ring with a brighter arc that a timer moves round, and runs that timer only
 * between the show and hide events.
 */
#include "ui/BusyIndicator.h"

#include <QPainter>

namespace quarrylume {

BusyIndicator::BusyIndicator(int side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setFixedSize(side, side);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // With 30 degrees every 40 ms, a full turn takes 12 steps, or about half a second.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the size but stays at least 1.5 wide: side 16 gives 2, side 8 gives
    // 1.5 instead of 1.
    const qreal pen = std::max(1.5, m_side / 8.0);
    const QRectF arc = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(arc);
    painter.setPen(QPen(palette().color(QPalette::WindowText), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise when positive. The minus sign
    // makes the arc spin clockwise; it spans 100 degrees.
    painter.drawArc(arc, -m_angle * 16, 100 * 16);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

} // namespace quarrylume
