/*
 * Splits page text into words that remember their page, then regroups them into numbered chunks
 * that stay within one page. appendWords only adds to the list it is given, so the words of
 * several pages can gather in one list; makeChunks then cuts that list wherever the page changes
 * or CHUNK_SIZE is reached.
 */
#include "indexing/PDFIndexer.h"

#include "model/TextRules.h"

namespace quarrylume {

void PDFIndexer::appendWords(const QString &pageText, qint64 pageNumber, QList<Word> &words)
{
    qsizetype start = -1;
    // Runs one step past the last character, so the end of the text acts as a separator and closes
    // a word that reaches it.
    for (qsizetype i = 0; i <= pageText.size(); ++i) {
        // Every white-space and line-break character is BMP, so code units do.
        const bool separator = i == pageText.size() || text::isWhitespace(pageText[i].unicode());
        if (!separator) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            words.append(Word{pageText.mid(start, i - start), pageNumber});
            start = -1;
        }
    }
}

QString PDFIndexer::joinWords(const QList<Word> &words, qsizetype count)
{
    QStringList texts;
    const qsizetype n = std::min(count, words.size());
    texts.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        texts.append(words[i].text);
    return texts.join(QLatin1Char(' '));
}

QList<PDFIndexer::Chunk> PDFIndexer::makeChunks(const QList<Word> &words)
{
    QList<Chunk> chunks;
    const qsizetype n = words.size();
    qsizetype start = 0;
    qint64 index = 0;
    while (start < n) {
        const qint64 page = words[start].page;
        QStringList texts;
        qsizetype end = start;
        while (end < n && words[end].page == page && end - start < CHUNK_SIZE)
            texts.append(words[end++].text);
        chunks.append(Chunk{texts.join(QLatin1Char(' ')), page, index++});
        // Leaving here keeps words[end] below in range and avoids a final chunk made only of
        // overlap.
        if (end == n)
            break;
        // A chunk cut at CHUNK_SIZE on a page that goes on overlaps the next one.
        start = words[end].page != page ? end : start + (CHUNK_SIZE - CHUNK_OVERLAP);
    }
    return chunks;
}

} // namespace quarrylume
