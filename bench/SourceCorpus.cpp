/*
 * Holds a library's papers in memory and derives numbered copies from them. load reads the papers
 * first and notes the position of each id; the passes over tags and chunks need those positions to
 * attach their rows. After that copyOf works from memory alone, so making a copy reads nothing
 * from the database.
 */
#include "SourceCorpus.h"

#include "BareStatement.h"

#include "model/Timestamp.h"

#include <QCryptographicHash>
#include <QHash>

namespace quarrylume::bench {

SourceCorpus SourceCorpus::load(const QString &dbPath)
{
    const BareConnection source(dbPath);
    SourceCorpus corpus;
    QHash<QString, qsizetype> indexOf;
    // The fixed order gives a paper the same index each time an unchanged file is loaded, which a
    // resumed growth needs in order to go on with the right original.
    source.forEachRow(QStringLiteral("SELECT id, title, authors, year, filepath, cover_path, page_count, content_hash "
                                     "FROM papers ORDER BY rowid"),
                      {}, [&](sqlite3_stmt *row) {
                          PDFIndexer::PaperRecord paper;
                          paper.id = columnText(row, 0);
                          paper.title = columnText(row, 1);
                          paper.authors = columnText(row, 2);
                          // Without the type check a NULL year would be read as 0; this way it
                          // stays absent.
                          if (sqlite3_column_type(row, 3) == SQLITE_INTEGER)
                              paper.year = sqlite3_column_int64(row, 3);
                          paper.filepath = columnText(row, 4);
                          paper.coverPath = columnText(row, 5);
                          paper.pageCount = sqlite3_column_int(row, 6);
                          // A missing hash likewise stays absent and does not become an empty
                          // text.
                          if (sqlite3_column_type(row, 7) == SQLITE_TEXT)
                              paper.contentHash = columnText(row, 7);
                          // The size before the append is the index the paper is about to get. The
                          // id must be noted first, since the next line moves the paper away.
                          indexOf.insert(paper.id, corpus.m_papers.size());
                          corpus.m_papers.append(std::move(paper));
                      });
    source.forEachRow(QStringLiteral("SELECT paper_id, tag FROM tags ORDER BY rowid"), {}, [&](sqlite3_stmt *row) {
        const auto paper = indexOf.constFind(columnText(row, 0));
        // Tags whose paper is not in the papers table are skipped.
        if (paper != indexOf.constEnd())
            corpus.m_papers[*paper].tags.append(columnText(row, 1));
    });
    // The chunks of one paper were inserted in order, so rowid order is chunk order.
    source.forEachRow(QStringLiteral("SELECT paper_id, page_num, content FROM fts_papers ORDER BY rowid"), {},
                      [&](sqlite3_stmt *row) {
                          const auto paper = indexOf.constFind(columnText(row, 0));
                          if (paper == indexOf.constEnd())
                              return;
                          QList<PDFIndexer::Chunk> &chunks = corpus.m_papers[*paper].chunks;
                          // The chunk's number is the paper's chunk count before the append, so
                          // numbering starts at 0 for each paper, even if rows of several papers
                          // alternate.
                          chunks.append({columnText(row, 2), sqlite3_column_int64(row, 1), chunks.size()});
                      });
    return corpus;
}

PDFIndexer::PaperRecord SourceCorpus::copyOf(qsizetype index, qint64 copy) const
{
    PDFIndexer::PaperRecord record = m_papers.at(index);
    const QString suffix = QStringLiteral("#copy") + QString::number(copy);
    record.filepath += suffix;
    // The id is made from the path, so the suffix has to be added first: copy 2 of "/a/b.pdf" gets
    // its id from "/a/b.pdf#copy2".
    record.id = PDFIndexer::makePaperId(record.filepath);
    // The suffix gives each copy of a paper a hash of its own; for a paper without a hash, the
    // suffix alone is hashed.
    record.contentHash = QString::fromLatin1(
        QCryptographicHash::hash((record.contentHash.value_or(QString()) + suffix).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
    record.dateIndexed = currentIsoTimestamp();
    return record;
}

} // namespace quarrylume::bench
