#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quarrylume {

// A UTF-16 range of a text.
struct TextRange {
    qsizetype offset = 0;
    qsizetype length = 0;
    bool operator==(const TextRange &) const = default;
};

// Finding a text in another ignoring letter case and diacritics (root
// collation at primary strength, so no locale's rules apply). Ranges are in
// UTF-16 units of the searched text, so they fit the page's selections.
namespace insensitive {

// The first occurrence; none for an empty needle or when there is none.
std::optional<TextRange> findFirst(QStringView haystack, QStringView needle);
// Every occurrence in text order, each search starting where the last match ended.
QList<TextRange> findAll(QStringView haystack, QStringView needle);

} // namespace insensitive

} // namespace quarrylume
