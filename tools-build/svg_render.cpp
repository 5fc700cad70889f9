// Build tool: renders SVG pictures to PNG.
//   kestrel_svg_render <input.svg> <output.png> <scale> [<input.svg> <output.png> <scale> ...]
//   kestrel_svg_render <input.svg> <output.png> <N>px [...]
// Each PNG is its SVG's own size times scale (2 for "@2x" pictures, 3 for "@3x"), or N x N pixels
// (the desktop's icon sizes, from a square picture). One process renders many pictures: starting
// Qt's platform took most of a picture's time, hundreds of times a build.
#include "offscreen_platform.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kestrel_svg_render <input.svg> <output.png> <scale 1..8 | N px, N 1..4096> [more triples]\n");
}

// 0 when the picture was written; 1 for a bad picture or file, 2 for a bad size argument.
int renderOne(const QString& input, const QString& output, const QString& sizeArgument) {
    const bool inPixels = sizeArgument.endsWith(QLatin1String("px"));
    bool numberOk = false;
    const int number = (inPixels ? sizeArgument.chopped(2) : sizeArgument).toInt(&numberOk);
    if (!numberOk || number < 1 || number > (inPixels ? 4096 : 8)) {
        usage();
        return 2;
    }

    QSvgRenderer renderer(input);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "%s: error: not a valid SVG picture with a width and height\n", qUtf8Printable(input));
        return 1;
    }
    if (inPixels && renderer.defaultSize().width() != renderer.defaultSize().height()) {
        std::fprintf(stderr, "%s: error: a picture rendered in pixels must be square\n", qUtf8Printable(input));
        return 1;
    }
    const QSize size = inPixels ? QSize(number, number) : renderer.defaultSize() * number;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    QDir().mkpath(QFileInfo(output).absolutePath());
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "%s: error: cannot write the picture\n", qUtf8Printable(output));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // No display is needed to draw into an image.
    kestrel::build_tools::useOffscreenPlatform();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 3 != 0) {
        usage();
        return 2;
    }
    // Every picture is tried, so one run names every bad one.
    int status = 0;
    for (qsizetype i = 0; i < args.size(); i += 3) {
        const int result = renderOne(args.at(i), args.at(i + 1), args.at(i + 2));
        if (result > status) status = result;
    }
    return status;
}
