#pragma once

#include "indexing/PDFIndexer.h"

#include <QList>
#include <QString>

namespace quarrylume::bench {

// The papers of an imported library with their chunks and tags, read once so
// that copies of them can be written again under new ids.
class SourceCorpus {
public:
    // Reads the library file `dbPath` (read-only).
    static SourceCorpus load(const QString &dbPath);

    qsizetype size() const { return m_papers.size(); }
    // Copy number `copy` (from 1) of paper `index`: a new id, path and content
    // hash derived from the original's and the copy number, the same title,
    // authors, year, cover, pages, chunks and tags, indexed now.
    PDFIndexer::PaperRecord copyOf(qsizetype index, qint64 copy) const;

private:
    QList<PDFIndexer::PaperRecord> m_papers;
};

} // namespace quarrylume::bench
