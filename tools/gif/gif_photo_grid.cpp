/*
 * Lays photo paths out as square framed thumbnails and turns the mouse events of the cells into
 * photoPressed and photoMoved. setPhotos() rebuilds frames_ and cells_ in step with paths_, so one
 * index fits all three lists and is also the cell's view tag. A press notes where a drag starts, a
 * move beyond the slack works out the target, and the release sends it. The order on screen stays
 * as it was until setPhotos() is called again.
 */
#include "tools/gif/gif_photo_grid.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "session/media/upright_photo.h"
#include "widgets/jj_scroller.h"
#include "widgets/image_view.h"

namespace kestrel::tools::gif {
namespace {

// Must match the 2px border in cellFrameStyle(): placeCells() insets the cell by this much so that
// it does not cover the frame's border.
constexpr int kBorder = 2;

QString cellFrameStyle(bool selected) {
    return selected ? QStringLiteral("#photoFrame { background: black; border: 2px solid rgb(96,222,208); }")
                    : QStringLiteral("#photoFrame { background: black; border: 2px solid rgba(170,177,185,77); }");
}

// Asks for twice the side and marks the pixmap as ratio 2: for a cell of 100 points, 200 pixels
// are drawn at 100 points, sharp on a high-density screen.
QPixmap thumbnail(const QString& path, int side) {
    // Upright as the preview and the GIF show it (a camera's orientation tag applied).
    const QImage image = session::uprightPhoto(path, side * 2);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(2);
    return pixmap;
}

}  // namespace

GifPhotoGrid::GifPhotoGrid(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("photoListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The app's thin scroller: shown while the list scrolls or is pointed at, then faded out.
    setVerticalScrollBar(new widgets::JJScroller(Qt::Vertical));
    // placeCells() sizes the content itself; a resizable widget would have its size set by the
    // scroll area instead.
    setWidgetResizable(false);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("photoGrid"));
    content_->setAttribute(Qt::WA_StyledBackground, true);
    content_->setStyleSheet(QStringLiteral("#photoGrid { background: rgb(26,30,37); }"));
    setWidget(content_);
    viewport()->setStyleSheet(QStringLiteral("background: rgb(26,30,37);"));
}

// The cells are deleted by the base destructor, after this class's members are gone, so they must
// not keep a pointer to this as their delegate.
GifPhotoGrid::~GifPhotoGrid() {
    for (widgets::MaterialCollectionItem* cell : cells_) cell->setMDelegate(nullptr);
}

// Four columns need five gaps: a viewport 450 wide leaves 450 - 50 = 400, so 100 a cell. The floor
// of 24 keeps the side positive in a very narrow viewport, where the columns then run past the
// edge.
int GifPhotoGrid::cellSide() const {
    const int room = viewport()->width() - kSpacing * (kColumns + 1);
    return std::max(24, room / kColumns);
}

void GifPhotoGrid::setPhotos(const QStringList& paths, int selected) {
    // Deleting a frame deletes the cell inside it, so cells_ is just cleared. For the same reason
    // this must not run while a cell is still handling its own mouse event.
    for (QWidget* frame : frames_) delete frame;
    frames_.clear();
    cells_.clear();
    paths_ = paths;
    const int side = cellSide();
    for (int i = 0; i < paths_.size(); ++i) {
        auto* frame = new QWidget(content_);
        frame->setObjectName(QStringLiteral("photoFrame"));
        frame->setAttribute(Qt::WA_StyledBackground, true);
        auto* cell = new widgets::MaterialCollectionItem(frame);
        cell->setObjectName(QStringLiteral("MaterialCollectionItem"));
        cell->setViewTag(i);
        cell->setMDelegate(this);
        cell->setIsShowDeleted(false);
        cell->coverView()->setImage(thumbnail(paths_.at(i), side));
        cell->setToolTip(paths_.at(i));
        frame->show();
        frames_.append(frame);
        cells_.append(cell);
    }
    selected_ = selected >= 0 && selected < paths_.size() ? selected : -1;
    placeCells();
    markSelection();
}

void GifPhotoGrid::setSelectedIndex(int index) {
    selected_ = index >= 0 && index < paths_.size() ? index : -1;
    markSelection();
}

widgets::MaterialCollectionItem* GifPhotoGrid::cell(int index) const {
    return index >= 0 && index < cells_.size() ? cells_.at(index) : nullptr;
}

void GifPhotoGrid::placeCells() {
    const int side = cellSide();
    // Rounds up to whole rows: 5 photos give (5 + 3) / 4 = 2, and an empty list gives 0.
    const int rows = (int(frames_.size()) + kColumns - 1) / kColumns;
    // At least as high as the viewport, so a short list still fills it. With a side of 100, two
    // rows need 10 + 2 * 110 = 230.
    content_->resize(viewport()->width(), std::max(viewport()->height(), kSpacing + rows * (side + kSpacing)));
    for (int i = 0; i < frames_.size(); ++i) {
        const int row = i / kColumns, column = i % kColumns;
        frames_[i]->setGeometry(kSpacing + column * (side + kSpacing), kSpacing + row * (side + kSpacing), side, side);
        cells_[i]->setGeometry(kBorder, kBorder, side - 2 * kBorder, side - 2 * kBorder);
    }
}

void GifPhotoGrid::markSelection() {
    for (int i = 0; i < frames_.size(); ++i) frames_[i]->setStyleSheet(cellFrameStyle(i == selected_));
}

// The cell side comes from the viewport width, so a new size moves and scales the whole grid. The
// thumbnails are not loaded again.
void GifPhotoGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeCells();
}

// Goes through global coordinates because the event's own position belongs to the cell. Mapping
// into content_ also accounts for the scroll offset.
QPoint GifPhotoGrid::inGrid(QMouseEvent* event) const { return content_->mapFromGlobal(event->globalPosition().toPoint()); }

void GifPhotoGrid::MaterialCollectionItemDownCilcked(widgets::MaterialCollectionItem* item, QMouseEvent* event) {
    dragFrom_ = int(item->viewTag());
    // -1 means no target yet, so a press released without a drag reports no move.
    dragTo_ = -1;
    dragStart_ = inGrid(event);
    setSelectedIndex(dragFrom_);
    Q_EMIT photoPressed(dragFrom_);
}

void GifPhotoGrid::DragMaterialCellectionItem(widgets::MaterialCollectionItem*, QMouseEvent* event) {
    if (dragFrom_ < 0) return;
    const QPoint at = inGrid(event);
    // A small movement is still a press, not a drag.
    if (std::abs(at.x() - dragStart_.x()) <= kDragSlack && std::abs(at.y() - dragStart_.y()) <= kDragSlack) return;
    // A cell and its gap make one step. With a side of 100 the step is 110, so the point (250,
    // 130) is column 2, row 1 and index 2 + 1 * 4 = 6; in a list of five photos that is cut to 4.
    const int step = cellSide() + kSpacing;
    const int row = std::max(0, at.y() / step);
    const int column = std::clamp(at.x() / step, 0, kColumns - 1);
    // A drop past the last photo goes to the end of the list.
    dragTo_ = std::min(column + row * kColumns, count() - 1);
}

void GifPhotoGrid::MaterialCollectionItemUpCilcked(widgets::MaterialCollectionItem*, QMouseEvent*) {
    // The pair is copied and the members reset at once, so the queued signal does not depend on
    // them and a new press can begin before it is sent.
    const int from = dragFrom_, to = dragTo_;
    dragFrom_ = dragTo_ = -1;
    // Told once the cell's own release has returned: the owner's new list replaces the cells.
    if (from >= 0 && to >= 0 && to != from)
        QMetaObject::invokeMethod(this, [this, from, to] { Q_EMIT photoMoved(from, to); }, Qt::QueuedConnection);
}

}  // namespace kestrel::tools::gif
