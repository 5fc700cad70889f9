/*
 * Gives the export dialogs their common look and fits texts into widgets of fixed size. The style
 * functions set colours, fonts and pictures, the make functions create buttons styled the same
 * way, and the fitting functions measure with the widget's current font and size. Font, pictures
 * and geometry must therefore be set before a text is fitted, and the fit must be repeated when
 * they change. applyTextDirection goes over a finished widget tree and sets the reading direction
 * of its text controls.
 */
#include "export/ui/dialog_style.h"

#include "services/language.h"
#include "widgets/zor_button.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace exportkit::style {
namespace {

QPixmap picture(const QString& name) { return services::Language::pixmapWithfileName(name); }

}  // namespace

// A child widget does not paint its palette's window colour unless autoFillBackground is on, so
// the colour alone could stay unseen.
void styleWindow(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, kWindowColor);
    palette.setColor(QPalette::WindowText, kTitleColor);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

// setElidedText and setWrappedText measure with the label's font, so the size set on the font must
// stay equal to the one in the style sheet, or texts would be cut for a size other than the drawn
// one.
void styleCaption(QLabel* label, const QColor& color, int pointSize) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    // The same in the label's own style sheet, which wins over any style sheet of the window
    // that opened the dialog: a caption reads the same whichever tool it came from.
    label->setStyleSheet(QStringLiteral("QLabel { color: rgba(%1, %2, %3, %4); font-size: %5pt; }")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue())
                             .arg(color.alpha())
                             .arg(pointSize));
}

kestrel::widgets::ZorButton* makePictureButton(QWidget* parent, const QString& stem, const QString& suffix) {
    auto* button = new kestrel::widgets::ZorButton(parent);
    button->setNormalBackgroundImage(picture(stem + QStringLiteral("_Normal") + suffix));
    button->setOnBackgroundImage(picture(stem + QStringLiteral("_On") + suffix));
    button->setDownBackgroundImage(picture(stem + QStringLiteral("_Down") + suffix));
    button->setDisAbleBackgroundImage(picture(stem + QStringLiteral("_Disable") + suffix));
    // Without a normal picture the button gets flat colours, so it can still be seen. The other
    // states' pictures are not checked.
    if (button->normalBackgroundImage().isNull()) {
        button->setBackGroundColor(QColor(96, 222, 208));
        button->setDisAblebackGroundColor(QColor(60, 66, 76));
    }
    button->setCornerRadius(3);
    button->setBorderWidth(0);
    button->setBordered(false);
    button->setContentColor(Qt::black);
    QFont font = button->font();
    font.setPointSize(15);
    button->setFont(font);
    return button;
}

// withDown adds a picture for the pressed state. The title has the same colour whether the box is
// selected or not, and is left for the caller to set, for instance with fitCheckBox.
kestrel::widgets::ZorButton* makeCheckButton(QWidget* parent, bool withDown) {
    auto* box = new kestrel::widgets::ZorButton(parent);
    box->setNormalImage(picture(QStringLiteral("ZantImage/Cut/chk_NoChecked_Normal@2x.png")));
    box->setOnImage(picture(QStringLiteral("ZantImage/Cut/chk_NoChecked_On@2x.png")));
    if (withDown) box->setDownImage(picture(QStringLiteral("ZantImage/Cut/chk_NoChecked_Down@2x.png")));
    box->setSelectedImage(picture(QStringLiteral("ZantImage/Cut/chk_Checked_Normal@2x.png")));
    box->setContentColor(kCaptionColor);
    box->setSelectColor(kCaptionColor);
    box->setImagePosition(kestrel::widgets::ImagePosition::ImageLeading);
    box->setBordered(false);
    QFont font = box->font();
    font.setPointSize(13);
    box->setFont(font);
    return box;
}

void styleBorderedBox(QWidget* box, int radius) {
    // The selector by object name keeps the border off the box's children, which a bare rule would
    // reach too. Any name the box had before is overwritten.
    box->setObjectName(QStringLiteral("borderedBox"));
    // A plain QWidget subclass does not draw style sheet borders without this attribute.
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#borderedBox { border: 1px solid rgb(49, 60, 72); border-radius: %1px; }").arg(radius));
}

// Rounded up, so a width of 40.2 gives 41 and the last glyph is not cut.
int textWidth(const QWidget* widget, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(text)));
}

// Resizes the box and returns its new width, so a caller can place the next widget after it. With
// a picture of 16 and a title of 80 the box wants 98; if maxWidth is 90, the title is shortened to
// 72 and its full text moves to the tool tip.
int fitCheckBox(kestrel::widgets::ZorButton* box, const QString& title, int maxWidth) {
    // The title starts right after the picture; a little air keeps the last glyph off the edge.
    const int picture = static_cast<int>(std::ceil(box->layoutInput().picture.width()));
    const int wanted = picture + textWidth(box, title) + 2;
    if (wanted <= maxWidth) {
        box->setContentTitle(title);
        // Clears the tool tip that an earlier, longer title may have left.
        box->setToolTip(QString());
        box->resize(wanted, box->height());
        return wanted;
    }
    const QString cut = QFontMetricsF(box->font()).elidedText(title, Qt::ElideRight, maxWidth - picture - 2);
    box->setContentTitle(cut);
    box->setToolTip(title);
    box->resize(maxWidth, box->height());
    return maxWidth;
}

// Cuts in the middle, so the start and the end of a long text stay readable. The tool tip holds
// the full text just while something is hidden.
void setElidedText(QLabel* label, const QString& text) {
    const int room = label->contentsRect().width() - 2 * label->margin();
    const QString shown = QFontMetricsF(label->font()).elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

// Breaks at words, or inside a word that is wider than the line. Each line needs its width set
// before its length is read, because the width decides how much text it takes and where the next
// line starts. Trimming drops the space left at a break.
QStringList wrappedLines(const QFont& font, const QString& text, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void setWrappedText(QLabel* label, const QString& text) {
    const QFontMetricsF metrics(label->font());
    const qreal width = label->contentsRect().width() - 2 * label->margin();
    const int room = label->contentsRect().height() - 2 * label->margin();
    // Whole lines at the spacing a label draws them with.
    const qsizetype maxLines = std::max(1, room / QFontMetrics(label->font()).lineSpacing());
    QStringList lines = wrappedLines(label->font(), text, width);
    bool cut = false;
    // With room for 3 lines and 5 needed, the first two stay and the other three are joined and
    // elided into the third. maxLines is at least 1, so maxLines - 1 is never negative.
    if (lines.size() > maxLines) {
        const QString rest = lines.mid(maxLines - 1).join(QLatin1Char(' '));
        lines = lines.mid(0, maxLines - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width);
        cut = true;
    }
    label->setWordWrap(true);
    label->setText(lines.join(QLatin1Char('\n')));
    label->setToolTip(cut ? text : QString());
}

// Widgets added after the call keep their own direction, so call it once the dialog is built.
// Containers are skipped, which leaves the arrangement of their layouts unmirrored.
void applyTextDirection(QWidget* root, const QList<QWidget*>& leftToRight) {
    const Qt::LayoutDirection direction = services::Language::isalaboLanguage() ? Qt::RightToLeft : Qt::LeftToRight;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren does not return the root itself.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const bool textControl = qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                                 qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget);
        if (!textControl) continue;
        // Widgets in leftToRight are set explicitly too, so they do not take over a right-to-left
        // direction from a parent.
        widget->setLayoutDirection(leftToRight.contains(widget) ? Qt::LeftToRight : direction);
    }
}

}  // namespace exportkit::style
