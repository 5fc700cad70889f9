#pragma once
// What an audio coder takes, asked of the coder itself: it is opened with the settings and closed
// again. For settings dialogs, which offer only what the export can write. No FFmpeg types.
#include <cstdint>
#include <string>

namespace kestrel::engine {

// Whether the encoder a profile's codec name stands for ("vorbis", "opus", "mp3", ...) opens with
// this channel count, sample rate and bit rate (bit/s). The sample rate is first brought to the
// nearest one the coder takes, as the writers resample to it. True for a name no encoder stands
// for: the export names that itself.
bool audioCoderTakes(const std::string& codec_name, int channels, int sample_rate, int64_t bit_rate);

}  // namespace kestrel::engine
