/*
 * Shows one watermark record as a list row and hands clicks and typing to its delegate. setItem
 * copies the record and sets the check picture, the name and whether the name can be typed in. The
 * row does not change the record itself: a click or a keystroke goes to the owner, which changes
 * its own record and calls setItem again to show it.
 */
#include "editor/watermark/water_mark_collection_view_item.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "editor/watermark/panel_controls.h"
#include "services/language.h"

namespace kestrel::editor {

WaterMarkCollectionViewItem::WaterMarkCollectionViewItem(QWidget* parent) : QWidget(parent) {
    // Styled by its object name: a type selector does not match a class inside a namespace.
    setObjectName("WaterMarkCollectionViewItem");
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(30);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    selectedView_ = new QLabel(this);
    selectedView_->setFixedSize(18, 18);
    selectedView_->setScaledContents(true);
    nameLabel_ = new QLineEdit(this);
    nameLabel_->setFrame(false);
    nameLabel_->setStyleSheet(QStringLiteral("color: rgb(170,177,185); background: transparent; font-size: 13px;"));
    row->addWidget(selectedView_);
    row->addWidget(nameLabel_, 1);
    // textEdited comes from the user's typing and not from setText, so filling the field in
    // setItem is not reported as an edit.
    QObject::connect(nameLabel_, &QLineEdit::textEdited, this, [this](const QString& t) { controlTextDidChange(t); });
}

void WaterMarkCollectionViewItem::setItem(const kestrel::model::WaterParam& item) {
    item_ = item;
    const bool isText = item.waterType == 4;
    {
        const QSignalBlocker block(nameLabel_);
        const QString name = isText ? item.waterText : item.waterImagePath;
        // setText moves the cursor to the end. During typing the same text comes back through
        // setItem, and writing it again would throw the cursor out of the middle of a word.
        if (nameLabel_->text() != name) nameLabel_->setText(name);
    }
    if (item.selected) {
        nameLabel_->setEnabled(isText);
        nameLabel_->setReadOnly(!isText);
        // Unless this is the selected text, the mouse passes through the field to the row, so a
        // click on the name selects the row.
        nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents, !isText);
        // A text just selected is ready for typing; once typing has begun, the focus is left
        // alone.
        if (isText && !isEditFileding_) nameLabel_->setFocus();
        setStyleSheet(QStringLiteral("#WaterMarkCollectionViewItem { background: rgb(68,67,68); }"));
    } else {
        nameLabel_->setEnabled(false);
        nameLabel_->setReadOnly(true);
        nameLabel_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        isEditFileding_ = false;
        setStyleSheet(QStringLiteral("#WaterMarkCollectionViewItem { background: rgb(26,30,37); }"));
    }
    selectedView_->setPixmap(services::Language::pixmapWithfileName(
        item.isCheck ? "ZantImage/SubFun/chk_Checked_Normal@2x.png" : "ZantImage/SubFun/chk_NoChecked_Normal@2x.png"));
}

void WaterMarkCollectionViewItem::controlTextDidChange(const QString& text) {
    // The copy from the last setItem decides, so typing counts only for a selected text.
    if (!item_.selected || item_.waterType != 4) return;
    isEditFileding_ = true;
    if (mDelegate_) mDelegate_->changeWaterMarkTextCollectionViewItem(this, text);
}

void WaterMarkCollectionViewItem::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the row and let go elsewhere is no click.
    if (!mDelegate_ || !rect().contains(event->position().toPoint())) return;
    // Both rectangles are in the row's coordinates, as the check picture is a direct child.
    if (selectedView_->geometry().contains(event->position().toPoint())) mDelegate_->checkWaterMarkCollectionViewItem(this);
    else mDelegate_->selectWaterMarkCollectionViewItem(this);
}

}  // namespace kestrel::editor
