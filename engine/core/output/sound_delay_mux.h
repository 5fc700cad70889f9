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
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}
#include <cstdint>

namespace kestrel::engine {

// What to add to each time stamp of the stream (in its time base, after the header is
// written) for the format to read it back where it was given; 0 for every other stream, format
// or library.
int64_t encoderDelayToRestore(const AVOutputFormat* format, const AVStream* stream);

// A sound encoder's priming (AAC's 1024 samples) comes before the sound's first sample. A writer
// that takes no time before 0 (Matroska, MPEG streams, FLV) would start the file with it and move
// every other stream later by as much, so pictures coded beside it would all be shown that much
// late. Where pictures must keep their times, the priming stands in for the sound's first stretch
// instead: that much of the sound is left out and its packets start at 0. Returns the priming in
// samples at the encoder's rate; 0 where the container takes times before 0 (MP4's edit list) or
// states the delay for the reader to take off (Opus in Matroska).
int64_t primingInPlaceOfSound(const AVOutputFormat* format, const AVCodecContext* encoder);

}  // namespace kestrel::engine
