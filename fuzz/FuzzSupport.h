#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz targets: the texts one input stands for, and the way a
// broken invariant is reported (libFuzzer keeps the input of any abort).
namespace quarrylume::fuzzing {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input read as UTF-8, as typed or pasted text arrives (invalid bytes
// become U+FFFD).
inline QString utf8Text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input read as raw UTF-16 code units, so that every unit appears,
// unpaired surrogates included; an odd last byte is ignored.
inline QString utf16Units(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (size_t i = 0; i + 1 < size; i += 2)
        text[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return text;
}

// `text` with control characters and unpaired surrogates written as \u{…},
// so that a report shows exactly what was given.
inline QString visible(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paired = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (paired) {
            shown += c;
            shown += text[++i];
        } else if (c == u'\n' || (c.category() != QChar::Other_Control && !c.isSurrogate())) {
            shown += c;
        } else {
            shown += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        }
    }
    return shown;
}

[[noreturn]] inline void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "broken invariant: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", visible(detail).toUtf8().constData());
    std::abort();
}

inline void check(bool holds, const char *what, const QString &detail = QString())
{
    if (!holds)
        fail(what, detail);
}

} // namespace quarrylume::fuzzing
