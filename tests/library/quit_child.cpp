// Starts library work and returns from main while it still runs, as a user
// quitting in the middle of an import or a re-tag does. The shutdown test runs
// it (in the sanitizer builds it reports any use of what exit destroyed).
//
//   quit_child import|retag <input folder>
//
// Uses the process-wide services, in the data folder that XDG_DATA_HOME names.
// Prints "returning with work running" and exits 0 when it got that far.
#include "library/LibraryServices.h"
#include "library/LibraryViewModel.h"
#include "model/ApplicationSettings.h"
#include "model/Console.h"
#include "support/PoolGate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cstdio>
#include <functional>
#include <optional>

using namespace quarrylume;

namespace {

void processEventsUntil(const std::function<bool()> &condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    identifyApplication();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 || (arguments[1] != QLatin1String("import") && arguments[1] != QLatin1String("retag"))) {
        std::fprintf(stderr, "usage: quit_child import|retag <input folder>\n");
        return 2;
    }
    const bool retag = arguments[1] == QLatin1String("retag");
    const QDir input(arguments[2]);
    QStringList paths;
    for (const QString &name : input.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        paths.append(input.filePath(name));

    LibraryViewModel vm(LibraryServices::shared());
    vm.startImport(paths);
    // The re-tag's steps follow one another on the GUI thread: once two are
    // done, the next one waits on a held pool, however quickly they all would run.
    std::optional<testing::PoolGate> retagHeld;
    if (retag) {
        processEventsUntil([&] { return !vm.isImporting(); });
        QObject::connect(&vm, &LibraryViewModel::retagCountChanged, &vm, [&] {
            if (vm.retagCount() >= 2 && !retagHeld)
                retagHeld.emplace(WorkerPools::shared().imports());
        });
        vm.startRetag();
        processEventsUntil([&] { return vm.retagCount() >= 2 || !vm.isRetagging(); });
    } else {
        // Files are done and others are still being indexed.
        processEventsUntil([&] { return vm.importingCount() >= 2 || !vm.isImporting(); });
    }
    const bool running = retag ? vm.isRetagging() : vm.isImporting();
    printLine(running ? QStringLiteral("returning with work running") : QStringLiteral("the work ended too soon"));
    retagHeld.reset(); // the held step runs, or is dropped, as the application goes
    return 0;
}
