/*
 * Compares the icon files with what paintApplicationIcon draws, pixel by pixel, through one mean
 * difference. The SVG is rendered at 256 and each PNG is read at its own size, while drawn()
 * paints the reference at the matching side.
 */
#include "app/AppIcon.h"
#include "app/ApplicationId.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quarrylume;

namespace {

// The scale maps a 256-unit square onto the image: side 16 gives a factor of 0.0625, side 512 a
// factor of 2.
QImage drawn(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(side / 256.0, side / 256.0);
    paintApplicationIcon(p);
    return image;
}

// The mean difference per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both images must have the same size, since the loops follow the bounds of `a` alone.
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q))
                + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    // Four channels count per pixel, so images that differ by 4 in alpha alone give 1.0.
    return double(total) / (4.0 * a.width() * a.height());
}

} // namespace

// The installed files are the drawing the application shows: the scalable one
// renders to it, and each size is it at that size.
TEST(AppIconTest, InstalledIconFilesShowTheApplicationsDrawing)
{
    const QString root = QStringLiteral(QUARRYLUME_ICONS);
    const QString name = QLatin1String(APPLICATION_ID);

    QSvgRenderer scalable(root + QStringLiteral("/scalable/apps/") + name + QStringLiteral(".svg"));
    ASSERT_TRUE(scalable.isValid());
    QImage rendered(256, 256, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    QPainter p(&rendered);
    scalable.render(&p);
    p.end();
    EXPECT_LT(meanDifference(rendered, drawn(256)), 2.0);
    EXPECT_GT(meanDifference(rendered, QImage(256, 256, QImage::Format_ARGB32_Premultiplied)), 50.0); // not blank

    for (const int side : {16, 48, 512}) {
        const QImage png(root + QStringLiteral("/%1x%1/apps/").arg(side) + name + QStringLiteral(".png"));
        // A file that can't be loaded gives a null image of size 0 by 0, so the test stops here
        // before comparing pixels.
        ASSERT_EQ(png.size(), QSize(side, side)) << side;
        EXPECT_LT(meanDifference(png.convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn(side)), 1.0) << side;
    }
}
