#pragma once
// Everything the setters of a convert job collect; the pipeline is built from it at Start.
#include "engine/core/timing/frame_rate.h"
#include "engine/core/media_records.h"
#include "engine/core/render_settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::mediacore {

// A text watermark waits for Start, where the frame size it is drawn at is known.
struct PendingTextWatermark {
    TextWatermarkRecord record;
    MediaDrawTextCallback callback = nullptr;
};

struct WatermarkEntry {
    engine::Watermark mark;                     // kind Text: drawn at Start from `text`
    std::optional<PendingTextWatermark> text;
};

struct ConvertSettings {
    std::string output_path;
    bool cut_set = false;
    int64_t cut_start_us = 0;
    int64_t cut_end_us = 0;
    int64_t limit_bytes = 0;                    // 0: no cap
    // A piece the join lays on from the one before (join_copy.cpp): its SBR sound keeps its own
    // times, the frame that holds its start kept whole.
    bool piece_of_join = false;
    // Where the range goes on into a container that gives every picture one stated length
    // (Matroska), that length (µs): a last picture held on longer to the range's end is coded once
    // more that long before it. 0: the container states each picture's own.
    int64_t stated_picture_us = 0;
    std::string video_codec;                    // "" or "copy": keep the source's where possible
    std::string audio_codec;
    // Sound coded again with no codec asked takes this codec (where an encoder and the container
    // take it) at this rate, instead of the input's own: a file put together from pieces whose
    // sound was kept uncompressed goes back to its source's codec. Empty: the input's own.
    std::string sound_codec_of_source;
    int sound_kbps_of_source = 0;
    bool force_encode = false;                  // never copy packets, even where it would do
    int video_kbps = 0;
    int audio_kbps = 0;
    AVRational frame_rate{0, 1};
    int width = 0;
    int height = 0;
    int channels = 0;
    int sample_rate = 0;
    int audio_index = -1;
    engine::CropMargins crop;
    int rotation_deg = 0;
    // The source as a player shows it (cuts, split pieces): copied pictures keep its rotation
    // tag, pictures coded again are turned by it on top of rotation_deg.
    bool source_turn = false;
    // A kept range none of whose packets can be copied (it ends inside the group it starts with)
    // is coded again as a spliced cut's ends are, in the source's codec, coding and pixel shape
    // with its rotation tag kept, not turned upright in square pixels: the pieces of one source
    // that a join puts together then share their codec parameters and are joined by copying.
    bool keep_source_coding = false;
    bool hflip = false;
    bool vflip = false;
    double speed = 1.0;
    int brightness = 0, contrast = 0, saturation = 0;
    std::vector<std::string> effect_chains;
    std::vector<WatermarkEntry> watermarks;
    std::optional<engine::SubtitleStyle> subtitle;
    double main_volume = 1.0;
    bool main_disabled = false;
    std::vector<engine::MusicTrack> music;
};

using engine::frameRateFromDouble;

}  // namespace kestrel::mediacore
