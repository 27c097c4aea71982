#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quarrylume {

// A saved passage of a paper.
struct Bookmark {
    QString id; // UUID text
    QString paperId;
    QString text;
    qint64 page = 1; // 1-based
    QString label; // possibly empty
    QString createdAt; // ISO 8601, UTC, no fractional seconds

    friend bool operator==(const Bookmark &a, const Bookmark &b);

    // Keys "id", "text", "page", "label", "paper_id", "created_at", all required.
    QByteArray toJson() const;
    static std::optional<Bookmark> fromJson(const QByteArray &json);
};

} // namespace quarrylume
