/*
 * Exercises a cache of cover images against real picture files written to a temporary folder.
 * Loading is asynchronous: the first cover() call for a path answers Loading, and later calls
 * answer Loaded or Failed once the event loop has run, so the tests poll through waitFor. Each
 * poll is itself a cover() call. The eviction test therefore makes its final checks with peek, and
 * sizes its budget so that a third cover cannot fit.
 */
#include "support/TempDataFolder.h"
#include "ui/CoverCache.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

const QSize FRAME(140, 190);

class CoverCacheTest : public ::testing::Test {
protected:
    // A picture whose left half is red and right half blue.
    QString writeImage(const QString &name, QSize size, const char *format = "PNG")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Only the right half is overwritten. A width of 70 turns blue from column 35, and an odd
        // width gives blue the extra column.
        for (int y = 0; y < size.height(); ++y)
            for (int x = size.width() / 2; x < size.width(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 255));
        const QString path = folder.scratch() + "/" + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    static CoverCache::Cover waitFor(CoverCache &cache, const QString &path)
    {
        // The last answer is kept in cover, so after a timeout the caller gets Loading back along
        // with a failed expectation.
        CoverCache::Cover cover = cache.cover(path);
        EXPECT_TRUE(QTest::qWaitFor([&] { return (cover = cache.cover(path)).state != CoverCache::State::Loading; },
                                    5000));
        return cover;
    }

    TempDataFolder folder;
};

TEST_F(CoverCacheTest, DecodeFillsTheFrameAndCutsTheRest)
{
    // The sources are wider than the frame, taller than it, half its size, and an exact match. To
    // fill 140x190, 1200x400 scales by 0.475 to 570x190 and loses width, while 100x800 scales by
    // 1.4 to 140x1120 and loses height. The samples sit 8 pixels off the middle, clear of the seam
    // where scaling can blend the colours.
    for (const QSize source : {QSize(1200, 400), QSize(100, 800), QSize(70, 95), QSize(140, 190)}) {
        const QImage image = CoverCache::decode(writeImage("cover.png", source), FRAME);
        ASSERT_EQ(image.size(), FRAME) << source.width() << "x" << source.height();
        // The centre column stays: red on the left of the middle, blue on the right.
        EXPECT_EQ(QColor(image.pixel(FRAME.width() / 2 - 8, FRAME.height() / 2)), QColor(Qt::red));
        EXPECT_EQ(QColor(image.pixel(FRAME.width() / 2 + 8, FRAME.height() / 2)), QColor(Qt::blue));
    }
    // JPEG is lossy, so only the size is compared here and not exact colours.
    EXPECT_EQ(CoverCache::decode(writeImage("cover.jpg", QSize(600, 800), "JPEG"), FRAME).size(), FRAME);
}

TEST_F(CoverCacheTest, CoverLoadsOffTheGuiThreadAtTheScreensScale)
{
    CoverCache cache(FRAME, 2.0, 8);
    const QString path = writeImage("cover.png", QSize(600, 800));
    // The spy is attached before the first request so that it cannot miss the signal.
    QSignalSpy ready(&cache, &CoverCache::coverReady);
    EXPECT_EQ(cache.cover(path).state, CoverCache::State::Loading);
    const CoverCache::Cover cover = waitFor(cache, path);
    ASSERT_EQ(cover.state, CoverCache::State::Loaded);
    EXPECT_EQ(cover.image.size(), FRAME * 2);
    EXPECT_EQ(cover.image.devicePixelRatio(), 2.0);
    EXPECT_EQ(cover.image.pixelColor(0, 0).alpha(), 0); // rounded corner
    // The image is 280x380 pixels, so x = 140 is the middle of the top edge, and (140, 190) below
    // is the centre.
    EXPECT_EQ(cover.image.pixelColor(FRAME.width(), 0).alpha(), 255);
    EXPECT_EQ(cover.image.pixelColor(FRAME.width(), FRAME.height()).alpha(), 255);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.at(0).at(0).toString(), path);
    cache.cover(path);
    EXPECT_EQ(ready.count(), 1); // served from the cache
}

TEST_F(CoverCacheTest, UnreadableCoversFail)
{
    CoverCache cache(FRAME, 1.0, 0);
    // An empty path fails in the first answer, while the two paths below may pass through Loading
    // first.
    EXPECT_EQ(cache.cover(QString()).state, CoverCache::State::Failed);
    QFile notAnImage(folder.scratch() + "/cover.png");
    ASSERT_TRUE(notAnImage.open(QIODevice::WriteOnly));
    notAnImage.write("plain text, not a picture");
    notAnImage.close();
    for (const QString &path : {folder.scratch() + "/missing.jpg", notAnImage.fileName()})
        EXPECT_EQ(waitFor(cache, path).state, CoverCache::State::Failed) << path.toStdString();
}

TEST_F(CoverCacheTest, BudgetEvictsTheLeastRecentlyUsed)
{
    // Four bytes per pixel make 140 * 190 * 4 = 106400 bytes. The budget of two and a half covers
    // is 266000, which holds two but not the 319200 of three.
    const qsizetype oneCover = qsizetype(FRAME.width()) * FRAME.height() * 4;
    CoverCache cache(FRAME, 1.0, 0, 2 * oneCover + oneCover / 2);
    const QString a = writeImage("a.png", FRAME), b = writeImage("b.png", FRAME), c = writeImage("c.png", FRAME);
    waitFor(cache, a);
    waitFor(cache, b);
    cache.cover(a); // a is now used more recently than b
    waitFor(cache, c);
    EXPECT_EQ(cache.peek(a).state, CoverCache::State::Loaded);
    // peek answers Loading for a cover that is no longer held, which is how the eviction of b
    // shows.
    EXPECT_EQ(cache.peek(b).state, CoverCache::State::Loading);
    EXPECT_EQ(cache.peek(c).state, CoverCache::State::Loaded);
}

TEST_F(CoverCacheTest, DestroyedWhileDecodingIsSafe)
{
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths.append(writeImage(QStringLiteral("c%1.png").arg(i), QSize(1200, 1600)));
    {
        // The block ends straight after the twelve requests with no turn of the event loop, so no
        // result has been delivered when the cache is destroyed.
        CoverCache cache(FRAME, 1.0, 0);
        for (const QString &path : paths)
            cache.cover(path);
    }
    QTest::qWait(50); // continuations of the finished decodes find no cache
}

} // namespace
} // namespace quarrylume::testing
