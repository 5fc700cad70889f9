/*
 * Creates the cutters' buttons and labels as children of the given parent and sets their pictures,
 * colours, fonts and sizes in code. Picture buttons and check buttons both take their state
 * pictures through setButtonPictures, while text buttons get plain colours instead. The width of a
 * text or check button stays open until setButtonText measures its title, so the font, the picture
 * and its position have to be set before that call.
 */
#include "tools/cutter/cutter_look.h"

#include <QFontMetrics>
#include <cmath>
#include <QLabel>

#include "services/language.h"
#include "widgets/screen_fit.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::cutter {

using kestrel::widgets::ZorButton;

void setButtonPictures(ZorButton* button, const QString& stem, const QString& suffix) {
    const auto picture = [&](const char* state) {
        return services::Language::pixmapWithfileName(stem + QLatin1Char('_') + QLatin1String(state) + suffix);
    };
    button->setNormalImage(picture("Normal"));
    button->setOnImage(picture("On"));
    // A picture set may come without a pressed state; the normal picture then stands in for it.
    const QPixmap down = picture("Down");
    button->setDownImage(down.isNull() ? picture("Normal") : down);
    button->setDisAbleImage(picture("Disable"));
    button->update();
}

ZorButton* pictureButton(const QString& stem, const QString& suffix, QWidget* parent) {
    auto* button = new ZorButton(parent);
    setButtonPictures(button, stem, suffix);
    const QPixmap normal = button->normalImage();
    const QSizeF size = normal.isNull() ? QSizeF(28, 28) : normal.deviceIndependentSize();
    // The size is in layout units, not pixels: a picture 56 pixels wide at ratio 2 gives 28. It is
    // fixed here once, so pictures swapped in later through setButtonPictures do not resize the
    // button.
    button->setFixedSize(std::max(20, int(size.width())), std::max(20, int(size.height())));
    return button;
}

ZorButton* textButton(QWidget* parent) {
    auto* button = new ZorButton(parent);
    const QColor grey(47, 54, 62);
    button->setBackGroundColor(grey);
    button->setDisAblebackGroundColor(grey.darker(130));
    button->setBordColor(grey);
    button->setContentColor(QColor(255, 255, 255, 178));
    button->setDisableColor(QColor(255, 255, 255, 80));
    button->setCornerRadius(5);
    button->setBorderWidth(1);
    QFont font = button->font();
    font.setPixelSize(13);
    button->setFont(font);
    button->setFixedHeight(26);
    return button;
}

void setButtonText(ZorButton* button, const QString& text) {
    button->setContentTitle(text);
    button->setToolTip(QString());
    const bool leading = button->imagePosition() == kestrel::widgets::ImagePosition::ImageLeading;
    const int picture = leading ? int(std::ceil(button->normalImage().deviceIndependentSize().width())) : 0;
    // Both widths are rounded up so that a fraction of a pixel cannot clip the title: without a
    // leading picture, a title 60.3 wide gives 61 + 24 = 85.
    button->setMinimumWidth(picture + int(std::ceil(QFontMetricsF(button->font()).horizontalAdvance(text))) + 24);
    button->updateGeometry();
}

ZorButton* checkButton(QWidget* parent) {
    auto* button = new ZorButton(parent);
    setButtonPictures(button, QStringLiteral("ZantImage/Join/chk_NoChecked"), QStringLiteral("@2x.png"));
    button->setSelectedImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Join/chk_Checked_Normal@2x.png")));
    button->setContentColor(QColor(204, 204, 204, 200));
    button->setImagePosition(kestrel::widgets::ImagePosition::ImageLeading);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    button->setFixedHeight(22);
    return button;
}

QLabel* dimLabel(QWidget* parent, int pixelSize, const QString& text) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: rgba(204,204,204,170);"));
    return label;
}

bool narrowerScreenThan(const QWidget* window, int width) {
    // An empty room means that no screen size is known and keeps the wide layout; a room of
    // exactly the asked width also counts as wide enough.
    const QSize room = kestrel::widgets::clientRoom(window);
    return !room.isEmpty() && room.width() < width;
}

}  // namespace kestrel::tools::cutter
