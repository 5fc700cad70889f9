/*
 * Fits the bar's texts to the room they get, measuring in whole points and rounding up. The
 * fitting functions share that one measure and report whether they cut anything, which lets
 * setFittedText give a tool tip only to a shortened text. Header and tab wording comes from the
 * language service, while profile and category names are compared in their stored form.
 */
#include "export/ui/output_format_bar_texts.h"

#include "export/profiles/profile_tree.h"
#include "services/language.h"

#include <QFontMetricsF>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace exportkit {
namespace {

int advance(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace

FittedText fitText(const QFont& font, const QString& text, int width, Qt::TextElideMode mode) {
    if (advance(font, text) <= width) return {text, false};
    // elidedText can still overshoot by a fraction of a pixel; the measured width decides.
    QString shown = QFontMetricsF(font).elidedText(text, mode, width);
    // Each round gives the elision one point less, starting at width - 1, until the measured text
    // fits, nothing is left or the room is used up.
    for (qreal room = width; !shown.isEmpty() && advance(font, shown) > width && room > 1; room -= 1)
        shown = QFontMetricsF(font).elidedText(text, mode, room - 1);
    return {shown, true};
}

QString profileTitle(const QString& profileName) {
    if (profileName == kKeepOriginalProfile) return services::localized(QStringLiteral("Keep_OriginalStringValue"));
    return profileName;
}

QString headerTitle(const QString& profileName) {
    return services::localized(QStringLiteral("FormatBarTargetFormat")).arg(profileTitle(profileName));
}

QString categoryTitle(const QString& category) {
    if (category == kCustomCategory) return services::localized(QStringLiteral("FormatBarCustomTab"));
    if (category == QLatin1String("Video")) return services::localized(QStringLiteral("VideoLabelTitle"));
    if (category == QLatin1String("Audio")) return services::localized(QStringLiteral("AudioLabelTitle"));
    return category;
}

FittedText fitHeaderTitle(const QFont& font, const QString& profileName, int width) {
    // Measured whole first: the prefix and the name each rounded up can come to a point more
    // than the title the header was made wide enough for.
    const QString whole = headerTitle(profileName);
    if (advance(font, whole) <= width) return {whole, false};
    // An empty name leaves only the prefix, which holds as long as the name stands at the title's
    // end. With a width of 120 and a prefix of 80 the name gets 40; a prefix wider than the header
    // leaves it 0.
    const QString prefix = headerTitle(QString());
    const FittedText name = fitText(font, profileTitle(profileName), std::max(0, width - advance(font, prefix)), Qt::ElideRight);
    return {prefix + name.shown, name.cut};
}

FittedName fitProfileName(const QFont& font, const QString& name, int width) {
    if (advance(font, name) <= width) return {{name, false}, 1};
    // The break that leaves the longer line shortest.
    int best = -1, bestWidth = 0;
    for (int at = name.indexOf(QLatin1Char(' ')); at > 0; at = name.indexOf(QLatin1Char(' '), at + 1)) {
        const int longer = std::max(advance(font, name.left(at)), advance(font, name.mid(at + 1)));
        // Parts of 40 and 70 count as 70, so a later break into 55 and 60 wins; of equally good
        // breaks the first stays.
        if (longer <= width && (best < 0 || longer < bestWidth)) {
            best = at;
            bestWidth = longer;
        }
    }
    if (best > 0) return {{name.left(best) + QLatin1Char('\n') + name.mid(best + 1), false}, 2};
    return {fitText(font, name, width), 1};
}

ProfileFaceLayout profileFaceLayout(const QFont& nameFont, int buttonHeight, int settingsButtonSize, int nameLines) {
    ProfileFaceLayout layout;
    layout.nameHeight = static_cast<int>(std::ceil(QFontMetricsF(nameFont).height() * nameLines));
    // A button 100 high with a settings button of 20 and a name of 15 puts the name at 64 and
    // leaves the picture 63.
    layout.nameTop = buttonHeight - settingsButtonSize - layout.nameHeight - 1;
    layout.pictureMaxHeight = layout.nameTop - 1;
    return layout;
}

QPixmap fitPictureHeight(const QPixmap& picture, int maxHeight) {
    if (picture.isNull() || maxHeight < 1) return picture;
    const qreal ratio = picture.devicePixelRatio();
    if (picture.height() / ratio <= maxHeight) return picture;
    // Heights are compared in points but scaled in pixels: 40 points at ratio 2 become 80 pixels,
    // and setting the ratio again shows them as 40 points.
    QPixmap scaled = picture.scaledToHeight(static_cast<int>(maxHeight * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

// The label must have its final width before this call.
void setFittedText(QLabel* label, const QString& text, QWidget* tipOwner) {
    const QMargins margins = label->contentsMargins();
    const FittedText fitted = fitText(label->font(), text, label->width() - margins.left() - margins.right());
    label->setText(fitted.shown);
    tipOwner->setToolTip(fitted.cut ? text : QString());
}

}  // namespace exportkit
