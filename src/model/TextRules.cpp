/*
 * Applies Unicode rules to Qt strings through ICU: normalising, classifying, trimming, splitting,
 * ordering and searching. Equality, hashing and code-point order share one NFC step and so agree
 * with each other, while localized comparison and search use a collator of the user's locale. When
 * ICU cannot create a collator, a search or a break iterator, plainer Qt operations take over.
 */
#include "model/TextRules.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <memory>

namespace quarrylume::text {

namespace {

// Wraps the caller's memory without copying it, so the text must outlive the result. The false
// says that no terminating NUL is promised. Writing to the result makes ICU copy first.
icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

const icu::Normalizer2 &nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    static const icu::Normalizer2 *instance = icu::Normalizer2::getNFCInstance(status);
    return *instance;
}

// QLocale() is the application's default locale at the time of the call. The per-thread collator
// reads it once, each LocalizedFinder with a non-empty needle anew.
icu::Locale userLocale()
{
    return icu::Locale(QLocale().name().toUtf8().constData());
}

// Case-insensitive, accent-sensitive, as the user's locale orders text.
std::unique_ptr<icu::Collator> makeCaseInsensitiveCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(userLocale(), status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    // Secondary strength compares letters and accents but not case: "A" equals "a", while "e" and
    // "é" differ.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

const icu::Collator *caseInsensitiveCollator()
{
    // Collators are not thread-safe for every operation; one per thread.
    thread_local std::unique_ptr<icu::Collator> collator = makeCaseInsensitiveCollator();
    return collator.get();
}

} // namespace

bool isSpaceOrTab(char32_t c)
{
    // TAB is tested by itself because its category is control, not space separator. The no-break
    // space U+00A0 is a separator and matches.
    return c == U'\t' || u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

// Moves two offsets inwards by whole code points and copies what is left between them. For TAB, "a
// b" and a space, begin goes from 0 to 1 and end from 5 to 4.
QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const char32_t c = QChar::isHighSurrogate(text[begin].unicode()) && begin + 1 < end
            ? QChar::surrogateToUcs4(text[begin], text[begin + 1])
            : text[begin].unicode();
        if (!isSpaceOrTab(c))
            break;
        begin += c > 0xFFFF ? 2 : 1;
    }
    while (end > begin) {
        const bool pair = end - 2 >= begin && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[end - 2], text[end - 1]) : text[end - 1].unicode();
        if (!isSpaceOrTab(c))
            break;
        end -= pair ? 2 : 1;
    }
    return text.mid(begin, end - begin).toString();
}

QString canonical(QStringView text)
{
    const icu::UnicodeString source = toIcu(text);
    UErrorCode status = U_ZERO_ERROR;
    if (nfc().isNormalized(source, status) && U_SUCCESS(status))
        return text.toString();
    // ICU functions return at once when status already holds a failure, so it is cleared before
    // the second call.
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc().normalize(source, status);
    return U_SUCCESS(status) ? fromIcu(normalized) : text.toString();
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    return a == b || canonical(a) == canonical(b);
}

size_t canonicalHash(QStringView text, size_t seed)
{
    // Hashes the NFC form because texts that canonicallyEqual() accepts must share a hash to work
    // as keys of one table.
    return qHash(canonical(text), seed);
}

bool isAlphanumeric(char32_t c)
{
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespace(char32_t c)
{
    return u_isUWhiteSpace(UChar32(c));
}

QString lowercased(QStringView text)
{
    icu::UnicodeString copy = toIcu(text);
    // The root locale turns "I" into "i" even for a Turkish user. The result can be longer than
    // the input (U+0130 becomes two units), so offsets do not carry over.
    copy.toLower(icu::Locale::getRoot());
    return fromIcu(copy);
}

QString leadingCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count) // every character is at least one unit
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return text.left(count).toString();
    // The iterator reads from this local, which must live until the loop ends. For "e", U+0301,
    // "a" and a count of 1, the first boundary is at 2, so the letter keeps its accent.
    const icu::UnicodeString source = toIcu(text);
    breaks->setText(source);
    int32_t position = breaks->first();
    for (qsizetype i = 0; i < count && position != icu::BreakIterator::DONE; ++i) {
        const int32_t next = breaks->next();
        if (next == icu::BreakIterator::DONE)
            return text.toString();
        position = next;
    }
    return text.left(position).toString();
}

QStringList userPerceivedCharacters(QStringView text)
{
    QStringList characters;
    if (text.isEmpty())
        return characters;
    // Break iterators are not thread-safe and costly to create: one per thread.
    thread_local const std::unique_ptr<icu::BreakIterator> breaks = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    if (!breaks) {
        for (const QChar c : text)
            characters.append(QString(c));
        return characters;
    }
    const icu::UnicodeString source = toIcu(text);
    // The iterator outlives this call but source does not, so each call must set its text before
    // moving it.
    breaks->setText(source);
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next())
        characters.append(text.mid(start, end - start).toString());
    return characters;
}

// U+FF5E sorts before U+1F600 here, although the latter's first UTF-16 unit, 0xD83D, is smaller.
// The final true selects that order.
int compareCodePoints(QStringView a, QStringView b)
{
    const QString left = canonical(a);
    const QString right = canonical(b);
    // UTF-16 order differs from code-point order only for surrogates.
    return u_strCompare(reinterpret_cast<const UChar *>(left.utf16()), int32_t(left.size()),
                        reinterpret_cast<const UChar *>(right.utf16()), int32_t(right.size()), true);
}

int compareLocalizedCaseInsensitive(QStringView a, QStringView b)
{
    const icu::Collator *collator = caseInsensitiveCollator();
    if (!collator)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(toIcu(a), toIcu(b), status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool localizedCaseInsensitiveContains(QStringView haystack, QStringView needle)
{
    return LocalizedFinder(needle).isIn(haystack);
}

// A case-insensitive, accent-sensitive collator of the user's locale and the
// needle compiled against it; the collator outlives the search that uses it.
struct LocalizedFinder::Search {
    struct CollatorCloser {
        void operator()(UCollator *collator) const { ucol_close(collator); }
    };
    struct SearchCloser {
        void operator()(UStringSearch *search) const { usearch_close(search); }
    };
    // Declared before search so that it is destroyed after it: the search refers to this collator
    // without owning it.
    std::unique_ptr<UCollator, CollatorCloser> collator;
    std::unique_ptr<UStringSearch, SearchCloser> search;
    // The collator orders printable ASCII as the root collation does.
    bool rootOrder = false;
};

namespace {

bool isPrintableAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

// Without a tailoring and with punctuation and spaces not ignorable, every
// printable ASCII character is one collation element of its own whose only
// difference from its other case is tertiary; at secondary strength a match
// between two such texts is then exactly an ASCII case-insensitive one.
bool ordersAsciiLikeRoot(const UCollator *collator)
{
    int32_t rulesLength = 0;
    ucol_getRules(collator, &rulesLength);
    UErrorCode status = U_ZERO_ERROR;
    const UColAttributeValue alternate = ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &status);
    return rulesLength == 0 && U_SUCCESS(status) && alternate == UCOL_NON_IGNORABLE;
}

} // namespace

// Leaves one of three states for isIn(): a needle that matches nothing (empty or m_ignored), a
// complete m_search, or no m_search after an ICU failure, which means Qt's own case-insensitive
// search. m_search is set last, so it is never half built.
LocalizedFinder::LocalizedFinder(QStringView needle) : m_needle(needle.toString())
{
    if (m_needle.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<Search>();
    made->collator.reset(ucol_open(userLocale().getName(), &status));
    if (U_FAILURE(status) || !made->collator)
        return;
    ucol_setStrength(made->collator.get(), UCOL_SECONDARY);
    // ICU's compiled search reports a needle it ignores whole as found at the
    // start of any text; a needle that is nothing to the collator is nowhere.
    if (ucol_equal(made->collator.get(), reinterpret_cast<const UChar *>(m_needle.utf16()), int32_t(m_needle.size()),
                   nullptr, 0)) {
        m_ignored = true;
        return;
    }
    made->rootOrder = ordersAsciiLikeRoot(made->collator.get()) && isPrintableAscii(m_needle);
    // The search needs a text to start with; each haystack replaces it.
    static const UChar placeholder[] = {u' '};
    made->search.reset(usearch_openFromCollator(reinterpret_cast<const UChar *>(m_needle.utf16()),
                                                int32_t(m_needle.size()), placeholder, 1, made->collator.get(),
                                                nullptr, &status));
    if (U_FAILURE(status) || !made->search)
        return;
    m_search = std::move(made);
}

// Defined here because destroying or moving m_search needs the complete Search type. A move hands
// over the QString buffer that the compiled pattern points into, so the search stays valid.
LocalizedFinder::~LocalizedFinder() = default;
LocalizedFinder::LocalizedFinder(LocalizedFinder &&) noexcept = default;
LocalizedFinder &LocalizedFinder::operator=(LocalizedFinder &&) noexcept = default;

bool LocalizedFinder::isIn(QStringView haystack)
{
    if (m_needle.isEmpty() || m_ignored || haystack.isEmpty())
        return false;
    // Plain ASCII on both sides needs no ICU: "graph" is found in "Graph Theory". "Théorie" goes
    // to the collator, which does not find "theorie" there because accents count.
    if (!m_search || (m_search->rootOrder && isPrintableAscii(haystack)))
        return haystack.contains(m_needle, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    usearch_setText(m_search->search.get(), reinterpret_cast<const UChar *>(haystack.utf16()),
                    int32_t(haystack.size()), &status);
    if (U_FAILURE(status))
        return haystack.contains(m_needle, Qt::CaseInsensitive);
    const int32_t found = usearch_first(m_search->search.get(), &status);
    return U_SUCCESS(status) && found != USEARCH_DONE;
}

} // namespace quarrylume::text
