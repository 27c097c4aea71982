#pragma once

#include "model/Paper.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>
#include <vector>

namespace quarrylume {

struct CompiledKeywordRule; // indexing/CompiledKeywordRule.h

// Turns PDF files into stored papers: book metadata by ISBN, subject tags from
// a built-in keyword table, re-tagging of stored papers. Holds no mutable
// state; every operation is blocking and safe on any thread but the GUI thread.
class PDFIndexer {
public:
    // One successful book-metadata lookup.
    struct LookupResult {
        QString title;   // "" when absent
        QString authors; // names joined by ", "
        std::optional<qint64> year;
        QStringList subjects;
    };

    // One row of the keyword table: the category (also the stored tag) and its
    // lowercase keywords.
    struct KeywordRule {
        QString tagName;
        QStringList keywords;
    };

    // Settings key of the book-metadata service's base address.
    static constexpr const char *BOOK_METADATA_BASE_URL_KEY = "BookMetadataBaseURL";
    static constexpr const char *DEFAULT_BOOK_METADATA_BASE_URL = "https://openlibrary.org";
    // Given to papers without a visible tag by re-tagging.
    static constexpr const char *UNTAGGED_TAG = "Untagged";

    PDFIndexer() = default;

    // The first ISBN-like number in `text`: 10 or 13 characters (ASCII digits,
    // x or X), or none.
    static std::optional<QString> extractISBN(const QString &text);

    // Asks the book-metadata service (base address from the setting
    // "BookMetadataBaseURL") for the book. Never throws: a transport failure
    // (2 s timeout, no connection, `stop` requested) or an answer that is not
    // JSON prints one line and gives none; an answer without the book gives none.
    std::optional<LookupResult> lookupBookMetadata(const QString &isbn, std::stop_token stop = {}) const;

    // The 16 subject categories in table order.
    static const QList<KeywordRule> &keywordRuleTable();
    // Per row, the tag name and one whole-word, case-insensitive expression per
    // keyword; compiled once per process.
    static const std::vector<CompiledKeywordRule> &compiledKeywordRules();
    static std::vector<CompiledKeywordRule> buildKeywordRules();
    // The tag names of the table.
    static const QSet<QString> &keywordRuleNames();
    // Per row, the plain keywords recovered from the compiled expressions.
    static const QList<KeywordRule> &keywordRuleKeywords();

    // The categories that fit a paper, each once, in table order.
    static QStringList autoTags(const QString &title, const QString &body, const QStringList &subjects);

    // The paper's recomputed tags: its own tags outside the table, then the
    // categories of its title and first five pages, then "Untagged" when no
    // visible tag is left. Never throws; a file that cannot be opened keeps its tags.
    QStringList retagTags(const Paper &paper, std::stop_token stop = {}) const;
};

} // namespace quarrylume
