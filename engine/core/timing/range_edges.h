#pragma once
// Which pictures a range of a file's time line holds, one rule for every engine that takes a
// range (cut, split, join, reverse, the editing engine's media): its edges are placed on the
// pictures as pictures_on_screen.h says, so that every engine sees the same pictures, each shown
// from when to when the source shows it inside the range.
#include "engine/core/input/media_input.h"
#include "engine/core/timing/pictures_on_screen.h"

#include <cstdint>

namespace kestrel::engine {

// Containers that store times in milliseconds round them to the nearest: a picture that starts
// up to this much before an edge starts at it.
constexpr int64_t kRangeEdgeSlackUs = 500;

// Sound alone that is decoded from inside a file starts this much before the range and is
// trimmed to it: an MP3 frame takes part of its bits from the frames before it (its bit
// reservoir), so a decoder started at the range would give silence for its first frames. More
// than the few frames those bits may reach back over.
constexpr int64_t kSoundPrerollUs = 200000;

struct RangeEdges {
    int64_t start_us = 0;
    int64_t end_us = 0;  // 0: to the end of the file
};

// The edges of [start_us, end_us) (end 0: to the end of the file) placed on the pictures of the
// file's video by the rule of pictures_on_screen.h, read from the packets' times; a file without
// pictures keeps the edges asked. Where the first picture starts less than half an interval after
// the file does (sound coded with priming samples starts before it), the edges asked count from
// that picture, on the pictures' own time line. A range the rule would leave without a picture (a few
// milliseconds inside one picture) is the picture on screen at its start. Leaves the input at
// its start.
RangeEdges pictureEdges(MediaInput& input, int64_t start_us, int64_t end_us);
// One edge placed so (where two ranges meet, as a removed part and what is kept around it).
int64_t pictureEdgeUs(MediaInput& input, int64_t edge_us);

// Where the first picture starts on the file time line: a range that starts before it starts
// there (its sound before the first picture goes with no picture), so no picture is made up to
// fill the gap. A file whose first pictures cannot be decoded (trimmed between key frames) shows
// its first from its first key frame. 0 for a file without pictures or whose pictures are timed
// by count.
int64_t firstPictureUs(const MediaInput& input);

// Where the pictures' own time line starts on the file's: the first picture, where it starts
// less than half an interval after the file does (sound coded with priming samples starts
// before it), else 0. A range asked from the file's start shows its pictures from there, in step
// with the sound of the same time.
int64_t picturesStartUs(const MediaInput& input);

// Where the file's pictures and sound end on its time line, read from its last packets: the
// end of a range that runs to the end of the file. A container's declared length can count from
// before its first stamp (FLV's does), which would hold the last picture on past its end.
// Leaves the input at its start.
int64_t contentEndUs(MediaInput& input);

// The length a window shows and a range to the end runs to. A transport or program stream
// states none, and FFmpeg counts one from its first stamp to its last stamped packet's, leaving
// out the pictures after it (small pictures share a packet's stamp): a range to that length
// would lose them, so it runs to the packets' end. Leaves the input at its start.
int64_t shownLengthUs(MediaInput& input);

// A picture decoded this many packets after the first one shown at or past an edge no longer
// belongs before it: how far past an edge a reader looks for pictures still shown before it.
inline constexpr int kReorderPackets = 16;

// Whether packets copied from a key frame up to end_us hold only pictures shown before end_us:
// no picture shown at or after it is decoded before one shown before it (as the last pictures
// before a P-frame in a group with B-frames are). Leaves the input at its start.
bool copiedEndIsExact(MediaInput& input, int video_stream, int64_t end_us);

// Uncompressed sound (PCM) is held sample by sample: a copied packet that reaches over an edge
// of [start_us, end_us) (end 0: no end) is cut down to the samples inside, its stamps moved with
// its first one. packet_us is where the packet starts on the file time line. Returns false
// when none of its samples lies inside; other codecs' packets are left whole (true).
bool trimSoundPacketToRange(AVPacket* packet, const AVStream* stream, int64_t packet_us, int64_t start_us,
                            int64_t end_us);

// Whether the container says which samples of a stream are played (MP4 and QuickTime edit
// lists): copied sound there is trimmed to a range's edges by its stamps and durations.
bool containerTrimsSound(const AVOutputFormat* format);

// Whether a copied packet of compressed sound (a block of samples) goes into the output of the
// range [start_us, end_us) (start 0: from the file's start; end 0: no end). packet_us and
// duration_us say where the packet lies on the file time line. Where the container trims sound,
// the packet that holds an edge is kept and what lies outside is hidden: at the start by its
// stamp before the range (the output's edit list starts at the range; the packet before it is
// kept as the decoder's pre-roll), at the end by a duration cut to the edge. Elsewhere, and at
// the start of SBR sound (sbrSound), a packet belongs to the range that holds its middle: pieces
// cut at one point hold each block once, and a piece's sound is off its edges by half a block at
// most.
// sbr_on_edges false: SBR sound as any other (a piece the join lays on from the one before).
bool keepCopiedSoundPacket(AVPacket* packet, const AVStream* stream, int64_t packet_us, int64_t duration_us,
                           int64_t start_us, int64_t end_us, bool container_trims, bool sbr_on_edges = true);

// AAC with spectral band replication (HE-AAC v1 and v2): FFmpeg skips twice the samples an MP4
// edit list hides inside its first frame, so copied, it never starts inside a frame there.
bool sbrSound(const AVCodecParameters* par);

// Whether copied packets of a sound stream can be cut to the sample at a range's edges (PCM,
// as above). Other codecs' packets hold a block of samples each (a FLAC frame 93 ms, an MP3
// frame 26 ms): a sound-only range of them that starts or ends inside the file is decoded and
// coded again in the source's codec, rate and quality, so that it starts and ends at the
// sample; copied whole, the blocks round an edge would overlap the next piece or leave a gap.
bool soundCopiesToTheSample(const AVCodecParameters* par);
// Whether a range of this sound alone is decoded and coded again in its own codec so that it
// starts and ends at the sample: its packets cannot be cut at the sample, and its codec has a
// usable encoder.
bool soundCodedAgainAtTheSample(const AVCodecParameters* par);

}  // namespace kestrel::engine
