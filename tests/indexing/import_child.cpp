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
#include "model/ApplicationSettings.h"
#include "model/Console.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quarrylume;

namespace {

constexpr int IMPORT_WIDTH = 6;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    identifyApplication();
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

    QStringList paths;
    for (const QString &name : input.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        paths.append(input.filePath(name));
    std::atomic<qsizetype> next = 0;
    std::atomic<int> imported = 0;
    std::atomic<int> failed = 0;
    {
        std::vector<std::jthread> workers;
        for (int worker = 0; worker < IMPORT_WIDTH; ++worker)
            workers.emplace_back([&] {
                for (qsizetype index = next++; index < paths.size(); index = next++) {
                    const QString &path = paths[index];
                    try {
                        indexer.indexFile(path);
                        ++imported;
                    } catch (const Error &error) {
                        ++failed;
                        printLine(path + QStringLiteral(": ") + error.description());
                    }
                }
            });
    }
    printLine(QStringLiteral("imported %1 failed %2").arg(imported.load()).arg(failed.load()));
    return 0;
}
