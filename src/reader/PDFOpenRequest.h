#pragma once

#include "model/JsonFields.h"

#include <QByteArray>
#include <QList>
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
    std::optional<qint64> page = std::nullopt; // 1-based
    std::optional<QString> paperId = std::nullopt;
    std::optional<QString> searchText = std::nullopt;
    std::optional<QString> highlightText = std::nullopt;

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
    json::Json toJsonValue() const;

    // "id" and "url" are required; the optional keys may be missing or null;
    // other keys are ignored. Any malformed field throws Error.
    static PDFOpenRequest fromJson(const QByteArray &json);
    static PDFOpenRequest fromJsonValue(const json::Json &object);

    // The session file's form: one array of requests, in list order.
    static QByteArray listToJson(const QList<PDFOpenRequest> &requests);
    static QList<PDFOpenRequest> listFromJson(const QByteArray &json);

    // The id's text as written: 8-4-4-4-12, upper-case hexadecimal digits.
    static QString idText(const QUuid &id);
};

size_t qHash(const PDFOpenRequest &request, size_t seed = 0);

} // namespace quarrylume

template <>
struct std::hash<quarrylume::PDFOpenRequest> {
    size_t operator()(const quarrylume::PDFOpenRequest &r) const { return quarrylume::qHash(r); }
};
