#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <memory>

// The text rules every layer shares. Texts are QStrings (UTF-16), so ICU works
// on them without conversion and offsets are UTF-16 offsets.
namespace quarrylume::text {

// Removes Unicode space separators (Zs) and TAB from both ends; line breaks stay.
// Not QString::trimmed(), which also removes line breaks.
QString trimmedSpacesAndTabs(QStringView text);
bool isSpaceOrTab(char32_t c);

// Canonical equivalence: texts that differ only in composition are equal.
QString canonical(QStringView text); // NFC
bool canonicallyEqual(QStringView a, QStringView b);
size_t canonicalHash(QStringView text, size_t seed = 0);

// Unicode general categories L, M and N, judged per code point.
bool isAlphanumeric(char32_t c);
// Any Unicode white space or line break.
bool isWhitespace(char32_t c);

// Full Unicode lower-case mapping, locale independent.
QString lowercased(QStringView text);

// The first `count` user-perceived characters (grapheme clusters) of text.
QString leadingCharacters(QStringView text, qsizetype count);
// Every user-perceived character (grapheme cluster) of text, in order.
QStringList userPerceivedCharacters(QStringView text);

// Code-point order of the NFC forms (upper-case ASCII before lower-case).
int compareCodePoints(QStringView a, QStringView b);

// Locale-aware comparison that ignores case (the user's collation).
int compareLocalizedCaseInsensitive(QStringView a, QStringView b);
// Whether `needle` occurs in `haystack`, case-insensitively, with the user's
// collation. A needle made only of characters the collation ignores (a soft
// hyphen; punctuation where it is ignored) occurs nowhere.
bool localizedCaseInsensitiveContains(QStringView haystack, QStringView needle);

// localizedCaseInsensitiveContains for one needle over many haystacks: the
// collator and the compiled search are made once, not per haystack. Used on
// one thread at a time.
class LocalizedFinder {
public:
    explicit LocalizedFinder(QStringView needle);
    ~LocalizedFinder();
    LocalizedFinder(LocalizedFinder &&) noexcept;
    LocalizedFinder &operator=(LocalizedFinder &&) noexcept;

    bool isIn(QStringView haystack);

private:
    struct Search;
    QString m_needle;
    // Every character of the needle is ignorable to the collator: it matches nothing.
    bool m_ignored = false;
    std::unique_ptr<Search> m_search; // none when ICU could not make one
};

} // namespace quarrylume::text
