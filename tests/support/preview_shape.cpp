/*
 * Makes short test clips and judges whether a drawn picture has the shape and content a player
 * would show. The clips come from the ffmpeg command line or the shared fixture maker. The
 * reference picture is a clip's first frame, which ffmpeg writes as a PNG with square pixels. The
 * final check compares a drawn picture with such a reference, going from outline to content to the
 * roundness of a disc, and stops at the first mismatch.
 */
#include "tests/support/preview_shape.h"

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/media_fixtures.h"

namespace kestrel::test {

// The disc's 500 shown pixels become about 343.5 stored columns (500 * 720 / 1048) but stay 500
// rows high; the 16:11 pixel shape widens them to about 500 again. Throws with ffmpeg's output
// when the command fails.
void makeAnamorphicCircle(const std::string& path) {
    // Drawn round on the shown 1048x576 canvas, then squeezed into the stored 720 columns.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=black:s=1048x576:r=25:d=0.4 "
        "-vf \"format=gray,geq=lum='if(lt(hypot(X-524\\,Y-288)\\,250)\\,235\\,16)',format=yuv420p,"
        "scale=720:576,setsar=16/11\" -c:v libx264 -preset veryfast -crf 18 '" + path + "'";
    std::string out;
    if (runCommand(command, &out) != 0) throw std::runtime_error("ffmpeg could not make " + path + ": " + out);
}

std::string makeShapeSource(const std::string& folder, const ShapeSource& source) {
    const std::string path = folder + "/" + source.name + ".mp4";
    // The disc has its own fixed recipe, so the size, pixel shape and turn in source are not read
    // for it.
    if (source.disc) {
        makeAnamorphicCircle(path);
        return path;
    }
    FixtureSpec spec;
    spec.duration_s = 0.4;
    spec.width = source.width;
    spec.height = source.height;
    spec.sar = source.sar;
    spec.rotation_deg = source.rotation_deg;
    spec.audio_streams = 0;
    makeMedia(path, spec);
    return path;
}

QRect brightBox(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Start values lie outside the picture, so the first bright pixel sets all four edges, and
    // right stays -1 when there is none.
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]) > 128 && qGreen(line[x]) > 128 && qBlue(line[x]) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) return {};
    // Both corners are inside the box: bright columns 10 to 12 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage shownFirstFrame(const std::string& path) {
    // Written beside the source and removed once loaded, so the folder must be writable.
    const std::string png = path + ".shown.png";
    const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + path +
                                "' -vf 'scale=iw*sar:ih,setsar=1' -frames:v 1 '" + png + "'";
    std::string out;
    if (runCommand(command, &out) != 0) return {};
    QImage image(QString::fromStdString(png));
    QFile::remove(QString::fromStdString(png));
    return image;
}

double meanDifference(const QImage& a, const QImage& b) {
    // Two null images have equal sizes, so the null test is what keeps the division below from
    // being by zero.
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // Three channels a pixel: if only red differs, by 30 everywhere, the mean is 10.
    return sum / (3.0 * x.width() * x.height());
}

::testing::AssertionResult drawnAsAPlayerShows(const QImage& drawn, const QImage& expected, bool disc) {
    // Must come first, since the aspects below divide by the heights.
    if (drawn.isNull() || expected.isNull()) return ::testing::AssertionFailure() << "no picture";
    const double drawn_aspect = double(drawn.width()) / drawn.height();
    const double shown_aspect = double(expected.width()) / expected.height();
    // A 720x576 drawing has aspect 1.25 against 1.818 for 1047x576; the ratio of 0.69 fails.
    if (std::abs(drawn_aspect / shown_aspect - 1.0) > 0.03)
        return ::testing::AssertionFailure() << "drawn " << drawn.width() << "x" << drawn.height() << " (aspect "
                                             << drawn_aspect << "), a player shows " << expected.width() << "x"
                                             << expected.height() << " (aspect " << shown_aspect << ")";
    // meanDifference needs equal sizes, so the expected picture is stretched to exactly the drawn
    // size; the shape was already checked above.
    const double difference =
        meanDifference(drawn, expected.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (difference > 12.0)
        return ::testing::AssertionFailure() << "drawn picture differs from what a player shows by " << difference
                                             << " per channel";
    if (disc) {
        const QRect box = brightBox(drawn);
        if (box.isEmpty()) return ::testing::AssertionFailure() << "no disc drawn";
        // A box of 500x520 gives 0.96 and passes; 500x525 gives 0.95 and fails.
        const double round = double(box.width()) / box.height();
        if (std::abs(round - 1.0) > 0.04)
            return ::testing::AssertionFailure() << "the disc is drawn " << box.width() << "x" << box.height();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kestrel::test
