/*
 * Computes a file's SHA-256 with plain system reads and OpenSSL, holding one block in memory
 * whatever the file's size. The descriptor and the digest context sit in owning objects, so each
 * way out of the function releases them.
 */
#include "FileDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace quarrylume::bench {

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    // A failed open leaves a negative descriptor, which must not be closed.
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

constexpr std::size_t BLOCK_SIZE = 1024 * 1024;

} // namespace

std::optional<QString> bareFileDigest(const QString &path)
{
    const FileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
    std::vector<unsigned char> block(BLOCK_SIZE);
    for (;;) {
        const ssize_t n = ::read(file.get(), block.data(), block.size());
        if (n <= 0)
            break;
        // A read may fill only part of the block, so just the n bytes it delivered are hashed.
        EVP_DigestUpdate(context.get(), block.data(), std::size_t(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    // The 32 bytes of the digest become 64 hexadecimal characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace quarrylume::bench
