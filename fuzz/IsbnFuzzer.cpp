// extractISBN on any text: nothing, or 10 characters (nine ASCII digits and a
// digit, x or X), or 13 with the 978/979 prefix.
#include "FuzzSupport.h"

#include "indexing/PDFIndexer.h"

namespace {

using namespace quarrylume;

// An explicit range, because QChar::isDigit() also accepts the decimal digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void checkIsbn(const QString &text)
{
    const std::optional<QString> isbn = PDFIndexer::extractISBN(text);
    if (!isbn)
        return;
    const QString detail = QStringLiteral("input: %1\nisbn: %2").arg(text, *isbn);
    // check() aborts on failure, so from here on the text has 10 or 13 characters and back() has
    // one to read.
    fuzzing::check(isbn->size() == 10 || isbn->size() == 13, "an ISBN of another length", detail);
    // Stops before the last character: indexes 0 to 8 of a 10-character result, 0 to 11 of a
    // 13-character one.
    for (qsizetype i = 0; i + 1 < isbn->size(); ++i)
        fuzzing::check(isAsciiDigit(isbn->at(i)), "an ISBN with a non-digit before its check character", detail);
    const QChar last = isbn->back();
    fuzzing::check(isAsciiDigit(last) || last == u'x' || last == u'X', "an ISBN with a bad check character", detail);
    if (isbn->size() == 13)
        fuzzing::check(isbn->startsWith(QLatin1String("978")) || isbn->startsWith(QLatin1String("979")),
                       "a 13-character ISBN without the 978/979 prefix", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkIsbn(fuzzing::utf8Text(data, size));
    // The same bytes again as raw code units, which reach unpaired surrogates that UTF-8 decoding
    // cannot produce.
    checkIsbn(fuzzing::utf16Units(data, size));
    return 0;
}
