/*
 * Turns the command line into a BenchArguments in one pass from left to right. The first argument
 * is the mode, taken without checking that it exists; after it, anything not starting with "--" is
 * positional, and each option except --resume takes the next argument as its value. Problems are
 * thrown as an Error with code 2. Which options a mode requires is not decided here.
 */
#include "BenchArguments.h"

#include "model/Error.h"

namespace quarrylume::bench {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw Error(QStringLiteral("Bench"), 2, message);
}

// Rejects zero, negative numbers, text that is not a number and values too large for 64 bits,
// naming the option in the message.
qint64 positiveNumber(const QString &option, const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value <= 0)
        fail(option + QStringLiteral(" needs a positive whole number, not '") + text + QStringLiteral("'"));
    return value;
}

} // namespace

BenchArguments BenchArguments::parse(const QStringList &arguments)
{
    BenchArguments parsed;
    if (arguments.isEmpty())
        fail(QStringLiteral("no mode given"));
    parsed.mode = arguments.first();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (!argument.startsWith(QStringLiteral("--"))) {
            parsed.positional.append(argument);
            continue;
        }
        if (argument == QStringLiteral("--resume")) {
            parsed.resume = true;
            continue;
        }
        // This runs before the option's name is looked at, so an unknown option at the very end is
        // reported as lacking a value.
        if (i + 1 >= arguments.size())
            fail(argument + QStringLiteral(" needs a value"));
        // The value is taken as it stands, even if it starts with "--": "--query --resume"
        // searches for "--resume" and leaves resume false. Advancing i keeps the value from being
        // read again as an argument.
        const QString value = arguments[++i];
        if (argument == QStringLiteral("--data"))
            parsed.data = value;
        else if (argument == QStringLiteral("--query"))
            parsed.queries.append(value);
        else if (argument == QStringLiteral("--repeat"))
            parsed.repeat = int(std::min<qint64>(positiveNumber(argument, value), 1'000'000));
        else if (argument == QStringLiteral("--papers"))
            parsed.papers = positiveNumber(argument, value);
        else if (argument == QStringLiteral("--out"))
            parsed.out = value;
        else if (argument == QStringLiteral("--paper"))
            parsed.paper = value;
        else if (argument == QStringLiteral("--filter"))
            parsed.filter = value;
        else
            fail(QStringLiteral("unknown option ") + argument);
    }
    return parsed;
}

QString usageText()
{
    return QStringLiteral(
        "usage:\n"
        "  quarrylume-bench import DIR [--data DATA]\n"
        "  quarrylume-bench limit DIR\n"
        "  quarrylume-bench search --data DATA --query Q [--repeat N] [--paper ID]\n"
        "  quarrylume-bench scale --data DATA --papers N [--out OUT] [--resume] [--query Q ...] [--repeat N]\n"
        "  quarrylume-bench contention --data DATA --query Q [--repeat N]\n"
        "  quarrylume-bench filter --data DATA --filter TEXT [--repeat N]\n"
        "  quarrylume-bench query TEXT\n"
        "One JSON object is written to standard output; everything else goes to standard error.\n");
}

} // namespace quarrylume::bench
