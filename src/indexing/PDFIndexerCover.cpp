#include "indexing/PDFIndexer.h"

#include "model/Error.h"
#include "pdf/Document.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace quarrylume {

namespace {

const QSize COVER_SIZE(300, 400);

// The encoder's default quality; empty when the image cannot be encoded.
QByteArray encodeJpeg(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace

QString PDFIndexer::coversFolder() const
{
    return m_dataFolder + QStringLiteral("/covers");
}

QImage PDFIndexer::coverImage(const pdf::Document &document)
{
    // A first page the engine cannot render (a damaged page tree) gives no
    // image, like one that cannot be encoded.
    try {
        return document.renderPage(0, COVER_SIZE);
    } catch (const Error &error) {
        if (!isEngineFailure(error))
            throw;
        return {};
    }
}

QString PDFIndexer::generateCover(const pdf::Document &document, const QString &paperId) const
{
    if (document.pageCount() < 1)
        return QString();
    QDir().mkpath(coversFolder()); // a failure shows when the file is written
    const QString target = coversFolder() + QLatin1Char('/') + paperId + QStringLiteral(".jpg");

    const QByteArray jpeg = encodeJpeg(coverImage(document));
    if (jpeg.isEmpty())
        return target; // stored all the same; there is just no file

    // Written whole: readers never see half a cover.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        throw Error(QStringLiteral("FileSystem"), qint64(file.error()),
                    QStringLiteral("The cover \u201c%1\u201d could not be written: %2").arg(target, file.errorString()));
    return target;
}

} // namespace quarrylume
