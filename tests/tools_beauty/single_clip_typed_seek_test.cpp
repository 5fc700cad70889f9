// Face beauty's and the 3D converter's start and end fields move the preview as a person reads
// them: every time typed and committed (Tab, a click in the other time group, Play, Return)
// shows its picture and its time in the position label, and Play plays from there. A time
// committed by a press on Set start or Set end leaves the play head where it was, for that
// button reads it. The clip's pictures change grey level every half second; ffmpeg says which
// picture a time must show.
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/beauty/beauty_window_controller.h"
#include "tools/converter3d/ui3d_converter_window_controller.h"
#include "tools/shared/clip_time_fields.h"
#include "widgets/rd_cut_progress_view.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace single_clip_typed_seek_test {

using namespace kestrel::test;
using kestrel::tools::shared::SingleClipFrame;

constexpr int64_t kS = 1'000'000;
constexpr int kRate = 30;

struct WindowRow {
    const char* name;
    std::function<std::unique_ptr<SingleClipFrame>()> make;
    // Readies the preview to show the clip's pictures as they are.
    std::function<void(SingleClipFrame&)> ready;
};

const WindowRow kWindows[] = {
    {"Beauty", [] { return std::make_unique<beauty::BeautyWindowController>(); }, [](SingleClipFrame&) {}},
    {"Converter3D", [] { return std::make_unique<converter3d::UI3DConverterWindowController>(); },
     [](SingleClipFrame& w) {
         // Side by side: each view is the picture itself (the red and blue one recolours it).
         click(static_cast<converter3d::UI3DConverterWindowController&>(w).modeButtons[1]);
     }},
};

// The mean colour of a 16 x 16 patch of a picture around c.
QRgb patchColour(const QImage& image, QPoint c) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int64_t r = 0, g = 0, b = 0, n = 0;
    for (int y = c.y() - 8; y < c.y() + 8; ++y)
        for (int x = c.x() - 8; x < c.x() + 8; ++x) {
            const QRgb p = rgb.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    return qRgb(int(r / n), int(g / n), int(b / n));
}

int colourDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

std::string describe(QRgb c) {
    std::ostringstream s;
    s << "rgb(" << qRed(c) << "," << qGreen(c) << "," << qBlue(c) << ")";
    return s.str();
}

// "hh:mm:ss.mmm" of a time, as a person reads the position label.
QString timeText(int64_t us) {
    const int64_t ms = us / 1000;
    return QString::asprintf("%02d:%02d:%02d.%03d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
}

// What the position label shows before its " / " and the clip's length.
QString shownPosition(const SingleClipFrame& w) { return w.timeLabel->text().section(QStringLiteral(" / "), 0, 0); }
int64_t shownPositionMs(const SingleClipFrame& w) {
    const QTime read = QTime::fromString(shownPosition(w), QStringLiteral("hh:mm:ss.zzz"));
    return read.isValid() ? read.msecsSinceStartOfDay() : -1;
}

class SingleClipTypedSeek : public ::testing::TestWithParam<WindowRow> {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        clip_ = dir_->file("halves.mp4");
        FixtureSpec spec;
        spec.duration_s = 4.0;
        spec.frame_rate = std::to_string(kRate);
        spec.gop = 15;
        spec.audio_streams = 0;
        spec.video_source = "color=c=gray";
        spec.extra_args = {"-vf", "geq=lum='30+22*floor(2*T)':cb=128:cr=128"};
        makeMedia(clip_, spec);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        window = GetParam().make();
        window->setVideoPath(QString::fromStdString(clip_));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        activate(window.get());
        ASSERT_NEAR(double(window->preview().info().duration_us), 4.0 * kS, 50'000);
        GetParam().ready(*window);
        ASSERT_TRUE(showsPictureOf(0)) << "the preview never showed the clip's first picture";
    }
    void TearDown() override {
        if (window) {
            EXPECT_TRUE(closeWindow(window.get()));
        }
        window.reset();
    }

    // The picture a player shows at a time (the last one begun by then), by ffmpeg.
    QRgb truthAt(int64_t us) const {
        const std::string png = dir_->file("at.png");
        const int64_t frame = us * kRate / kS;
        // ffmpeg's -ss takes the first picture from a time on: just before that picture's start.
        const double from_s = std::max(0.0, double(frame) / kRate - 0.001);
        std::string log;
        const int rc = runCommand("ffmpeg -hide_banner -loglevel error -nostdin -y -ss " + std::to_string(from_s) + " -i '" +
                                      clip_ + "' -frames:v 1 '" + png + "'",
                                  &log);
        EXPECT_EQ(rc, 0) << log;
        const QImage picture(QString::fromStdString(png));
        return patchColour(picture, picture.rect().center());
    }
    // What the preview draws a quarter of its width in: inside the picture with the bars beside
    // it, and inside the left view of the 3D converter's two (the right one is shifted).
    QRgb drawn() const {
        auto* view = window->findChild<QWidget*>(QStringLiteral("enginePreview"));
        if (!view) return qRgb(0, 0, 0);
        const QImage shown = view->grab().toImage();
        return patchColour(shown, QPoint(shown.width() / 4, shown.height() / 2));
    }
    // Waits until the preview shows the picture of that time.
    ::testing::AssertionResult showsPictureOf(int64_t us) const {
        const QRgb truth = truthAt(us);
        if (waitUntil([&] { return colourDistance(drawn(), truth) <= 6; }, 30000)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows " << describe(drawn()) << ", the picture at " << timeText(us).toStdString()
                                             << " is " << describe(truth);
    }

    void clickBarAt(double fraction) {
        const QRect track = drawnTrack(window->cutBar);
        clickAt(window->cutBar, QPoint(track.left() + int(std::lround(fraction * track.width())), track.center().y()));
    }

    std::unique_ptr<SingleClipFrame> window;
    static TempDir* dir_;
    static std::string clip_;
};

TempDir* SingleClipTypedSeek::dir_ = nullptr;
std::string SingleClipTypedSeek::clip_;

struct TypedCase {
    const char* name;
    std::function<void(SingleClipFrame&)> steps;
    int64_t shown_us;  // where the preview stands after them
    int64_t start_us, end_us;
};

TEST_P(SingleClipTypedSeek, EveryCommittedTimeIsShownInThePreviewAndItsLabel) {
    const TypedCase cases[] = {
        {"start seconds, Tab", [](SingleClipFrame& w) { typeInto(w.startTime->fields[2], QStringLiteral("01"), Commit::Tab); },
         1 * kS, 1 * kS, 4 * kS},
        {"end seconds and milliseconds, each with Tab",
         [](SingleClipFrame& w) {
             typeInto(w.endTime->fields[2], QStringLiteral("02"), Commit::Tab);
             typeInto(w.endTime->fields[3], QStringLiteral("500"), Commit::Tab);
         },
         2 * kS + kS / 2, 1 * kS, 2 * kS + kS / 2},
        {"start seconds, a click in the end group",
         [](SingleClipFrame& w) {
             typeInto(w.startTime->fields[2], QStringLiteral("02"), Commit::ClickElsewhere, w.endTime->fields[1]);
         },
         2 * kS, 2 * kS, 2 * kS + kS / 2},
        {"end seconds, a click in the start group (the milliseconds stay)",
         [](SingleClipFrame& w) {
             typeInto(w.endTime->fields[2], QStringLiteral("03"), Commit::ClickElsewhere, w.startTime->fields[3]);
         },
         3 * kS + kS / 2, 2 * kS, 3 * kS + kS / 2},
        {"start milliseconds, Return",
         [](SingleClipFrame& w) { typeInto(w.startTime->fields[3], QStringLiteral("500"), Commit::Return); },
         2 * kS + kS / 2, 2 * kS + kS / 2, 3 * kS + kS / 2},
    };
    // One after another in one window, as a person goes on typing: each commit moves the preview.
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.steps(*window);
        EXPECT_EQ(window->startUs(), c.start_us);
        EXPECT_EQ(window->endUs(), c.end_us);
        EXPECT_EQ(shownPosition(*window).toStdString(), timeText(c.shown_us).toStdString());
        EXPECT_TRUE(showsPictureOf(c.shown_us));
    }
}

TEST_P(SingleClipTypedSeek, PlayPressedAfterATypedStartPlaysFromIt) {
    typeInto(window->startTime->fields[2], QStringLiteral("02"), Commit::ClickElsewhere, window->playBtn);
    EXPECT_EQ(window->startUs(), 2 * kS);
    // The label shows where the player stood the moment Play acted, and so after a pause.
    EXPECT_GE(shownPositionMs(*window), 2000) << shownPosition(*window).toStdString();
    click(window->playBtn);
    EXPECT_GE(shownPositionMs(*window), 2000) << shownPosition(*window).toStdString();
    EXPECT_GE(window->preview().positionUs(), 2 * kS);
    // Paused at once, the preview settles on a picture from the start's on; the grey grows with time.
    const int truth = qGray(truthAt(2 * kS));
    EXPECT_TRUE(waitUntil([&] { return qGray(drawn()) >= truth - 6; }, 30000))
        << "shows " << describe(drawn()) << ", the start's picture is grey " << truth;
}

struct AtPlayHeadCase {
    const char* name;
    double bar;             // where the bar is clicked first, a share of its track
    bool typeStart;         // the start typed (else the end), then the other button pressed
    const char* seconds;
};

TEST_P(SingleClipTypedSeek, SetStartAndSetEndPressedAfterATypedTimeTakeThePlayHead) {
    const AtPlayHeadCase cases[] = {
        {"start typed, Set end", 0.7, true, "01"},
        {"end typed, Set start", 0.3, false, "03"},
    };
    for (const AtPlayHeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        click(window->resetStartBtn);
        click(window->resetEndBtn);
        clickBarAt(c.bar);
        const int64_t head_us = window->preview().positionUs();
        ASSERT_NEAR(double(head_us), c.bar * 4.0 * kS, 0.2 * kS);
        ASSERT_TRUE(showsPictureOf(head_us));
        typeInto((c.typeStart ? window->startTime : window->endTime)->fields[2], QString::fromLatin1(c.seconds),
                 Commit::ClickElsewhere, c.typeStart ? window->setEndBtn : window->setStartBtn);
        const int64_t typed_us = QString::fromLatin1(c.seconds).toLongLong() * kS;
        EXPECT_EQ(window->startUs(), c.typeStart ? typed_us : head_us);
        EXPECT_EQ(window->endUs(), c.typeStart ? head_us : typed_us);
        EXPECT_EQ(window->preview().positionUs(), head_us);
        EXPECT_EQ(shownPosition(*window).toStdString(), timeText(head_us).toStdString());
        EXPECT_TRUE(showsPictureOf(head_us));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SingleClipTypedSeek, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.name); });

}  // namespace single_clip_typed_seek_test
