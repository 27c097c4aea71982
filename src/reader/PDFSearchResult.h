#pragma once

#include <QString>
#include <QUuid>

namespace quarrylume {

// One hit of the in-document search.
struct PDFSearchResult {
    QUuid id; // fresh for every hit
    QString snippet; // as the search service returns it, "..." markers included
    int pageIndex = 0; // 0-based
};

} // namespace quarrylume
