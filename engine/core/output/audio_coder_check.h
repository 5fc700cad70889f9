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

// Whether a file written with these settings carries the bit rate asked: the coder takes it, the
// format allows it for the channels (Layer II's single-channel mode stops at 192 kbit/s), and
// a coder of constant rate spends it on a second of full-band noise (within 5 %) rather than
// stopping at its own ceiling for the channels and sample rate (AAC at 22050 Hz near 100-116
// kbit/s, MP3 at 11025 Hz at 64). Answers are remembered for the run. True for a name no
// encoder stands for.
bool audioCoderReaches(const std::string& codec_name, int channels, int sample_rate, int64_t bit_rate);

}  // namespace kestrel::engine
