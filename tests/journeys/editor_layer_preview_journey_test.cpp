// A video laid over the clip (picture-in-picture) with its own place on the time line and a
// "From" inside its file, looked at with the preview paused, as a person checks it before the
// export: the bar clicked at a few places, later then earlier, then stepped one picture on and
// one back. At each stop the box shows the layer's picture that the export writes at the time of
// the picture on screen, and the time label beside the preview reads that time. Once in the
// watermark tool, where the placement overlay draws the layer, and once from another tool, where
// the player draws it. The export itself is judged against the ffmpeg command line laying the
// same range.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "editor/watermark/editor_side_panels.h"
#include "editor/watermark/watermark_panel.h"
#include "engine/player/DIVuverIzizud.h"
#include "engine/player/player_view.h"
#include "session/edit/watermark_records.h"
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/support/media_oracle.h"
#include "tests/support/user_input.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/zor_button.h"

namespace editor_layer_preview_journey_test {

namespace kt = kestrel::test;
using kestrel::editor::WatermarkPanel;

namespace {

// The clip is 320x180 at 25 fps: the MP4 profile shows it four times as large, filling the frame.
constexpr int kClipW = 320, kClipH = 180, kScale = 4;
constexpr int kOutW = kClipW * kScale, kOutH = kClipH * kScale;
constexpr int kFrameMs = 40;
constexpr double kClipSeconds = 1.0;
constexpr int kClipPictures = 25;
// The layer shows from 0.3 s of the clip, from 1 s into its own file: the first picture that
// shows it is the one at 320 ms.
constexpr double kLayerStartS = 0.3, kLayerFromS = 1.0;
constexpr long kFirstLayerPictureMs = 320;

// A 1.8 s layer of one flat colour per picture, its hue turned by 50 degrees from one picture to
// the next: a picture other than the one due shows another colour. It lasts past the clip's end.
std::string makeLayer(const kt::TempDir& dir) {
    kt::FixtureSpec spec;
    spec.duration_s = 1.8;
    spec.width = 96;
    spec.height = 72;
    spec.video_source = "color=c=red";
    spec.gop = 25;
    spec.audio_streams = 0;
    spec.extra_args = {"-vf", "hue=h=n*50"};
    const std::string path = dir.file("layer.mp4");
    kt::makeMedia(path, spec);
    return path;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

std::string describe(const Rgb& c) {
    return std::to_string(int(c.r)) + "," + std::to_string(int(c.g)) + "," + std::to_string(int(c.b));
}

// The largest difference of one channel.
double distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The middle of the layer's box as fractions of the frame (bottom-left origin): clear of the
// overlay's dashed border and handles.
QRectF middleOf(const QRectF& box) {
    return QRectF(box.x() + box.width() * 0.3, box.y() + box.height() * 0.3, box.width() * 0.4, box.height() * 0.4);
}

Rgb meanOf(const uchar* rgb, long pixels) {
    Rgb sum;
    for (long i = 0; i < pixels; ++i) {
        sum.r += rgb[i * 3];
        sum.g += rgb[i * 3 + 1];
        sum.b += rgb[i * 3 + 2];
    }
    if (pixels == 0) return {-1000, -1000, -1000};
    return {sum.r / pixels, sum.g / pixels, sum.b / pixels};
}

Rgb meanInside(const QImage& picture, const QRectF& fractions) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const kestrel::session::PixelEdges e = kestrel::session::pixelEdgesFromFractions(fractions, rgb.width(), rgb.height());
    Rgb sum;
    long count = 0;
    for (int y = std::max(0, e.top); y < std::min(rgb.height(), e.bottom); ++y) {
        const Rgb row = meanOf(rgb.constScanLine(y) + std::max(0, e.left) * 3,
                               std::min(rgb.width(), e.right) - std::max(0, e.left));
        sum.r += row.r, sum.g += row.g, sum.b += row.b;
        ++count;
    }
    if (count == 0) return {-1000, -1000, -1000};
    return {sum.r / count, sum.g / count, sum.b / count};
}

// The middle of the layer's box in every exported picture, in presentation order, from one
// decode of the export by the ffmpeg command line. Picture i starts at i * 40 ms: the export is
// judged frame for frame against a reference on that grid.
std::vector<Rgb> exportedMiddles(const std::string& out, const QRectF& fractions) {
    const kestrel::session::PixelEdges e = kestrel::session::pixelEdgesFromFractions(fractions, kOutW, kOutH);
    constexpr int kSide = 4;  // each middle brought down to 4x4 pixels, then averaged
    const QString crop = QString("crop=%1:%2:%3:%4,scale=%5:%5:flags=area")
                             .arg(e.right - e.left).arg(e.bottom - e.top).arg(e.left).arg(e.top).arg(kSide);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", QString::fromStdString(out),
                            "-map", "0:v:0", "-vf", crop, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                            "rgb24", "-"});
    if (!ffmpeg.waitForStarted(10000) || !ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg could not decode " << out << ": " << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    constexpr int kPictureBytes = kSide * kSide * 3;
    std::vector<Rgb> middles;
    for (qsizetype at = 0; at + kPictureBytes <= bytes.size(); at += kPictureBytes)
        middles.push_back(meanOf(reinterpret_cast<const uchar*>(bytes.constData() + at), kSide * kSide));
    return middles;
}

// "HH:MM:SS.mmm" in milliseconds; -1 when the label reads otherwise.
long labelMilliseconds(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)$")).match(text);
    if (!m.hasMatch()) return -1;
    return ((m.captured(1).toLong() * 60 + m.captured(2).toLong()) * 60 + m.captured(3).toLong()) * 1000 +
           m.captured(4).toLong();
}

// What the person saw at one stop of the paused preview.
struct Stop {
    long shown_ms = 0;  // the time of the picture on screen
    QString label;      // the time label beside the preview
    Rgb seen;           // the middle of the layer's box
};

class PausedPreview {
public:
    PausedPreview(kt::EditorJourney& journey, const QRectF& middle) : journey_(journey), middle_(middle) {}

    // Clicks the range bar at that share of its drawn track and notes what the preview shows.
    void clickBar(double share) {
        const QRect track = kt::drawnTrack(journey_.views().cutProgressView);
        clickBarAt(int(std::lround(track.left() + share * track.width())));
    }

    // One picture on (direction 1) or back (-1): the bar clicked a picture's width along from the
    // last click, as the total time beside the preview gives it, then a pixel further or back
    // until the picture next to the one before is on screen. Every click is a stop.
    void step(int direction) {
        const long wanted_ms = shownMs() + direction * kFrameMs;
        const QRect track = kt::drawnTrack(journey_.views().cutProgressView);
        const long total_ms = labelMilliseconds(journey_.views().totalTimeLabel->text());
        ASSERT_GT(total_ms, 0) << journey_.views().totalTimeLabel->text().toStdString();
        const int picture_px = std::max(1, int(std::lround(double(track.width()) * kFrameMs / total_ms)));
        clickBarAt(last_x_ + direction * picture_px);
        for (int nudges = 0; shownMs() != wanted_ms && nudges < picture_px + 2; ++nudges)
            clickBarAt(last_x_ + (shownMs() < wanted_ms ? 1 : -1));
        EXPECT_EQ(shownMs(), wanted_ms) << "a step of " << direction << " picture";
    }

    const std::vector<Stop>& stops() const { return stops_; }

private:
    long shownMs() const { return std::lround(journey_.controller()->rdPlayer()->shownTime().seconds() * 1000); }

    void clickBarAt(int x) {
        auto* bar = journey_.views().cutProgressView;
        kt::clickAt(bar, QPoint(x, kt::drawnTrack(bar).center().y()));
        last_x_ = x;
        auto* view = static_cast<kestrel::player::PlayerView*>(journey_.controller()->rdPlayer()->view());
        // What is on screen over the picture: the player's picture and the overlay laid on it.
        const QImage shown = view->grab(view->pictureRect()).toImage();
        stops_.push_back({shownMs(), journey_.views().currentTimeLabel->text(), meanInside(shown, middle_)});
    }

    kt::EditorJourney& journey_;
    QRectF middle_;
    int last_x_ = 0;
    std::vector<Stop> stops_;
};

// Every stop against the exported picture at the time of its picture, and told from the
// exported pictures beside it; the stops cover `least` pictures.
void expectStopsShowTheExport(const std::vector<Stop>& stops, const std::vector<Rgb>& exported, size_t least,
                              const char* where) {
    SCOPED_TRACE(where);
    std::set<long> pictures;
    const auto exportedAt = [&](long start_ms) {
        const size_t index = size_t(start_ms / kFrameMs);
        return index < exported.size() ? exported[index] : Rgb{-1000, -1000, -1000};
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE("picture at " + std::to_string(stop.shown_ms) + " ms");
        pictures.insert(stop.shown_ms);
        // The label reads the time of the picture on screen: a picture's start on the 25 fps grid.
        EXPECT_EQ(labelMilliseconds(stop.label), stop.shown_ms) << stop.label.toStdString();
        ASSERT_EQ(stop.shown_ms % kFrameMs, 0);
        ASSERT_GE(stop.shown_ms, 0);
        const Rgb wanted = exportedAt(stop.shown_ms);
        EXPECT_LT(distance(stop.seen, wanted), 10.0)
            << "preview " << describe(stop.seen) << " export " << describe(wanted);
        // The comparison tells pictures apart: the export's layer pictures before and after differ.
        for (const long other_ms : {stop.shown_ms - kFrameMs, stop.shown_ms + kFrameMs}) {
            if (other_ms < kFirstLayerPictureMs || other_ms >= kClipPictures * kFrameMs) continue;
            if (stop.shown_ms < kFirstLayerPictureMs) continue;
            EXPECT_GT(distance(stop.seen, exportedAt(other_ms)), 20.0)
                << "at " << other_ms << " ms the export shows " << describe(exportedAt(other_ms));
        }
    }
    EXPECT_GE(pictures.size(), least);
}

}  // namespace

TEST(EditorLayerPreviewJourney, ThePausedPreviewShowsTheLayerPictureTheExportWrites) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", kClipSeconds, kClipW, kClipH);
    const std::string layer = makeLayer(dir);

    kt::EditorJourney journey(EditVideoWindowController::kToolWatermark, clip);
    WatermarkPanel& panel = *journey.controller()->sidePanels()->watermarkPanel();
    {
        kt::OpenPanelAnswer answer(layer);
        kt::click(panel.pictureButton());
    }
    ASSERT_EQ(panel.waterMarkList().size(), 1) << journey.alerts().join("; ").toStdString();
    // Read afresh each time: the panel's list may be copied and detached under a reference.
    const auto mark = [&] { return panel.waterMarkList()[0]; };
    ASSERT_TRUE(mark().isVideo);
    kt::typeInto(panel.timeGroup(WatermarkPanel::kStart).fields[3], QStringLiteral("30"), kt::Commit::Tab);
    kt::typeInto(panel.timeGroup(WatermarkPanel::kFileStart).fields[2], QStringLiteral("01"), kt::Commit::Tab);
    ASSERT_FLOAT_EQ(mark().startTime, float(kLayerStartS));
    ASSERT_FLOAT_EQ(mark().fileStartTime, float(kLayerFromS));
    ASSERT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();
    const QRectF middle = middleOf(mark().waterPercentClipRect);
    const kt::OutputBox box = kt::outputBoxOf(mark(), kClipW, kClipH, kScale);

    // The layer being placed: the watermark tool's overlay draws it. Clicked before the layer's
    // time, late inside it and back earlier; stepped one picture on and one back.
    PausedPreview placing(journey, middle);
    for (const double share : {0.1, 0.8, 0.45}) placing.clickBar(share);
    placing.step(1);
    placing.step(-1);
    // Elsewhere (the subtitle tool) the player draws every watermark: a click back from a later
    // picture and a step back make its graph start again at the earlier picture.
    kt::click(journey.views().subtitleButton);
    ASSERT_FALSE(panel.isVisible());
    PausedPreview looking(journey, middle);
    for (const double share : {0.75, 0.4}) looking.clickBar(share);
    looking.step(1);
    looking.step(-1);

    const std::string out = journey.exportCleanMp4(dir);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    // ffmpeg lays the layer's pictures from 1 s of its file on at 0.3 s of the clip.
    std::string graph = kt::overlayGraph(box, 1.0, "pass");
    const std::string layerInput = "[1:v]";
    graph.replace(graph.find(layerInput), layerInput.size(), layerInput + "trim=start=1,setpts=PTS-STARTPTS+0.3/TB,");
    const std::string reference = kt::makeReference(dir, "reference", {"-i", clip, "-i", layer, "-filter_complex", graph});
    EXPECT_TRUE(kt::framesMatch(out, reference, kt::journeyTolerance()));
    // The box alone, where a layer picture from another time is seen however small the box is.
    kt::FrameSource outBox(out), wantedBox(reference);
    outBox.filter = wantedBox.filter = "crop=" + std::to_string(box.w) + ":" + std::to_string(box.h) + ":" +
                                       std::to_string(box.x) + ":" + std::to_string(box.y);
    EXPECT_TRUE(kt::framesMatch(outBox, wantedBox, kt::journeyTolerance()));

    const std::vector<Rgb> exported = exportedMiddles(out, middle);
    ASSERT_EQ(exported.size(), size_t(kClipPictures));
    expectStopsShowTheExport(placing.stops(), exported, 4, "placing the layer");
    expectStopsShowTheExport(looking.stops(), exported, 3, "from another tool");
}

}  // namespace editor_layer_preview_journey_test
