// Recomputing the tags of a stored paper from its first pages.
#include "indexing/PDFIndexer.h"

#include "model/Error.h"
#include "model/TextRules.h"
#include "pdf/Document.h"

#include <algorithm>

namespace quarrylume {

namespace {

constexpr int RETAG_PAGE_LIMIT = 5;
constexpr qsizetype ISBN_SEARCH_CHARACTERS = 3000;

// Page texts of the first pages joined by one space; a page without text, or
// whose text cannot be read, is skipped.
QString leadingPagesText(const pdf::Document &document)
{
    QStringList texts;
    const int pages = std::min(document.pageCount(), RETAG_PAGE_LIMIT);
    for (int page = 0; page < pages; ++page) {
        try {
            if (const std::optional<QString> text = document.pageText(page))
                texts.append(*text);
        } catch (const Error &) {
            // An unreadable page counts as a page without text.
        }
    }
    return texts.join(QLatin1Char(' '));
}

bool isSystemTag(const QString &tag)
{
    return tag.startsWith(QLatin1Char('_'));
}

bool isCategoryOrUntagged(const QString &tag)
{
    const QString name = text::canonical(tag);
    return PDFIndexer::keywordRuleNames().contains(name) || name == QLatin1String(PDFIndexer::UNTAGGED_TAG);
}

} // namespace

QStringList PDFIndexer::retagTags(const Paper &paper, std::stop_token stop)
{
    std::unique_ptr<pdf::Document> document;
    QString body;
    try {
        document = pdf::Document::open(paper.filepath);
        if (!document)
            return paper.tags;
        body = leadingPagesText(*document);
    } catch (const Error &) {
        return paper.tags; // as a file that cannot be opened
    }
    document.reset();

    QStringList tags;
    for (const QString &tag : paper.tags) {
        if (!isCategoryOrUntagged(tag))
            tags.append(tag);
    }

    QStringList subjects;
    if (const std::optional<QString> isbn = extractISBN(text::leadingCharacters(body, ISBN_SEARCH_CHARACTERS))) {
        if (const std::optional<LookupResult> book = lookupBookMetadata(*isbn, std::move(stop)))
            subjects = book->subjects;
    }
    tags += autoTags(paper.title, body, subjects);

    if (std::all_of(tags.cbegin(), tags.cend(), isSystemTag))
        tags.append(QString::fromLatin1(UNTAGGED_TAG));
    return tags;
}

} // namespace quarrylume
