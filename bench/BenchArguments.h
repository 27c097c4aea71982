#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quarrylume::bench {

// The command line: a mode, its positional arguments and its options.
struct BenchArguments {
    QString mode;
    QStringList positional;
    std::optional<QString> data;   // --data
    QStringList queries;           // --query, repeatable
    std::optional<int> repeat;     // --repeat
    std::optional<qint64> papers;  // --papers
    std::optional<QString> out;    // --out
    std::optional<QString> paper;  // --paper
    std::optional<QString> filter; // --filter
    bool resume = false;           // --resume

    // Throws quarrylume::Error (domain "Bench") for an unknown option or a bad value.
    static BenchArguments parse(const QStringList &arguments);
};

QString usageText();

} // namespace quarrylume::bench
