// The splitter's time and size lists as a person sees them: opened with a click, every row is
// painted with text that stands out from its background, and "Custom" is picked by reading it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QImage>

#include "services/language.h"
#include "tests/support/user_input.h"
#include "tests/tools_splitter/split_test_helpers.h"
#include "tools/splitter/split_window_controller.h"
#include "widgets/zor_button.h"

namespace kestrel::test {
namespace {

using kestrel::tools::splitter::SplitWindowController;

// Pixels of a row that differ clearly from its most common colour (its background): the ink of
// its text.
int inkPixels(const QImage& picture, const QRect& row) {
    QHash<QRgb, int> counts;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) ++counts[picture.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), background = it.key();
    const QColor b = QColor::fromRgb(background);
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            if (std::abs(c.red() - b.red()) + std::abs(c.green() - b.green()) + std::abs(c.blue() - b.blue()) > 150) ++ink;
        }
    return ink;
}

// Opens the list with a click and checks each row as it is painted; the list stays open.
void expectReadableRows(QComboBox* popup) {
    click(popup);
    QAbstractItemView* list = popup->view();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, 5000));
    ASSERT_GT(popup->count(), 2);
    const QImage shown = list->viewport()->grab().toImage();
    for (int i = 0; i < popup->count(); ++i) {
        const QRect row = list->visualRect(popup->model()->index(i, 0)).intersected(shown.rect());
        if (row.isEmpty()) continue;  // scrolled out of the list
        EXPECT_GT(inkPixels(shown, row), 20) << "row " << i << " \"" << popup->itemText(i).toStdString() << "\" shows no text";
    }
}

class SplitPopupRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SplitWindowController::setMessagePresenter([this](const QString& text) { messages.append(text); });
    }
    void TearDown() override {
        SplitWindowController::setMessagePresenter(nullptr);
        SplitWindowController::setNumberPrompt(nullptr);
    }
    QStringList messages;
};

TEST_F(SplitPopupRowsTest, TheTimeAndSizeListsShowTheirRowsAndCustomIsPickedByItsText) {
    auto window = std::make_unique<SplitWindowController>();
    window->setFilePath(QString::fromStdString(fourMinuteClip()));
    window->show();
    activate(window.get());
    ASSERT_TRUE(window->fileData() != nullptr);

    click(window->split_sizeBtn);
    expectReadableRows(window->split_sizepopBtn);
    pressEscape(window->split_sizepopBtn->view()->window());
    ASSERT_TRUE(waitUntil([&] { return !window->split_sizepopBtn->view()->isVisible(); }, 5000));

    click(window->split_timeBtn);
    expectReadableRows(window->split_timepopBtn);
    pressEscape(window->split_timepopBtn->view()->window());
    ASSERT_TRUE(waitUntil([&] { return !window->split_timepopBtn->view()->isVisible(); }, 5000));

    // The row a person reads as "Custom" asks for the length and takes it.
    SplitWindowController::setNumberPrompt([](int, double) { return QStringLiteral("7"); });
    ASSERT_TRUE(chooseInPopup(window->split_timepopBtn, services::localized(QStringLiteral("SplitCustomValue"))));
    EXPECT_TRUE(window->split_timepopBtn->currentText().startsWith(QStringLiteral("7 "))) << window->split_timepopBtn->currentText().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

}  // namespace
}  // namespace kestrel::test
