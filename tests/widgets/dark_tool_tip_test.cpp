// Tool tips keep the dark look over controls styled without a selector (a field styled
// "background: transparent" hands its sheet to the tip shown for it).
#include "widgets/dialogs/dark_look.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "tests/support/user_input.h"

namespace {

QWidget* shownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

TEST(DarkToolTips, ATipOverATransparentFieldIsDark) {
    // Only the tips' part of the dark look: the rest would change other tests' styles.
    kestrel::widgets::applyDarkToolTips();
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        field->setStyleSheet(QStringLiteral("color: rgb(170,177,185); background: transparent; font-size: 13px;"));
        field->setToolTip(QStringLiteral("Where the text is placed"));
        layout->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The pointer rests on the field: the platform asks it for its tip.
        kestrel::test::moveTo(field, field->rect().center());
        QHelpEvent rest(QEvent::ToolTip, field->rect().center(), field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &rest);
        ASSERT_TRUE(kestrel::test::waitUntil([] { return shownTip() != nullptr; }, 5000));
        QWidget* tip = shownTip();
        const QImage picture = tip->grab().toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() - 3);
        EXPECT_EQ(middle.alpha(), 255) << "a see-through tip";
        EXPECT_LT(qGray(middle.rgb()), 80) << "a light tip: " << middle.name().toStdString();
        tip->hide();
    }
}

}  // namespace
