// Writes the application icon into a hicolor icon-theme tree at build time,
// from the drawing the application itself shows:
//
//   quarrylume-icon-export <folder>
//
// gives <folder>/scalable/apps/<id>.svg and <folder>/<n>x<n>/apps/<id>.png.
#include "app/AppIcon.h"
#include "app/ApplicationId.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

using namespace quarrylume;

namespace {

constexpr int PNG_SIDES[] = {16, 24, 32, 48, 64, 128, 256, 512};

bool writeSvg(const QString &path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Quarrylume"));
    QPainter p;
    if (!p.begin(&svg))
        return false;
    paintApplicationIcon(p);
    return p.end();
}

bool writePng(const QString &path, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(side / 256.0, side / 256.0);
    paintApplicationIcon(p);
    p.end();
    return image.save(path, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    // No text is drawn, but the SVG writer records the painter's font, which
    // is only a real one with an application (offscreen: no display needed).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarrylume-icon-export <folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QString file = QLatin1String(APPLICATION_ID);
    bool written = root.mkpath(QStringLiteral("scalable/apps"))
        && writeSvg(root.filePath(QStringLiteral("scalable/apps/") + file + QStringLiteral(".svg")));
    for (const int side : PNG_SIDES) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        written = written && root.mkpath(folder)
            && writePng(root.filePath(folder + QLatin1Char('/') + file + QStringLiteral(".png")), side);
    }
    if (!written) {
        std::fprintf(stderr, "quarrylume-icon-export: cannot write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
