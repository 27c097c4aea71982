// Imports every PDF of a folder into a library, at most six files at a time
// as the application's import does. The crash-safety test runs it and kills it.
//
//   import_child <data folder> <input folder>
//
// Prints one line per failed file and a last line "imported <n> failed <m>";
// exits 0 when every file was attempted.
#include "indexing/PDFIndexer.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/Console.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>

#include <atomic>
#include <cstdio>

using namespace quarrylume;

namespace {

constexpr int IMPORT_WIDTH = 6;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quarrylume"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: import_child <data folder> <input folder>\n");
        return 2;
    }
    const QString dataFolder = arguments[1];
    const QDir input(arguments[2]);

    DatabaseManager db(dataFolder);
    RecordingSearchIndex mirror;
    CoreSpotlightIndexer spotlight(mirror);
    NativeLibraryService library(db, spotlight);
    PDFIndexer indexer(db, library, spotlight, dataFolder);

    std::atomic<int> imported = 0;
    std::atomic<int> failed = 0;
    QThreadPool pool;
    pool.setMaxThreadCount(IMPORT_WIDTH);
    for (const QString &name : input.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        const QString path = input.filePath(name);
        pool.start([&, path] {
            try {
                indexer.indexFile(path);
                ++imported;
            } catch (const Error &error) {
                ++failed;
                printLine(path + QStringLiteral(": ") + error.description());
            }
        });
    }
    pool.waitForDone();
    printLine(QStringLiteral("imported %1 failed %2").arg(imported.load()).arg(failed.load()));
    return 0;
}
