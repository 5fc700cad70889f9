/*
 * Shows the clips as a scrolling column of rows and passes presses on them to the owner as signals
 * carrying the row's index. The list never changes the clips itself: the owner answers a signal by
 * changing its own data and calling reload, which builds every row anew. A row is therefore a
 * snapshot, with its index, selection and times fixed when it is built. After each reload the
 * minimum width is measured again, so that the row buttons stay in view.
 */
#include "tools/cutter/easy_clip_list.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "services/help_class.h"
#include "services/language.h"
#include "tools/cutter/cutter_look.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::cutter {

using kestrel::widgets::ZorButton;

namespace {
// Room for a cover 170 wide: its height of 96 plus the margins of 8 above and below make 112.
constexpr int kRowHeight = 112;
}

EasyClipRow::EasyClipRow(const kestrel::model::CutterTimeItem& clip, int index, int count, QWidget* parent, int coverWidth)
    : QWidget(parent), index_(index), selected_(clip.selected) {
    setFixedHeight(kRowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    auto* cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("clipCover"));
    // The height follows the width at 170:96 in whole numbers, so a cover 120 wide is 67 high
    // (11520 / 170, cut).
    cover->setFixedSize(coverWidth, coverWidth * 96 / 170);
    cover->setAlignment(Qt::AlignCenter);
    cover->setStyleSheet(QStringLiteral("background: black;"));
    // The picture keeps its shape inside the box (a portrait clip is not flattened).
    if (!clip.thumb.isNull())
        cover->setPixmap(QPixmap::fromImage(clip.thumb.scaled(cover->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    row->addWidget(cover);
    auto* texts = new QVBoxLayout;
    rangeLabel_ = dimLabel(this, 13, QStringLiteral("%1 - %2").arg(services::HelpClass::returnTimeToStr(clip.start),
                                                                   services::HelpClass::returnTimeToStr(clip.end)));
    // Both ends are turned into double before the subtraction, so the length is not rounded to a
    // narrower type first.
    lengthLabel_ = dimLabel(this, 13, services::localized(QStringLiteral("cutDurationLabelstringValue")) + QLatin1Char(' ') +
                                          services::HelpClass::returnTimeToStr(double(clip.end) - double(clip.start)));
    // Keeps the start before the end when the window runs right to left.
    rangeLabel_->setLayoutDirection(Qt::LeftToRight);
    texts->addStretch(1);
    texts->addWidget(rangeLabel_);
    texts->addWidget(lengthLabel_);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    struct Spec {
        ZorButton** button;
        const char* stem;
        void (EasyClipRow::*signal)(int);
    };
    // One table drives all four buttons: the member that keeps the pointer, the picture stem and
    // the signal to send. The order here is the order on screen.
    for (const Spec& spec : {Spec{&moveUpBtn_, "ZantImage/Cut/btnMoveUp", &EasyClipRow::moveUp},
                             Spec{&moveDownBtn_, "ZantImage/Cut/btnMoveDown", &EasyClipRow::moveDown},
                             Spec{&deleteBtn_, "ZantImage/Cut/btnClear", &EasyClipRow::remove},
                             Spec{&pastBtn_, "ZantImage/Cut/btnCopy", &EasyClipRow::paste}}) {
        ZorButton* button = pictureButton(QString::fromLatin1(spec.stem), QStringLiteral("@2x.png"), this);
        const auto signal = spec.signal;
        // Queued: the list is rebuilt by the answer, and the pressed button is one of its rows.
        button->setMouseDownAction([this, signal](ZorButton*) {
            // The row is the timer's context, so a row deleted before the timer fires sends
            // nothing.
            QTimer::singleShot(0, this, [this, signal] { Q_EMIT(this->*signal)(index_); });
        });
        // Every row keeps the buttons' room: the texts do not jump when a row is selected.
        QSizePolicy policy = button->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        button->setSizePolicy(policy);
        button->setVisible(selected_);
        *spec.button = button;
        buttons->addWidget(button);
    }
    // The first clip cannot go up and the last cannot go down; a single clip (index 0 of 1) has
    // both buttons off.
    moveUpBtn_->setEnabled(index > 0);
    moveDownBtn_->setEnabled(index < count - 1);
    moveUpBtn_->setToolTip(services::localized(QStringLiteral("UpBtnTitle")));
    moveDownBtn_->setToolTip(services::localized(QStringLiteral("DownBtnTitle")));
    deleteBtn_->setToolTip(services::localized(QStringLiteral("RemoveBtnTitle")));
    pastBtn_->setToolTip(services::localized(QStringLiteral("PasteClipTip")));
    row->addLayout(buttons);
}

// The base handler is not called, so the press counts as handled and does not travel on to the
// list, which would report it as a press beside the rows. A press on the cover or the texts
// arrives here too, since plain labels let it through.
void EasyClipRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT pressed(index_);
}

void EasyClipRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), selected_ ? QColor(9, 10, 14) : QColor(18, 20, 27));
}

EasyClipList::EasyClipList(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setAutoFillBackground(true);
    QPalette palette = content_->palette();
    palette.setColor(QPalette::Window, QColor(26, 30, 37));
    content_->setPalette(palette);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(2);
    // This stretch stays the last item and keeps a short list at the top; reload inserts its rows
    // ahead of it.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_);
    keepRoomForRows();
}

// Can run inside a signal sent by one of the rows, as pressed is emitted straight from the row's
// mouse handler. The old rows are therefore hidden at once, which takes them out of the layout's
// space, but deleted only when control is back in the event loop.
void EasyClipList::reload(const QList<kestrel::model::CutterTimeItem>& clips) {
    for (EasyClipRow* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    for (int i = 0; i < clips.size(); ++i) {
        auto* row = new EasyClipRow(clips.at(i), i, int(clips.size()), content_, coverWidth_);
        connect(row, &EasyClipRow::pressed, this, &EasyClipList::rowPressed);
        connect(row, &EasyClipRow::moveUp, this, &EasyClipList::moveUp);
        connect(row, &EasyClipRow::moveDown, this, &EasyClipList::moveDown);
        connect(row, &EasyClipRow::remove, this, &EasyClipList::remove);
        connect(row, &EasyClipRow::paste, this, &EasyClipList::paste);
        // Old rows waiting for deletion are still in the column, so inserting at i puts the new
        // rows in front of them in clip order.
        column_->insertWidget(i, row);
        rows_.append(row);
    }
    keepRoomForRows();
}

void EasyClipList::keepRoomForRows() {
    // The list is never narrower than a selected row, so its last button is drawn whole; the room
    // is taken from the start (a sample row), so the window does not shift when a clip is added,
    // and the window grows to the minimum its layout asks.
    kestrel::model::CutterTimeItem sample;
    sample.selected = true;
    // The probe lives only for this call and never enters the column. It is built with the current
    // cover width, so it measures what the next reload will build.
    EasyClipRow probe(sample, 0, 1, content_, coverWidth_);
    probe.ensurePolished();  // its texts measured in the fonts they are drawn with
    int widest = probe.minimumSizeHint().width();
    for (EasyClipRow* row : rows_) {
        row->ensurePolished();
        widest = std::max(widest, row->minimumSizeHint().width());
    }
    // The minimum only grows: shorter texts or a smaller cover later leave it as it is. The scroll
    // bar's width is always included, so its appearing does not cover the last button.
    setMinimumWidth(std::max(minimumWidth(), widest + scroll_->verticalScrollBar()->sizeHint().width()));
}

// Rows already in the column keep their old cover until the next reload; only the reserved width
// is updated here.
void EasyClipList::setCoverWidth(int width) {
    coverWidth_ = width;
    keepRoomForRows();
}

// Disabling the container reaches every row and its buttons, including rows a reload adds
// meanwhile. When it is enabled again, a move button switched off at either end of the list stays
// off, because Qt keeps a widget's own disabled state apart from its parent's.
void EasyClipList::setRowsEnabled(bool enabled) { content_->setEnabled(enabled); }

// Receives the presses no row has taken, such as those on the empty space under the last one.
void EasyClipList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Q_EMIT pressedBeside();
}

}  // namespace kestrel::tools::cutter
