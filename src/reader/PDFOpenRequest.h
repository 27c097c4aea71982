#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <optional>

namespace quarrylume {

// What one reader window shows: a file, where to open it and what to look
// for. Also the unit of the reading session.
struct PDFOpenRequest {
    QUuid id; // every creator gives a fresh one
    QUrl url; // file URL
    std::optional<qint64> page; // 1-based
    std::optional<QString> paperId;
    std::optional<QString> searchText;
    std::optional<QString> highlightText;

    // All six fields; texts by canonical equivalence.
    friend bool operator==(const PDFOpenRequest &a, const PDFOpenRequest &b);

    // A request with a fresh id.
    static PDFOpenRequest make(const QUrl &url, std::optional<qint64> page = std::nullopt,
                               std::optional<QString> paperId = std::nullopt,
                               std::optional<QString> searchText = std::nullopt,
                               std::optional<QString> highlightText = std::nullopt);

    // Keys "id", "url", "page", "paperId", "searchText", "highlightText" in
    // this order; an absent optional is left out.
    QByteArray toJson() const;
};

size_t qHash(const PDFOpenRequest &request, size_t seed = 0);

} // namespace quarrylume

template <>
struct std::hash<quarrylume::PDFOpenRequest> {
    size_t operator()(const quarrylume::PDFOpenRequest &r) const { return quarrylume::qHash(r); }
};
