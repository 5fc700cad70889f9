/*
 * Builds the joiner's test clips and drives its window through simulated user input. Constructing
 * a JoinerInUse wipes the stored settings, opens the window and sets its output folder. The steps
 * then run in the order a user takes them: clips added, a row chosen before its start is typed, a
 * category before a profile of it, and join last. Steps that wait poll the window up to a time
 * limit and report a failure with what they found. Alerts gather in one list over the object's
 * whole life, and join judges the run by it.
 */
#include "tests/journeys/joiner_journey_helpers.h"

#include <QDir>
#include <QScrollArea>

#include "export/ui/output_format_bar.h"
#include "tests/journeys/journey_helpers.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/user_input.h"
#include "tools/joiner/joinner_window_controller.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/output_folder_popup.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kestrel::test::journey {

using tools::joiner::JoinnerWindowController;

// The first and third clips come from the same generator, so thirdFilter alone sets their pictures
// apart.
QStringList makeThreeJoinerClips(const TempDir& dir, const std::string& thirdFilter) {
    QStringList paths;
    const char* sources[] = {"testsrc2", "testsrc", "testsrc2"};
    for (int i = 0; i < 3; ++i) {
        FixtureSpec spec{.duration_s = 3, .width = 384, .height = 216, .frame_rate = "25", .gop = 25, .video_source = sources[i]};
        if (i == 2) spec.extra_args = {"-vf", thirdFilter};
        const std::string path = dir.file("clip" + std::to_string(i) + ".mp4");
        makeMedia(path, spec);
        paths << QString::fromStdString(path);
    }
    return paths;
}

JoinerInUse::JoinerInUse(const TempDir& dir) {
    auto& defaults = platform::UserDefaults::standard();
    // The store is shared by the whole process, so it is emptied before the window exists, lest
    // settings of an earlier test reach it.
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    const QString outFolder = QString::fromStdString(dir.file("out"));
    QDir().mkpath(outFolder);

    window_ = std::make_unique<JoinnerWindowController>();
    window_->show();
    activate(window_.get());
    // The callback holds this, so the object must stay where it is; the deleted copy operations
    // rule out moving too.
    window_->setAlertPresenter([this](int, const QString& message) {
        alerts_ << message;
        return false;
    });
    // The output folder through the pop-up's "other folder" item, answered by the folder panel.
    tools::shared::OutputFolderPopup::setFolderChooser([outFolder](const QString&) { return outFolder; });
    // The chooser is static and taken away on the next line, so it has to be asked within this
    // call.
    window_->outputFolderBtn()->choose(tools::shared::OutputFolderPopup::Other);
    tools::shared::OutputFolderPopup::setFolderChooser({});
}

JoinerInUse::~JoinerInUse() {
    widgets::setOpenPanelRunner({});
    // Members are destroyed in reverse order, alerts_ before window_; closing here means an alert
    // raised meanwhile still finds its list.
    closeWindow(window_.get());
}

::testing::AssertionResult JoinerInUse::addFiles(const QStringList& paths, int listed) {
    widgets::setOpenPanelRunner([paths](const widgets::OpenPanelRequest&) { return paths; });
    click(window_->addfileBtn());
    widgets::setOpenPanelRunner({});
    // listed is the total in the list, not the number just added: one source added twice waits for
    // 1, then for 2.
    if (waitUntil([&] { return window_->fileList().size() == listed; }, 30000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << window_->fileList().size() << " clips listed, wanted " << listed << "; alerts: "
                                         << alerts_.join("; ").toStdString();
}

::testing::AssertionResult JoinerInUse::selectRow(int row) {
    tools::shared::ClipListView* list = window_->fileListTableView();
    tools::shared::ClipListCell* cell = list->cell(row);
    clickAt(cell, QPoint(cell->width() / 2, cell->height() / 2));
    if (waitUntil([&] { return list->selectedRow() == row; }, 10000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " clicked, row " << list->selectedRow() << " chosen";
}

// Field 2 holds the seconds: "01" gives the chosen row a start of 1000000 us.
void JoinerInUse::typeStartSeconds(const QString& seconds) { typeInto(window_->startFields()[2], seconds, Commit::Tab); }

::testing::AssertionResult JoinerInUse::chooseCategory(const QString& title) {
    exportkit::OutputFormatBar* bar = window_->formatBar();
    const qsizetype index = bar->functionList().indexOf(title);
    // indexOf gives -1 for an unknown title, which the cast below would turn into a huge index.
    if (index < 0) return ::testing::AssertionFailure() << "no category " << title.toStdString() << " in the format bar";
    click(bar->functionItems().at(size_t(index)));
    if (waitUntil([&] { return bar->functionItemTitle() == title; }, 5000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the " << title.toStdString() << " tab clicked, "
                                         << bar->functionItemTitle().toStdString() << " shown";
}

::testing::AssertionResult JoinerInUse::chooseProfile(const QString& title) {
    exportkit::OutputFormatBar* bar = window_->formatBar();
    const int index = bar->functionItemChilds().indexOf(title);
    if (index < 0) return ::testing::AssertionFailure() << "no profile " << title.toStdString() << " in the format bar";
    widgets::ZorButton* profile = bar->functionItemButtons()[size_t(index)];
    bar->functionItemScrollview()->ensureWidgetVisible(profile);
    click(profile);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JoinerInUse::chooseFrameSize(const QString& profile, const QString& size) {
    // Qualified because the bare name would find this member, which hides the free function.
    return journey::chooseFrameSize(window_->formatBar(), profile, size);
}

::testing::AssertionResult JoinerInUse::join(std::string* out) {
    click(window_->startJoinnerBtn());
    if (!waitUntil([&] { return !window_->joining(); }, 300000)) return ::testing::AssertionFailure() << "the join did not end";
    // Alerts from earlier steps count too and the list is never emptied, so one object serves for
    // one successful join.
    if (alerts_.size() != 1)
        return ::testing::AssertionFailure() << alerts_.size() << " alerts, wanted the finished message alone: "
                                             << alerts_.join("; ").toStdString();
    *out = window_->outputFilePath().toStdString();
    if (out->empty()) return ::testing::AssertionFailure() << "the join names no output file";
    return ::testing::AssertionSuccess();
}

}  // namespace kestrel::test::journey
