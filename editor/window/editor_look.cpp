/*
 * Builds the shared look of the editor's widgets: a font, a background, labels, and buttons whose
 * face is a set of pictures. The button helpers join a base path with a state word and an ending,
 * load each result through picture(), and hand it to the ZorButton for that state. Nothing is kept
 * between calls. New widgets are created under the parent passed in, while the style helpers
 * change a widget the caller already has.
 */
#include "editor/window/editor_look.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "services/language.h"
#include "widgets/zor_button.h"

namespace kestrel::editor::look {

QFont systemFont(int pointSize) {
    QFont f;
    // Qt accepts sizes above zero only; the family stays the application's default.
    f.setPointSize(pointSize);
    return f;
}

QPixmap picture(const QString& name) { return services::Language::pixmapWithfileName(name); }

void setBackground(QWidget* view, const QColor& colour) {
    QPalette p = view->palette();
    p.setColor(QPalette::Window, colour);
    view->setPalette(p);
    // A plain child widget does not paint its palette's background by itself; without this the
    // colour would be set but not seen.
    view->setAutoFillBackground(true);
}

QLabel* makeLabel(QWidget* parent, int pointSize, const QColor& colour) {
    auto* label = new QLabel(parent);
    label->setFont(systemFont(pointSize));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

// The stem carries the folder but no trailing underscore, which is added here: "a/btn" with ".png"
// loads "a/btn_Normal.png".
kestrel::widgets::ZorButton* makeStateButton(QWidget* parent, const QString& stem, const QString& ending) {
    auto* b = new kestrel::widgets::ZorButton(parent);
    b->setNormalImage(picture(stem + QStringLiteral("_Normal") + ending));
    b->setOnImage(picture(stem + QStringLiteral("_On") + ending));
    b->setDownImage(picture(stem + QStringLiteral("_Down") + ending));
    b->setDisAbleImage(picture(stem + QStringLiteral("_Disable") + ending));
    b->setImagePosition(kestrel::widgets::ImagePosition::ImageOnly);
    b->setBordered(false);
    return b;
}

// The checked state has a single picture; the hover, pressed and disabled pictures set here are
// all unchecked ones.
kestrel::widgets::ZorButton* makeCheckButton(QWidget* parent, const QString& folder) {
    auto* b = new kestrel::widgets::ZorButton(parent);
    const QString base = QStringLiteral("ZantImage/%1/chk_").arg(folder);
    b->setNormalImage(picture(base + QStringLiteral("NoChecked_Normal@2x.png")));
    b->setOnImage(picture(base + QStringLiteral("NoChecked_On@2x.png")));
    b->setDownImage(picture(base + QStringLiteral("NoChecked_Down@2x.png")));
    b->setSelectedImage(picture(base + QStringLiteral("Checked_Normal@2x.png")));
    b->setDisAbleImage(picture(base + QStringLiteral("NoChecked_Disable@2x.png")));
    b->setContentColor(kControlText);
    b->setImagePosition(kestrel::widgets::ImagePosition::ImageLeading);
    b->setFont(systemFont(13));
    b->setBordered(false);
    return b;
}

void styleSpinButton(kestrel::widgets::ZorButton* b, bool up, std::function<void(kestrel::widgets::ZorButton*)> action) {
    const QString base = up ? QStringLiteral("ZantImage/Reverse/btnSpinUp_") : QStringLiteral("ZantImage/Reverse/btnSpinDown_");
    b->setNormalBackgroundImage(picture(base + QStringLiteral("Normal@2x.png")));
    b->setOnBackgroundImage(picture(base + QStringLiteral("On@2x.png")));
    b->setDownBackgroundImage(picture(base + QStringLiteral("Down@2x.png")));
    b->setDisAbleBackgroundImage(picture(base + QStringLiteral("Disable@2x.png")));
    b->setBordered(false);
    // The caller has to enable the button before it takes a press.
    b->setEnabled(false);
    b->setMouseDownAction(std::move(action));
}

// All four states change together, so no state keeps the picture of the other face.
void setPlayPictures(kestrel::widgets::ZorButton* b, bool pause) {
    const QString stem = pause ? QStringLiteral("ZantImage/GifMaker/btnPause_") : QStringLiteral("ZantImage/GifMaker/btnPlay_");
    b->setDisAbleImage(picture(stem + QStringLiteral("Disable@2x.png")));
    b->setOnImage(picture(stem + QStringLiteral("On@2x.png")));
    b->setDownImage(picture(stem + QStringLiteral("Down@2x.png")));
    b->setNormalImage(picture(stem + QStringLiteral("Normal@2x.png")));
    b->update();
}

}  // namespace kestrel::editor::look
