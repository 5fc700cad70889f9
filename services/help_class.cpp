/*
 * Helpers that format times, describe button titles, pack colours, measure wrapped text and build
 * or transform pictures. They keep no state between calls and return their results by value;
 * GDIPlusBGRASaveImgFileA also changes the buffer it is given. Times in seconds are rounded to
 * whole milliseconds before they are split into fields, so the printed fields agree with each
 * other. Pictures are mostly painted onto a transparent premultiplied canvas, and unusable input
 * gives a null picture.
 */
#include "services/help_class.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace services {

namespace {

// Beyond this many milliseconds (about 31,700 years) a time text has no meaning; it is capped so
// the conversion to an integer cannot overflow.
constexpr double kMaxTimeMilliseconds = 1e15;

// Rounds before the split so that a carry reaches the higher fields: 1.9996 s becomes 2000 ms and
// prints as 2.000, not as 1 second with 1000 milliseconds. Infinity ends at the cap.
int64_t roundedMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;  // negative and not-a-number
    const double ms = seconds * 1000.0;
    return ms >= kMaxTimeMilliseconds ? int64_t(kMaxTimeMilliseconds) : std::llround(ms);
}

struct TimeParts {
    int64_t hours, minutes, seconds, milliseconds;
};

// The hours are not wrapped at 24; the other fields stay below 60, 60 and 1000. For 3723004 the
// divisions give 1 hour, 62 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4 milliseconds.
TimeParts splitMilliseconds(int64_t total) {
    total = std::max<int64_t>(total, 0);
    return {total / 3600000, total / 60000 % 60, total / 1000 % 60, total % 1000};
}

// The width is a minimum: 7 becomes "07", while 123 hours keep their three digits. Negative values
// print as zeros, which matters for retrnTimeToStr, whose numbers arrive unchecked.
QString part(int64_t value, int width) {
    return QStringLiteral("%1").arg(std::max<int64_t>(value, 0), width, 10, QLatin1Char('0'));
}

Qt::Alignment alignmentFromCode(int64_t code) {
    switch (code) {
        case 1: return Qt::AlignRight;
        case 3: return Qt::AlignJustify;
        case 4: return Qt::AlignLeft;
        default: return Qt::AlignHCenter;  // 0 and 2
    }
}

QRectF measuredText(const QString& text, double width, double height, const std::optional<QFont>& font) {
    // Without text the size is zero, so getWidthOfText and getHeightOfText answer just their
    // margin of 4.
    if (text.isEmpty()) return QRectF(0, 0, 0, 0);
    QFont measuring = font ? *font : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!font) measuring.setPointSizeF(30);
    const QFontMetricsF metrics(measuring);
    return metrics.boundingRect(QRectF(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

// 0..255 from a 0..1 component, truncated. The tiny allowance keeps an 8-bit value that went
// through Qt's 16-bit storage from dropping to the value below.
int byteOfComponent(double component) {
    const double scaled = std::floor(component * 255.0 + 1e-6);
    return int(std::clamp(scaled, 0.0, 255.0));
}

}  // namespace

// Local time to the second: two calls within one second give the same name, so a caller that needs
// a unique name must check for that itself.
QString HelpClass::createFilename() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString HelpClass::timeTextFromMilliseconds(int64_t milliseconds) {
    const TimeParts t = splitMilliseconds(milliseconds);
    return part(t.hours, 2) + ":" + part(t.minutes, 2) + ":" + part(t.seconds, 2) + "." + part(t.milliseconds, 3);
}

QString HelpClass::returnTimeToStr(double seconds) { return timeTextFromMilliseconds(roundedMilliseconds(seconds)); }

// Leaves out the colons, which some file systems refuse in names: 3723.004 s gives "010203.004".
// The part after the dot is milliseconds, not a suffix.
QString HelpClass::returnTimeToCutFileName(double seconds) {
    const TimeParts t = splitMilliseconds(roundedMilliseconds(seconds));
    return part(t.hours, 2) + part(t.minutes, 2) + part(t.seconds, 2) + "." + part(t.milliseconds, 3);
}

// Prints the fields as given, without carrying: 75 seconds stay "75".
QString HelpClass::retrnTimeToStr(int hour, int min, int sec, int miosec) {
    return part(hour, 2) + ":" + part(min, 2) + ":" + part(sec, 2) + "." + part(miosec, 3);
}

ButtonTitle HelpClass::retButtonTitle(const QString& title, const QColor& color, const QString& fontName,
                                      int64_t fontSize, bool shadow, int64_t textAlignment) {
    ButtonTitle result;
    if (title.isEmpty()) return result;
    result.text = title;
    result.color = color.isValid() ? color : QColor(Qt::black);
    result.alignment = alignmentFromCode(textAlignment);
    // QFont would silently substitute another family for an unknown one, so the title goes back
    // with text, colour and alignment only.
    if (!QFontDatabase::hasFamily(fontName)) return result;

    result.hasFont = true;
    result.font = QFont(fontName);
    // Qt wants a point size above zero, so zero and negative sizes become 12.
    result.font.setPointSizeF(fontSize > 0 ? double(fontSize) : 12.0);
    // Set in both cases. Without the shadow option it has no blur, no offset and the text's own
    // colour, so it falls exactly behind the letters.
    result.hasShadow = true;
    if (shadow) {
        result.shadowBlurRadius = 2.0;
        result.shadowColor = QColor(Qt::darkGray);
        result.shadowOffset = QPointF(1.0, 2.0);
    } else {
        result.shadowBlurRadius = 0;
        result.shadowColor = result.color;
        result.shadowOffset = QPointF(0, 0);
    }
    return result;
}

uint32_t HelpClass::retDwordColorVolue(const QColor& color) {
    if (!color.isValid()) {
        qDebug() << "exception: colour without RGB components";
        // Black also packs to 0, so the result alone does not tell an invalid colour from black.
        return 0;
    }
    const QColor rgb = color.toRgb();
    const uint32_t red = uint32_t(byteOfComponent(rgb.redF()));
    const uint32_t green = uint32_t(byteOfComponent(rgb.greenF()));
    const uint32_t blue = uint32_t(byteOfComponent(rgb.blueF()));
    // Red takes the top byte and the lowest byte stays 0, as alpha is dropped: (255, 128, 0) gives
    // 0xFF800000. The parts are unsigned before the shift because 255 << 24 does not fit a signed
    // 32-bit integer.
    return (red << 24) | (green << 16) | (blue << 8);
}

QRectF HelpClass::getWidthOfText(const QString& text, double width, double height, const std::optional<QFont>& font) {
    QRectF rect = measuredText(text, width, height, font);
    // Repeats the left gap on the right and adds 4: x = 1 and width 50 give 56. The height is left
    // as measured.
    rect.setWidth(2 * rect.x() + rect.width() + 4);
    return rect;
}

QRectF HelpClass::getHeightOfText(const QString& text, double width, double height, const std::optional<QFont>& font) {
    QRectF rect = measuredText(text, width, height, font);
    rect.setHeight(2 * rect.y() + rect.height() + 4);
    return rect;
}

QRect HelpClass::centredCropRect(const QSize& source, const QSize& target) {
    const int64_t w = source.width(), h = source.height();
    const int64_t W = target.width(), H = target.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return {};
    // Compared as H/h >= W/w without division, so no rounding picks the wrong side.
    int64_t cropW = w, cropH = h;
    // Keeps the full height and narrows the width, or the reverse below. A 1920 x 1080 source for
    // a 100 x 100 target gives 100 * 1080 / 100 = 1080, so the crop is 1080 x 1080 at x = 420. The
    // 64-bit products cannot overflow, and the minimum of 1 keeps extreme shapes from giving an
    // empty crop.
    if (H * w >= W * h) cropW = std::max<int64_t>(1, W * h / H);
    else cropH = std::max<int64_t>(1, H * w / W);
    return QRect(int((w - cropW) / 2), int((h - cropH) / 2), int(cropW), int(cropH));
}

// Fills the whole target without distortion: what does not fit its shape is cut off evenly on both
// sides.
QImage HelpClass::resizeImage(const QImage& image, const QSize& size) {
    const QRect crop = centredCropRect(image.size(), size);
    if (image.isNull() || crop.isEmpty()) return {};
    QImage resized(size, QImage::Format_ARGB32_Premultiplied);
    resized.fill(Qt::transparent);
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), image, crop);
    return resized;
}

QImage HelpClass::addwaterImage(const QImage& image, const QImage& water) {
    if (image.isNull()) return {};
    QImage stamped(image.size(), QImage::Format_ARGB32_Premultiplied);
    stamped.fill(Qt::transparent);
    QPainter painter(&stamped);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), image);
    if (!water.isNull()) {
        // Blending is needed from here on; with the Source mode used above, the watermark's
        // transparent parts would erase the picture beneath.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Flush with the top right corner: a 200 pixel mark on a 1920 pixel picture starts at
        // 1720. A mark wider than the picture gets a negative start and loses its left part.
        painter.drawImage(QPoint(image.width() - water.width(), 0), water);
    }
    return stamped;
}

QByteArray HelpClass::GDIPlusBGRASaveImgFileA(int32_t width, int32_t height, uint8_t* buffer) {
    // The width limit keeps the row length of width * 4 bytes within an int.
    if (!buffer || width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / 4) return {};
    const size_t pixels = size_t(width) * size_t(height);
    // Turns BGRA into RGBA in the caller's own memory, which stays that way afterwards; a second
    // call on the same buffer would swap red and blue back. The buffer must hold width * height *
    // 4 bytes, with no padding between rows.
    for (size_t i = 0; i < pixels; ++i) std::swap(buffer[i * 4], buffer[i * 4 + 2]);

    // Wraps the buffer without copying it, so the memory has to stay valid until the PNG is
    // written.
    const QImage frame(buffer, width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(frame)) return {};
    return png;
}

QImage HelpClass::screenImage(const QList<QRectF>& cells, const QSizeF& size, const QColor& borderColor,
                              float borderWidth) {
    const double W = size.width(), H = size.height();
    // Written as a negated comparison so that not-a-number is turned away too.
    if (!(W > 0) || !(H > 0)) return {};
    const int width = int(std::ceil(W)), height = int(std::ceil(H));
    QImage lines(QSize(width, height), QImage::Format_ARGB32_Premultiplied);
    lines.fill(Qt::transparent);
    QPainter painter(&lines);
    // Shared edges are drawn by both cells: the colour replaces, so a translucent line is not
    // darker where it is drawn twice.
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    // Every line shows half the width: an outer line inside the frame, an inner one centred on
    // the edge. Lines are whole pixels that begin on an even pixel, so that a video's colour,
    // sampled once per two pixels, does not soften one side of a line and not the other.
    const int shown = std::max(borderWidth > 0 ? 1 : 0, int(std::lround(borderWidth / 2.0)));
    if (shown == 0) return lines;
    // Gives a line's first pixel and the one after its last. With 3 pixels shown, an inner edge at
    // 960 gives (960 - 1.5) / 2 = 479.25, rounded to 479, so the line covers 958 up to but not
    // including 961. Edges within half a pixel of the frame are moved fully inside it.
    const auto band = [shown](double at, int limit) {
        if (at <= 0.5) return std::pair<int, int>(0, shown);
        if (at >= limit - 0.5) return std::pair<int, int>(limit - shown, limit);
        const int begin = 2 * int(std::lround((at - shown / 2.0) / 2.0));
        return std::pair<int, int>(begin, begin + shown);
    };
    for (const QRectF& cell : cells) {
        const double x0 = cell.x() * W, y0 = cell.y() * H;
        // A cell's width and height hold its right and bottom edges as fractions of the frame, not
        // its extent: the right half is (0.5, 0, 1, 1).
        const double x1 = cell.width() * W, y1 = cell.height() * H;
        const auto [left0, left1] = band(x0, width);
        const auto [right0, right1] = band(x1, width);
        const auto [top0, top1] = band(y0, height);
        const auto [bottom0, bottom1] = band(y1, height);
        // Each line runs the cell's whole side, over the corners it shares with its neighbours.
        const int across0 = std::min(left0, right0), across1 = std::max(left1, right1);
        const int down0 = std::min(top0, bottom0), down1 = std::max(top1, bottom1);
        // A QRect made from two points includes both, hence the - 1 on the exclusive ends.
        painter.fillRect(QRect(QPoint(left0, down0), QPoint(left1 - 1, down1 - 1)), borderColor);
        painter.fillRect(QRect(QPoint(right0, down0), QPoint(right1 - 1, down1 - 1)), borderColor);
        painter.fillRect(QRect(QPoint(across0, top0), QPoint(across1 - 1, top1 - 1)), borderColor);
        painter.fillRect(QRect(QPoint(across0, bottom0), QPoint(across1 - 1, bottom1 - 1)), borderColor);
    }
    // Drawn straight in top-left coordinates, which is where the original's final flip of its
    // bottom-left drawing lands.
    return lines;
}

QImage HelpClass::turnUpsideDownAndMirrorSourceImage(const QImage& image) {
    if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
    // Swaps top and bottom only; left and right stay where they are.
    return image.mirrored(false, true);
}

}  // namespace services
