/*
 * Finds text through ICU's collation search at primary strength, so that "resume" matches
 * "Résumé". Both public functions drive search(), which hands each match to a callback that says
 * whether to go on. Ranges are in UTF-16 units of the haystack. An empty string, a missing
 * collator or a failed setup gives no match rather than an error.
 */
#include "reader/InsensitiveTextSearch.h"

#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <memory>

namespace quarrylume::insensitive {

namespace {

// The string refers to the view's memory without copying it, so the viewed text must outlive it.
// The false says that the text need not end in a null character, as a view into a longer string
// does not.
icu::UnicodeString aliasOf(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

std::unique_ptr<icu::RuleBasedCollator> makePrimaryCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    collator->setStrength(icu::Collator::PRIMARY); // base letters only: no case, no accents
    auto *ruleBased = dynamic_cast<icu::RuleBasedCollator *>(collator.get());
    if (!ruleBased)
        return nullptr;
    // Ownership is let go only after the cast has succeeded; on the early return above, the first
    // pointer still frees the collator.
    collator.release();
    return std::unique_ptr<icu::RuleBasedCollator>(ruleBased);
}

// Built at a thread's first search and kept for its later ones. A failed build is kept too, as
// null, and that thread's searches then find nothing.
icu::RuleBasedCollator *primaryCollator()
{
    // A collator used by a string search is not shared between threads.
    thread_local const std::unique_ptr<icu::RuleBasedCollator> collator = makePrimaryCollator();
    return collator.get();
}

// Calls `found` for each match until it returns false.
template <typename Found>
void search(QStringView haystack, QStringView needle, Found found)
{
    if (needle.isEmpty() || haystack.isEmpty())
        return;
    icu::RuleBasedCollator *collator = primaryCollator();
    if (!collator)
        return;
    const icu::UnicodeString pattern = aliasOf(needle);
    const icu::UnicodeString target = aliasOf(haystack);
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch searcher(pattern, target, collator, nullptr, status);
    if (U_FAILURE(status))
        return;
    // An error during the search ends the loop, and matches already handed on stay valid.
    for (int32_t start = searcher.first(status); U_SUCCESS(status) && start != USEARCH_DONE;
         start = searcher.next(status)) {
        // The length is that of the match, not of the needle: an "é" written as 'e' and a
        // combining accent takes two units, even if the needle has it as one.
        if (!found(TextRange{start, searcher.getMatchedLength()}))
            return;
    }
}

} // namespace

std::optional<TextRange> findFirst(QStringView haystack, QStringView needle)
{
    std::optional<TextRange> first;
    search(haystack, needle, [&first](TextRange range) {
        first = range;
        // Stops at the first match, so the rest of the haystack is not searched.
        return false;
    });
    return first;
}

QList<TextRange> findAll(QStringView haystack, QStringView needle)
{
    QList<TextRange> all;
    // Matches come in ascending order and do not overlap, as the search goes on behind each one:
    // "aa" in "aaaa" is found at 0 and 2.
    search(haystack, needle, [&all](TextRange range) {
        all.append(range);
        return true;
    });
    return all;
}

} // namespace quarrylume::insensitive
