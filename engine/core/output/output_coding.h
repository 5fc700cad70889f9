#pragma once
// What an output that codes a source's pictures again keeps of the source's coding: its codec,
// stored size and pixel shape, its fields (kept, in the order the output shows them, or made
// into whole pictures before any picture work), and its rate. Every path that codes pictures
// again (cuts, merges, removes and joins, the reverse, the compositor, stills and GIFs) asks
// here, from the one description of the source's coding (source_coding.h), so that a new kind
// of source is met the same way everywhere.
#include <cstdint>  // before FFmpeg's headers, which need its constant macros in C++
extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/rational.h>
}

#include "engine/core/input/source_coding.h"

namespace kestrel::engine {

// What the path does with the pictures.
struct CodingAsk {
    // The source's codec is wanted ("Original", Keep Original) and the output's container
    // holds it.
    bool source_codec = false;
    // The encoder gets the source's pictures at their stored size with their lines where they
    // were: no scaling, turn, composing or per-line work. Only such a path can keep fields.
    bool lines_kept = false;
    // The pictures are shown in reverse order, so each frame's two fields swap in time.
    bool reversed = false;
    // The output holds single pictures (stills, GIF frames), which carry no fields.
    bool stills = false;
    // The codec written when it is not the source's (AV_CODEC_ID_NONE: the container's).
    AVCodecID codec = AV_CODEC_ID_NONE;
    // The rate the path shows pictures at (a speed change's), {0, 1}: the source's.
    AVRational frame_rate{0, 1};
    // The rate the source's frames come at on the output's clock (its own rate at the speed
    // asked) where the path shows them at a rate of its own; {0, 1}: at frame_rate.
    AVRational pictures_rate{0, 1};
    // The pictures are shown at another speed, so some are repeated or left out: a frame's two
    // fields, kept, would then show a moment after the next picture's (time running backwards).
    bool retimed = false;
    // The source's sound codec where the output's container holds it (AV_CODEC_ID_NONE: it
    // does not, or no sound is written).
    AVCodecID source_sound_codec = AV_CODEC_ID_NONE;
    // Another source's fields the output holds beside this source's pictures (a join's
    // interlaced part at the output's rate), in the order shown (AV_FIELD_TT or AV_FIELD_BB):
    // where this source is progressive and the output, coded as it, can code fields, it is coded
    // as fields in that order, each of this source's pictures both fields of a frame, so the
    // other's fields are kept. AV_FIELD_UNKNOWN: none.
    AVFieldOrder fields_beside = AV_FIELD_UNKNOWN;
    // A rate the person asked for (bit/s, a quality's): coded as the source at that rate instead
    // of the source's; 0: the source's.
    int64_t bit_rate = 0;
};

struct OutputCoding {
    AVCodecID codec = AV_CODEC_ID_NONE;
    // Coded as the source: at its stored size and pixel shape, at its rates (codeAsSource with
    // `source` below).
    bool as_source = false;
    // The source's stored size and pixel shape where the lines are kept in the source's codec and
    // it stores that size (storesAnySize, else an even one); 0: the path's own size (square pixels).
    int width = 0, height = 0;
    AVRational sample_aspect{1, 1};
    // The source is interlaced and its fields cannot be kept: its pictures are made whole
    // (deinterlaceFilter) before the path's own picture work, one per frame at the source's rate.
    bool deinterlace = false;
    // Made whole one picture a field instead (each field's moment its own picture, at twice the
    // frame rate): coded as the source, every field's moment is kept as its own picture; retimed,
    // the output shows every field's moment in its order, none twice, where its rate allows.
    bool picture_a_field = false;
    // Where the pictures are made whole and the source's frames carry no fields of their own
    // (framesCarryFields), the order its stream states (AV_FIELD_TT or AV_FIELD_BB), marked on
    // every frame first; AV_FIELD_UNKNOWN: the frames say.
    AVFieldOrder marked_field_order = AV_FIELD_UNKNOWN;
    // How the output's pictures are coded and marked: progressive, or the fields' order as the
    // output shows them (AV_FIELD_TT or AV_FIELD_BB).
    AVFieldOrder field_order = AV_FIELD_PROGRESSIVE;
    // A rate the codec can store, at or above the rate asked for, so no picture is lost.
    AVRational frame_rate{0, 1};
    // Coded as the source in a codec that holds its colours: its bit depth, colour description and
    // HDR10 data are kept (VideoSettings::keep_source_colours). Otherwise an HDR source's pictures
    // are made BT.709 SDR (sdr_from_hdr.h) and written so.
    bool keeps_colours = false;
    // The source's coding with the output's field order and rate: what codeAsSource takes. Its
    // colours are those written: the source's where they are kept, else BT.709 SDR for an HDR
    // source (no HDR10 data).
    SourceCoding source;
    // The sound codec written: the source's beside pictures coded as the source, where the
    // container holds it; AV_CODEC_ID_NONE: the path's own choice.
    AVCodecID sound_codec = AV_CODEC_ID_NONE;

    bool interlaced() const { return field_order == AV_FIELD_TT || field_order == AV_FIELD_BB; }
};

OutputCoding decideOutputCoding(const SourceCoding& source, const CodingAsk& ask);

// Whether a source in this codec is coded again as itself, at its size, pixel shape, fields and
// rate, where its codec is kept (MPEG-1/2, H.264, HEVC, VP9). Other codecs are written as a
// player shows them.
bool codedAsSource(AVCodecID codec);

// Whether the codec's encoder takes any width and height in 4:2:0 (libvpx's VP8 and VP9, FFmpeg's
// MPEG-1/2/4 and MJPEG); H.264 and HEVC encoders take even ones only.
bool storesAnySize(AVCodecID codec);

// Whether the codec holds pictures deeper than 8 bits and an HDR transfer (H.264, HEVC, VP9;
// MPEG-1/2 hold 8 bits only).
bool holdsHdr(AVCodecID codec);

// Whether the codec's encoder codes interlaced pictures as fields (MPEG-2, H.264; FFmpeg's x265
// wrapper codes none, VP9 has none).
bool codesFields(AVCodecID codec);

// A rate the codec can store: MPEG-1/2 hold only the rates of their table, and take the lowest
// one at or above `rate`, so every picture keeps its time: a whole multiple of it first (12.5
// shown at 25, each picture twice, not at 23.976); above the table, the highest rate that is a
// whole multiple of `kin` (the source's own rate: a PAL source stays at 50), else the highest.
// Other codecs take the rate as it is.
AVRational rateTheCodecStores(AVCodecID codec, AVRational rate, AVRational kin = {0, 1});

// Whether the codec's decoder marks each frame interlaced or whole, with its field order (MPEG-2,
// H.264). Other codecs' frames carry none (FFmpeg's HEVC decoder, VP9): the order their stream
// states holds for every frame.
bool framesCarryFields(AVCodecID codec);

// libavfilter text that makes interlaced pictures whole, each field's order read from the frame
// (progressive frames pass as they are): one picture per frame at the frame's rate, or one a
// field at twice it.
const char* deinterlaceFilter(bool picture_a_field = false);
// The same, every frame first marked with the order `marked_field_order` (AV_FIELD_TT or
// AV_FIELD_BB: OutputCoding::marked_field_order); others: as above.
const char* deinterlaceFilter(bool picture_a_field, int marked_field_order);

}  // namespace kestrel::engine
