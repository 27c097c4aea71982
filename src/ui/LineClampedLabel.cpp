#include "ui/LineClampedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quarrylume {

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
    update();
}

QStringList LineClampedLabel::linesFor(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // Line breaks of the text stay breaks; QTextLayout knows only the separator.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font());
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString shown = text.mid(line.textStart(), line.textLength());
        if (lines.size() == m_maximumLines - 1 && line.textStart() + line.textLength() < text.size()) {
            // The last line allowed takes the rest of the text, elided.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width));
            break;
        }
        if (shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        lines.append(shown);
    }
    layout.endLayout();
    return lines;
}

int LineClampedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qsizetype count = linesFor(width - margins.left() - margins.right()).size();
    return int(count) * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize LineClampedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &paragraph : m_text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize LineClampedLabel::minimumSizeHint() const
{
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
