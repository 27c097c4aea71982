/*
 * Draws wrapped text whose height depends on the width. Measuring and painting both take their
 * lines from linesFor(), so the height reported to a layout fits what is drawn. The lines are
 * computed anew on each call; a change that can alter their number therefore needs
 * updateGeometry() as well as update().
 */
#include "ui/LineClampedLabel.h"

#include "reader/ClampedLines.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace quarrylume {

// A maximum below 1 counts as 1, so a label made with 0 still allows one line.
LineClampedLabel::LineClampedLabel(int maximumLines, QWidget *parent)
    : QWidget(parent), m_maximumLines(std::max(1, maximumLines))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineClampedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void LineClampedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    // Alignment moves the lines but does not change their number, so a repaint is enough.
    update();
}

QStringList LineClampedLabel::linesFor(int width) const
{
    return clampedLines(m_text, font(), width, m_maximumLines);
}

int LineClampedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qsizetype count = linesFor(width - margins.left() - margins.right()).size();
    // Two lines at a spacing of 18, with margins of 4 above and below, give 2 * 18 + 4 + 4 = 44.
    return int(count) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize LineClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // The preferred width is that of the longest paragraph left unwrapped.
    for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize LineClampedLabel::minimumSizeHint() const
{
    // Width 0 sets no lower limit on narrowing, while the height is the one needed at the current
    // width.
    return QSize(0, heightForWidth(width()));
}

void LineClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect content = contentsRect();
    const int lineSpacing = QFontMetrics(font()).lineSpacing();
    int y = content.top();
    for (const QString &line : linesFor(content.width())) {
        // The text is already split into lines, so TextSingleLine keeps drawText from breaking it
        // again.
        painter.drawText(QRect(content.left(), y, content.width(), lineSpacing),
                         int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
}

void LineClampedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace quarrylume
