/*
 * Builds a frameless, centred text field in the panel colours and ties it to the window
 * controller, which receives both its mouse events and its typed edits.
 */
#include "editor/trim_crop/editor_value_field.h"

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_look.h"
#include "widgets/rd_text_field.h"

namespace kestrel::editor {

kestrel::widgets::RDTextField* makeValueField(QWidget* parent, EditVideoWindowController* owner, const QColor& pointColor,
                                     bool enabled) {
    auto* f = new kestrel::widgets::RDTextField(parent);
    f->setFont(look::systemFont(13));
    f->setAlignment(Qt::AlignCenter);
    f->setFrame(false);
    QPalette p = f->palette();
    p.setColor(QPalette::Text, look::kControlText);
    p.setColor(QPalette::Base, look::kPanelBackground);
    f->setPalette(p);
    f->setPointColor(pointColor);
    f->setMouseDelegate(owner);
    f->setEnabled(enabled);
    // textEdited fires for typing but not for setText, so the controller can write a value back
    // without being called again.
    QObject::connect(f, &QLineEdit::textEdited, owner, [owner, f] { owner->controlTextDidChange(f); });
    return f;
}

}  // namespace kestrel::editor
