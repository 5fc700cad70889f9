/*
 * Paints the field's text by hand instead of leaving it to QLineEdit. The colour lives in the
 * palette's Text role: setTextColor writes it there and paintEvent reads it back through
 * textColor. Empty text paints nothing.
 */
#include "widgets/qy_text_filed_center.h"

#include <QPainter>

namespace kestrel::widgets {

QYTextFiledCenter::QYTextFiledCenter(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setReadOnly(true);
}

void QYTextFiledCenter::setTextColor(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    setPalette(palette);
}

QColor QYTextFiledCenter::textColor() const { return palette().color(QPalette::Text); }

void QYTextFiledCenter::paintEvent(QPaintEvent*) {
    if (text().isEmpty()) return;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColor());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextWordWrap, text());
}

}  // namespace kestrel::widgets
