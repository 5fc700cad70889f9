#pragma once
// Everything a join run needs to know before it writes a byte: each clip's streams and the
// range actually taken, whether packets can be copied, and the output's picture and sound.
extern "C" {
#include <libavcodec/avcodec.h>
}
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/join/join_settings.h"
#include "engine/core/input/media_input.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/result_code.h"

namespace kestrel::engine {

struct JoinVideoParams {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    int pixel_format = -1;
    AVRational sample_aspect{0, 1};
    AVRational frame_rate{0, 1};
    AVRational coding_rate{0, 1};  // what its pictures are coded again at (source_shape.h)
    bool interlaced = false;       // its pictures are stored as two fields
    int rotation_deg = 0;  // display rotation, clockwise, 0/90/180/270
    std::vector<uint8_t> extradata;
};

struct JoinAudioParams {
    AVCodecID codec = AV_CODEC_ID_NONE;
    int sample_rate = 0;
    int channels = 0;
    int sample_format = -1;
    int64_t bit_rate = 0;
    int profile = FF_PROFILE_UNKNOWN;
    std::vector<uint8_t> extradata;
};

struct JoinClipSource {
    JoinClip clip;
    std::unique_ptr<MediaInput> input;  // kept open for the run
    int video_stream = -1;  // index in the file, -1 when the clip has no picture
    int audio_stream = -1;
    JoinVideoParams video;
    JoinAudioParams audio;
    int64_t start_us = 0;       // the range taken, on the clip's own time line
    int64_t end_us = 0;
    bool starts_on_key_frame = false;
    int64_t key_frame_us = 0;   // where copied packets start: the key frame at or before start_us
    bool ends_exactly = true;   // copied packets up to end_us show no picture past it
    // Where the clip's sound is decoded from when a copying join codes it again
    // (join_sound_coder.h): a file and the time on its line of the clip's first copied picture.
    // Empty: the clip's own file, from key_frame_us.
    std::string sound_path;
    int64_t sound_start_us = 0;
    // An interlaced clip whose fields the output does not take as stored is made whole: one
    // picture a field (each field's moment its own picture) where the output's rate or its woven
    // fields show them, else one a frame. Decided by the join's timing (join_timing.h).
    bool whole_a_field = false;

    int64_t lengthUs() const { return end_us - start_us; }
};

struct JoinPlan {
    std::vector<JoinClipSource> clips;
    bool has_video = false;
    bool has_audio = false;
    bool copy_packets = false;
    bool copy_but_for_starts = false;  // only ranges with an edge between key frames keep it from copying
    // Copying into a container that states one length for every picture (Matroska): the rate it
    // states, {0, 1} for the first clip's own.
    AVRational stated_picture_rate{0, 1};
    // Re-encode output (unused when copying).
    const AVCodec* video_encoder = nullptr;
    const AVCodec* audio_encoder = nullptr;
    int width = 0, height = 0;
    AVRational sample_aspect{1, 1};
    AVRational frame_rate{25, 1};  // the rate asked, else the highest any clip's pictures need
    // Set by the run when the picture coder opens at another rate but not at this one.
    bool frame_rate_refused = false;
    // What the coded pictures keep of the clips' coding (output_coding.h): as the source where
    // every clip is stored alike and its codec is kept, and whether fields are kept or made whole.
    OutputCoding video_coding;
    // Fields kept where a part is not stored as the output's frames (fitted into them, progressive,
    // another field order or a transition): every part is joined one picture a field, at twice the
    // frame rate, and the pictures are woven two by two into the output's frames at the end.
    bool weave_fields = false;
    int sample_rate = 44100;
    int channels = 2;
    int sample_format = -1;  // the first clip's, kept where the encoder takes it
    int video_kbps = 0, audio_kbps = 0;  // 0: the encoder's default
    std::vector<int64_t> transition_us;  // per clip: overlap with the next one, 0 for none

    int64_t totalUs() const;
};

// Opens every clip, resolves its range and decides between copying and re-encoding.
ResultCode makeJoinPlan(const JoinSettings& settings, JoinPlan* plan, std::string* error);

}  // namespace kestrel::engine
