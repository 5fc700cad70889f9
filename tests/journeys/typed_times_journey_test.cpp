// Every window with typed Start and End times, used twice in a row as a person does: the End's
// seconds clicked, typed and left with Tab, Export (or Start) pressed and the file judged; then
// the Start's and the End's seconds typed and left with Tab again, exported again. Each export
// must hold the range typed last, frame for frame, and the window's length of the range must
// follow each typed time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "export/ui/start_export_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/journeys/easy_cutter_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/journeys/single_clip_journey_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/beauty/beauty_window_controller.h"
#include "tools/converter3d/ui3d_converter_window_controller.h"
#include "tools/cutter/batch_cutter_window_controller.h"
#include "tools/cutter/cut_range_panel.h"
#include "tools/cutter/easy_clip_list.h"
#include "tools/cutter/easy_cutter_windowcontroller.h"
#include "tools/cutter/time_box.h"
#include "tests/tools_gif/gif_window_helpers.h"
#include "tools/gif/gif_view_controller.h"
#include "tools/reverse/reverse_view_controller.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/clip_list_view.h"
#include "tools/shared/clip_time_fields.h"
#include "tools/shared/output_folder_popup.h"
#include "tools/shared/time_field_group.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;

namespace typed_times_journey_test {

constexpr int kFps = 25;

// A window holding the source, as the journey reaches it.
// The file an export wrote into folder, which holds it alone (empty when it holds none).
std::string theOneFileIn(const QString& folder) {
    const QStringList written = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(written.size(), 1) << written.join(",").toStdString();
    return written.isEmpty() ? std::string() : QDir(folder).filePath(written.first()).toStdString();
}

class RangeWindow {
public:
    virtual ~RangeWindow() = default;
    virtual QWidget* startSeconds() = 0;
    virtual QWidget* endSeconds() = 0;
    // The window's text that gives the range's length.
    virtual QString lengthText() = 0;
    // Export (or Start) pressed and answered; the one file written into folder, "" when none.
    virtual std::string exportInto(const std::string& folder) = 0;
    // The output shows the range last frame first.
    virtual bool reversed() const { return false; }
    // The ffmpeg filter that cuts the source's own view out of the output ("" for all of it).
    virtual std::string viewOfSource() const { return {}; }
};

// Face beauty and the 3D converter: the single-clip frame.
class SingleClipWindow : public RangeWindow {
public:
    SingleClipWindow(std::unique_ptr<kestrel::tools::shared::SingleClipFrame> window, const std::string& source,
                     std::string view)
        : window_(std::move(window)), view_(std::move(view)) {
        window_->setVideoPath(QString::fromStdString(source));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        kt::activate(window_.get());
        EXPECT_TRUE(kt::waitUntil([&] { return window_->exportBtn->isEnabled(); }, 60000));
    }
    ~SingleClipWindow() override { kt::closeWindow(window_.get()); }
    QWidget* startSeconds() override { return window_->startTime->fields[2]; }
    QWidget* endSeconds() override { return window_->endTime->fields[2]; }
    QString lengthText() override { return window_->rangeLabel->text(); }
    std::string exportInto(const std::string& folder) override { return kt::journey::exportThroughDialog(*window_, folder); }
    std::string viewOfSource() const override { return view_; }
    kestrel::tools::shared::SingleClipFrame& window() { return *window_; }

private:
    std::unique_ptr<kestrel::tools::shared::SingleClipFrame> window_;
    std::string view_;
};

std::unique_ptr<RangeWindow> openBeauty(const std::string& source, const std::string&) {
    auto window = std::make_unique<beauty::BeautyWindowController>();
    auto* beauty = window.get();
    auto opened = std::make_unique<SingleClipWindow>(std::move(window), source, std::string());
    EXPECT_TRUE(kt::waitUntil([&] { return beauty->faceModelSettled(); }, 60000));
    return opened;
}

std::unique_ptr<RangeWindow> openConverter3D(const std::string& source, const std::string&) {
    auto window = std::make_unique<converter3d::UI3DConverterWindowController>();
    auto* converter = window.get();
    // Left and right views side by side: the left one is the source as it is.
    auto opened = std::make_unique<SingleClipWindow>(std::move(window), source, "crop=iw/2:ih:0:0");
    kt::click(converter->modeButtons[1]);
    EXPECT_TRUE(converter->modeButtons[1]->isChecked());
    return opened;
}

// The reverse tool, its export dialog answered with the folder asked for, then Start.
class ReverseWindow : public RangeWindow {
public:
    using View = kestrel::tools::reverse::ReverseViewController;
    explicit ReverseWindow(const std::string& source) {
        View::setExportDialogPresenter([this](exportkit::StartExportWindowController* dialog) {
            dialog_ = dialog;
            dialog->show();
            dialog->setFolderChooser([this](const QString&) { return folder_; });
            kt::click(dialog->selectOutputDirBtn);
            kt::click(dialog->startBtn);
        });
        View::setMessagePresenter([this](const QString& text) { messages_ << text; });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages_ << text; });
        view_ = std::make_unique<View>();
        view_->setFilePath(QString::fromStdString(source));
        view_->resize(1200, 700);
        view_->show();
        kt::activate(view_.get());
        EXPECT_TRUE(kt::waitUntil([&] { return view_->total_us() > 0; }, 60000));
    }
    ~ReverseWindow() override {
        view_.reset();
        View::setExportDialogPresenter(nullptr);
        View::setMessagePresenter(nullptr);
        exportkit::ExportSession::setFailureAlert(nullptr);
    }
    QWidget* startSeconds() override { return view_->startFields[2]; }
    QWidget* endSeconds() override { return view_->endFields[2]; }
    QString lengthText() override { return view_->middleTimeTextField->text(); }
    std::string exportInto(const std::string& folder) override {
        folder_ = QString::fromStdString(folder);
        kt::click(view_->exportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return !view_->exporting(); }, 300000));
        if (dialog_) kt::closeWindow(dialog_);  // closed before typing again
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
        return theOneFileIn(folder_);
    }
    bool reversed() const override { return true; }

private:
    std::unique_ptr<View> view_;
    QPointer<exportkit::StartExportWindowController> dialog_;
    QString folder_;
    QStringList messages_;
};

std::unique_ptr<RangeWindow> openReverse(const std::string& source, const std::string&) {
    return std::make_unique<ReverseWindow>(source);
}

// The batch cutter with the source added through Add File and selected; Start cuts it into the
// folder picked from the output folder pop-up, the end alert closed.
class BatchCutterWindow : public RangeWindow {
public:
    using Window = kestrel::tools::cutter::BatchCutterWindowController;
    explicit BatchCutterWindow(const std::string& source) : source_(QString::fromStdString(source)) {
        // Every alert (the end of a run) is closed once it shows.
        QObject::connect(&alerts_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        alerts_.start(50);
        window_.show();
        kt::activate(&window_);
        kestrel::widgets::setOpenPanelRunner([this](const kestrel::widgets::OpenPanelRequest&) { return QStringList{source_}; });
        kt::click(window_.addFileButton());
        kestrel::widgets::setOpenPanelRunner({});
        EXPECT_TRUE(kt::waitUntil([&] { return window_.fileList().size() == 1; }, 30000));
        kestrel::tools::shared::ClipListCell* cell = window_.fileListTableView()->cell(0);
        if (!cell) return;
        kt::clickAt(cell, QPoint(cell->width() / 2, cell->height() / 2));
        EXPECT_TRUE(kt::waitUntil([&] { return window_.rangePanel()->hasFile(); }, 10000));
    }
    ~BatchCutterWindow() override { kt::closeWindow(&window_); }
    QWidget* startSeconds() override { return window_.rangePanel()->startBox()->field(2); }
    QWidget* endSeconds() override { return window_.rangePanel()->stopBox()->field(2); }
    QString lengthText() override { return window_.rangePanel()->durationValueLabel()->text(); }
    std::string exportInto(const std::string& folder) override {
        const QString out = QString::fromStdString(folder);
        kestrel::tools::shared::OutputFolderPopup::setFolderChooser([&](const QString&) { return out; });
        window_.outputFolderPopup()->choose(kestrel::tools::shared::OutputFolderPopup::Other);
        kestrel::tools::shared::OutputFolderPopup::setFolderChooser({});
        bool ended = false;
        const QMetaObject::Connection c = QObject::connect(&window_, &Window::runEnded, [&] { ended = true; });
        kt::click(window_.startButton());
        EXPECT_TRUE(kt::waitUntil([&] { return ended; }, 300000));
        QObject::disconnect(c);
        return theOneFileIn(out);
    }

private:
    QString source_;
    QTimer alerts_;
    Window window_;
};

std::unique_ptr<RangeWindow> openBatchCutter(const std::string& source, const std::string&) {
    return std::make_unique<BatchCutterWindow>(source);
}

// The easy cutter: the range typed becomes a clip with Cut (a button that takes no focus), the
// clip is picked in the list and exported merged into one file. Typing again retimes the picked
// clip, and the next export holds it as typed.
class EasyCutterWindow : public RangeWindow {
public:
    using Window = kestrel::tools::cutter::EasyCutterWindowcontroller;
    explicit EasyCutterWindow(const std::string& source) {
        window_.setFilePath(QString::fromStdString(source));
        window_.show();
        kt::activate(&window_);
        EXPECT_TRUE(kt::waitUntil([&] { return window_.rangePanel()->hasFile(); }, 60000));
    }
    ~EasyCutterWindow() override { kt::closeWindow(&window_); }
    QWidget* startSeconds() override { return window_.rangePanel()->startBox()->field(2); }
    QWidget* endSeconds() override { return window_.rangePanel()->stopBox()->field(2); }
    QString lengthText() override { return window_.rangePanel()->durationValueLabel()->text(); }
    std::string exportInto(const std::string& folder) override {
        if (window_.clips().isEmpty()) {
            kt::click(window_.addClipButton());
            EXPECT_EQ(window_.clips().size(), 1);
            kestrel::tools::cutter::EasyClipRow* row = window_.clipList()->row(0);
            if (!row) return {};
            kt::clickAt(row, QPoint(4, 4));
            EXPECT_EQ(window_.selectedClip(), 0);
        }
        const QString out = QString::fromStdString(folder);
        EXPECT_TRUE(kt::journey::exportEasyClips(window_, out, true));
        EXPECT_TRUE(alerts_.texts.isEmpty()) << alerts_.texts.join("|").toStdString();
        return theOneFileIn(out);
    }

private:
    kt::journey::UnexpectedAlerts alerts_;  // none is expected: one that shows is closed and remembered
    Window window_;
};

std::unique_ptr<RangeWindow> openEasyCutter(const std::string& source, const std::string&) {
    return std::make_unique<EasyCutterWindow>(source);
}

// The GIF maker on a clip, its output at the source's rate so that every GIF frame is one source
// frame; its dialog answered with the folder asked for, then Start.
class GifWindow : public RangeWindow {
public:
    using View = gif::GIFViewController;
    explicit GifWindow(const std::string& source) {
        View::setDialogRunner([this](exportkit::StartExportWindowController* dialog, QWidget*) {
            dialog->setRevealer([](const QString&) { return true; });
            dialog->show();
            dialog->setFolderChooser([this](const QString&) { return folder_; });
            kt::click(dialog->selectOutputDirBtn);
            kt::click(dialog->startBtn);
        });
        exportkit::ExportSession::setFailureAlert([this](QWidget*, const QString& text) { messages_ << text; });
        view_ = kt::openGifWindow(source, 0);
        kt::typeInto(view_->outputFrameRateField, QString::number(kFps), kt::Commit::Tab);
    }
    ~GifWindow() override {
        view_.reset();
        View::setDialogRunner({});
        exportkit::ExportSession::setFailureAlert({});
    }
    QWidget* startSeconds() override { return view_->startTextBgView->fields[2]; }
    QWidget* endSeconds() override { return view_->endTextBgView->fields[2]; }
    QString lengthText() override { return view_->middleTimeTextField->text(); }
    std::string exportInto(const std::string& folder) override {
        folder_ = QString::fromStdString(folder);
        // Export opens a new dialog, a moment after the press.
        const QPointer<exportkit::StartExportWindowController> before = view_->exportDialog();
        kt::click(view_->exportBtn);
        EXPECT_TRUE(kt::waitUntil([&] { return view_->exportDialog() && view_->exportDialog() != before.data(); }, 5000));
        EXPECT_TRUE(kt::waitUntil([&] { return !view_->exporting() && !view_->exportDialog()->exporting(); }, 300000));
        if (view_->exportDialog()) kt::closeWindow(view_->exportDialog());  // closed before typing again
        EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
        return theOneFileIn(folder_);
    }

private:
    std::unique_ptr<View> view_;
    QString folder_;
    QStringList messages_;
};

std::unique_ptr<RangeWindow> openGif(const std::string& source, const std::string&) {
    return std::make_unique<GifWindow>(source);
}

struct WindowRow {
    const char* name;
    std::function<std::unique_ptr<RangeWindow>(const std::string& source, const std::string& dir)> open;
};

void PrintTo(const WindowRow& row, std::ostream* os) { *os << row.name; }

const WindowRow kWindows[] = {
    {"FaceBeauty", openBeauty},
    {"Converter3D", openConverter3D},
    {"Reverse", openReverse},
    {"BatchCutter", openBatchCutter},
    {"EasyCutter", openEasyCutter},
    {"GifMaker", openGif},
};

// 4 s of pictures that differ frame by frame, with sound; a key frame every second.
const std::string& source() {
    static kt::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("four.mp4");
        kt::FixtureSpec spec;
        spec.duration_s = 4;
        spec.gop = kFps;
        kt::makeMedia(p, spec);
        return p;
    }();
    return path;
}

// The output holds the source's frames [first_s, end_s), forwards or last first, and no more.
void expectRange(RangeWindow& window, const std::string& output, int first_s, int end_s) {
    SCOPED_TRACE(output);
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(output));
    kt::FrameSource shown(output);
    shown.filter = window.viewOfSource();
    const kt::FrameMapping mapped = kt::mapFrames(shown, source());
    if (window.reversed()) {
        std::vector<int> frames;
        for (int f = end_s * kFps - 1; f >= first_s * kFps; --f) frames.push_back(f);
        EXPECT_TRUE(kt::showsSourceSequence(mapped, frames));
    } else {
        EXPECT_TRUE(kt::journey::showsClipsInOrder(mapped, {{double(first_s), double(end_s)}}, kFps));
    }
}

QString seconds(int s) { return QString::asprintf("%02d", s); }

class TypedTimesJourney : public ::testing::TestWithParam<WindowRow> {};

TEST_P(TypedTimesJourney, EveryTimeTypedAndLeftWithTabIsExported) {
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
    services::Language::setLanguage();
    kt::TempDir dir;
    std::unique_ptr<RangeWindow> window = GetParam().open(source(), dir.path());
    ASSERT_TRUE(window);
    ASSERT_FALSE(testing::Test::HasFailure());

    // The End's seconds typed, Tab: 0 s to 3 s.
    kt::typeInto(window->endSeconds(), seconds(3), kt::Commit::Tab);
    EXPECT_TRUE(window->lengthText().contains(QStringLiteral("00:00:03"))) << window->lengthText().toStdString();
    const std::string first = dir.file("first");
    QDir().mkpath(QString::fromStdString(first));
    expectRange(*window, window->exportInto(first), 0, 3);

    // Again, the Start's seconds and then the End's: 1 s to 2 s.
    kt::typeInto(window->startSeconds(), seconds(1), kt::Commit::Tab);
    EXPECT_TRUE(window->lengthText().contains(QStringLiteral("00:00:02"))) << window->lengthText().toStdString();
    kt::typeInto(window->endSeconds(), seconds(2), kt::Commit::Tab);
    EXPECT_TRUE(window->lengthText().contains(QStringLiteral("00:00:01"))) << window->lengthText().toStdString();
    const std::string second = dir.file("second");
    QDir().mkpath(QString::fromStdString(second));
    expectRange(*window, window->exportInto(second), 1, 2);
}

INSTANTIATE_TEST_SUITE_P(Windows, TypedTimesJourney, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

}  // namespace typed_times_journey_test
