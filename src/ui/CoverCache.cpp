/*
 * Turns cover paths into ready-to-paint images on a small thread pool of its own. A path that is
 * not cached joins a waiting list, from which startWaiting moves the newest into the in-flight set
 * as long as a decode slot is free. When a decode ends, load stores the result, emits coverReady
 * and calls startWaiting again, so the list drains by itself.
 */
#include "ui/CoverCache.h"

#include "library/OffThread.h"

#include <QCoroFuture>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace quarrylume {

namespace {

// A failed decode still takes a slot, so that it is not retried on every paint.
constexpr qsizetype FAILED_COST = 64;

int decodeThreads()
{
    // Half the ideal thread count, held between 1 and 4: 1 thread gives 0 and so 1, 6 give 3, 16
    // give 8 and so 4.
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

} // namespace

CoverCache::CoverCache(QSize frame, qreal devicePixelRatio, qreal cornerRadius, qsizetype budgetBytes,
                       QObject *parent)
    : QObject(parent),
      m_pixelSize(qRound(frame.width() * devicePixelRatio), qRound(frame.height() * devicePixelRatio)),
      m_pixelRadius(cornerRadius * devicePixelRatio), m_devicePixelRatio(devicePixelRatio), m_covers(budgetBytes)
{
    m_pool.setMaxThreadCount(decodeThreads());
}

CoverCache::~CoverCache()
{
    m_waiting.clear();
    m_pool.waitForDone();
}

CoverCache::Cover CoverCache::peek(const QString &path) const
{
    if (path.isEmpty())
        return {State::Failed, {}};
    if (const Cover *cached = m_covers.object(path))
        return *cached;
    return {};
}

CoverCache::Cover CoverCache::cover(const QString &path)
{
    if (path.isEmpty())
        return {State::Failed, {}};
    if (const Cover *cached = m_covers.object(path)) // also marks it recently used
        return *cached;
    // A path being decoded is not queued again. One that already waits moves to the end, so it
    // counts as the newest request; a 257th path pushes out the first.
    if (!m_inFlight.contains(path)) {
        m_waiting.removeOne(path);
        m_waiting.append(path);
        if (m_waiting.size() > MAX_WAITING)
            m_waiting.remove(0, m_waiting.size() - MAX_WAITING);
        startWaiting();
    }
    return {};
}

void CoverCache::startWaiting()
{
    // Takes from the end, newest first. No more decodes start than the pool has threads, so the
    // order is settled here and not in the pool's own queue.
    while (!m_waiting.isEmpty() && m_inFlight.size() < m_pool.maxThreadCount()) {
        QString path = m_waiting.takeLast();
        m_inFlight.insert(path);
        load(std::move(path));
    }
}

QCoro::Task<> CoverCache::load(QString path)
{
    // The cache may be gone when the decode ends, so this pointer is checked before any member is
    // touched. The worker gets copies of the size and radius for the same reason.
    const QPointer<CoverCache> self(this);
    const auto decoding = runOffThread(m_pool, [path, size = m_pixelSize, radius = m_pixelRadius] { return decode(path, size, radius); });
    const auto decoded = co_await decoding;
    if (!self)
        co_return;
    m_inFlight.remove(path);
    QImage image = decoded.succeeded() ? decoded.value() : QImage();
    if (image.isNull()) {
        m_covers.insert(path, new Cover{State::Failed, {}}, FAILED_COST);
    } else {
        image.setDevicePixelRatio(m_devicePixelRatio);
        // Read before the image is moved into its cache entry, as the moved-from image could not
        // give its size.
        const qsizetype bytes = image.sizeInBytes();
        m_covers.insert(path, new Cover{State::Loaded, std::move(image)}, bytes);
    }
    Q_EMIT coverReady(path);
    startWaiting();
}

QImage CoverCache::decode(const QString &path, QSize size, qreal cornerRadius)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (original.isValid() && !original.isEmpty()) {
        // Let the reader scale while it decodes (JPEG decodes at a fraction of its size).
        const double scale = std::max(double(size.width()) / original.width(), double(size.height()) / original.height());
        // Only shrinks here. A 1000x1500 image for a 200x280 frame has scale 0.2 and is read at
        // 200x300; the crop below then starts at y = 10. Smaller images are enlarged below.
        if (scale < 1)
            reader.setScaledSize(QSize(std::max(size.width(), int(std::ceil(original.width() * scale))),
                                       std::max(size.height(), int(std::ceil(original.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (image.size() != size) {
        image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        image = image.copy((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                           size.height());
    }
    // The corners can only become transparent in a format with an alpha channel.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (cornerRadius > 0) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        QPainterPath keep;
        keep.addRect(QRectF(image.rect()));
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(image.rect()), cornerRadius, cornerRadius);
        // Clear what lies outside the rounded rectangle.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.drawPath(keep.subtracted(rounded));
    }
    return image;
}

} // namespace quarrylume
