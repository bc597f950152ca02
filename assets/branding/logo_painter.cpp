// Writes the packaged pictures of the VeltrinCRM mark at build time from the one
// vector drawing in src/core/theme/brand_logo_art.cpp: the logo resource, the
// launcher icons at every hicolor size and the scalable icon. Generated files,
// not checked-in binaries.
//   usage: vc_logo_painter LOGO.png ICON_DIR [ICONSET_DIR]
//   ICON_DIR receives hicolor/<N>x<N>/apps/<id>.png and hicolor/scalable/apps/<id>.svg;
//   ICONSET_DIR (macOS) the icon_<N>x<N>[@2x].png files iconutil packs into an .icns

#include "core/theme/brand_logo_art.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
bool writePng(const QString &path, const QImage &image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}
} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s LOGO.png ICON_DIR [ICONSET_DIR]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString logo = QString::fromLocal8Bit(argv[1]);
    const QString icons = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor/");
    const QString id = brand::applicationId();

    // Four times the largest size on screen (104 logical px).
    bool ok = writePng(logo, brand::logoImage(416));
    for (int side : brand::iconSizes)
        ok = ok && writePng(icons + QStringLiteral("%1x%1/apps/%2.png").arg(side).arg(id), brand::logoImage(side));
    ok = ok && writeFile(icons + QStringLiteral("scalable/apps/%1.svg").arg(id), brand::logoSvg());
    if (argc == 4) {
        const QString iconset = QString::fromLocal8Bit(argv[3]) + QLatin1Char('/');
        for (int side : {16, 32, 128, 256, 512}) {
            ok = ok && writePng(iconset + QStringLiteral("icon_%1x%1.png").arg(side), brand::logoImage(side));
            ok = ok && writePng(iconset + QStringLiteral("icon_%1x%1@2x.png").arg(side), brand::logoImage(2 * side));
        }
    }
    if (!ok) {
        std::fprintf(stderr, "%s: cannot write the pictures\n", argv[0]);
        return 1;
    }
    return 0;
}
