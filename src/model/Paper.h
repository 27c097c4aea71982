#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>

namespace quarrylume {

// One library entry. Its JSON form is the drag-and-drop payload.
struct Paper {
    QString id; // 32 lowercase hex characters
    QString title;
    QString authors;
    std::optional<qint64> year;
    qint64 pageCount = 0;
    QString coverPath; // empty when there is no cover
    QString filepath;
    QStringList tags; // in the order the store returned them

    friend bool operator==(const Paper &a, const Paper &b);

    // Keys "id", "title", "authors", "year" (only when present), "page_count",
    // "cover_path", "filepath", "tags", in this order.
    QByteArray toJson() const;
    // No value when a required key is missing or mistyped; "year" may be absent or null.
    static std::optional<Paper> fromJson(const QByteArray &json);
};

size_t qHash(const Paper &paper, size_t seed = 0);

// Tag lists are equal element by element, in order, under canonical equivalence.
bool tagListsEqual(const QStringList &a, const QStringList &b);

} // namespace quarrylume

template <>
struct std::hash<quarrylume::Paper> {
    size_t operator()(const quarrylume::Paper &paper) const { return quarrylume::qHash(paper); }
};
