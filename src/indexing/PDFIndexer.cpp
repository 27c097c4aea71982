#include "indexing/PDFIndexer.h"

#include "mirror/CoreSpotlightIndexer.h"
#include "model/DataFolder.h"
#include "model/Error.h"
#include "model/Timestamp.h"
#include "model/TextRules.h"
#include "pdf/Document.h"
#include "store/ChunkRanges.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"

#include <QFileInfo>

namespace quarrylume {

namespace {

const QString INDEXER_ERROR_DOMAIN = QStringLiteral("PDFIndexer");
const QString PDF_ERROR_DOMAIN = QStringLiteral("PDF");
constexpr qsizetype ISBN_SEARCH_WORDS = 1000;

void throwIfCancelled(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

// The file name without its last extension: report.final.pdf gives report.final.
QString titleFromFileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

PDFIndexer::PDFIndexer(DatabaseManager &db, const NativeLibraryService &library, const CoreSpotlightIndexer &spotlight,
                       QString dataFolder)
    : m_db(&db), m_library(&library), m_spotlight(&spotlight), m_dataFolder(std::move(dataFolder))
{
}

PDFIndexer &PDFIndexer::shared()
{
    static PDFIndexer instance(DatabaseManager::shared(), NativeLibraryService::shared(), CoreSpotlightIndexer::shared(),
                               applicationDataFolder());
    return instance;
}

Paper PDFIndexer::indexFile(const QString &filePath, std::stop_token stop) const
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    throwIfCancelled(stop);

    const std::optional<QString> hash = contentHash(path);
    if (hash) {
        if (const std::optional<Paper> stored = m_library->fetchPaperByContentHash(*hash))
            return knownContent(*stored, path);
    }

    const std::unique_ptr<pdf::Document> document = pdf::Document::open(path);
    if (!document)
        throw Error(INDEXER_ERROR_DOMAIN, 1, QStringLiteral("Failed to load PDF"));

    PaperRecord record;
    record.id = unusedPaperId(path);
    record.filepath = path;
    record.contentHash = hash;
    const std::optional<QString> title = document->titleAttribute();
    record.title = title && !title->isEmpty() ? *title : titleFromFileName(path);
    record.authors = document->authorAttribute().value_or(QString());
    record.pageCount = document->pageCount();
    record.coverPath = generateCover(*document, record.id);

    const QList<Word> words = readWords(*document, stop);
    const QString fullText = joinWords(words, words.size());
    QStringList subjects;
    if (const std::optional<QString> isbn = extractISBN(joinWords(words, ISBN_SEARCH_WORDS))) {
        if (const std::optional<LookupResult> book = lookupBookMetadata(*isbn, stop)) {
            if (!book->title.isEmpty())
                record.title = book->title;
            if (!book->authors.isEmpty())
                record.authors = book->authors;
            record.year = book->year;
            subjects = book->subjects;
        }
    }
    throwIfCancelled(stop);

    record.dateIndexed = currentIsoTimestamp();
    record.chunks = makeChunks(words);
    throwIfCancelled(stop);
    record.tags = autoTags(record.title, fullText, subjects);

    writePaperRecords(record);

    const std::optional<Paper> paper = m_library->fetchPaper(record.id);
    if (!paper)
        throw Error(INDEXER_ERROR_DOMAIN, 2, QStringLiteral("Failed to retrieve paper after indexing"));
    m_spotlight->indexPaper(*paper);
    return *paper;
}

Paper PDFIndexer::knownContent(const Paper &stored, const QString &path) const
{
    if (stored.filepath == path || QFileInfo::exists(stored.filepath))
        return stored;
    // The stored file is gone: the file moved here.
    return m_library->updateFilepath(stored.id, path);
}

QString PDFIndexer::unusedPaperId(const QString &path) const
{
    // A paper whose file moved keeps the id of its old path. A different file
    // later found at that path must not replace it, so it takes the next id of
    // a deterministic series (path, then path with a counter) that is free or
    // already its own.
    QString id = makePaperId(path);
    for (int counter = 1;; ++counter) {
        const SqlRows rows = m_db->query(QStringLiteral("SELECT filepath FROM papers WHERE id = ?"), {id});
        if (rows.empty() || rowText(rows.front(), QStringLiteral("filepath")) == path)
            return id;
        id = makePaperId(path + QStringLiteral("#") + QString::number(counter));
    }
}

QList<PDFIndexer::Word> PDFIndexer::readWords(const pdf::Document &document, const std::stop_token &stop)
{
    QList<Word> words;
    for (int index = 0; index < document.pageCount(); ++index) {
        throwIfCancelled(stop);
        if (const std::optional<QString> text = readablePageText(document, index))
            appendWords(*text, index + 1, words);
    }
    return words;
}

std::optional<QString> PDFIndexer::readablePageText(const pdf::Document &document, int pageIndex)
{
    // A page the engine cannot find or read in a damaged file (a page tree
    // that loops, a cut-off object) is skipped like a missing page, so the
    // rest of the document is still indexed.
    try {
        return document.pageText(pageIndex);
    } catch (const Error &error) {
        if (!isEngineFailure(error))
            throw;
        return std::nullopt;
    }
}

bool PDFIndexer::isEngineFailure(const Error &error)
{
    // The layer's own codes (a document used on the wrong thread, no engine)
    // are negative: those are not damage in a file.
    return error.domain() == PDF_ERROR_DOMAIN && error.code() >= 0;
}

void PDFIndexer::writePaperRecords(const PaperRecord &record) const
{
    std::vector<FTSRow> rows;
    rows.reserve(size_t(record.chunks.size()));
    for (const Chunk &chunk : record.chunks)
        rows.push_back(FTSRow{chunk.text, chunk.pageNum});

    m_db->inTransaction([&](const DatabaseTurn &turn) {
        turn.execute(QStringLiteral("INSERT OR REPLACE INTO papers (id, title, authors, year, filepath, cover_path, "
                                    "date_indexed, page_count, chunk_count, content_hash)\n"
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {record.id, record.title, record.authors, optionalValue(record.year), record.filepath,
                      record.coverPath, record.dateIndexed, qint64(record.pageCount), qint64(record.chunks.size()),
                      optionalValue(record.contentHash)});
        deletePaperChunks(turn, record.id);
        turn.insertFTSRows(record.id, rows);
        for (const QString &tag : record.tags)
            turn.execute(QStringLiteral("INSERT OR IGNORE INTO tags (paper_id, tag) VALUES (?, ?)"),
                         {record.id, text::trimmedSpacesAndTabs(tag)});
    });
}

} // namespace quarrylume
