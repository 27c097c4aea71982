#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quarrylume {

// One text hit: an FTS5 snippet (matched terms and cut ends marked with "...")
// and its 1-based page.
struct Passage {
    QString text;
    qint64 page = 1;

    friend bool operator==(const Passage &a, const Passage &b);
};

} // namespace quarrylume
