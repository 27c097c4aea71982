#include "store/DatabaseManager.h"
#include "support/PdfFixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

constexpr int FILES = 24;
// Bounds a child that never ends; not a speed target.
constexpr int CHILD_BOUND_MS = 90000;

} // namespace

// Returning from main while indexing or re-tagging tasks still run: the pools
// drain before the instances those tasks use are destroyed. The sanitizer
// builds turn any use after free at exit into a failed run.
TEST(QuitWithWorkRunning, MainReturnsWhileAnImportOrARetagRuns)
{
    QTemporaryDir input;
    for (int i = 0; i < FILES; ++i) {
        PdfFixture fixture;
        fixture.title = QStringLiteral("Paper %1 on neural networks and quantum fields").arg(i);
        for (int page = 0; page < 3; ++page)
            fixture.pages.append({wordsText(900, QStringLiteral("p%1w").arg(i))});
        fixture.writeTo(input.filePath(QStringLiteral("paper%1.pdf").arg(i, 2, 10, QLatin1Char('0'))));
    }

    for (const QString &mode : {QStringLiteral("import"), QStringLiteral("retag")}) {
        const QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess child;
        child.setProgram(QStringLiteral(QUARRYLUME_QUIT_CHILD));
        child.setArguments({mode, input.path()});
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start();
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        ASSERT_TRUE(child.waitForFinished(CHILD_BOUND_MS)) << mode.toStdString();
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << mode.toStdString() << "\n" << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << mode.toStdString() << "\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("returning with work running"))) << mode.toStdString() << "\n" << output.toStdString();

        // What was written at exit is a library the next start opens.
        DatabaseManager db(home.filePath(QStringLiteral("data/Quarrylume")));
        EXPECT_TRUE(db.isOpen()) << mode.toStdString();
        EXPECT_FALSE(db.query(QStringLiteral("SELECT id FROM papers")).empty()) << mode.toStdString();
    }
}
