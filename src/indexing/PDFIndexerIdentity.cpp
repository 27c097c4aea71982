/*
 * Computes two kinds of SHA-256 identity as lower-case hex text. contentHash digests a file's
 * bytes block by block, so memory use does not grow with the file, while makePaperId digests only
 * the path text and never opens the file. Both pass their digest through hexString and join the
 * pairs it returns.
 */
#include "indexing/PDFIndexer.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace quarrylume {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

constexpr qint64 HASH_BLOCK_SIZE = 1024 * 1024;

QByteArray finish(EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

QByteArray sha256(const QByteArray &bytes)
{
    const DigestContext context(EVP_MD_CTX_new());
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    EVP_DigestUpdate(context.get(), bytes.constData(), size_t(bytes.size()));
    return finish(context.get());
}

} // namespace

QStringList PDFIndexer::hexString(const QByteArray &digest)
{
    QStringList pairs;
    pairs.reserve(digest.size());
    // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended: 0xab
    // would print as ffffffab instead of ab.
    for (const char byte : digest)
        pairs.append(QString::asprintf("%02x", unsigned(static_cast<unsigned char>(byte))));
    return pairs;
}

std::optional<QString> PDFIndexer::contentHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const DigestContext context(EVP_MD_CTX_new());
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    QByteArray block(HASH_BLOCK_SIZE, Qt::Uninitialized);
    for (;;) {
        // A read error ends the digest like the end of the file does.
        const qint64 read = file.read(block.data(), HASH_BLOCK_SIZE);
        if (read <= 0)
            break;
        EVP_DigestUpdate(context.get(), block.constData(), size_t(read));
    }
    return hexString(finish(context.get())).join(QString());
}

QString PDFIndexer::makePaperId(const QString &path)
{
    // Keeps 16 of the 32 digest bytes, hence 32 hex digits. The same path text gives the same id
    // even after the file's content changes.
    return hexString(sha256(path.toUtf8()).left(16)).join(QString());
}

} // namespace quarrylume
