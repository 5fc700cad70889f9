/*
 * Passes closing, resizing and window-state changes on to whichever callbacks are set, after
 * QWidget's own handling.
 */
#include "editor/window/editor_window.h"

#include <QCloseEvent>

namespace kestrel::editor {

void EditorWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted() && onClose) onClose();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onResize) onResize();
}

void EditorWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Minimizing and maximizing arrive here too, so onFullScreen can get the same value twice
    // running.
    if (event->type() == QEvent::WindowStateChange && onFullScreen) onFullScreen(isFullScreen());
}

}  // namespace kestrel::editor
