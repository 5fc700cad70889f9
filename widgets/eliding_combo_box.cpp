/*
 * Draws the current item shortened with an ellipsis when the label is too narrow, and offers the
 * whole text as the tool tip while it is cut. Painting, tool tip and width calculation share the
 * measure in shownText(), so its 2 spare pixels must match those in widthShowingEveryItem().
 */
#include "widgets/eliding_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace kestrel::widgets {

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] { followChoice(); });
}

QRect ElidingComboBox::labelRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

QString ElidingComboBox::shownText() const {
    // The clamp keeps a very narrow label from giving a negative width.
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, std::max(0, labelRect().width() - 2));
}

// For example, a widest text of 80 in a box 120 wide with a 90 wide label gives 80 + 2 + 30 = 112.
int ElidingComboBox::widthShowingEveryItem() const {
    // Measured as shownText elides: text that mixes directions can need a little more than its
    // advance.
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        const QString text = itemText(i);
        int room = fontMetrics().horizontalAdvance(text);
        while (fontMetrics().elidedText(text, Qt::ElideRight, room) != text && room < 4096) ++room;
        widest = std::max(widest, room);
    }
    // What the frame, padding and arrow take beside the label stays the same at any width.
    return widest + 2 + std::max(0, width() - labelRect().width());
}

void ElidingComboBox::followChoice() {
    setToolTip(shownText() == currentText() ? QString() : currentText());
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Only the style option gets the cut text; the item itself stays whole.
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    followChoice();
}

void ElidingComboBox::showPopup() {
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
    // The list is never narrower than the box: with a box of 100 and a widest item of 150 it gets
    // 190.
    view()->setMinimumWidth(std::max(width(), widest + 40));
    QComboBox::showPopup();
}

}  // namespace kestrel::widgets
