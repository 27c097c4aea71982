/*
 * Checks the list of open requests that a session keeps and when it reaches the session file. A
 * change to the list starts a wait, a further change starts it anew, and one write follows when it
 * ends, while save() writes at once and ends the wait. Many tests therefore call save() after
 * their set-up, so that isSavePending() afterwards speaks only for the call being tested. Others
 * delete the file and wait, so that an unwanted second write would show as a new file.
 */
#include "reader/SessionManager.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

using namespace quarrylume;
using namespace std::chrono_literals;

namespace {

// Short enough for tests, long enough that the steps between changes fit inside it.
constexpr auto TEST_DELAY = 300ms;

class SessionManagerTest : public ::testing::Test {
protected:
    SessionManagerTest()
    {
        // The folder has to exist before a session saves, since saving into a missing folder
        // fails.
        QDir().mkpath(folder.path());
        path = folder.path() + QStringLiteral("/session.json");
    }

    // A failed assertion leaves only this helper, and the test goes on. The file is closed on
    // return, so a session created afterwards reads all the bytes.
    void writeSessionFile(const QByteArray &bytes) const
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file and an empty one both give an empty array; sessionFileExists() tells them
    // apart.
    QByteArray sessionFile() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool sessionFileExists() const { return QFileInfo::exists(path); }

    // Each call gives a request with an id of its own, which the tests rely on to tell requests
    // apart. The PDFs named here are not created, as a session only stores their URLs.
    static PDFOpenRequest request(const QString &name, std::optional<qint64> page = std::nullopt)
    {
        return PDFOpenRequest::make(QUrl::fromLocalFile(QStringLiteral("/papers/") + name), page);
    }

    quarrylume::testing::TempDataFolder folder;
    QString path;
};

} // namespace

TEST_F(SessionManagerTest, RegisterAppendsNewIdsOnlyAndUnregisterAlwaysSaves)
{
    SessionManager session(path, TEST_DELAY);
    const PDFOpenRequest a = request(QStringLiteral("a.pdf")), b = request(QStringLiteral("b.pdf"));
    session.registerRequest(a);
    session.registerRequest(b);
    EXPECT_EQ(session.activeSessions(), (QList<PDFOpenRequest>{a, b}));
    // Ends the wait started by the two registrations, so the check for a pending save below
    // concerns the repeated id alone.
    session.save();

    // Only the id matches; the URL and page differ. The stored request must stay as it was, so
    // registering is no way to update one.
    PDFOpenRequest sameId = request(QStringLiteral("other.pdf"), 9);
    sameId.id = a.id;
    session.registerRequest(sameId);
    EXPECT_EQ(session.activeSessions(), (QList<PDFOpenRequest>{a, b}));
    EXPECT_FALSE(session.isSavePending());

    // An unknown id removes nothing, yet a save is still scheduled.
    session.unregister(QUuid::createUuid());
    EXPECT_EQ(session.activeSessions().size(), 2);
    EXPECT_TRUE(session.isSavePending());

    session.unregister(a.id);
    EXPECT_EQ(session.activeSessions(), QList<PDFOpenRequest>{b});
}

TEST_F(SessionManagerTest, UpdatePageChangesOnlyAStoredDifferentPageInPlace)
{
    SessionManager session(path, TEST_DELAY);
    const PDFOpenRequest a = request(QStringLiteral("a.pdf"), 3), b = request(QStringLiteral("b.pdf"));
    session.registerRequest(a);
    session.registerRequest(b);
    session.save();

    // Neither the page already stored nor an unknown id is a change, so neither starts a wait.
    session.updatePage(a.id, 3);
    EXPECT_FALSE(session.isSavePending());
    session.updatePage(QUuid::createUuid(), 5);
    EXPECT_FALSE(session.isSavePending());

    session.updatePage(b.id, 7); // page was absent
    EXPECT_TRUE(session.isSavePending());
    ASSERT_EQ(session.activeSessions().size(), 2);
    EXPECT_EQ(session.activeSessions()[0], a);
    // Comparing with a copy of `b` that differs only in its page shows that the other fields and
    // the position in the list are kept.
    PDFOpenRequest movedB = b;
    movedB.page = 7;
    EXPECT_EQ(session.activeSessions()[1], movedB);
}

TEST_F(SessionManagerTest, BurstOfChangesGivesOneWriteAfterTheLast)
{
    SessionManager session(path, TEST_DELAY);
    const PDFOpenRequest a = request(QStringLiteral("a.pdf"));
    session.registerRequest(a);
    // A busy machine may stretch the pauses; what must hold is judged by the time that passed.
    QElapsedTimer sinceLastChange;
    sinceLastChange.start();
    for (qint64 page = 2; page <= 4; ++page) {
        // The pauses are 100 ms, so the changes come at about 100, 200 and 300 ms and the write is
        // due at about 600. If changes did not restart the wait, the registration alone would
        // cause a write at about 300.
        QTest::qWait(int(TEST_DELAY.count() / 3));
        // When a pause took longer than the whole delay, a write is legitimate, and the check is
        // skipped.
        if (sinceLastChange.elapsed() < TEST_DELAY.count()) {
            EXPECT_FALSE(sessionFileExists()) << "written before the wait after the last change ended";
        }
        session.updatePage(a.id, page);
        sinceLastChange.restart();
    }
    // Keeps the event loop running while it waits, which the delayed write needs in order to
    // happen.
    QTRY_VERIFY_WITH_TIMEOUT(sessionFileExists(), 5000);
    EXPECT_GE(sinceLastChange.elapsed(), TEST_DELAY.count());
    // value(0) gives a default request for an empty list, so an unreadable file fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(PDFOpenRequest::listFromJson(sessionFile()).value(0).page, 4);

    // With the file gone, any further write would create it again within these 600 ms, twice the
    // delay.
    QFile::remove(path);
    QTest::qWait(int(TEST_DELAY.count() * 2));
    EXPECT_FALSE(sessionFileExists()) << "a second write followed";
}

TEST_F(SessionManagerTest, SaveDuringTheWaitWritesAtOnceAndCancelsThePendingWrite)
{
    SessionManager session(path, TEST_DELAY);
    const PDFOpenRequest a = request(QStringLiteral("a.pdf"));
    session.registerRequest(a);
    session.save();
    // Read without running the event loop, so save() must have finished writing before it
    // returned.
    EXPECT_EQ(PDFOpenRequest::listFromJson(sessionFile()), QList<PDFOpenRequest>{a});
    EXPECT_FALSE(session.isSavePending());

    // The wait begun by the registration would have ended within this time, so a file here would
    // mean that it was not cancelled.
    QFile::remove(path);
    QTest::qWait(int(TEST_DELAY.count() * 2));
    EXPECT_FALSE(sessionFileExists());
}

TEST_F(SessionManagerTest, SavedFileHoldsOnlyPresentKeysInRegistrationOrderAndReloads)
{
    const PDFOpenRequest bare = request(QStringLiteral("bare.pdf"));
    const PDFOpenRequest full = PDFOpenRequest::make(QUrl::fromLocalFile(QStringLiteral("/papers/full.pdf")), 2,
                                                     QStringLiteral("ab"), QStringLiteral("s"), QStringLiteral("h"));
    {
        SessionManager session(path, TEST_DELAY);
        session.registerRequest(bare);
        session.registerRequest(full);
        session.save();
    }
    const QByteArray written = sessionFile();
    // The array is exactly the requests' own JSON joined by a comma, with no spaces or line
    // breaks.
    EXPECT_EQ(written.toStdString(), ("[" + bare.toJson() + "," + full.toJson() + "]").toStdString());
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_EQ(bare.toJson().count(':'), 3); // "id", "url" and the scheme's colon

    // The constructor itself loads the file, so the list is complete before any other call.
    SessionManager reopened(path, TEST_DELAY);
    EXPECT_EQ(reopened.activeSessions(), (QList<PDFOpenRequest>{bare, full}));
    // Restoring windows registers the stored ids again: nothing changes, nothing is written.
    reopened.registerRequest(bare);
    reopened.registerRequest(full);
    EXPECT_FALSE(reopened.isSavePending());
}

TEST_F(SessionManagerTest, LoadingGivesAnEmptySessionForMissingOrBadFiles)
{
    struct Case {
        const char *name;
        // std::nullopt means that no file is written, unlike an empty array, which is a file with
        // no requests.
        std::optional<QByteArray> file;
        qsizetype sessions;
        bool printsLine;
    };
    // The null page and the unknown key "x" do no harm: the case with two copies of this element
    // loads both.
    const QByteArray element = R"({"id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301","url":"file:///a.pdf","page":null,"x":1})";
    // Loading is all or nothing: in the last case the first element is valid, but the bad id in
    // the second leaves the session empty. Repeated ids are kept on loading, although registering
    // would refuse the second.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, 0, false},
        {"empty array", "[]", 0, false},
        {"duplicates kept", "[" + element + "," + element + "]", 2, false},
        {"not JSON", "{not json", 0, true},
        {"not an array", element, 0, true},
        {"element without url", R"([{"id":"3f2504e0-4f89-11d3-9a0c-0305e82c3301"}])", 0, true},
        {"one malformed element", "[" + element + R"(,{"id":"x","url":"file:///b.pdf"}])", 0, true},
    };
    for (const Case &c : cases) {
        QFile::remove(path);
        if (c.file)
            writeSessionFile(*c.file);
        ::testing::internal::CaptureStdout();
        // Loading happens in the constructor, so the capture of standard output has to start
        // before it.
        SessionManager session(path, TEST_DELAY);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(session.activeSessions().size(), c.sessions) << c.name;
        if (c.printsLine) {
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix.
            EXPECT_EQ(out.rfind("Failed to load session: ", 0), 0u) << c.name << ": " << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name;
        } else {
            EXPECT_EQ(out, "") << c.name;
        }
    }
}

TEST_F(SessionManagerTest, FailedWriteIsPrintedAndKeepsTheList)
{
    // The parent folder is left out on purpose so that opening the file for writing fails.
    const QString blocked = folder.path() + QStringLiteral("/missing-folder/session.json");
    SessionManager session(blocked, TEST_DELAY);
    const PDFOpenRequest a = request(QStringLiteral("a.pdf"));
    session.registerRequest(a);
    ::testing::internal::CaptureStdout();
    session.save();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Failed to save session: ", 0), 0u) << out;
    EXPECT_EQ(session.activeSessions(), QList<PDFOpenRequest>{a});

    // The next save writes the same list once the folder is there.
    QDir().mkpath(QFileInfo(blocked).path());
    // No new change is made in between: the list survived the failure, and save() writes even when
    // nothing is pending.
    session.save();
    EXPECT_TRUE(QFileInfo::exists(blocked));
}

TEST_F(SessionManagerTest, SessionFileSitsBesideTheLibraryDatabase)
{
    const QString sessionFile = SessionManager::makeSessionFilePath();
    EXPECT_TRUE(sessionFile.endsWith(QStringLiteral("/Quarrylume/session.json")));
    // The inner path() drops the file name. The folder must exist once the path has been made,
    // because saving does not create it.
    EXPECT_TRUE(QFileInfo(QFileInfo(sessionFile).path()).isDir());
}
