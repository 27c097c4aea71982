// An import killed (SIGKILL) at varied points, many times: what is left on
// disk is always a consistent library, and importing again completes it.
#include "LibraryConsistency.h"

#include "indexing/PDFIndexer.h"
#include "model/ApplicationSettings.h"
#include "store/DatabaseManager.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"
#include "support/TestScale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <thread>

using namespace quarrylume;
using namespace quarrylume::testing;
using namespace std::chrono_literals;

namespace {

constexpr int FILES = scaleForBuild(32, 12);
constexpr int ROUNDS = scaleForBuild(30, 4); // two kill points each
// Bounds against a child that never ends, not speed targets.
constexpr int COMPLETE_RUN_BOUND_MS = 120000;
constexpr int KILLED_EXIT_BOUND_MS = 30000;

const QString BASE_URL_KEY = QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY);

// Files of 1 to 9 pages of 150 to 1550 words each (so some pages take several
// chunks), every file with words of its own.
PdfFixture libraryFile(int number)
{
    PdfFixture fixture;
    fixture.title = QStringLiteral("Paper %1").arg(number);
    const int pages = 1 + number % 9;
    for (int page = 0; page < pages; ++page)
        fixture.pages.append(FixturePage{wordsText(150 + (number * 337 + page * 101) % 1400,
                                                   QStringLiteral("f%1p%2w").arg(number).arg(page))});
    return fixture;
}

struct ChildRun {
    bool exitedNormally = false; // false when killed
    int exitCode = -1;
    QString output;
};

// Runs the import child; with `killAfter`, sends SIGKILL after that delay.
ChildRun runImport(const QString &dataFolder, const QString &input, std::optional<std::chrono::milliseconds> killAfter)
{
    QProcess child;
    child.setProgram(QStringLiteral(QUARRYLUME_IMPORT_CHILD));
    child.setArguments({dataFolder, input});
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    if (!child.waitForStarted()) {
        ADD_FAILURE() << "import child did not start: " << child.errorString().toStdString();
        return {};
    }
    if (killAfter) {
        std::this_thread::sleep_for(*killAfter);
        child.kill(); // SIGKILL
        EXPECT_TRUE(child.waitForFinished(KILLED_EXIT_BOUND_MS));
    } else {
        EXPECT_TRUE(child.waitForFinished(COMPLETE_RUN_BOUND_MS)) << "import child did not finish";
    }
    return {child.exitStatus() == QProcess::NormalExit, child.exitCode(), QString::fromUtf8(child.readAll())};
}

// Problems of the library left in `dataFolder`, opened afresh as the next
// start of the application would; `papers` receives the number of papers.
QStringList problemsAfterRestart(const QString &dataFolder, const QSet<QString> &inputs, qint64 &papers)
{
    DatabaseManager db(dataFolder);
    if (!db.isOpen())
        return {QStringLiteral("the library cannot be opened")};
    QStringList problems = libraryProblems(db);
    const SqlRows rows = db.query(QStringLiteral("SELECT filepath, cover_path FROM papers"));
    papers = qint64(rows.size());
    for (const SqlRow &row : rows) {
        const QString filepath = rowText(row, QStringLiteral("filepath")).value_or(QString());
        if (!inputs.contains(filepath))
            problems << QStringLiteral("a paper of an unknown file: ") + filepath;
        // The cover is written before the paper's rows.
        const QString cover = rowText(row, QStringLiteral("cover_path")).value_or(QString());
        if (!cover.isEmpty() && !QFileInfo::exists(cover))
            problems << QStringLiteral("missing cover ") + cover;
    }
    return problems;
}

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The children read these settings too: no child reaches the network.
        applicationSettings()->setValue(BASE_URL_KEY, server.baseUrl());
        QDir().mkpath(input());
        for (int number = 0; number < FILES; ++number) {
            const QString path = input() + QStringLiteral("/paper-%1.pdf").arg(number, 2, 10, QLatin1Char('0'));
            libraryFile(number).writeTo(path);
            inputs.insert(QFileInfo(path).absoluteFilePath());
        }
    }
    void TearDown() override { applicationSettings()->remove(BASE_URL_KEY); }

    QString input() const { return scratch.scratch() + QStringLiteral("/in"); }
    QString dataFolder(const QString &name) const { return scratch.scratch() + u'/' + name + QStringLiteral("/Quarrylume"); }

    void expectComplete(const QString &folder, const ChildRun &run)
    {
        EXPECT_TRUE(run.exitedNormally);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(QStringLiteral("imported %1 failed 0").arg(FILES))) << run.output.toStdString();
        qint64 papers = 0;
        const QStringList problems = problemsAfterRestart(folder, inputs, papers);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        EXPECT_EQ(papers, FILES);
    }

    TempDataFolder scratch;
    LoopbackHttpServer server;
    QSet<QString> inputs;
};

} // namespace

TEST_F(CrashSafetyTest, KilledImportsLeaveConsistentLibrariesThatAReimportCompletes)
{
    // A whole import first: it sets the scale of the kill schedule.
    QElapsedTimer timer;
    timer.start();
    const ChildRun whole = runImport(dataFolder(QStringLiteral("whole")), input(), std::nullopt);
    const auto importTime = std::chrono::milliseconds(std::max<qint64>(timer.elapsed(), 20));
    expectComplete(dataFolder(QStringLiteral("whole")), whole);

    // Kill points spread from the child's first instant to the end of an
    // import; the second kill of a round hits an import into a library that
    // an earlier kill left half full.
    const auto killPoint = [&](int index) { return importTime * (index % ROUNDS) / ROUNDS; };
    int killPoints = 0, partial = 0, empty = 0, full = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const QString folder = dataFolder(QStringLiteral("round-%1").arg(round));
        for (const auto delay : {killPoint(round), killPoint(round * 7 + 3) / 2}) {
            const ChildRun killed = runImport(folder, input(), delay);
            ++killPoints;
            qint64 papers = 0;
            const QStringList problems = problemsAfterRestart(folder, inputs, papers);
            EXPECT_TRUE(problems.isEmpty()) << "killed after " << delay.count() << " ms:\n"
                                            << problems.join(u'\n').toStdString();
            (papers == 0 ? empty : papers == FILES ? full : partial) += 1;
            if (killed.exitedNormally) {
                EXPECT_EQ(papers, FILES); // finished before the kill
            }
        }
        expectComplete(folder, runImport(folder, input(), std::nullopt));
    }
    std::cout << "[ crash    ] import of " << FILES << " files, " << importTime.count() << " ms whole; "
              << killPoints << " kill points tried: " << empty << " before the first paper, " << partial
              << " mid-import, " << full << " after the last; " << ROUNDS << " re-imports completed" << std::endl;
    EXPECT_GT(partial, 0) << "no kill landed inside an import";
}
