#pragma once
// Opus sound in Matroska: the file states the encoder's delay (CodecDelay, from the stream's
// initial padding) and a reader takes it off every time stamp of the track, so the sound reads
// back from before 0 (a 6.5 ms pre-skip: from -7 ms). FFmpeg's Matroska writer up to libavformat
// 59.30 takes such times as they are, shifts every track of the file so that none is negative,
// and the reader then takes the delay off once more: a copied or coded Opus track ends up 7 ms
// ahead of the picture, and a 24 fps picture whose times fall half a frame from the tick
// confuses ffmpeg's decode ("non monotonically increasing dts"). Writing the sound's times with
// the delay added back keeps what the reader gives: the sound where it was.
extern "C" {
#include <libavformat/avformat.h>
}
#include <cstdint>

namespace kestrel::engine {

// What to add to each time stamp of the stream (in its time base, after the header is
// written) for the format to read it back where it was given; 0 for every other stream, format
// or library.
int64_t encoderDelayToRestore(const AVOutputFormat* format, const AVStream* stream);

}  // namespace kestrel::engine
