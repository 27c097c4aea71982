/*
 * Wraps text by having QTextLayout place one line after another and copying the slice of the
 * string each line covers. If text remains at the last line allowed, that line is made from all
 * the remaining text, cut to the width.
 */
#include "reader/ClampedLines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace quarrylume {

namespace {

constexpr QChar ELLIPSIS(0x2026);

QString withoutTrailingBlanks(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

QStringList clampedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    // QTextLayout breaks lines only at the separator, not at a line feed.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Setting the width decides where the line breaks, so it must come before the line's
        // length is read.
        line.setLineWidth(width);
        const bool textLeftOver = line.textStart() + line.textLength() < laidOut.size();
        // With maxLines 0 this is never true, since the left side is at least 1; that is how 0
        // means no limit.
        if (lines.size() + 1 == maxLines && textLeftOver) {
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            // The ellipsis is appended first so that it shows even when the rest fits once its
            // breaks are spaces: "a\nb" in one wide line gives "a b…".
            lines.append(QFontMetrics(font).elidedText(withoutTrailingBlanks(rest) + ELLIPSIS, Qt::ElideRight, width));
            break;
        }
        lines.append(withoutTrailingBlanks(laidOut.mid(line.textStart(), line.textLength())));
    }
    layout.endLayout();
    return lines;
}

} // namespace quarrylume
