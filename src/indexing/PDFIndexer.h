#pragma once

#include "model/Paper.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>
#include <vector>

class QImage;

namespace quarrylume {

class CoreSpotlightIndexer;
class DatabaseManager;
class Error;
class NativeLibraryService;
struct CompiledKeywordRule; // indexing/CompiledKeywordRule.h
namespace pdf {
class Document;
}

// Turns PDF files into stored papers: content hash and path-derived id, cover,
// title and authors, page-bound word chunks for the full-text index, book
// metadata by ISBN, subject tags from a built-in keyword table; also re-tags
// stored papers. Holds no mutable state; every operation is blocking and safe
// on any thread but the GUI thread, and several files may be indexed at once.
class PDFIndexer {
public:
    static constexpr qsizetype CHUNK_SIZE = 768;
    static constexpr qsizetype CHUNK_OVERLAP = 128; // words shared by consecutive chunks of a page

    // One chunk of a document's text; never spans two pages.
    struct Chunk {
        QString text; // its words joined by one space
        qint64 pageNum = 1;
        qint64 index = 0; // running number within the document, from 0
    };

    // One word of a document's text and its 1-based page.
    struct Word {
        QString text;
        qint64 page = 1;
    };

    // Everything one indexed file writes to the library.
    struct PaperRecord {
        QString id;
        QString title;
        QString authors;
        std::optional<qint64> year;
        QString filepath;
        QString coverPath;
        QString dateIndexed;
        int pageCount = 0;
        QList<Chunk> chunks;
        std::optional<QString> contentHash;
        QStringList tags;
    };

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

    // `dataFolder` is the application's data folder; covers go to its "covers".
    PDFIndexer(DatabaseManager &db, const NativeLibraryService &library, const CoreSpotlightIndexer &spotlight,
               QString dataFolder);
    static PDFIndexer &shared();

    // Indexes one PDF and returns the stored paper as re-read from the library.
    // A file whose content is already stored returns that paper (with its path
    // updated when its old file is gone). Throws Error ("PDFIndexer" 1 for a
    // file that is not a readable PDF, 2 when the paper cannot be re-read, or
    // the store's errors) and Cancelled when `stop` is requested before the write.
    Paper indexFile(const QString &path, std::stop_token stop = {}) const;

    // Lowercase hex SHA-256 of the file's bytes, read in 1 MiB blocks; none
    // when the file cannot be opened for reading.
    static std::optional<QString> contentHash(const QString &path);
    // The first 16 bytes of the SHA-256 of the path's UTF-8 bytes, as 32 hex digits.
    static QString makePaperId(const QString &path);
    // Each byte as two lowercase hex digits, in order.
    static QStringList hexString(const QByteArray &digest);
    // Renders page 0 fitted into 300 by 400 as "<covers>/<id>.jpg" and returns
    // that path ("" for a document without pages). Throws when the file cannot be written.
    QString generateCover(const pdf::Document &document, const QString &paperId) const;
    // Chunks of at most CHUNK_SIZE words of one page, overlapping by
    // CHUNK_OVERLAP words where a page goes on.
    static QList<Chunk> makeChunks(const QList<Word> &words);
    // Writes the paper, its chunks and its tags in one transaction, as one turn
    // of the database executor.
    void writePaperRecords(const PaperRecord &record) const;

    QString coversFolder() const;

    // The first ISBN-like number in `text`: 10 or 13 characters (ASCII digits,
    // x or X), or none.
    static std::optional<QString> extractISBN(const QString &text);

    // Asks the book-metadata service (base address from the setting
    // "BookMetadataBaseURL") for the book. Never throws: a transport failure
    // (2 s timeout, no connection, `stop` requested) or an answer that is not
    // JSON prints one line and gives none; an answer without the book gives none.
    static std::optional<LookupResult> lookupBookMetadata(const QString &isbn, std::stop_token stop = {});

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
    static QStringList retagTags(const Paper &paper, std::stop_token stop = {});

private:
    Paper knownContent(const Paper &stored, const QString &path) const;
    QString unusedPaperId(const QString &path) const;
    static QList<Word> readWords(const pdf::Document &document, const std::stop_token &stop);
    static std::optional<QString> readablePageText(const pdf::Document &document, int pageIndex);
    static QImage coverImage(const pdf::Document &document);
    // An error of the PDF engine about the file (not a misuse of the PDF layer).
    static bool isEngineFailure(const Error &error);
    static void appendWords(const QString &pageText, qint64 pageNumber, QList<Word> &words);
    static QString joinWords(const QList<Word> &words, qsizetype count);

    DatabaseManager *m_db;
    const NativeLibraryService *m_library;
    const CoreSpotlightIndexer *m_spotlight;
    QString m_dataFolder;
};

} // namespace quarrylume
