// The test support's user input on plain Qt controls: a click reaches only an enabled, visible,
// uncovered control; typing commits once by Tab, Return or a click elsewhere; Escape and the
// close button reach the window; a slider's handle is found where its style draws it; waiting
// runs the event loop.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "tests/support/user_input.h"

using namespace kestrel::test;

namespace {

// A dialog with one control of each kind, shown as soon as it is built. The controls are children
// of the dialog, so Qt deletes them with it.
struct Form : QDialog {
    QLineEdit* field = new QLineEdit(this);
    QPushButton* button = new QPushButton(QStringLiteral("OK"), this);
    QSlider* slider = new QSlider(Qt::Horizontal, this);
    bool refuseClose = false;

    Form() {
        auto* column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(button);
        column->addWidget(slider);
        slider->setRange(0, 100);
        resize(300, 150);
        show();
        // An EXPECT and not an ASSERT, because GoogleTest's ASSERT macros return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    void closeEvent(QCloseEvent* event) override {
        // An ignored close event keeps the window open, which is how a dialog refuses to close.
        if (refuseClose) event->ignore();
        else QDialog::closeEvent(event);
    }
};

TEST(UserInput, AClickReachesOnlyAnEnabledUncoveredControl) {
    Form form;
    QSignalSpy clicked(form.button, &QPushButton::clicked);
    click(form.button);
    EXPECT_EQ(clicked.size(), 1);
    form.button->setEnabled(false);
    click(form.button);
    EXPECT_EQ(clicked.size(), 1) << "a disabled button is not pressed";
    form.button->setEnabled(true);
    // Another widget lying over the button takes the press, and the test hears of it.
    QWidget cover(&form);
    cover.setGeometry(form.button->geometry());
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden cover would not block the click.
    cover.show();
    // The macro catches the failure raised inside click and passes just if its message contains
    // this text. The helper must complain about a blocked click, not skip it silently.
    EXPECT_NONFATAL_FAILURE(click(form.button), "lands on");
    EXPECT_EQ(clicked.size(), 1);
    form.button->hide();
    EXPECT_NONFATAL_FAILURE(click(form.button), "not on screen");
}

TEST(UserInput, TypingCommitsOnceByTabReturnOrAClickElsewhere) {
    const struct {
        Commit how;
        const char* text;
    } cases[] = {{Commit::Tab, "12"}, {Commit::Return, "345"}, {Commit::ClickElsewhere, "6"}};
    for (const auto& c : cases) {
        // A new form for each case, so neither focus nor text is left over from the case before.
        Form form;
        form.field->setText(QStringLiteral("old"));
        QSignalSpy finished(form.field, &QLineEdit::editingFinished);
        typeInto(form.field, QString::fromLatin1(c.text), c.how, form.button);
        EXPECT_EQ(form.field->text().toStdString(), c.text) << "what was there is replaced";
        EXPECT_EQ(finished.size(), 1) << int(c.how);
        // Tab and the click on the button move the focus away, while Return commits with the focus
        // still in the field.
        if (c.how != Commit::Return) { EXPECT_FALSE(form.field->hasFocus()) << int(c.how); }
    }
}

TEST(UserInput, EscapeAndTheCloseButtonReachTheWindow) {
    Form form;
    QSignalSpy rejected(&form, &QDialog::rejected);
    pressEscape(&form);
    EXPECT_EQ(rejected.size(), 1);
    EXPECT_FALSE(form.isVisible());

    Form stubborn;
    stubborn.refuseClose = true;
    EXPECT_FALSE(closeWindow(&stubborn));
    EXPECT_TRUE(stubborn.isVisible());
    stubborn.refuseClose = false;
    EXPECT_TRUE(closeWindow(&stubborn));
}

TEST(UserInput, ASliderHandleIsDraggedFromWhereItIsDrawn) {
    Form form;
    form.slider->setValue(20);
    QSignalSpy moved(form.slider, &QSlider::sliderMoved);
    // The drag has to start on the handle: a press on the groove would move the slider without
    // taking hold of it.
    const QPoint grip = sliderGrip(form.slider);
    drag(form.slider, grip, grip + QPoint(60, 0), 6);
    // 60 pixels in 6 moves are 10 each. That is more than one step of a 0 to 100 range on this
    // slider, so each move changes the position and is reported.
    EXPECT_EQ(moved.size(), 6) << "one report per move";
    EXPECT_GT(form.slider->value(), 20);
    EXPECT_FALSE(form.slider->isSliderDown()) << "released";
}

TEST(UserInput, WaitingRunsTheEventLoopUntilTheConditionHolds) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(waitUntil([&] { return ran; }));
    // The condition stays false, so the wait must give up at its short limit and say so.
    EXPECT_FALSE(waitUntil([] { return false; }, 10));
}

}  // namespace
