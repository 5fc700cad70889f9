// The GIF maker's video as a person changes it: "Change video…" with a file it cannot read
// keeps the loaded video (its figures, its preview, its export) and says which file and why;
// the title line names the tool the window was opened as, with the product's name.
#include "export/ui/start_export_window_controller.h"
#include "services/language.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tests/tools_gif/gif_window_helpers.h"
#include "tools/gif/gif_view_controller.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using gif::GIFViewController;
namespace kt = kestrel::test;

class GifChangeVideo : public kt::GifExportTest {
protected:
    void SetUp() override {
        GifExportTest::SetUp();
        GIFViewController::setMessagePresenter([this](const QString& text) { messages_.append(text); });
    }
    void TearDown() override {
        GIFViewController::setMessagePresenter({});
        GifExportTest::TearDown();
    }

    QStringList messages_;
};

TEST_F(GifChangeVideo, AFileItCannotReadKeepsTheLoadedVideoAndSaysWhichAndWhy) {
    const std::string source = dir_.file("walk.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 1;
    spec.width = 160;
    spec.height = 120;
    spec.audio_streams = 0;
    kt::makeMedia(source, spec);
    const std::string broken = dir_.file("broken.mov");
    kt::writeBytes(broken, std::string(4096, '\x5a'));

    auto view = open(source, 0);
    const QString size = view->videoSizeLabel->text(), fps = view->videoFpsLabel->text();
    const int64_t duration = view->durationUs();
    ASSERT_GT(duration, 0);
    ASSERT_EQ(size, QStringLiteral("160 x 120"));

    kestrel::widgets::setOpenPanelRunner([&](const kestrel::widgets::OpenPanelRequest&) { return QStringList{QString::fromStdString(broken)}; });
    kt::click(view->addFileBtn);
    ASSERT_TRUE(kt::waitUntil([&] { return !messages_.isEmpty(); }, 5000)) << "nothing said";
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_.first().contains(QStringLiteral("broken.mov: "))) << messages_.first().toStdString();
    EXPECT_EQ(view->videoSizeLabel->text(), size);
    EXPECT_EQ(view->videoFpsLabel->text(), fps);
    EXPECT_EQ(view->durationUs(), duration);
    EXPECT_EQ(view->endUs(), duration);
    EXPECT_EQ(view->previewTotalUs(), duration);
    EXPECT_EQ(view->addFileBtn->toolTip(), QString::fromStdString(source));

    // The loaded video is still the one exported, every frame of it.
    ASSERT_TRUE(view->exportBtn->isEnabled());
    ASSERT_NE(exportAndWait(*view), nullptr);
    EXPECT_TRUE(alerts_.isEmpty()) << alerts_.join("; ").toStdString();
    const QStringList gifs = QDir(out_).entryList({QStringLiteral("walk_*.gif")}, QDir::Files);
    ASSERT_EQ(gifs.size(), 1) << QDir(out_).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(",").toStdString();
    const std::string gifPath = (out_ + "/" + gifs.first()).toStdString();
    EXPECT_TRUE(kt::decodesCleanly(gifPath));
    kt::MappingOptions options;
    options.min_match_psnr_db = 22;  // a GIF's palette
    const kt::FrameMapping mapping = kt::mapFrames(gifPath, source, options);
    ASSERT_EQ(mapping.outputFrames(), 10) << mapping.describe();  // 1 s at 10 fps
    EXPECT_TRUE(mapping.shows(0, 0)) << mapping.describe();
    for (int k = 0; k < mapping.outputFrames(); ++k) EXPECT_GE(mapping.frames[k].source_frame, 0) << mapping.describe();
}

// Opened from the video-to-pictures tile the title line says so; from the GIF tile it names
// the GIF maker; both with the product's name and version, as the other tools' title lines.
TEST_F(GifChangeVideo, TheTitleLineNamesTheToolItWasOpenedAs) {
    const std::string source = dir_.file("still.mp4");
    kt::FixtureSpec spec;
    spec.duration_s = 0.4;
    spec.width = 64;
    spec.height = 48;
    spec.audio_streams = 0;
    kt::makeMedia(source, spec);
    using services::localized;
    const QString product = localized(QStringLiteral("Title")), version = services::Language::getCurrentVersion();
    struct Case {
        qint64 tab;
        const char* key;
        const char* other;
    };
    for (const Case& c : {Case{-1, "VideoToPic_Title", "MakeGIF_Title"}, Case{0, "MakeGIF_Title", "VideoToPic_Title"}}) {
        auto view = open(source, c.tab);
        const QString title = view->titleLabel->text();
        SCOPED_TRACE(title.toStdString());
        EXPECT_TRUE(title.startsWith(localized(QString::fromLatin1(c.key)) + QLatin1Char(' ')));
        EXPECT_FALSE(title.contains(localized(QString::fromLatin1(c.other))));
        EXPECT_TRUE(title.contains(product));
        EXPECT_TRUE(title.trimmed().endsWith(version));
        EXPECT_FALSE(title.contains(localized(QStringLiteral("VelmoraLabelTitle"))));
    }
}

}  // namespace
