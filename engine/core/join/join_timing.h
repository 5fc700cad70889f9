#pragma once
// A join's timing, chosen from all its clips at once: the output's rate and field coding, and
// how each interlaced clip is made whole where its fields are not taken as stored. Every clip
// keeps every moment it shows (a progressive clip's pictures, an interlaced clip's fields) and
// no moment runs back, wherever the clip stands in the list; where the lead's own coding holds
// every clip's moments, it is kept. Rates a thousandth apart (30 and 29.97, 24 and 23.976) are
// one rate to a viewer: one picture in a thousand shown twice or left out goes unseen.
#include <cstdint>  // before FFmpeg's headers, which need its constant macros in C++
extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}
#include <vector>

namespace kestrel::engine {

enum class FieldCoding { Progressive, TopFirst, BottomFirst };

// A clip's pictures as stored: frames a second, and whether each frame holds two fields a
// field's time apart (top or bottom first).
struct ClipTiming {
    AVRational rate{0, 1};
    FieldCoding coding = FieldCoding::Progressive;

    bool interlaced() const { return coding != FieldCoding::Progressive; }
    // The moments a second it shows: a picture's, or each of a frame's two fields'.
    AVRational momentsRate() const;
};

struct JoinTimingAsk {
    std::vector<ClipTiming> clips;  // in the list's order; a clip without pictures: rate {0, 1}
    size_t lead = 0;                // the clip whose format the output takes
    // The output is coded as the lead (Keep Original): every clip keeps every moment. Otherwise,
    // as every output that codes pictures its own way, fields are made whole one picture a frame
    // at the clip's rate, and the output runs at the highest rate a clip's pictures come at.
    bool coded_as_the_lead = false;
    // And its lines where they were, in a codec that codes fields: only then can fields be kept.
    bool fields_can_be_kept = false;
    // The codec written, whose rates it stores (MPEG-1/2 hold only those of their table).
    AVCodecID codec = AV_CODEC_ID_NONE;
    // A rate the person asked for, which governs alone; {0, 1}: none.
    AVRational asked_rate{0, 1};
};

struct JoinTiming {
    AVRational frame_rate{0, 1};
    FieldCoding coding = FieldCoding::Progressive;
    // Per clip of the ask: where its fields are made whole, one picture a field (each field's
    // moment its own picture) rather than one a frame.
    std::vector<bool> picture_a_field;
    // Per clip: its fields reach the output's frames as they are stored (its order, at the
    // output's rate), as far as timing goes.
    std::vector<bool> fields_as_stored;

    bool interlaced() const { return coding != FieldCoding::Progressive; }
    // The moments a second the output shows: a picture's, or each field's.
    AVRational momentsRate() const;
};

JoinTiming chooseJoinTiming(const JoinTimingAsk& ask);

// Rates a thousandth apart (30000/1001 and 30, 24000/1001 and 24).
bool sameRateToAViewer(AVRational a, AVRational b);
// Whether `shown` moments a second show every one of `moments` a second, rates a thousandth
// apart counted as one.
bool holdsMoments(AVRational shown, AVRational moments);

}  // namespace kestrel::engine
