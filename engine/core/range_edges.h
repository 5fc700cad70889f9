#pragma once
// Which pictures a range of a file's time line holds, one rule for every engine that takes a
// range (cut, split, join): the pictures that start inside it, from the first one shown at or
// after its start up to the last one shown before its end. A range's edges are moved onto the
// starts of those pictures, so that every engine sees the same pictures and a range is a whole
// number of pictures long.
#include "engine/core/media_input.h"

#include <cstdint>

namespace kestrel::engine {

// Containers that store times in milliseconds round them to the nearest: a picture that starts
// up to this much before an edge starts at it.
constexpr int64_t kRangeEdgeSlackUs = 500;

struct RangeEdges {
    int64_t start_us = 0;
    int64_t end_us = 0;  // 0: to the end of the file
};

// The edges of [start_us, end_us) moved forward onto the start of the first picture shown at or
// after each (for a constant frame rate; a variable-rate picture or a file without one keeps the
// edges asked). A range that holds no picture start keeps the one shown at its start.
RangeEdges pictureEdges(const MediaInput& input, int64_t start_us, int64_t end_us);

// An edge with a picture starting within the slack before it, moved back onto that picture's
// start; other edges as asked. The picture belongs to the range from the edge on, so a cut that
// counts its times from the edge must not stamp it before its own start (where the output's
// edit list hides it).
int64_t edgeOnSlackPicture(const MediaInput& input, int64_t edge_us);

// Where the first picture starts on the file time line: a range that starts before it starts
// there (its sound before the first picture goes with no picture), so no picture is made up to
// fill the gap. 0 for a file without pictures or whose pictures are timed by count.
int64_t firstPictureUs(const MediaInput& input);

// Where the file's pictures and sound end on its time line, read from its last packets: the
// end of a range that runs to the end of the file. A container's declared length can count from
// before its first stamp (FLV's does), which would hold the last picture on past its end.
// Leaves the input at its start.
int64_t contentEndUs(MediaInput& input);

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
