/*
 * Turns rows of the library database into papers and bookmarks and runs the statements that change
 * them. Paper reads meet in papersFromRows, which loads the tags for a whole result in batches and
 * then builds each paper with paperFromRow. Changes to a paper's tags or metadata are written
 * first and the paper is then re-read, so that the search-index mirror receives what is stored.
 * Statements run one by one, so an operation of several steps stays part done when a later step
 * throws.
 */
#include "store/NativeLibraryService.h"

#include "model/TextRules.h"
#include "store/ChunkRanges.h"
#include "store/NativeLibraryError.h"

#include <QFile>

namespace quarrylume {

namespace {

// The leading space keeps the clause apart from the statement it is appended to, such as one
// ending in "WHERE t.tag = ?".
const QString PAPER_ORDER = QStringLiteral(" ORDER BY title COLLATE NOCASE ASC, authors COLLATE NOCASE ASC");

// Consecutive slices of at most BATCH_SIZE ids, in order.
QList<QStringList> batchesOf(const QStringList &ids)
{
    QList<QStringList> batches;
    // mid() clips the last slice, so 1200 ids give batches of 500, 500 and 200. An empty list
    // gives no batch, so no statement with an empty IN list is built from it.
    for (qsizetype start = 0; start < ids.size(); start += NativeLibraryService::BATCH_SIZE)
        batches.append(ids.mid(start, NativeLibraryService::BATCH_SIZE));
    return batches;
}

// `prefix` followed by one "?" per id and ")", with the ids as parameters.
std::pair<QString, SqlParams> inListStatement(const QString &prefix, const QStringList &ids)
{
    // The prefix must already hold the opening parenthesis; three ids append "?, ?, ?)". Ids
    // travel only as parameters, so their text never becomes part of the SQL.
    QStringList placeholders;
    SqlParams params;
    placeholders.reserve(ids.size());
    params.reserve(size_t(ids.size()));
    for (const QString &id : ids) {
        placeholders.append(QStringLiteral("?"));
        params.emplace_back(id);
    }
    return {prefix + placeholders.join(QStringLiteral(", ")) + QStringLiteral(")"), std::move(params)};
}

// Keeps the first of equal ids in its place: b, a, b becomes b, a.
QStringList withoutDuplicates(const QStringList &ids)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    }
    return unique;
}

} // namespace

NativeLibraryService::NativeLibraryService(DatabaseManager &db, const CoreSpotlightIndexer &spotlight)
    : m_db(db), m_spotlight(spotlight)
{
}

NativeLibraryService &NativeLibraryService::shared()
{
    // Built on the first call, which C++ guards between threads. The instance holds only
    // references, so both shared objects must outlive it.
    static NativeLibraryService instance(DatabaseManager::shared(), CoreSpotlightIndexer::shared());
    return instance;
}

DatabaseManager &NativeLibraryService::db() const
{
    // Constness covers the service and not the database it refers to, which is why const methods
    // here can also write.
    return m_db;
}

// Reading papers

QList<Paper> NativeLibraryService::fetchPapers(const std::optional<QString> &tag) const
{
    if (!tag)
        return papersFromRows(m_db.query(QStringLiteral("SELECT * FROM papers") + PAPER_ORDER));
    // The join only selects papers. Their tag lists are loaded separately in papersFromRows, so a
    // paper found by one tag still carries its others.
    const QString sql = QStringLiteral("SELECT p.* FROM papers p\n"
                                       "JOIN tags t ON t.paper_id = p.id\n"
                                       "WHERE t.tag = ?")
        + PAPER_ORDER;
    return papersFromRows(m_db.query(sql, {*tag}));
}

// The date is bound as text, so the result follows time only where stored dates share its format
// and offset.
QList<Paper> NativeLibraryService::fetchRecentlyImported(const std::optional<QString> &since) const
{
    if (!since)
        return {};
    return papersFromRows(
        m_db.query(QStringLiteral("SELECT * FROM papers WHERE date_indexed >= ? ORDER BY date_indexed DESC"), {*since}));
}

std::optional<Paper> NativeLibraryService::fetchPaper(const QString &id) const
{
    return firstPaper(QStringLiteral("SELECT * FROM papers WHERE id = ?"), {id});
}

std::optional<Paper> NativeLibraryService::fetchPaperByContentHash(const QString &hash) const
{
    return firstPaper(QStringLiteral("SELECT * FROM papers WHERE content_hash = ? LIMIT 1"), {hash});
}

// Gives nothing both when no row matches and when the first rows yield no paper. Every row is
// converted, tags included, before the first paper is taken, so the statement should match very
// few rows.
std::optional<Paper> NativeLibraryService::firstPaper(const QString &sql, const SqlParams &params) const
{
    const QList<Paper> papers = papersFromRows(m_db.query(sql, params));
    if (papers.isEmpty())
        return std::nullopt;
    return papers.first();
}

QHash<QString, Paper> NativeLibraryService::fetchPapersByIds(const QStringList &ids) const
{
    if (ids.isEmpty())
        return {};
    SqlRows rows;
    // Duplicates go before the split, since an id falling into two batches would have its row read
    // twice. Rows of all batches are gathered first so that tags are loaded for them together.
    for (const QStringList &batch : batchesOf(withoutDuplicates(ids))) {
        const auto [sql, params] = inListStatement(QStringLiteral("SELECT * FROM papers WHERE id IN ("), batch);
        SqlRows batchRows = m_db.query(sql, params);
        rows.insert(rows.end(), std::make_move_iterator(batchRows.begin()), std::make_move_iterator(batchRows.end()));
    }
    QHash<QString, Paper> papers;
    for (Paper &paper : papersFromRows(rows)) {
        // The key is copied out first because the paper that holds it is moved in the same call.
        const QString id = paper.id;
        papers.insert(id, std::move(paper));
    }
    return papers;
}

// Two passes over the rows: the first collects ids for one batched tag lookup, the second builds
// the papers. Reading tags per paper would cost 1200 queries for 1200 rows; this way it takes
// three.
QList<Paper> NativeLibraryService::papersFromRows(const SqlRows &rows) const
{
    QStringList ids;
    for (const SqlRow &row : rows) {
        if (const auto id = rowText(row, QStringLiteral("id")))
            ids.append(*id);
    }
    const QHash<QString, QStringList> tags = fetchTags(ids);
    QList<Paper> papers;
    papers.reserve(qsizetype(rows.size()));
    for (const SqlRow &row : rows) {
        if (auto paper = paperFromRow(row, tags))
            papers.append(std::move(*paper));
    }
    return papers;
}

QSet<QString> NativeLibraryService::fetchAllFilepaths() const
{
    QSet<QString> paths;
    for (const SqlRow &row : m_db.query(QStringLiteral("SELECT filepath FROM papers"))) {
        if (const auto path = rowText(row, QStringLiteral("filepath")))
            paths.insert(*path);
    }
    return paths;
}

std::optional<Paper> NativeLibraryService::paperFromRow(const SqlRow &row, const QHash<QString, QStringList> &tagsById)
{
    const auto id = rowText(row, QStringLiteral("id"));
    const auto title = rowText(row, QStringLiteral("title"));
    const auto filepath = rowText(row, QStringLiteral("filepath"));
    if (!id || !title || !filepath)
        return std::nullopt;
    Paper paper;
    paper.id = *id;
    paper.title = *title;
    // From here absent columns have a fallback: text becomes empty and the page count 0, while a
    // missing year stays missing. A paper without an entry in the tag map gets an empty list.
    paper.authors = rowText(row, QStringLiteral("authors")).value_or(QString());
    paper.year = rowInteger(row, QStringLiteral("year"));
    paper.pageCount = rowInteger(row, QStringLiteral("page_count")).value_or(0);
    paper.coverPath = rowText(row, QStringLiteral("cover_path")).value_or(QString());
    paper.filepath = *filepath;
    paper.tags = tagsById.value(*id);
    return paper;
}

// Tags

QHash<QString, QStringList> NativeLibraryService::fetchTags(const QStringList &paperIds) const
{
    QHash<QString, QStringList> tags;
    // An id repeated in a later batch must not get its tags a second time.
    QSet<QString> earlierBatches;
    for (const QStringList &batch : batchesOf(paperIds)) {
        const auto [sql, params] = inListStatement(QStringLiteral("SELECT paper_id, tag FROM tags WHERE paper_id IN ("), batch);
        for (const SqlRow &row : m_db.query(sql, params)) {
            const auto paperId = rowText(row, QStringLiteral("paper_id"));
            const auto tag = rowText(row, QStringLiteral("tag"));
            if (paperId && tag && !earlierBatches.contains(*paperId))
                tags[*paperId].append(*tag);
        }
        // Ids are marked only after the batch's rows are read; marking them earlier would discard
        // the batch's own tags. A repeat within one batch does no harm, because IN returns a
        // matching row once.
        for (const QString &id : batch)
            earlierBatches.insert(id);
    }
    return tags;
}

QStringList NativeLibraryService::fetchAllTags() const
{
    QStringList names;
    // UNION also merges equal names from the two tables, so a tag both defined and in use appears
    // once.
    const SqlRows rows = m_db.query(QStringLiteral(
        "SELECT DISTINCT tag AS tag FROM tags UNION SELECT name AS tag FROM tag_definitions ORDER BY tag ASC"));
    for (const SqlRow &row : rows) {
        if (const auto name = rowText(row, QStringLiteral("tag")))
            names.append(*name);
    }
    return names;
}

void NativeLibraryService::addTag(const QString &paperId, const QString &tag) const
{
    // A row refused by a uniqueness rule is skipped without an error, and the paper is mirrored
    // all the same.
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO tags (paper_id, tag) VALUES (?, ?)"),
                 {paperId, text::trimmedSpacesAndTabs(tag)});
    mirrorPaperIfStored(paperId);
}

void NativeLibraryService::removeTag(const QString &paperId, const QString &tag) const
{
    m_db.execute(QStringLiteral("DELETE FROM tags WHERE paper_id = ? AND tag = ?"), {paperId, tag});
    mirrorPaperIfStored(paperId);
}

void NativeLibraryService::createTag(const QString &name) const
{
    // Only the list of defined names changes; no paper is affected, so nothing is mirrored.
    m_db.execute(QStringLiteral("INSERT OR IGNORE INTO tag_definitions (name) VALUES (?)"),
                 {text::trimmedSpacesAndTabs(name)});
}

// Reads the whole paper again, tags included, so the mirror gets the state after the write. An id
// without a stored paper is passed over silently.
void NativeLibraryService::mirrorPaperIfStored(const QString &id) const
{
    if (const auto paper = fetchPaper(id))
        m_spotlight.indexPaper(*paper);
}

// Changing papers

Paper NativeLibraryService::updatePaper(const QString &id, const std::optional<QString> &title,
                                        const std::optional<QString> &authors, const std::optional<qint64> &year) const
{
    // A field left out keeps its stored value. Assignments and parameters must grow in step, since
    // placeholders are matched by position: title and year give "UPDATE papers SET title = ?, year
    // = ? WHERE id = ?" with title, year and id.
    QStringList assignments;
    SqlParams params;
    if (title) {
        assignments.append(QStringLiteral("title = ?"));
        params.emplace_back(*title);
    }
    if (authors) {
        assignments.append(QStringLiteral("authors = ?"));
        params.emplace_back(*authors);
    }
    if (year) {
        assignments.append(QStringLiteral("year = ?"));
        params.emplace_back(*year);
    }
    if (!assignments.isEmpty()) {
        // The id goes last because its placeholder stands in the WHERE clause, after all the
        // assignments.
        params.emplace_back(id);
        m_db.execute(QStringLiteral("UPDATE papers SET ") + assignments.join(QStringLiteral(", "))
                         + QStringLiteral(" WHERE id = ?"),
                     params);
        mirrorPaperIfStored(id);
    }
    // Runs even when no field was given, so such a call returns the paper as stored, or throws
    // when the id is unknown.
    const auto paper = fetchPaper(id);
    if (!paper)
        throw paperNotFoundAfterUpdateError();
    return *paper;
}

Paper NativeLibraryService::updateFilepath(const QString &id, const QString &newPath) const
{
    m_db.execute(QStringLiteral("UPDATE papers SET filepath = ? WHERE id = ?"), {newPath, id});
    // An UPDATE that matches no row is not an error, so this read is what reveals an unknown id.
    const auto paper = fetchPaper(id);
    if (!paper)
        throw paperNotFoundAfterFilepathUpdateError();
    return *paper;
}

void NativeLibraryService::deletePaper(const QString &id) const
{
    // The cover path has to be read before the DELETE, as it is stored only in the row about to
    // go.
    const SqlRows rows = m_db.query(QStringLiteral("SELECT cover_path FROM papers WHERE id = ?"), {id});
    const std::optional<QString> coverPath =
        rows.empty() ? std::nullopt : rowText(rows.front(), QStringLiteral("cover_path"));
    m_db.execute(QStringLiteral("DELETE FROM papers WHERE id = ?"), {id}); // tags and bookmarks cascade
    // The chunks are not covered by the cascade and need a deletion of their own, done in a single
    // turn so that no other caller's statement runs in between. If it fails, the paper is already
    // gone; library search skips chunks whose paper no longer exists.
    m_db.inOneTurn([&](const DatabaseTurn &turn) { deletePaperChunks(turn, id); });
    if (coverPath && !coverPath->isEmpty())
        QFile::remove(*coverPath); // a cover that cannot be removed is left behind
    m_spotlight.removePaper(id);
}

// Bookmarks

QList<Bookmark> NativeLibraryService::fetchBookmarks(const QString &paperId) const
{
    QList<Bookmark> bookmarks;
    const SqlRows rows = m_db.query(
        QStringLiteral("SELECT * FROM bookmarks WHERE paper_id = ? ORDER BY page ASC, created_at ASC"), {paperId});
    for (const SqlRow &row : rows) {
        if (auto bookmark = bookmarkFromRow(row))
            bookmarks.append(std::move(*bookmark));
    }
    return bookmarks;
}

// An unknown id deletes nothing and raises no error.
void NativeLibraryService::deleteBookmark(const QString &bookmarkId) const
{
    m_db.execute(QStringLiteral("DELETE FROM bookmarks WHERE id = ?"), {bookmarkId});
}

std::optional<Bookmark> NativeLibraryService::bookmarkFromRow(const SqlRow &row)
{
    const auto id = rowText(row, QStringLiteral("id"));
    const auto paperId = rowText(row, QStringLiteral("paper_id"));
    const auto text = rowText(row, QStringLiteral("text"));
    const auto createdAt = rowText(row, QStringLiteral("created_at"));
    const auto page = rowInteger(row, QStringLiteral("page"));
    if (!id || !paperId || !text || !createdAt || !page)
        return std::nullopt;
    Bookmark bookmark;
    bookmark.id = *id;
    bookmark.paperId = *paperId;
    bookmark.text = *text;
    bookmark.page = *page;
    // The label is the one optional column: its absence gives an empty label instead of dropping
    // the bookmark.
    bookmark.label = rowText(row, QStringLiteral("label")).value_or(QString());
    bookmark.createdAt = *createdAt;
    return bookmark;
}

} // namespace quarrylume
