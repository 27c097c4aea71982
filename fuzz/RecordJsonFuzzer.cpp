// The records' JSON decoders on any bytes: no crash, and whatever decodes
// survives encoding and decoding again unchanged (with the same hash, where
// the record has one).
#include "FuzzSupport.h"

#include "model/Bookmark.h"
#include "model/Paper.h"
#include "model/SearchResult.h"

#include <type_traits>

namespace {

using namespace quarrylume;

template <typename Record>
void checkRoundTrip(const QByteArray &bytes, const char *name)
{
    const std::optional<Record> decoded = Record::fromJson(bytes);
    if (!decoded)
        return;
    const QByteArray encoded = decoded->toJson();
    const std::optional<Record> again = Record::fromJson(encoded);
    const QString detail = QStringLiteral("%1\ninput: %2\nencoded: %3")
                               .arg(QString::fromLatin1(name), QString::fromUtf8(bytes), QString::fromUtf8(encoded));
    fuzzing::check(again.has_value(), "an encoded record does not decode", detail);
    fuzzing::check(*again == *decoded, "a record changes through encoding", detail);
    if constexpr (std::is_same_v<Record, Paper>)
        fuzzing::check(qHash(*again) == qHash(*decoded), "equal papers with different hashes", detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    checkRoundTrip<Paper>(bytes, "Paper");
    checkRoundTrip<SearchResult>(bytes, "SearchResult");
    checkRoundTrip<Bookmark>(bytes, "Bookmark");
    return 0;
}
