#pragma once
// What a source shows: its stored picture, the pixel shape, the turn (and mirror) a player
// applies, alpha and timing. The probe makes it once per stream; every preview, overlay and
// export takes the picture's shape from here and reads no coded size, sample aspect ratio,
// display matrix or EXIF orientation on its own.
extern "C" {
#include <libavutil/rational.h>
}
#include <functional>
#include <string>

struct AVCodecParameters;
struct AVPacket;

#include "engine/core/render_settings.h"

namespace kestrel::engine {

class MediaInput;

struct SourceShape {
    int coded_width = 0, coded_height = 0;   // pixels as stored
    AVRational sample_aspect{1, 1};           // unknown or invalid -> 1:1
    int rotation_deg = 0;                     // clockwise turn that makes the picture upright (display matrix, or a picture's EXIF orientation)
    bool mirrored = false;                    // EXIF orientations 2, 4, 5, 7: mirrored left-right before the turn
    bool has_alpha = false;                   // pixel format carries alpha
    AVRational time_base{0, 1};
    AVRational frame_rate{0, 1};              // average rate, 0/1 when unknown
    bool variable_rate = false;               // the average lies away from the nominal rate
    // The rate a path that codes the pictures again writes at, so that each picture keeps its
    // own time: the stream's nominal rate (a phone's 30, a screen recorder's 60, see
    // nominalRate), not its average, which holds and dropped pictures pull down. 0/1 when unknown.
    AVRational coding_rate{0, 1};
    int squareWidth() const;                  // coded width scaled by the sample aspect (height kept), even rounding not applied
    int squareHeight() const;
    int displayWidth() const;                 // square-pixel size, turned: what a player shows
    int displayHeight() const;

    bool hasSquarePixels() const { return sample_aspect.num == sample_aspect.den; }
    bool turnsSideways() const { return rotation_deg == 90 || rotation_deg == 270; }
    // True when the stored pixels are already what a player shows.
    bool isUpright() const { return hasSquarePixels() && rotation_deg == 0 && !mirrored; }
};

SourceShape describeSource(const MediaInput& input, int stream_index);

// The pixel shape a player shows the stream's pictures in: the container's where it states one
// (Matroska's display size, MP4's pasp, WebM's, whose VP9 states none), else the stream's own;
// 1:1 when neither does. Decoded frames carry only the stream's, so no fit or copy reads theirs.
AVRational shownSampleAspect(const MediaInput& input, int stream_index);

// The rate the stream's pictures come at: FFmpeg's guess of its usual rate, which it takes from
// the pictures' times or from the rate the file states. Where the average is no usual rate and
// the file states one length for nearly every picture, longer than the interval of the grid the
// pictures' times lie on (a variable-rate clip or screen recording copied into Matroska states
// its average as its rate and as every picture's length), the rate of that grid over the first
// seconds (picture_intervals.h), read once per opened input through a reader of its own. A
// picture lasts until the next one's time, never a stated length. 0/1 when unknown.
AVRational nominalRate(const MediaInput& input, int stream_index);

// The rate pictures stated at `stated` (the stream's nominal rate) and shown on
// average at `average` are coded again at: the stated rate unless the average lies clearly above
// it or it is a container's clock (above 240 a second); the one known where the other is not.
AVRational codingRate(AVRational stated, AVRational average);

// Width of a row of `width` pixels of shape `sample_aspect` in square pixels (at least 1).
int squarePixelWidth(int width, AVRational sample_aspect);

// libavfilter chain text that makes decoded pictures of this shape what a player shows:
// scaled to square pixels, mirrored, turned. Empty when the pictures are already upright.
std::string uprightFilterChain(const SourceShape& shape);

// Settings of the one graph builder that make decoded pictures of this shape what a player
// shows (square pixels, mirror, turn); the rest of the settings is left as it is.
VideoSettings uprightSettings(const SourceShape& shape);

// EXIF orientation (1..8) -> clockwise turn and whether the picture is mirrored before it.
void orientationToTurn(int exif_orientation, int* rotation_deg, bool* mirrored);

// The EXIF orientation (1..8) of a picture, read the way FFmpeg's decoders report it (frame
// metadata "Orientation", or a display matrix on the frame) from its stream's first packets as
// the file holds them (next_packet gives them one by one, null after the last); 1 when it has
// none.
int pictureOrientationOf(const AVCodecParameters* par, const std::function<const AVPacket*()>& next_packet);

}  // namespace kestrel::engine
