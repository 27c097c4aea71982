/*
 * Checks in which file settings end up and that values from an older location are carried over.
 * The tests write real files below the config home that the entry point sets up. They cannot share
 * one: the first leaves the store filled, while the second needs it empty, and the second creates
 * the folder whose absence the first asserts.
 */
#include "model/ApplicationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace quarrylume;

namespace {

QString configHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// The folder QSettings falls back to when the application has no organization name.
QString unknownOrganizationFolder()
{
    return configHome() + QStringLiteral("/Unknown Organization");
}

} // namespace

TEST(ApplicationSettings, OurStoreAndQtsDefaultShareTheQuarrylumeFolder)
{
    {
        // Both objects are open on the same file at once and neither may lose the other's key.
        // Leaving the block destroys the plain QSettings, which writes its value out before the
        // file is read.
        const auto settings = applicationSettings();
        settings->setValue(QStringLiteral("lastImportDate"), QStringLiteral("2024-06-01T00:00:00Z"));
        QSettings plain; // what a library using Qt's defaults opens
        plain.setValue(QStringLiteral("other"), 1);
    }
    const QString file = configHome() + QStringLiteral("/Quarrylume/Quarrylume.conf");
    ASSERT_TRUE(QFileInfo(file).isFile());
    const QSettings stored(file, QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("lastImportDate")).toString(), QStringLiteral("2024-06-01T00:00:00Z"));
    EXPECT_EQ(stored.value(QStringLiteral("other")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(unknownOrganizationFolder()));
}

TEST(ApplicationSettings, SettingsOfEarlierBuildsAreTakenOverWhileTheStoreIsEmpty)
{
    const QString earlier = unknownOrganizationFolder() + QStringLiteral("/Quarrylume.conf");
    {
        // The block ends before applicationSettings() is first called, so the old values are on
        // disk when it looks for them.
        QSettings old(earlier, QSettings::IniFormat);
        old.setValue(QStringLiteral("QuarrylumeUpdateFeedURL"), QStringLiteral("https://example.org/feed"));
        old.setValue(QStringLiteral("lastImportDate"), QStringLiteral("2023-01-02T03:04:05Z"));
    }
    EXPECT_EQ(applicationSettings()->value(QStringLiteral("QuarrylumeUpdateFeedURL")).toString(),
              QStringLiteral("https://example.org/feed"));
    applicationSettings()->setValue(QStringLiteral("lastImportDate"), QStringLiteral("2024-06-01T00:00:00Z"));

    // Taken over once: the new value stays, and the old file is left as it was.
    EXPECT_EQ(applicationSettings()->value(QStringLiteral("lastImportDate")).toString(),
              QStringLiteral("2024-06-01T00:00:00Z"));
    // Had the import been repeated on a later call, the 2023 date would have returned above; had
    // it moved the values, it would be missing here.
    EXPECT_EQ(QSettings(earlier, QSettings::IniFormat).value(QStringLiteral("lastImportDate")).toString(),
              QStringLiteral("2023-01-02T03:04:05Z"));
}
