#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

namespace quarrylume {

// Cover images decoded off the GUI thread, scaled and cropped to fill the
// card's cover frame, kept in a bounded cache (least recently used first out,
// by bytes). Asking for a cover that is not there starts its decode; the most
// recent requests are decoded first, so a fast scroll never queues the whole
// library, and cards that scrolled away ask again when they are painted.
class CoverCache final : public QObject {
    Q_OBJECT
public:
    enum class State {
        Loading, // not decoded yet
        Loaded,
        Failed, // no path, missing, unreadable or not an image
    };
    struct Cover {
        State state = State::Loading;
        QImage image; // when Loaded; its device pixel ratio is set
    };

    static constexpr qsizetype DEFAULT_BUDGET_BYTES = 64LL * 1024 * 1024;
    // Paths waiting beyond this many are forgotten, oldest first.
    static constexpr qsizetype MAX_WAITING = 256;

    // `frame` and `cornerRadius` in device-independent pixels; covers are
    // decoded at `devicePixelRatio` times that size, with their corners
    // already rounded, so painting one is a plain copy.
    CoverCache(QSize frame, qreal devicePixelRatio, qreal cornerRadius, qsizetype budgetBytes = DEFAULT_BUDGET_BYTES,
               QObject *parent = nullptr);
    ~CoverCache() override;

    // The cover of `path`; starts its decode when it is neither cached nor on its way.
    Cover cover(const QString &path);
    // The cover of `path` when it is cached; starts nothing.
    Cover peek(const QString &path) const;

    // Decodes synchronously (any thread): the image scaled to fill `size`
    // (aspect ratio kept) and cut to it, centred, its corners rounded (made
    // transparent) with `cornerRadius`; a null image on failure.
    static QImage decode(const QString &path, QSize size, qreal cornerRadius = 0);

Q_SIGNALS:
    // The decode of `path` finished, successfully or not.
    void coverReady(const QString &path);

private:
    void startWaiting();
    QCoro::Task<> load(QString path);

    QSize m_pixelSize;
    qreal m_pixelRadius;
    qreal m_devicePixelRatio;
    QCache<QString, Cover> m_covers;
    QList<QString> m_waiting; // most recent last
    QSet<QString> m_inFlight;
    QThreadPool m_pool;
};

} // namespace quarrylume
