#pragma once
// Tells a group of text fields (one time in four fields, say) when the user is done with it:
// the keyboard focus going to a widget outside the group (Tab out of it, a click on a control
// that takes the focus, another window), or a press anywhere outside the group while one of its
// fields holds the focus - also on a control that takes no focus (a picture button, an Export
// or Play button), before that control acts. Moving the focus between the group's own fields
// is no leave. The owner hands over what was typed; a leave with nothing typed must do nothing.
#include <QObject>
#include <functional>

class QWidget;

namespace kestrel::widgets {

class FieldGroupLeave : public QObject {
public:
    // group: the widget holding the fields (and its own buttons, which are inside it).
    FieldGroupLeave(QWidget* group, std::function<void()> left);
    ~FieldGroupLeave() override;

    // One of the group's fields whose focus is watched.
    void watch(QWidget* field);
    // While the owner hears of a leave: the control a press outside the group landed on (the
    // one the click gave the focus, or one that takes none); null when the keyboard left it
    // (Tab, Shift+Tab, a switch to another window). An owner can leave a control what it is
    // about to read.
    QWidget* pressed() const { return pressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inside(const QWidget* widget) const;
    void setWatchingPresses(bool on);
    void leave(QWidget* pressed);

    QWidget* group_;
    std::function<void()> left_;
    // A field of the group holds the focus: presses anywhere are watched.
    bool watchingPresses_ = false;
    QWidget* pressed_ = nullptr;
};

}  // namespace kestrel::widgets
