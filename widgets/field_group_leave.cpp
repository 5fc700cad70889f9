#include "widgets/field_group_leave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kestrel::widgets {

FieldGroupLeave::FieldGroupLeave(QWidget* group, std::function<void()> left)
    : QObject(group), group_(group), left_(std::move(left)) {}

FieldGroupLeave::~FieldGroupLeave() { setWatchingPresses(false); }

void FieldGroupLeave::watch(QWidget* field) { field->installEventFilter(this); }

bool FieldGroupLeave::inside(const QWidget* widget) const {
    return widget && (widget == group_ || group_->isAncestorOf(widget));
}

void FieldGroupLeave::setWatchingPresses(bool on) {
    if (on == watchingPresses_ || !qApp) return;
    watchingPresses_ = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
}

void FieldGroupLeave::leave(QWidget* pressed) {
    pressed_ = pressed;
    left_();
    pressed_ = nullptr;
}

bool FieldGroupLeave::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (inside(qobject_cast<QWidget*>(watched))) setWatchingPresses(true);
        break;
    case QEvent::FocusOut: {
        // Seen once by the field's filter and once more by the application's while it watches.
        if (!watchingPresses_ || !inside(qobject_cast<QWidget*>(watched))) break;
        // A pop-up (a menu, a list) takes the focus only for a while.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason) break;
        QWidget* next = QApplication::focusWidget();
        if (inside(next)) break;  // Tab to the next field of the group
        setWatchingPresses(false);
        // A click gives the focus before the press reaches any filter: the control it went to.
        leave(reason == Qt::MouseFocusReason ? next : nullptr);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!watchingPresses_) break;
        // The application hands a press a widget ignored on to its parents: judge the press by
        // the widget it landed on, the same for every one of them.
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target) break;
        QWidget* top = target->window();
        const QPoint at = top->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        QWidget* hit = top->rect().contains(at) ? top->childAt(at) : nullptr;
        if (!inside(hit ? hit : target)) leave(hit ? hit : target);
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace kestrel::widgets
