#pragma once

#include "support/TempDataFolder.h"
#include "indexing/PDFIndexer.h"
#include "library/LibraryServices.h"
#include "library/LibraryViewModel.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QCoroTask>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quarrylume::testing {

// Statements the database ran, recorded from whichever thread ran them.
class StatementLog {
public:
    void record(const QString &sql)
    {
        std::lock_guard lock(m_mutex);
        m_statements.append(sql);
    }
    QStringList statements() const
    {
        std::lock_guard lock(m_mutex);
        return m_statements;
    }
    qsizetype count(const QString &fragment) const
    {
        const QStringList all = statements();
        return std::count_if(all.begin(), all.end(), [&](const QString &sql) { return sql.contains(fragment); });
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_statements.clear();
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_statements;
};

struct StoredPaper {
    QString id{};
    QString title{};
    QString authors{};
    std::optional<qint64> year{};
    QString filepath{};
    QStringList tags{};
    QString dateIndexed = QStringLiteral("2024-01-01T00:00:00Z");
};

// A real library in a temporary folder with real services, a recording
// search-index back end and a settings file of its own. Members are destroyed
// in reverse order: the pools wait for running work before the services go.
class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture()
    {
        db.setStatementObserver([this](const QString &sql, const SqlParams &) { log.record(sql); });
    }

    LibraryServices services()
    {
        return LibraryServices{
            .library = library,
            .search = searchService,
            .spotlight = spotlight,
            .pools = pools,
            .settings = LibrarySettings(settingsFile),
            .indexFile = [this](const QString &path, std::stop_token stop) {
                return indexer.indexFile(path, std::move(stop));
            },
        };
    }

    std::unique_ptr<LibraryViewModel> makeViewModel() { return makeViewModel(services()); }
    std::unique_ptr<LibraryViewModel> makeViewModel(LibraryServices with)
    {
        return std::make_unique<LibraryViewModel>(std::move(with));
    }

    void store(const StoredPaper &paper)
    {
        db.execute(QStringLiteral("INSERT INTO papers (id, title, authors, year, filepath, cover_path, date_indexed, "
                                  "page_count) VALUES (?, ?, ?, ?, ?, '', ?, 1)"),
                   {paper.id, paper.title, paper.authors, optionalValue(paper.year), paper.filepath,
                    paper.dateIndexed});
        for (const QString &tag : paper.tags)
            db.execute(QStringLiteral("INSERT INTO tags (paper_id, tag) VALUES (?, ?)"), {paper.id, tag});
    }

    void storeText(const QString &paperId, const QString &text)
    {
        db.insertFTSRows(paperId, {FTSRow{text, 1}});
    }

    // The paper's stored tags, sorted.
    QStringList storedTags(const QString &paperId)
    {
        QStringList tags = library.fetchTags({paperId}).value(paperId);
        tags.sort();
        return tags;
    }

    // Statements that change `table` for rows matching `when` fail with "refused".
    void refuse(const QString &event, const QString &table, const QString &when)
    {
        db.execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                                  "'refused'); END")
                       .arg(event, table, when));
    }

    // Every later read of papers fails with the database's error.
    void breakPapersTable() { db.execute(QStringLiteral("ALTER TABLE papers RENAME TO papers_away")); }
    void repairPapersTable() { db.execute(QStringLiteral("ALTER TABLE papers_away RENAME TO papers")); }

    static QStringList idsOf(const QList<Paper> &papers)
    {
        QStringList ids;
        for (const Paper &paper : papers)
            ids.append(paper.id);
        return ids;
    }

    static QStringList idsOf(const QList<SearchResult> &results)
    {
        QStringList ids;
        for (const SearchResult &result : results)
            ids.append(result.paperId);
        return ids;
    }

    // The identifiers of each index call of the search-index mirror.
    QList<QStringList> mirroredBatches() const
    {
        QList<QStringList> batches;
        for (const RecordingSearchIndex::Call &call : mirror.calls()) {
            if (call.kind != RecordingSearchIndex::Call::Kind::Index)
                continue;
            QStringList ids;
            for (const SearchIndexItem &item : call.items)
                ids.append(item.uniqueIdentifier);
            batches.append(ids);
        }
        return batches;
    }

    // Lets queued continuations run after the pools went idle.
    void settle()
    {
        pools.database().waitForDone();
        QTest::qWait(20);
    }

    StatementLog log;
    TempDataFolder folder;
    DatabaseManager db{folder.path()};
    RecordingSearchIndex mirror;
    CoreSpotlightIndexer spotlight{mirror};
    NativeLibraryService library{db, spotlight};
    NativeSearchService searchService{db, library};
    PDFIndexer indexer{db, library, spotlight, folder.path()};
    WorkerPools pools;
    QString settingsFile = folder.scratch() + QStringLiteral("/settings.ini");
};

// Runs a view-model operation to its end, spinning the event loop meanwhile.
inline void finish(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace quarrylume::testing
