#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quarrylume {

// The outcome of one import. A plain value without equality: every assignment
// of it to the view model notifies.
struct IndexFilesResponse {
    QStringList indexed; // paths indexed, in the order the results arrived
    QHash<QString, QString> errors; // path -> message of each file that failed
};

} // namespace quarrylume
