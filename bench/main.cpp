// quarrylume-bench: measures the import and search paths of the library on
// real files and prints one JSON object per run.
#include "BenchArguments.h"
#include "BenchEnvironment.h"
#include "JsonText.h"
#include "Modes.h"
#include "ResultChannel.h"

#include "model/ApplicationSettings.h"
#include "model/Error.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

using namespace quarrylume;
using namespace quarrylume::bench;

namespace {

// Starts at 1 because argv[0] is the program's own name, which the parser does not need.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Compares the mode exactly, upper and lower case included. Only an import is handed the data
// home; the other modes work from the arguments alone.
nlohmann::ordered_json runMode(const BenchArguments &arguments, const QString &dataHome)
{
    if (arguments.mode == QStringLiteral("query"))
        return runQueryMode(arguments);
    if (arguments.mode == QStringLiteral("search"))
        return runSearchMode(arguments);
    if (arguments.mode == QStringLiteral("limit"))
        return runLimitMode(arguments);
    if (arguments.mode == QStringLiteral("import"))
        return runImportMode(arguments, dataHome);
    if (arguments.mode == QStringLiteral("scale"))
        return runScaleMode(arguments);
    if (arguments.mode == QStringLiteral("contention"))
        return runContentionMode(arguments);
    if (arguments.mode == QStringLiteral("filter"))
        return runFilterMode(arguments);
    // main() turns this into an error object and status 1, unlike a failed parse, which ends with
    // the usage text and status 2.
    throw Error(QStringLiteral("Bench"), 2, QStringLiteral("unknown mode ") + arguments.mode);
}

} // namespace

int main(int argc, char **argv)
{
    const ResultChannel channel;
    BenchArguments arguments;
    try {
        arguments = BenchArguments::parse(argumentsOf(argc, argv));
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error.description()), qPrintable(usageText()));
        return 2;
    }

    // The data home is fixed before anything resolves a standard path. An
    // import without --data goes into a temporary folder removed at the end.
    std::unique_ptr<QTemporaryDir> scratch;
    // Stays empty for a mode other than import run without --data; useDataHome() is then not
    // called.
    QString dataHome;
    if (arguments.data) {
        dataHome = *arguments.data;
    } else if (arguments.mode == QStringLiteral("import")) {
        // The pointer is declared outside this branch and before the application object, so the
        // folder outlasts both the run and the application and is deleted last.
        scratch = std::make_unique<QTemporaryDir>();
        dataHome = scratch->path();
    }
    if (!dataHome.isEmpty())
        useDataHome(dataHome);

    QCoreApplication app(argc, argv);
    identifyApplication();

    nlohmann::ordered_json result;
    int status = 0;
    try {
        result = runMode(arguments, dataHome);
    } catch (const Error &error) {
        // A failed run still prints one JSON object, with the mode and the error in place of
        // figures, so a reader of the output gets a result either way; status 1 tells the two
        // apart.
        result = {{"mode", utf8(arguments.mode)}, {"error", utf8(error.fullDescription())}};
        status = 1;
    }
    channel.write(result);
    return status;
}
