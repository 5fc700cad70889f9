/*
 * Builds the labels, buttons, fields, lists and dialogs that the side panels share, so they look
 * and react alike. Each maker parents its widget to the one given and leaves placing it to the
 * caller, except makeListArea, which adds itself to the column. Button actions go in as blocks run
 * on mouse down. A TimeGroup ties four fields into one time that is filled, enabled and left as a
 * unit.
 */
#include "editor/watermark/panel_controls.h"

#include <QMessageBox>

#include "widgets/dialogs/open_panel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "services/language.h"
#include "widgets/field_group_leave.h"

namespace kestrel::editor::panel {

using look::kControlText;
using look::picture;

namespace {

QString stateName(QString normal, const QString& state) { return normal.replace("Normal", state); }

void styleField(kestrel::widgets::RDTextField* field, kestrel::widgets::RDTextFieldDelegate* mouseDelegate) {
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    field->setPointColor(kControlText);
    field->setStyleSheet(QStringLiteral("color: rgb(170,177,185); background: transparent; font-size: 13px;"));
    field->setMouseDelegate(mouseDelegate);
    field->setEnabled(true);
}

}  // namespace

QLabel* makeLabel(QWidget* parent, const QString& text) {
    QLabel* label = look::makeLabel(parent, 13);
    label->setText(text);
    return label;
}

// Takes the picture name without its state: the suffixes for normal, on, down and disabled are
// added here, whereas makePictureButton expects the full name of the normal picture.
kestrel::widgets::ZorButton* makeTextButton(QWidget* parent, const QString& backgroundBase, kestrel::widgets::ZorButton::Block block) {
    auto* button = new kestrel::widgets::ZorButton(parent);
    button->setNormalBackgroundImage(picture(backgroundBase + "_Normal@2x.png"));
    button->setOnBackgroundImage(picture(backgroundBase + "_On@2x.png"));
    button->setDownBackgroundImage(picture(backgroundBase + "_Down@2x.png"));
    button->setDisAbleBackgroundImage(picture(backgroundBase + "_Disable@2x.png"));
    button->setContentColor(QColor(204, 204, 204, 153));
    button->setBordered(false);
    button->setMouseDownAction(std::move(block));
    button->setMinimumSize(90, 26);
    return button;
}

kestrel::widgets::ZorButton* makePictureButton(QWidget* parent, const QString& normalPicture, kestrel::widgets::ZorButton::Block block) {
    auto* button = new kestrel::widgets::ZorButton(parent);
    button->setNormalImage(picture(normalPicture));
    button->setOnImage(picture(stateName(normalPicture, "On")));
    button->setDownImage(picture(stateName(normalPicture, "Down")));
    button->setDisAbleImage(picture(stateName(normalPicture, "Disable")));
    button->setImagePosition(kestrel::widgets::ImagePosition::ImageOnly);
    button->setBordered(false);
    button->setMouseDownAction(std::move(block));
    button->setFixedSize(24, 24);
    return button;
}

kestrel::widgets::ZorButton* makeCheckBox(QWidget* parent, kestrel::widgets::ZorButton::Block block) {
    kestrel::widgets::ZorButton* box = look::makeCheckButton(parent, QStringLiteral("Join"));
    box->setMouseDownAction(std::move(block));
    box->setMinimumHeight(22);
    return box;
}

// The leading spaces keep the title clear of the check picture.
void setCheckBoxTitle(kestrel::widgets::ZorButton* box, const QString& title) { box->setContentTitle(QStringLiteral("  ") + title); }

kestrel::widgets::ZorButton* makeStepperButton(QWidget* parent, bool up, kestrel::widgets::ZorButton::Block block) {
    auto* button = new kestrel::widgets::ZorButton(parent);
    look::styleSpinButton(button, up, std::move(block));
    button->setFixedSize(19, 13);
    return button;
}

// Compares addresses, so it tells whether this very field belongs to the group, whatever its text.
bool TimeGroup::contains(const kestrel::widgets::RDTextField* field) const {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// A shorter list leaves the remaining fields as they were, and texts beyond the fourth are
// ignored.
void TimeGroup::setTexts(const QStringList& texts) {
    for (int i = 0; i < 4 && i < texts.size(); ++i) fields[static_cast<size_t>(i)]->setText(texts[i]);
}

void TimeGroup::setEnabled(bool enabled) {
    for (auto* field : fields) field->setEnabled(enabled);
}

// Returns the layout that takes the rows, not the scroll area. It already ends in a stretch that
// pushes the rows to the top, so a new row has to be inserted before that last item; one appended
// after it would sit at the bottom.
QVBoxLayout* makeListArea(QWidget* parent, int height, QBoxLayout* column) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(height);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: rgb(26,30,37); border: 1px solid rgb(49,60,72); }"));
    auto* host = new QWidget(scroll);
    // The rows sit on the list's dark ground, not on the style's light base colour.
    QPalette ground = host->palette();
    ground.setColor(QPalette::Window, QColor(26, 30, 37));
    host->setPalette(ground);
    // A plain child widget does not paint its palette's ground by itself; without this the colour
    // set above would not show.
    host->setAutoFillBackground(true);
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addStretch();
    scroll->setWidget(host);
    column->addWidget(scroll);
    return rows;
}

QStringList runOpenPanel(QWidget*, const QString& message, const QStringList& extensions) {
    // The shell's panel: named filters in the user's language, the standard start folder.
    kestrel::widgets::OpenPanelRequest request = kestrel::widgets::standardOpenPanelRequest();
    // An empty message keeps the one from the standard request.
    if (!message.isEmpty()) request.message = message;
    request.allowedFileTypes = extensions;
    request.allowsMultipleSelection = true;
    return kestrel::widgets::runOpenPanel(request);
}

// Hands the message to the presenter if there is one, otherwise shows a warning box. open()
// returns at once, so callers go on before the user has answered; the box therefore lives on the
// heap and deletes itself when closed.
void showAlert(QWidget* panel, const AlertPresenter& presenter, const QString& message) {
    if (presenter) {
        presenter(message);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, services::localized(QStringLiteral("Title")), message,
                                QMessageBox::NoButton, panel ? panel->window() : nullptr);
    box->addButton(services::localized(QStringLiteral("OKBtnTitle")), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// Lays out four fields that read 00:00:00.000 at the start. The last holds three digits, so it is
// wider, and the separator before it is a point instead of a colon.
TimeGroup makeTimeGroup(QWidget* parent, kestrel::widgets::RDTextFieldDelegate* mouseDelegate) {
    TimeGroup group;
    group.box = new QWidget(parent);
    group.box->setObjectName("timeGroup");
    group.box->setStyleSheet(QStringLiteral("#timeGroup { border: 1px solid rgb(49,60,72); }"));
    auto* row = new QHBoxLayout(group.box);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(0);
    for (size_t i = 0; i < 4; ++i) {
        group.fields[i] = makeValueField(group.box, mouseDelegate);
        group.fields[i]->setFixedWidth(i == 3 ? 30 : 24);
        group.fields[i]->setText(i == 3 ? QStringLiteral("000") : QStringLiteral("00"));
        row->addWidget(group.fields[i]);
        if (i < 3) row->addWidget(makeLabel(group.box, i < 2 ? ":" : "."));
    }
    // The box is as wide as its column: the room left over goes after the time, not into the
    // separators, so the digits read as one time.
    row->addStretch(1);
    // A press outside the group (a stepper, Play, Export) ends the typing first, so the typed
    // time is taken before that control acts.
    QWidget* box = group.box;
    auto* leave = new kestrel::widgets::FieldGroupLeave(box, [box] {
        // focusWidget() also names a child that would get the focus if the window were active,
        // hence the hasFocus() test. Clearing the focus makes the line edit finish its editing.
        if (QWidget* focus = box->focusWidget(); focus && focus->hasFocus()) focus->clearFocus();
    });
    // All four fields are watched by the one object, so they count as a single group.
    for (kestrel::widgets::RDTextField* field : group.fields) leave->watch(field);
    return group;
}

// Starts at "0"; makeTimeGroup replaces that with its own zeros.
kestrel::widgets::RDTextField* makeValueField(QWidget* parent, kestrel::widgets::RDTextFieldDelegate* mouseDelegate) {
    auto* field = new kestrel::widgets::RDTextField(parent);
    styleField(field, mouseDelegate);
    field->setText("0");
    return field;
}

}  // namespace kestrel::editor::panel
