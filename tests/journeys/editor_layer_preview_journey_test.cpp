// A video laid over the clip (picture-in-picture) with its own place on the time line and a
// "From" inside its file, looked at with the preview paused, as a person checks it before the
// export: the bar clicked at a few places, then stepped along picture by picture and back. At
// each stop the box shows the layer's picture that the export writes at the time of the picture
// on screen, and the time label beside the preview reads that time. Once in the watermark tool,
// where the placement overlay draws the layer, and once from another tool, where the player
// draws it. The export itself is judged against the ffmpeg command line laying the same range.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "editor/watermark/editor_side_panels.h"
#include "editor/watermark/watermark_panel.h"
#include "engine/player/DIVuverIzizud.h"
#include "engine/player/player_view.h"
#include "session/edit/watermark_records.h"
#include "tests/journeys/editor_journey_helpers.h"
#include "tests/support/ffprobe.h"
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
constexpr int kFrameMs = 40;

// A 3 s layer of one flat colour per picture, its hue turned by 50 degrees from one picture to
// the next: a picture other than the one due shows another colour.
std::string makeLayer(const kt::TempDir& dir) {
    kt::FixtureSpec spec;
    spec.duration_s = 3.0;
    spec.width = 160;
    spec.height = 120;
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

// The largest difference of one channel.
double distance(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The middle of the layer's box as fractions of the frame (bottom-left origin): clear of the
// overlay's dashed border and handles.
QRectF middleOf(const QRectF& box) {
    return QRectF(box.x() + box.width() * 0.3, box.y() + box.height() * 0.3, box.width() * 0.4, box.height() * 0.4);
}

Rgb meanInside(const QImage& picture, const QRectF& fractions) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const kestrel::session::PixelEdges e = kestrel::session::pixelEdgesFromFractions(fractions, rgb.width(), rgb.height());
    Rgb sum;
    long count = 0;
    for (int y = std::max(0, e.top); y < std::min(rgb.height(), e.bottom); ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = std::max(0, e.left); x < std::min(rgb.width(), e.right); ++x, ++count) {
            sum.r += row[x * 3];
            sum.g += row[x * 3 + 1];
            sum.b += row[x * 3 + 2];
        }
    }
    if (count == 0) return {-1000, -1000, -1000};
    return {sum.r / count, sum.g / count, sum.b / count};
}

// The exported picture that starts at start_ms, inside the fractions.
Rgb exportedMeanInside(const std::string& out, long start_ms, const QRectF& fractions) {
    const int w = kClipW * kScale, h = kClipH * kScale;
    // ffmpeg's -ss drops the pictures that start before it: a hair before the start keeps this one.
    const std::vector<unsigned char> rgb = kt::decodeFrameRGB(out, std::max(0L, start_ms - 1) / 1000.0, w, h);
    if (rgb.size() != size_t(w) * h * 3) return {-1000, -1000, -1000};
    const QImage picture(rgb.data(), w, h, w * 3, QImage::Format_RGB888);
    return meanInside(picture, fractions);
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
        auto* bar = journey_.views().cutProgressView;
        const QRect track = kt::drawnTrack(bar);
        clickBarAt(int(std::lround(track.left() + share * track.width())));
    }

    // Clicks the bar one pixel after another from the last click on, `count` pictures further
    // along (back when count is negative), noting each picture reached.
    void step(int count) {
        auto* bar = journey_.views().cutProgressView;
        const QRect track = kt::drawnTrack(bar);
        int x = last_x_;
        for (int reached = 0; reached < std::abs(count) && x > track.left() && x < track.right();) {
            const long before = shownMs();
            x += count > 0 ? 1 : -1;
            clickBarAt(x);
            if (shownMs() != before) ++reached;
            else stops_.pop_back();  // the same picture: noted once
        }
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

// Every stop against the export at the time of its picture; the stops cover `least` pictures.
void expectStopsShowTheExport(const std::vector<Stop>& stops, const std::string& out, const QRectF& middle,
                              size_t least, const char* where) {
    SCOPED_TRACE(where);
    std::set<long> pictures;
    // Each exported picture is decoded once: stops and their neighbours share pictures.
    std::map<long, Rgb> decoded;
    const auto exportedAt = [&](long start_ms) {
        const auto found = decoded.find(start_ms);
        return found != decoded.end() ? found->second
                                      : decoded.emplace(start_ms, exportedMeanInside(out, start_ms, middle)).first->second;
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE("picture at " + std::to_string(stop.shown_ms) + " ms");
        pictures.insert(stop.shown_ms);
        // The label reads the time of the picture on screen: a picture's start on the 25 fps grid.
        EXPECT_EQ(labelMilliseconds(stop.label), stop.shown_ms) << stop.label.toStdString();
        EXPECT_EQ(stop.shown_ms % kFrameMs, 0);
        const Rgb exported = exportedAt(stop.shown_ms);
        EXPECT_LT(distance(stop.seen, exported), 10.0)
            << "preview " << stop.seen.r << "," << stop.seen.g << "," << stop.seen.b << " export " << exported.r << ","
            << exported.g << "," << exported.b;
        // The comparison tells pictures apart: the export's pictures before and after differ.
        for (const long other_ms : {stop.shown_ms - kFrameMs, stop.shown_ms + kFrameMs}) {
            if (other_ms < 320 || other_ms > 1960) continue;  // the layer shows from 0.3 s on
            EXPECT_GT(distance(stop.seen, exportedAt(other_ms)), 20.0) << "at " << other_ms << " ms";
        }
    }
    EXPECT_GE(pictures.size(), least);
}

}  // namespace

TEST(EditorLayerPreviewJourney, ThePausedPreviewShowsTheLayerPictureTheExportWrites) {
    kt::TempDir dir;
    const std::string clip = kt::makeJourneyClip(dir, "clip.mp4", 2.0, kClipW, kClipH);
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
    // Shown from 0.30 s of the clip, from 1 s into its own file.
    kt::typeInto(panel.timeGroup(WatermarkPanel::kStart).fields[3], QStringLiteral("30"), kt::Commit::Tab);
    kt::typeInto(panel.timeGroup(WatermarkPanel::kFileStart).fields[2], QStringLiteral("01"), kt::Commit::Tab);
    ASSERT_FLOAT_EQ(mark().startTime, 0.3f);
    ASSERT_FLOAT_EQ(mark().fileStartTime, 1.0f);
    ASSERT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();
    const QRectF middle = middleOf(mark().waterPercentClipRect);
    const kt::OutputBox box = kt::outputBoxOf(mark(), kClipW, kClipH, kScale);

    // The layer being placed: the watermark tool's overlay draws it. Clicked before the layer's
    // time, at its start and inside it; stepped along and back.
    PausedPreview placing(journey, middle);
    for (const double share : {0.05, 0.16, 0.45}) placing.clickBar(share);
    placing.step(3);
    placing.step(-2);
    // Elsewhere the player draws every watermark.
    kt::click(journey.views().effectButton);
    ASSERT_FALSE(panel.isVisible());
    PausedPreview looking(journey, middle);
    for (const double share : {0.7, 0.3}) looking.clickBar(share);
    looking.step(2);
    looking.step(-3);
    kt::click(journey.views().watermarkButton);

    ASSERT_TRUE(journey.clickProfile(QStringLiteral("MP4")));
    const std::string out = journey.exportWithButton(dir);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(kt::decodesCleanly(out));
    // ffmpeg lays the layer's pictures from 1 s of its file on at 0.3 s of the clip.
    std::string graph = kt::overlayGraph(box, 1.0, "pass");
    const std::string layerInput = "[1:v]";
    graph.replace(graph.find(layerInput), layerInput.size(), layerInput + "trim=start=1,setpts=PTS-STARTPTS+0.3/TB,");
    const std::string reference = kt::makeReference(dir, "reference", {"-i", clip, "-i", layer, "-filter_complex", graph});
    EXPECT_TRUE(kt::framesMatch(out, reference, kt::journeyTolerance()));

    expectStopsShowTheExport(placing.stops(), out, middle, 6, "placing the layer");
    expectStopsShowTheExport(looking.stops(), out, middle, 5, "from another tool");
}

}  // namespace editor_layer_preview_journey_test
