#pragma once
// What every editor journey does the same way: a generated clip opened in the window of one
// tile, the window shown and active, alerts collected, a profile clicked in the format bar, and
// the export run by the window's own Export button and the dialog's Start.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <string>

#include "editor/window/edit_video_window_controller.h"
#include "editor/window/editor_views.h"
#include "model/water_param.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {

class EditorJourney {
public:
    // Opens the clip in the editor as the tile of tool does (magic enhance for that tile).
    EditorJourney(int64_t tool, const std::string& clip, bool magicEnhance = false);
    ~EditorJourney();

    EditVideoWindowController* controller() const { return window_; }
    EditVideoWindowController::Views& views() const { return window_->views(); }
    QWidget* widget() const { return window_->window(); }
    const QStringList& alerts() const { return alerts_; }

    // Clicks the profile named (e.g. "MP4") in the format bar's open category.
    bool clickProfile(const QString& name);
    // Presses Export, sets the dialog's folder, presses its Start and waits for the end; the
    // written file, or an empty text when nothing was written.
    std::string exportWithButton(const TempDir& folder);
    // Clicks the MP4 profile (and picks frameSize in its settings, where one is given) and exports
    // with the buttons; the file written, which must come with no alert and decode without an
    // error (each failure reported here), or an empty text.
    std::string exportCleanMp4(const TempDir& folder, const QString& frameSize = {});

private:
    QPointer<EditVideoWindowController> window_;
    QStringList alerts_;
};

// The MP4 profile's frame (1280x720): the picture fitted inside keeping its shape, black around
// it. A reference's own edit goes between the fit (kFitToProfile) and the padding (kPadToProfile)
// where the export draws it on the fitted picture.
inline constexpr const char* kFitToProfile = "scale=1280:720:force_original_aspect_ratio=decrease:flags=bicubic";
inline constexpr const char* kPadToProfile = "pad=1280:720:(ow-iw)/2:(oh-ih)/2:black,setsar=1,format=yuv420p";
inline constexpr const char* kFitInProfile = "scale=1280:720:force_original_aspect_ratio=decrease:flags=bicubic,"
                                             "pad=1280:720:(ow-iw)/2:(oh-ih)/2:black,setsar=1,format=yuv420p";
// The same into 640x360, picked in the MP4 profile's settings (journey::chooseFrameSize).
inline constexpr const char* kFitTo640x360 = "scale=640:360:force_original_aspect_ratio=decrease:flags=bicubic";
inline constexpr const char* kPadTo640x360 = "pad=640:360:(ow-iw)/2:(oh-ih)/2:black,setsar=1,format=yuv420p";
inline constexpr const char* kFitIn640x360 = "scale=640:360:force_original_aspect_ratio=decrease:flags=bicubic,"
                                             "pad=640:360:(ow-iw)/2:(oh-ih)/2:black,setsar=1,format=yuv420p";

// What an encoded export keeps of a lossless reference, frame by frame.
CompareOptions journeyTolerance();
// For a crop, whose picture is the source's own part: a floor between what the box at its
// typed place scores and what the same box one pixel off its place does (the journey's 25 dB
// let a box one pixel off pass at 29-31 dB).
CompareOptions cropTolerance(double min_psnr_db);

// What ffmpeg shows of the clip through these filters (from start_s for duration_s, -1: all),
// filtered as it is decoded for the comparison: the reference with no file of its own.
inline FrameSource filteredClip(const std::string& clip, const std::string& filters, double start_s = -1,
                                double duration_s = -1) {
    FrameSource shown = timeRangeOf(clip, start_s, duration_s);
    shown.filter = filters;
    return shown;
}

// The open panel answers with this file while it lives.
struct OpenPanelAnswer {
    explicit OpenPanelAnswer(const std::string& path);
    ~OpenPanelAnswer();
};

// Where a watermark lies in the exported picture: its fractions of a clip_width x clip_height
// clip, the clip shown `scale` times as large.
struct OutputBox {
    int x = 0, y = 0, w = 0, h = 0;
};
OutputBox outputBoxOf(const kestrel::model::WaterParam& mark, int clip_width, int clip_height, int scale);

// ffmpeg laying input 1, scaled into box with opacity, over the clip of input 0 fitted into the
// MP4 profile's frame (its own 1280x720, or the 640x360 picked in its settings).
std::string overlayGraph(const OutputBox& box, double opacity, const char* eofAction, bool in640x360 = false);

// A clip of testsrc2 pictures and a 440 Hz tone (or none), 25 fps.
std::string makeJourneyClip(const TempDir& dir, const std::string& name, double seconds, int width, int height,
                            bool withSound = true);

}  // namespace kestrel::test
