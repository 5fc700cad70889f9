#pragma once
// What an output container holds, where FFmpeg cannot say by itself, and which file types are
// sound only.
#include "engine/core/ff_handles.h"

#include <string>

namespace kestrel::engine {

// True for names whose extension is a sound file type (mp3, m4a, wav, ...): the picture of a
// video source is left out of them. Containers that may hold video (mka, ogv) are not.
bool isAudioOnlyName(const std::string& name);

// False for sound codecs a sound file type's container would take but its players do not expect
// (AAC in a .wav or .wma): those files are written in the type's own codecs.
bool suitsSoundType(const std::string& name, AVCodecID codec);

// The muxer that writes a file of this name, by its extension; null when FFmpeg writes none.
// Where FFmpeg offers several muxers for one extension, the one for the files users keep under
// it: a .vob is a DVD's program stream (FFmpeg's first match, "svcd", writes a Super Video CD's
// packets and no AC-3), a .m4r an iPod-style MP4 (known to FFmpeg only as m4a).
const AVOutputFormat* outputFormatFor(const std::string& name);

// Whether a transport stream of this name is written as camcorders and Blu-ray write .mts and
// .m2ts files: packets of 192 bytes, each led by a 4-byte arrival time (FFmpeg's M2TS mode).
// Their players and editing tools expect that packing; a .ts keeps 188-byte packets.
bool writesTimedTransportPackets(const std::string& name);

// Codecs the muxer writes, for muxers that cannot answer avformat_query_codec; besides their
// own default codecs.
bool mapsKnownCodec(const AVOutputFormat* format, AVCodecID codec);

// Codecs a muxer names as its own but refuses when the file is set up (Matroska and RealVideo
// 1 and 2 or RealAudio): such streams are encoded anew instead of copied.
bool refusesOnSetUp(const AVOutputFormat* format, AVCodecID codec);

// Whether the container says how long each picture lasts, the last one included, from the
// packets' durations (MP4 and QuickTime sample tables). Elsewhere a reader gives the last picture
// a usual picture length (Matroska's muxer writes durations for subtitle blocks only), or none.
bool statesPictureDurations(const AVOutputFormat* format);

}  // namespace kestrel::engine
