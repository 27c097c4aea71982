/*
 * Gives reader tests a working set of services over a database and a PDF that agree with each
 * other. The member initialisers create the folder, the database and the services, and the
 * constructor body then writes the PDF and inserts its paper and search rows. Tests take
 * services() and request() to open something, while storeBookmark() and storedBookmarks() go
 * straight to the table, past the services.
 */
#pragma once

#include "ReaderTestSupport.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "reader/PDFOpenRequest.h"
#include "reader/ReaderServices.h"
#include "reader/SessionManager.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"

#include <QThreadPool>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>

namespace quarrylume::testing {

// A real library in a temporary folder holding one paper whose PDF has `PAGE_COUNT` pages
// ("Page N first line" / "second line of page N"), with its own session and pool, for
// reader windows and panes. Members go in reverse order: the pool waits for running calls
// before the services go.
class ReaderWindowFixture : public ::testing::Test {
protected:
    static constexpr int PAGE_COUNT = 12;
    static inline const QString PAPER_ID = QStringLiteral("fedcba9876543210fedcba9876543210");

    ReaderWindowFixture()
    {
        PdfFixture fixture;
        for (int i = 1; i <= PAGE_COUNT; ++i)
            fixture.pages.append(FixturePage{QStringLiteral("Page %1 first line\nsecond line of page %1").arg(i)});
        fixture.outline = {
            FixtureOutlineItem{QStringLiteral("Introduction"), 0, {}},
            FixtureOutlineItem{QStringLiteral("Methods"), 3, {FixtureOutlineItem{QStringLiteral("Setup"), 4, {}}}},
        };
        fixture.writeTo(pdfPath);
        // The id and path must be those that request() hands out, so that a request leads to this
        // row. The values are bound, so the special characters in the path need no quoting.
        db.execute(QStringLiteral("INSERT INTO papers (id, title, authors, filepath, cover_path, date_indexed, "
                                  "page_count) VALUES (?, 'T', '', ?, '', '2024-01-01T00:00:00Z', ?)"),
                   {PAPER_ID, pdfPath, qint64(PAGE_COUNT)});
        std::vector<FTSRow> rows;
        // Search rows number pages from 1, matching the "Page N" in the text, and have a space
        // where the PDF has a line break.
        for (int i = 1; i <= PAGE_COUNT; ++i)
            rows.push_back(FTSRow{QStringLiteral("Page %1 first line second line of page %1").arg(i), i});
        db.insertFTSRows(PAPER_ID, rows);
    }

    // Runs after the members of a derived test are gone but while every member here still exists,
    // so running calls can finish using the services.
    ~ReaderWindowFixture() override { pool.waitForDone(); }

    // A QThreadPool cannot be copied, so the result refers to the fixture's own pool and must not
    // outlive the fixture.
    ReaderServices services() { return ReaderServices{library, searchService, session, pool}; }

    // Leaving out `paperId` means the stored paper. Pass std::nullopt explicitly for a request
    // without one.
    PDFOpenRequest request(std::optional<qint64> page = std::nullopt, std::optional<QString> paperId = PAPER_ID,
                           std::optional<QString> searchText = std::nullopt,
                           std::optional<QString> highlightText = std::nullopt) const
    {
        return PDFOpenRequest::make(QUrl::fromLocalFile(pdfPath), page, std::move(paperId), std::move(searchText),
                                    std::move(highlightText));
    }

    void storeBookmark(const QString &id, qint64 page, const QString &text, const QString &label = {})
    {
        db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, '2024-01-01T00:00:00Z')"),
                   {id, PAPER_ID, text, page, label});
    }

    // storeBookmark() gives every row the same created_at, so among those rows the id decides: "b"
    // stored before "a" comes back second.
    SqlRows storedBookmarks()
    {
        return db.query(QStringLiteral("SELECT * FROM bookmarks ORDER BY created_at, id"));
    }

    // Members are initialised in this order, and later ones take earlier ones: `pdfPath` and `db`
    // need `folder`, `library` needs `db` and `spotlight`, and `searchService` needs `db` and
    // `library`.
    TempDataFolder folder;
    QString pdfPath = folder.scratch() + QStringLiteral("/Reading [*] & notes.pdf");
    DatabaseManager db{folder.path()};
    RecordingSearchIndex mirror;
    CoreSpotlightIndexer spotlight{mirror};
    NativeLibraryService library{db, spotlight};
    NativeSearchService searchService{db, library};
    SessionManager session{folder.scratch() + QStringLiteral("/session.json"), std::chrono::milliseconds(50)};
    QThreadPool pool;
};

} // namespace quarrylume::testing
