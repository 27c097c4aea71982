#pragma once

#include <QString>

#include <optional>

namespace quarrylume::bench {

// SHA-256 of a file read in 1 MiB blocks through OpenSSL EVP, as hex; none
// when the file cannot be opened. The least work a content hash can cost.
std::optional<QString> bareFileDigest(const QString &path);

} // namespace quarrylume::bench
