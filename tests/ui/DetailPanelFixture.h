/*
 * Seeds a test library with two papers and bundles the library, the database pool and the window
 * recorder into the services that the panel's views take. Bookmarks go straight into the database,
 * and drain lets background work finish before a test looks at its results.
 */
#pragma once

#include "library/LibraryFixture.h"
#include "model/Bookmark.h"
#include "ui/DetailPanelServices.h"
#include "ui/RecordingWindowOpener.h"

#include "PoolSettling.h"

#include <QStringList>

#include <memory>

namespace quarrylume::testing {

// A real library and view model for the detail panel's views, with the
// reader windows they open recorded.
class DetailPanelFixture : public LibraryFixture {
protected:
    static inline const QString PAPER_A = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    static inline const QString PAPER_B = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

    // Member initialisers run before this body, so vm already exists when the two papers are
    // stored.
    DetailPanelFixture()
    {
        store({.id = PAPER_A, .title = QStringLiteral("Paper A"), .filepath = QStringLiteral("/papers/a.pdf")});
        store({.id = PAPER_B, .title = QStringLiteral("Paper B"), .filepath = QStringLiteral("/papers/b.pdf")});
    }

    DetailPanelServices panelServices() { return {.library = library, .pool = pools.database(), .windows = windows}; }

    // Runs queued continuations and the work they start until the pools stay idle.
    void drain() { settlePools(pools); }

    // Reads from the library and not from vm, so a test sees what was really saved.
    Paper stored(const QString &id) { return library.fetchPaper(id).value(); }

    // The values are bound by position, so their order must follow the column list.
    void storeBookmark(const Bookmark &b)
    {
        db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {b.id, b.paperId, b.text, b.page, b.label, b.createdAt});
    }

    // Each bookmark made here gets the same createdAt, so a test about order in time must set its
    // own.
    static Bookmark bookmark(const QString &id, const QString &paperId, qint64 page, const QString &label = {})
    {
        return Bookmark{.id = id,
                        .paperId = paperId,
                        .text = QStringLiteral("Passage ") + id,
                        .page = page,
                        .label = label,
                        .createdAt = QStringLiteral("2024-05-01T12:34:56Z")};
    }

    // Keeps the order of the list. This overload would hide the inherited idsOf, hence the using
    // declaration below.
    static QStringList idsOf(const QList<Bookmark> &bookmarks)
    {
        QStringList ids;
        for (const Bookmark &b : bookmarks)
            ids.append(b.id);
        return ids;
    }
    using LibraryFixture::idsOf;

    RecordingWindowOpener windows;
    std::unique_ptr<LibraryViewModel> vm = makeViewModel();
};

} // namespace quarrylume::testing
