/*
 * Checks small widgets and the layout functions behind some of them. The functions are compared
 * with rectangles worked out by hand, while the widgets get mouse, key or leave events and are
 * then read through their getters, callbacks or painted pixels. Tests that depend on focus, popups
 * or where the pointer lands first show a window and wait until it is exposed, since input sent
 * earlier could miss its target. Small recorder structs and captured counters collect the
 * callbacks, so a test can tell one call from two.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include "tests/support/user_input.h"
#include "tests/widgets/widget_test_helpers.h"
#include "widgets/image_view.h"
#include "widgets/jj_scroller.h"
#include "widgets/menu_item_view.h"
#include "widgets/rd_crop_tmp_view.h"
#include "widgets/text_field_shortcuts.h"
#include "widgets/xj_center_y_text_field_cell.h"
#include "widgets/xj_label.h"
#include "widgets/zor_image_view.h"
#include "widgets/zor_view.h"

using namespace kestrel::widgets;
using widgets_test::pixelAt;
using widgets_test::solidPixmap;

TEST(ImageView, ScalingAndAlignment) {
    const QRectF bounds(0, 0, 100, 50);
    // A picture smaller than the bounds keeps its size and is centred: (100 - 20) / 2 = 40 and (50
    // - 10) / 2 = 20.
    EXPECT_EQ(imageRectInBounds({20, 10}, bounds, ImageScaling::ProportionallyDown, ImageAlignment::Center),
              QRectF(40, 20, 20, 10));
    // The smaller of the factors 100 / 200 and 50 / 50 is used, so 200 x 50 becomes 100 x 25, and
    // the spare height is split: (50 - 25) / 2 = 12.5.
    EXPECT_EQ(imageRectInBounds({200, 50}, bounds, ImageScaling::ProportionallyDown, ImageAlignment::Center),
              QRectF(0, 12.5, 100, 25));
    // The mode that may enlarge: both axes allow a factor of 5, so the picture fills the bounds
    // exactly.
    EXPECT_EQ(imageRectInBounds({20, 10}, bounds, ImageScaling::ProportionallyUpOrDown, ImageAlignment::Center),
              QRectF(0, 0, 100, 50));
    EXPECT_EQ(imageRectInBounds({20, 10}, bounds, ImageScaling::AxesIndependently, ImageAlignment::Center), bounds);
    EXPECT_EQ(imageRectInBounds({20, 10}, bounds, ImageScaling::None, ImageAlignment::BottomRight),
              QRectF(80, 40, 20, 10));
    // An image without a size has no proportions to scale by and must give an empty rectangle.
    EXPECT_TRUE(imageRectInBounds({}, bounds, ImageScaling::None, ImageAlignment::Center).isEmpty());
}

TEST(ZorImageView, DragStaysWithinParentAndDisabledIgnoresDrags) {
    // The arguments are the wanted x, the parent's width and the view's width. The result stays
    // from 0 to 200 - 20 = 180, so the whole view remains inside.
    EXPECT_EQ(zorDraggedX(-30, 200, 20), 0);
    EXPECT_EQ(zorDraggedX(500, 200, 20), 180);
    EXPECT_EQ(zorDraggedX(75, 200, 20), 75);

    QWidget parent;
    parent.resize(200, 40);
    auto* view = new ZorImageView(&parent);
    view->setGeometry(10, 5, 20, 20);
    int drags = 0, downs = 0, ups = 0;
    view->setMouseDraggedBlock([&](ZorImageView*) { ++drags; });
    // The flag must already be right when the blocks run: down inside the press block, and up
    // again inside the release block.
    view->setMouseDownBlock([&](ZorImageView* v, QMouseEvent*) { ++downs; EXPECT_TRUE(v->isDown()); });
    view->setMouseUpBlock([&](ZorImageView* v, QMouseEvent*) { ++ups; EXPECT_FALSE(v->isDown()); });
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(view, QPoint(500, 5));  // far past the right end
    EXPECT_EQ(view->x(), 180);
    EXPECT_EQ(view->y(), 5);
    // The point is in the view's own coordinates. With the view at x 180 it lies at 180 - 400 =
    // -220 in the parent, so the view stops at 0.
    QTest::mouseMove(view, QPoint(-400, 5));
    EXPECT_EQ(view->x(), 0);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(5, 5));
    // One call for each move, also for moves that end at a limit.
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);

    // Disabled, dragged with the pointer in a shown window: it stays, yet presses and releases
    // still reach their blocks.
    view->move(50, 5);
    // A plain QWidget gets no mouse events once disabled, but this view must still run its press
    // and release blocks. Just the dragging stops.
    view->setEnabled(false);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const QPoint grip = kestrel::test::visibleCentre(view, &parent);
    // Six moves over 60 pixels, sent through the parent window. None of them may shift the view or
    // add to the two drags counted above.
    kestrel::test::drag(&parent, grip, grip + QPoint(60, 0), 6);
    EXPECT_EQ(view->x(), 50);
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);
}

TEST(ZorImageView, PictureChoiceAndBackgroundNeverHidesIt) {
    ZorImageView view;
    view.resize(40, 40);
    EXPECT_EQ(view.shownImage(), nullptr);
    view.setNormalImage(solidPixmap({10, 10}, Qt::red));
    view.setIsSelected(true);  // no selected picture: the normal one shows
    // Addresses are compared, so this also checks that shownImage points at the view's stored
    // picture and not at a copy.
    EXPECT_EQ(view.shownImage(), &view.normalImage());
    view.setSelectedImage(solidPixmap({10, 10}, Qt::green));
    EXPECT_EQ(view.shownImage(), &view.selectedImage());
    view.setBackGroundColor(Qt::blue);
    // The 10 x 10 picture covers x 15 to 24 and y 0 to 9 of the 40 x 40 view. The first point is
    // inside it and the second below it, which shows that the colour is painted behind the
    // picture.
    EXPECT_EQ(pixelAt(&view, {20, 2}), QColor(Qt::green));  // centred against the top edge
    EXPECT_EQ(pixelAt(&view, {20, 30}), QColor(Qt::blue));
}

TEST(PlainViews, FillOnlyWhenAColourIsSet) {
    RDCropTmpView veil;
    veil.resize(20, 20);
    // Without this attribute Qt would fill the widget's background itself, and the alpha of an
    // unpainted pixel would tell nothing about the view's own painting.
    veil.setAttribute(Qt::WA_TranslucentBackground);
    EXPECT_EQ(pixelAt(&veil, {5, 5}).alpha(), 0);
    veil.setBackgroundColor(QColor(0, 0, 0, 128));
    EXPECT_EQ(pixelAt(&veil, {5, 5}).alpha(), 128);

    ZorView panel;
    panel.resize(30, 30);
    panel.setBackGroundColor(QColor(1, 2, 3));
    panel.setBordColor(Qt::red);
    panel.setBorderWidth(2);
    EXPECT_EQ(pixelAt(&panel, {15, 15}), QColor(1, 2, 3));
    // Row 0 lies in the 2 pixel border, which is drawn inside the view's bounds over the fill.
    EXPECT_EQ(pixelAt(&panel, {15, 0}), QColor(Qt::red));
}

TEST(JJScroller, ValueChangesKeepItShownAndAutoShowNeverFades) {
    JJScroller scroller(Qt::Vertical);
    scroller.setRange(0, 100);
    EXPECT_EQ(scroller.sizeHint().width(), JJScroller::kScrollerWidth);
    EXPECT_FALSE(scroller.isFadeOutPending());
    scroller.setValue(10);
    EXPECT_TRUE(scroller.isFadeOutPending());
    // The target is where the fade is heading and can be checked at once, while the alpha itself
    // may still be on its way.
    EXPECT_EQ(scroller.targetAlpha(), 1);
    // Called directly, so the test does not have to wait until the pending fade is due.
    scroller.fadeOut();
    EXPECT_EQ(scroller.targetAlpha(), 0);
    scroller.setValue(20);  // scrolling again shows it and re-arms the fade
    EXPECT_EQ(scroller.targetAlpha(), 1);
    EXPECT_TRUE(scroller.isFadeOutPending());

    // Switching this on cancels the fade that is already pending. After that a value change, the
    // pointer leaving and even a direct fadeOut call leave the scroller fully shown.
    scroller.setIsAutoShow(true);
    EXPECT_FALSE(scroller.isFadeOutPending());
    scroller.setValue(30);
    kestrel::test::sendLeave(&scroller);
    scroller.fadeOut();
    EXPECT_FALSE(scroller.isFadeOutPending());
    EXPECT_EQ(scroller.alphaValue(), 1);
    EXPECT_EQ(scroller.targetAlpha(), 1);
}

TEST(TextFields, CentringAndShortcuts) {
    EXPECT_EQ(xjCenterYDrawingRect({2, 1, 100, 30}, {100, 16}), QRectF(2, 7, 100, 16));
    // A text height of 16 does not fit into 10, so the rectangle comes back unchanged instead of
    // moving up out of the cell.
    EXPECT_EQ(xjCenterYDrawingRect({2, 1, 100, 10}, {100, 16}), QRectF(2, 1, 100, 10));

    QLineEdit field;
    field.setText("hello");
    // The events go straight to the function, without focus or a shown field. A true result means
    // that the key was used; the two false ones leave the event to others, one for its extra Shift
    // and one for its missing Control.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a");
    EXPECT_TRUE(performKeyEquivalent(&field, selectAll));
    EXPECT_EQ(field.selectedText(), "hello");
    QKeyEvent shiftPaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "V");
    EXPECT_FALSE(performKeyEquivalent(&field, shiftPaste));
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
    EXPECT_FALSE(performKeyEquivalent(&field, plain));
}

namespace {
// Counts presses on the label and presses reported as outside it. A press on the stepper must add
// nothing to the second count.
struct LabelRecorder : XJLabelDelegate {
    int in = 0, out = 0;
    void labelMouseDownInView(XJLabel*, QMouseEvent*) override { ++in; }
    void labelMouseDownOutView(XJLabel*, QMouseEvent*) override { ++out; }
};
}  // namespace

TEST(XJLabel, PressOutsideEndsEditingButStepperKeepsIt) {
    QWidget window;
    window.resize(300, 100);
    auto* label = new XJLabel(&window);
    label->setEditable(true);
    label->setGeometry(10, 10, 100, 24);
    auto* stepper = new QSpinBox(&window);
    stepper->setGeometry(120, 10, 40, 24);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setGeometry(200, 50, 50, 30);
    LabelRecorder recorder;
    label->setMDelegate(&recorder);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The monitor is expected while the label has the focus, and focus needs an active window.
    // Pending events are processed so that both have taken effect before the check, on which the
    // rest of the test depends.
    window.activateWindow();
    label->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(label->hasEventMonitor());

    QTest::mouseClick(stepper, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(label->hasEventMonitor());
    EXPECT_EQ(recorder.out, 0);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(recorder.in, 1);
    EXPECT_TRUE(label->hasEventMonitor());
    QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(recorder.out, 1);
    // A plain QWidget takes no focus when clicked, so the label has to give up its focus by
    // itself. The monitor must go as well, or later presses would be reported after editing has
    // ended.
    EXPECT_FALSE(label->hasEventMonitor());
    EXPECT_FALSE(label->hasFocus());
}

namespace {
// Keeps the indexes in lists, so a call made twice shows up as a second entry and not just as the
// same last value.
struct MenuRecorder : MenuItemViewDelegate {
    std::vector<qint64> clicked, entered;
    void menuClicked(MenuItemView*, qint64 index) override { clicked.push_back(index); }
    void mouseEntered(MenuItemView*, qint64 index) override { entered.push_back(index); }
};
}  // namespace

TEST(MenuItemView, ClickPerformsTheItemThenReportsItsIndex) {
    QMenu menu;
    // Takes index 0, so the row under test has index 1 and cannot be mistaken for a default of 0.
    menu.addAction("first");
    auto* row = new MenuItemView(QRectF(0, 0, 120, 30));
    auto* item = new QWidgetAction(&menu);
    // The action takes ownership of the row and the menu owns the action, so nothing is deleted by
    // hand. Adding the action moves the row into the menu, which is checked below through its
    // parent.
    item->setDefaultWidget(row);
    menu.addAction(item);
    int triggered = 0;
    QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
    MenuRecorder recorder;
    row->setMdelegate(&recorder);
    menu.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_EQ(row->parentWidget(), &menu);
    // 5 px inside the row, which is as wide as its frame and tall enough for a line of its font.
    EXPECT_EQ(row->titleLabel()->geometry(), row->rect().adjusted(5, 5, -5, -5));
    EXPECT_EQ(row->width(), 120);
    EXPECT_GE(row->height(), 30);
    kestrel::test::sendEnter(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(triggered, 1);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(recorder.clicked, std::vector<qint64>{1});
    EXPECT_EQ(recorder.entered, std::vector<qint64>{1});
}

// Rows made with a frame only (no layout, no fixed size), as the export dialog and the joiner
// make them: the menu opens with room for every row and its whole title, and a row picked where
// it is drawn is performed.
TEST(MenuItemView, RowsWithOnlyAFrameOpenAMenuThatShowsTheirWholeTitles) {
    QMenu menu;
    const QStringList titles = {"None", "Slide left", "Fade out", "Fade in and out of black", "Niedrig (kleinere Datei)"};
    for (const QString& title : titles) {
        // The frame is 60 wide, less than the longer titles need, so the menu has to open wider
        // than the frame asks for.
        auto* row = new MenuItemView(QRectF(0, 0, 60, 30));
        // The label gets a leading space but the action's text does not. The names compared after
        // the menu closes are the action's.
        row->titleLabel()->setText(QStringLiteral(" ") + title);
        auto* item = new QWidgetAction(&menu);
        item->setDefaultWidget(row);
        item->setText(title);
        menu.addAction(item);
    }
    // One entry per row in menu order, so index i in these lists belongs to titles[i].
    std::vector<int> labelRoom, titleWidth, inkToEdge, inkToBottom;
    // exec blocks until the menu closes, and the rows have their final sizes just while it is
    // open. The timer fires inside exec's own event loop, so the measuring happens there.
    QTimer::singleShot(0, [&] {
        for (QAction* action : menu.actions()) {
            // The casts hold because the loop above put nothing but QWidgetActions with a
            // MenuItemView into this menu.
            auto* row = static_cast<MenuItemView*>(static_cast<QWidgetAction*>(action)->defaultWidget());
            QLabel* label = row->titleLabel();
            labelRoom.push_back(label->contentsRect().width());
            titleWidth.push_back(label->fontMetrics().horizontalAdvance(label->text()));
            // Where the title's letters end as drawn, against the label's right edge: a title cut
            // by the label runs into its last columns.
            const QImage drawn = label->grab().toImage();
            // Ink means pixels brighter than 150, so this expects light letters on a darker
            // ground. Columns are scanned from left to right, so the last hit is the rightmost
            // one; y starts again in each column and therefore needs the maximum.
            int lastInk = -1, lowestInk = -1;
            for (int x = 0; x < drawn.width(); ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    if (qGray(drawn.pixel(x, y)) > 150) {
                        lastInk = x;
                        lowestInk = std::max(lowestInk, y);
                    }
            // Counts the empty columns right of the last letter. In a label 100 wide with its last
            // ink at x 96 that is 100 - 1 - 96 = 3, just enough for the limit below.
            inkToEdge.push_back(drawn.width() - 1 - lastInk);
            inkToBottom.push_back(drawn.height() - 1 - lowestInk);
        }
    });
    QStringList performed;
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { performed << action->text(); });
    // Has to be set up before exec, which does not return until the menu is closed. The result is
    // read through the pointer afterwards.
    const auto chosen = kestrel::test::chooseInNextMenu("Fade out");
    menu.exec(QPoint(20, 20));
    EXPECT_TRUE(*chosen);
    EXPECT_EQ(performed, QStringList{"Fade out"});
    ASSERT_EQ(labelRoom.size(), size_t(titles.size()));
    for (size_t i = 0; i < labelRoom.size(); ++i) {
        EXPECT_GE(labelRoom[i], titleWidth[i]) << titles[qsizetype(i)].toStdString();
        EXPECT_GE(inkToEdge[i], 3) << titles[qsizetype(i)].toStdString() << ": the title's last letter is cut by its row";
        EXPECT_GE(inkToBottom[i], 1) << titles[qsizetype(i)].toStdString() << ": the tails of its letters are cut by its row";
    }
}
