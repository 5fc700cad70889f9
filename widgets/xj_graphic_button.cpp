/*
 * Lays out a picture and a title with a plain function, shows them in two child widgets and paints
 * the background and border itself. Changes to content or geometry go through setTitleString,
 * which places the children and ends in setButtonState. That call picks the values for the state,
 * hands colour and picture to the children and keeps the rest for paintEvent. The mouse moves the
 * state between 0, 1 and 2, but leaves 3 to the owner. Values written straight into the public
 * arrays show only after one of these calls.
 */
#include "widgets/xj_graphic_button.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <type_traits>

#include "platform/notification_center.h"
#include "widgets/image_view.h"
#include "widgets/xj_label.h"

namespace kestrel::widgets {

// A part that gets no place keeps an empty rectangle, which setTitleString takes as the sign to
// hide its child.
XJGraphicLayout xjGraphicLayout(const QSizeF& frame, const QMarginsF& insets, bool hasTitle, qreal titleWidth,
                                const QSizeF& picture, qint64 graphicAlignment, quint64 imageAlignment,
                                qreal interval) {
    XJGraphicLayout out;
    const qreal A = frame.width() - insets.left() - insets.right();
    const qreal B = frame.height() - insets.top() - insets.bottom();
    const bool hasPicture = !picture.isEmpty();
    if (hasPicture && !hasTitle) {
        // In 100 of free width a picture 20 wide sits at 0, 80 or 40 from the left inset for
        // alignment 0, 1 or 2.
        const qreal w = std::min(A, picture.width());
        const qreal h = std::min(B, picture.height());
        qreal x = insets.left();
        if (graphicAlignment == 1) x = insets.left() + (A - w);
        else if (graphicAlignment == 2) x = insets.left() + (A - w) / 2;
        out.picture = QRectF(x, insets.top() + B / 2 - h / 2, w, h);
    } else if (hasTitle && !hasPicture) {
        out.title = QRectF(insets.left(), insets.top(), A, B);
    } else if (hasTitle && hasPicture) {
        const qreal tw = titleWidth + 8;
        // Scaled to the available height, never enlarged.
        const qreal pw = std::min(B * picture.width() / picture.height(), picture.width());
        // With 20 of height free, a 40 by 40 picture becomes 20 by 20, while one of 10 by 10 keeps
        // its size.
        const qreal ph = std::min(B, picture.height());
        // The left edge of whichever part comes first, so both orders fill the same span. Centred
        // in a width of 120, a picture of 16, an interval of 4 and a title of 40 + 8 start at (120
        // - 68) / 2 = 26; with the picture first, the title begins at 46.
        qreal start = insets.left();
        if (graphicAlignment == 1) start = insets.left() + A - pw - interval - tw;
        else if (graphicAlignment == 2) start = insets.left() + (A - pw - interval - tw) / 2;
        const qreal py = insets.top() + B / 2 - ph / 2 + 1;
        if (imageAlignment == 0) {
            out.picture = QRectF(start, py, pw, ph);
            out.title = QRectF(start + pw + interval, insets.top(), tw, B);
        } else if (imageAlignment == 1) {
            out.title = QRectF(start, insets.top(), tw, B);
            out.picture = QRectF(start + tw + interval, py, pw, ph);
        }
    }
    return out;
}

XJGraphicButton::XJGraphicButton(QWidget* parent) : QWidget(parent) {
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    imageView_ = new ImageView(this);
    imageView_->setImageScaling(ImageScaling::AxesIndependently);
    titleLabel_ = new XJLabel(this);
    titleLabel_->setEditable(false);
    // Lets presses on the title reach the button instead of ending in the label.
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title lies on the button's own background in every state: under a window's style sheet
    // a line edit otherwise paints its own (light) panel, most visibly while disabled.
    titleLabel_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setMouseTracking(true);
    // Has to follow the creation of both children, since applying a state writes to them.
    setButtonState(0);
}

// The stored title is measured and placed again, not translated; a new text has to come through
// setTitleString.
void XJGraphicButton::changeLanguage() {
    relayout();
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child)) w->update();
}

void XJGraphicButton::setTitleFontSize(double v) {
    titleFontSize_ = v;
    if (!titleString_.isEmpty()) {
        QFont font = QApplication::font();
        font.setPointSizeF(v);
        titleLabel_->setFont(font);
    }
}

// The normal picture decides the layout in every state, so a picture of another size for hover
// does not move the title.
void XJGraphicButton::relayout() { setTitleString(titleString_, image[0]); }

// Shows the given title and picture without storing them; relayout works from titleString_ and
// image[0].
void XJGraphicButton::setTitleString(const QString& title, const QPixmap& picture) {
    QFont font = QApplication::font();
    font.setPointSizeF(titleFontSize_);
    const qreal measured = QFontMetricsF(font).horizontalAdvance(title);
    const XJGraphicLayout layout = xjGraphicLayout(QSizeF(size()), edgeInset_, !title.isEmpty(), measured,
                                                   pointSize(picture), graphicAlignment_, imageAlignment_,
                                                   graphicInterval_);
    imageView_->setGeometry(layout.picture.toRect());
    imageView_->setVisible(!layout.picture.isEmpty());
    if (!picture.isNull()) imageView_->setImage(picture);
    titleLabel_->setGeometry(layout.title.toRect());
    titleLabel_->setVisible(!layout.title.isEmpty());
    if (!title.isEmpty()) {
        titleLabel_->setText(title);
        titleLabel_->setFont(font);
        titleLabel_->setAlignment(graphicAlignment_ == 0 ? Qt::AlignLeft : graphicAlignment_ == 1 ? Qt::AlignRight
                                                                                                 : Qt::AlignHCenter);
    }
    // The picture set above need not be the one for the current state, so the state is applied
    // again on top.
    setButtonState(buttonState_);
}

// Each type has its own sign for "not set": an invalid colour or a null picture. With only
// titleColor[0] given, state 2 gets titleColor[0], as does a state outside 1 to 3.
template <class T>
T XJGraphicButton::stateValue(const T* values, quint64 state) const {
    if (state >= 1 && state <= 3) {
        const T& v = values[state];
        if constexpr (std::is_same_v<T, QColor>) {
            if (v.isValid()) return v;
        } else {
            if (!v.isNull()) return v;
        }
    }
    return values[0];
}

double XJGraphicButton::stateNumber(const double* values, quint64 state) const {
    // Zero is a real value here, which is why unset entries are negative: a hover width of 0
    // removes the border, -1 keeps the normal one.
    if (state >= 1 && state <= 3 && values[state] >= 0) return values[state];
    return values[0];
}

void XJGraphicButton::setButtonState(quint64 state) {
    // Stored before any test, so a disabled button remembers the state asked for and
    // setViewEnable(true) can bring it back.
    buttonState_ = state;
    if (!viewEnable_) {
        QColor faded = titleColor[0];
        faded.setAlphaF(0.35f);
        titleLabel_->setTextColor(faded);
        // A disabled button takes its background, border and corners from the normal state,
        // whatever state is stored.
        state = 0;
    } else if (state > 3) {
        // Leaves the look of the previous state on show.
        return;
    } else {
        titleLabel_->setTextColor(stateValue(titleColor, state));
        const QPixmap picture = stateValue(image, state);
        if (!picture.isNull()) imageView_->setImage(picture);
    }
    layerBackground_ = stateValue(backgroundColor, state);
    layerBorder_ = stateValue(borderColor, state);
    layerRadius_ = stateNumber(cornerRadius, state);
    layerBorderWidth_ = stateNumber(borderWidth, state);
    update();
}

void XJGraphicButton::setViewEnable(bool v) {
    viewEnable_ = v;
    setButtonState(buttonState_);
}

void XJGraphicButton::setNormalColor(const QColor& c) {
    titleColor[0] = c;
    if (!titleString_.isEmpty()) setButtonState(buttonState_);
}

void XJGraphicButton::setSelectedColor(const QColor& c) {
    titleColor[3] = c;
    // Other states do not use this colour, so they need no new look.
    if (buttonState_ == 3) setButtonState(3);
}

void XJGraphicButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, layerRadius_, layerRadius_);
    if (layerBackground_.isValid()) painter.fillPath(shape, layerBackground_);
    if (layerBorderWidth_ > 0 && layerBorder_.isValid()) {
        // Moves the line in by half the pen, 0.5 for a border of 1, so the outer half is not cut
        // off at the widget's edge.
        const qreal half = layerBorderWidth_ / 2;
        painter.setPen(QPen(layerBorder_, layerBorderWidth_));
        painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), layerRadius_, layerRadius_);
    }
}

// The rectangles are worked out from size(), so they hold for one size only.
void XJGraphicButton::resizeEvent(QResizeEvent*) { relayout(); }

void XJGraphicButton::enterEvent(QEnterEvent*) {
    if (buttonState_ != 3) setButtonState(1);
}

void XJGraphicButton::leaveEvent(QEvent*) {
    if (buttonState_ != 3) setButtonState(0);
}

void XJGraphicButton::forwardToParent(QMouseEvent* event) {
    QWidget* parent = parentWidget();
    if (!canTransmitEvents_ || !parent) return;
    // Only the local position changes: a press at (5, 5) in a button placed at (30, 10) reaches
    // the parent as (35, 15). sendEvent returns once the parent has handled the copy, so the
    // parent acts before this button does.
    QMouseEvent copy(event->type(), mapToParent(event->position()), event->scenePosition(), event->globalPosition(),
                     event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(parent, &copy);
}

void XJGraphicButton::mousePressEvent(QMouseEvent* event) {
    forwardToParent(event);
    if (rect().contains(event->position().toPoint())) mouseDown_ = true;
    if (buttonState_ != 3) setButtonState(2);
}

void XJGraphicButton::mouseReleaseEvent(QMouseEvent* event) {
    forwardToParent(event);
    const bool inside = rect().contains(event->position().toPoint());
    // A release inside leaves the pointer over the button, hence hover rather than normal.
    if (buttonState_ != 3) setButtonState(inside ? 1 : 0);
    if (mouseDown_) {
        mouseDown_ = false;
        update();
    }
    // Comes last, when the state and mouseDown_ are settled, so a state set by a slot stays.
    if (inside) Q_EMIT clicked();
}

}  // namespace kestrel::widgets
