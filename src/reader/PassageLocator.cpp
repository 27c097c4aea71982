/*
 * Finds a passage on one page and returns it as a selection, keeping no state between calls.
 * locatePassage first looks for the whole text; if that gives no selection, it splits the text
 * into words, collects where each one occurs and picks the tightest group around an occurrence of
 * the first word found. Text positions are offsets into the page text, while closeness is measured
 * between the selections' boxes on the page.
 */
#include "reader/PassageLocator.h"

#include "model/TextRules.h"
#include "reader/InsensitiveTextSearch.h"

#include <QStringView>

#include <cmath>
#include <limits>

namespace quarrylume::passage {

namespace {

// An unpaired surrogate is returned as its own value instead of being joined to its neighbour. The
// index must lie inside the text.
char32_t codePointAt(QStringView text, qsizetype index)
{
    if (text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[index], text[index + 1]);
    return text[index].unicode();
}

qsizetype codePointLength(char32_t c)
{
    // Matches what codePointAt consumed: 2 units for a joined pair, 1 for everything else,
    // unpaired surrogates included. Loops that step by this value never land inside a pair.
    return c > 0xFFFF ? 2 : 1;
}

// Splits at every white-space or line-break character; consecutive separators give empty pieces.
QStringList piecesBetweenWhitespace(QStringView text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        const qsizetype length = codePointLength(c);
        if (text::isWhitespace(c)) {
            pieces.append(text.mid(start, i - start).toString());
            start = i + length;
        }
        i += length;
    }
    // The last piece is added even when empty, so empty text gives one empty piece. "a  b" gives
    // "a", "" and "b"; significantWords drops the empty ones by length.
    pieces.append(text.mid(start).toString());
    return pieces;
}

// Strips the ends only, so "(well-known)," becomes "well-known" with its hyphen kept. A piece
// without letters or digits, such as "...", ends up empty.
QString trimmedToAlphanumerics(QStringView piece)
{
    qsizetype begin = 0;
    qsizetype end = piece.size();
    while (begin < end) {
        const char32_t c = codePointAt(piece, begin);
        if (text::isAlphanumeric(c))
            break;
        begin += codePointLength(c);
    }
    while (end > begin) {
        // Going backwards, a pair is met at its low half, so the unit before it is checked too.
        // The bound on begin keeps the test from looking at units already trimmed off the front.
        const bool pair = end - 2 >= begin && piece[end - 1].isLowSurrogate() && piece[end - 2].isHighSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(piece[end - 2], piece[end - 1]) : piece[end - 1].unicode();
        if (text::isAlphanumeric(c))
            break;
        end -= pair ? 2 : 1;
    }
    return piece.mid(begin, end - begin).toString();
}

QList<pdf::Selection> occurrences(const QString &word, const pdf::Document &document, int pageIndex,
                                  const QString &pageText)
{
    QList<pdf::Selection> selections;
    for (const TextRange &range : insensitive::findAll(pageText, word)) {
        // A match for which the document gives no selection is left out, so the result can be
        // shorter than the list of matches.
        if (std::optional<pdf::Selection> selection = document.selectionForRange(pageIndex, range.offset, range.length))
            selections.append(std::move(*selection));
    }
    return selections;
}

QPointF centreOn(const pdf::Selection &selection, int pageIndex)
{
    return selection.boundsForPage(pageIndex).center();
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The selection nearest to `centre`; the first of equals; NaN never wins.
const pdf::Selection *nearestTo(QPointF centre, const QList<pdf::Selection> &candidates, int pageIndex,
                                double *nearestDistance)
{
    // The result points into `candidates` and is valid only as long as that list is unchanged. An
    // empty list gives null and an infinite distance.
    const pdf::Selection *nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const pdf::Selection &candidate : candidates) {
        const double d = distance(centre, centreOn(candidate, pageIndex));
        if (d < best) {
            best = d;
            nearest = &candidate;
        }
    }
    *nearestDistance = best;
    return nearest;
}

pdf::Selection joined(const QList<pdf::Selection> &cluster)
{
    // Works on a copy of the first member, so the cluster itself is not changed. The cluster must
    // not be empty.
    pdf::Selection selection = cluster.first();
    for (qsizetype i = 1; i < cluster.size(); ++i)
        selection.addSelection(cluster[i]);
    return selection;
}

} // namespace

std::optional<pdf::Selection> findExactSelection(const QString &text, const pdf::Document &document, int pageIndex)
{
    const std::optional<QString> pageText = document.pageText(pageIndex);
    if (!pageText)
        return std::nullopt;
    const std::optional<TextRange> match = insensitive::findFirst(*pageText, text);
    if (!match)
        return std::nullopt;
    // The offsets count within this page's text, so the same page index must be used. If the range
    // gives no selection, the result is empty and locatePassage goes on to the word search.
    return document.selectionForRange(pageIndex, match->offset, match->length);
}

QStringList significantWords(const QString &text)
{
    QStringList words;
    for (const QString &piece : piecesBetweenWhitespace(text)) {
        QString word = trimmedToAlphanumerics(piece);
        // The unit count is a cheap first test that avoids splitting short pieces into characters.
        // The second test is still needed: "e" with two combining marks has 3 units but is one
        // character.
        if (word.size() >= MINIMUM_WORD_LENGTH // a character is at least one unit
            && text::userPerceivedCharacters(word).size() >= MINIMUM_WORD_LENGTH)
            words.append(std::move(word));
    }
    return words;
}

std::optional<pdf::Selection> findPassageSelection(const QString &text, const pdf::Document &document,
                                                   int pageIndex)
{
    const QStringList words = significantWords(text);
    if (words.isEmpty())
        return std::nullopt;
    // A page without text is treated as empty, so no word is found and the search ends at the n ==
    // 0 test.
    const QString pageText = document.pageText(pageIndex).value_or(QString());
    QList<QList<pdf::Selection>> lists;
    for (const QString &word : words) {
        QList<pdf::Selection> found = occurrences(word, document, pageIndex, pageText);
        // Words that do not occur on the page drop out here and are not counted as missing later.
        // The anchors thus come from the first word that was found, which need not be the first of
        // the passage.
        if (!found.isEmpty())
            lists.append(std::move(found));
    }
    const qsizetype n = lists.size();
    if (n == 0)
        return std::nullopt;

    std::optional<QList<pdf::Selection>> best;
    // Since the comparison below is strict, a NaN score can never become the best.
    double bestScore = std::numeric_limits<double>::max();
    for (const pdf::Selection &anchor : std::as_const(lists.first())) {
        QList<pdf::Selection> cluster{anchor};
        const QPointF centre = centreOn(anchor, pageIndex);
        for (qsizetype j = 1; j < n; ++j) {
            double nearestDistance = 0;
            // Distances run from the anchor's centre, not from the growing cluster, so the order
            // of the later words does not affect which ones join. Two members on opposite sides of
            // the anchor can be nearly 400 points apart.
            const pdf::Selection *nearest = nearestTo(centre, lists[j], pageIndex, &nearestDistance);
            if (nearest && nearestDistance < CLUSTER_RADIUS)
                cluster.append(*nearest);
        }
        // With four words found, the anchor and two others are enough. With two, the anchor alone
        // passes, because n - 1 is 1.
        const bool acceptable = n < 2 || cluster.size() >= n - 1; // at most one later word missing
        if (!acceptable)
            continue;
        const double score = selectionSpread(cluster, pageIndex);
        // Only the spread decides between acceptable clusters, and on a tie the earlier anchor
        // stays. Moving the cluster out is fine because each pass builds a new one.
        if (score < bestScore) {
            bestScore = score;
            best = std::move(cluster);
        }
    }
    if (!best)
        return std::nullopt;
    return joined(*best);
}

double selectionSpread(const QList<pdf::Selection> &selections, int pageIndex)
{
    // Two words on one line, spanning x 10 to 60 and 80 to 130 and both y 100 to 112, give 120 +
    // 12 = 132. Only differences count, so it does not matter which way the page's y axis runs.
    const QRectF first = selections.first().boundsForPage(pageIndex);
    double minX = first.left(), maxX = first.right(), minY = first.top(), maxY = first.bottom();
    for (qsizetype i = 1; i < selections.size(); ++i) {
        const QRectF bounds = selections[i].boundsForPage(pageIndex);
        minX = std::min(minX, bounds.left());
        maxX = std::max(maxX, bounds.right());
        minY = std::min(minY, bounds.top());
        maxY = std::max(maxY, bounds.bottom());
    }
    return (maxX - minX) + (maxY - minY);
}

std::optional<pdf::Selection> locatePassage(const QString &text, const pdf::Document &document, int pageIndex)
{
    if (std::optional<pdf::Selection> exact = findExactSelection(text, document, pageIndex))
        return exact;
    return findPassageSelection(text, document, pageIndex);
}

} // namespace quarrylume::passage
