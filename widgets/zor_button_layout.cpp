/*
 * ZorButton passes one state to the picture and colour choosers and one layout to the two
 * placement functions. Title and picture are placed separately, so both functions must read
 * imagePosition and contentImagePosition the same way for the two to fit together. Chosen pictures
 * are pointers into the caller's ZorPictures and live only as long as it does. Only the
 * transparent-column measurement keeps anything between calls.
 */
#include "widgets/zor_button_layout.h"

#include <QHash>
#include <QImage>
#include <algorithm>
#include <cmath>

namespace kestrel::widgets {
namespace {

const QPixmap* present(const QPixmap& p) { return p.isNull() ? nullptr : &p; }

// The first rule that applies: disabled, hover (pressed or not), selected, then pressed or normal.
const QPixmap* candidate(const ZorPictures& p, const ZorStateInput& s) {
    if (!s.enabled) return present(p.disable);
    // With the hover picture unset this gives null, not the selected or normal one; fallbacks are
    // left to the caller.
    if (s.hover) return present(s.pressed ? p.down : p.on);
    if (s.selected) return present(p.selected);
    return present(s.pressed ? p.down : p.normal);
}

}  // namespace

const QPixmap* zorContentPicture(const ZorPictures& pictures, const ZorStateInput& state) {
    const QPixmap* chosen = candidate(pictures, state);
    // A disabled, selected button without a disabled picture shows its selected one here, and the
    // normal one if that is unset too.
    if (!chosen) chosen = present(state.selected ? pictures.selected : pictures.normal);
    if (!chosen) chosen = present(pictures.normal);
    // Selection beats hover for content pictures: with both set, candidate() picks the hover
    // picture and this replaces it. Backgrounds skip this step, so there hover wins.
    if (state.selected && state.enabled && present(pictures.selected)) chosen = &pictures.selected;
    return chosen;
}

const QPixmap* zorBackgroundPicture(const ZorPictures& pictures, const ZorStateInput& state) {
    // Null makes the button fill with its colour instead, even if a normal background is set.
    return candidate(pictures, state);
}

QColor zorTitleColor(const ZorTextColors& colors, const ZorStateInput& state) {
    if (!state.enabled) return colors.disable.isValid() ? colors.disable : QColor(173, 173, 173);
    // Later matches overwrite earlier ones, and an unset colour leaves the last one standing:
    // pressed while hovering without a down colour keeps the hover colour.
    QColor color = colors.content;
    if (state.hover && colors.on.isValid()) color = colors.on;
    if (state.pressed && colors.down.isValid()) color = colors.down;
    if (state.selected && colors.select.isValid()) color = colors.select;
    return color;
}

QRectF zorTitleRect(const ZorLayoutInput& in) {
    const qreal W = in.bounds.width();
    const qreal H = in.bounds.height();
    const qreal tw = in.text.width();
    const qreal th = in.text.height();
    const qreal tx = std::max<qreal>(in.text.x(), 0);
    const bool hasPicture = !in.picture.isEmpty();
    const qreal iw = hasPicture ? in.picture.width() : 0;
    qreal x = 0;
    qreal y = 0;
    if (in.imagePosition == ImagePosition::ImageAbove) {
        x = (W - tw) / 2;
        y = H - th;
    } else if (in.imagePosition == ImagePosition::ImageLeading) {
        // With W 100, picture 16 and title 40, the title starts at 16, or right to left at 44,
        // ending at 84 where the picture begins.
        x = in.rightToLeft ? W - iw - tw : iw;
        y = (H - th) / 2;
    } else if (hasPicture || in.leftIconWidth != 0) {
        // In the centred case, W 100, picture 16, title 40 and no icon width give content 56 and x
        // 38, just where zorPictureOrigin's picture (22 to 38) ends. An icon width of 4 gives x
        // 40, so half of it becomes the gap.
        const float content = std::max(in.leftIconWidth, 0.0f) + static_cast<float>(iw) + static_cast<float>(tw);
        y = (H - th) / 2;
        if (in.contentImagePosition == 1) x = iw;
        else if (in.contentImagePosition == 2) x = (W - content) / 2;
        else x = iw + (W - content) / 2 + in.leftIconWidth;
    } else if (!in.titlePosition) {
        x = (W - tw) / 2;
        y = std::floor((H - th) / 2);
    } else {
        const kestrel::widgets::ZorPosition& inset = *in.titlePosition;
        x = tx;
        y = (H - th) / 2;
        if (inset.left != 0) x = tx + inset.left;
        // A right inset alone measures from the right edge: W 100, title 40 and inset 10 give x
        // 50, so the title ends at 90.
        if (inset.right != 0) x = x + (W - tw - inset.right);
        if (inset.top > 0) y = inset.top;
    }
    return QRectF(x, y, tw, th);
}

QPointF zorPictureOrigin(const ZorLayoutInput& in) {
    const qreal W = in.bounds.width();
    const qreal H = in.bounds.height();
    const qreal iw = in.picture.width();
    const qreal ih = in.picture.height();
    const qreal tw = in.text.width();
    if (in.imagePosition == ImagePosition::ImageAbove) return QPointF((W - iw) / 2, 0);
    if (in.imagePosition == ImagePosition::ImageLeading) return QPointF(in.rightToLeft ? W - iw : 0, (H - ih) / 2 + 1);
    if (in.contentImagePosition == 1) return QPointF(0, (H - ih) / 2);
    if (in.contentImagePosition == 2) return QPointF(static_cast<float>(W - iw), (H - ih) / 2);
    return QPointF((W - (iw + tw)) / 2, (H - ih) / 2);
}

qreal zorEmptyWidthOnRight(const QPixmap& picture) {
    if (picture.isNull() || !picture.hasAlphaChannel()) return 0;
    // Asked at every paint of a right-to-left button: each picture is read back once.
    static QHash<qint64, qreal> known;
    // The cache key changes when a pixmap's content does, so a stale width is not found under it.
    if (const auto found = known.constFind(picture.cacheKey()); found != known.cend()) return *found;
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // Scans from the right and stops at the first column with a visible pixel: in a 20-pixel
    // picture whose last such column is 15, 4 are empty, or 2 points at a pixel ratio of 2.
    const auto emptyColumns = [&image] {
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) != 0) return image.width() - 1 - x;
        return 0;  // a wholly transparent picture keeps no room
    };
    const qreal width = emptyColumns() / picture.devicePixelRatio();
    // Pictures made again (another scale, an evicted icon) get new keys: keep the table small.
    if (known.size() >= 256) known.clear();
    known.insert(picture.cacheKey(), width);
    return width;
}

}  // namespace kestrel::widgets
