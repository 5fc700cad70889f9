// What an output coded again keeps of its source: fields kept only where the lines reach the
// encoder unmoved and the codec codes fields, their order turned round by a reverse, rates an
// MPEG-2 header can state.
#include "engine/core/output/output_coding.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

namespace kestrel::test {
namespace {

using engine::CodingAsk;
using engine::decideOutputCoding;

engine::SourceCoding dvdTopFirst() {
    engine::SourceCoding dvd;
    dvd.codec = AV_CODEC_ID_MPEG2VIDEO;
    dvd.width = 720;
    dvd.height = 576;
    dvd.sample_aspect = {64, 45};
    dvd.field_order = AV_FIELD_TT;
    dvd.frame_rate = {25, 1};
    dvd.bit_rate = 4'500'000;
    return dvd;
}

TEST(OutputCoding, FieldsKeptOnlyWhereLinesReachTheEncoderUnmoved) {
    struct Case {
        const char* what;
        CodingAsk ask;
        AVFieldOrder order;
        bool deinterlace;
    };
    const Case cases[] = {
        {"as the source", {.source_codec = true, .lines_kept = true}, AV_FIELD_TT, false},
        {"reversed as the source", {.source_codec = true, .lines_kept = true, .reversed = true}, AV_FIELD_BB, false},
        {"scaled", {.source_codec = true, .lines_kept = false}, AV_FIELD_PROGRESSIVE, true},
        {"stills", {.lines_kept = true, .stills = true, .codec = AV_CODEC_ID_MJPEG}, AV_FIELD_PROGRESSIVE, true},
        {"a codec without fields", {.lines_kept = true, .codec = AV_CODEC_ID_VP9}, AV_FIELD_PROGRESSIVE, true},
        {"H.264 at the stored size", {.lines_kept = true, .codec = AV_CODEC_ID_H264}, AV_FIELD_TT, false},
    };
    for (const Case& c : cases) {
        const engine::OutputCoding out = decideOutputCoding(dvdTopFirst(), c.ask);
        EXPECT_EQ(out.field_order, c.order) << c.what;
        EXPECT_EQ(out.deinterlace, c.deinterlace) << c.what;
        EXPECT_EQ(out.source.field_order, c.order) << c.what;
    }
    engine::SourceCoding bottom_first = dvdTopFirst();
    bottom_first.field_order = AV_FIELD_BB;
    EXPECT_EQ(decideOutputCoding(bottom_first, {.source_codec = true, .lines_kept = true, .reversed = true}).field_order,
              AV_FIELD_TT);
    engine::SourceCoding progressive = dvdTopFirst();
    progressive.field_order = AV_FIELD_PROGRESSIVE;
    EXPECT_FALSE(decideOutputCoding(progressive, {.source_codec = false, .codec = AV_CODEC_ID_H264}).deinterlace);
}

// A phone's HDR clip: kept as it is only where coded as the source in a codec that holds its
// 10 bits and transfer; anywhere else it is made BT.709 SDR, and said to be, its HDR10 data gone.
TEST(OutputCoding, HdrColoursKeptOnlyCodedAsTheSource) {
    engine::SourceCoding phone;
    phone.codec = AV_CODEC_ID_HEVC;
    phone.width = 640;
    phone.height = 360;
    phone.frame_rate = {25, 1};
    phone.colours.pixel_format = AV_PIX_FMT_YUV420P10LE;
    phone.colours.primaries = AVCOL_PRI_BT2020;
    phone.colours.transfer = AVCOL_TRC_SMPTE2084;
    phone.colours.matrix = AVCOL_SPC_BT2020_NCL;
    phone.colours.range = AVCOL_RANGE_MPEG;
    phone.colours.content_light = AVContentLightMetadata{1000, 400};
    struct Case {
        const char* what;
        CodingAsk ask;
        bool kept;
    };
    const Case cases[] = {
        {"as the source", {.source_codec = true, .lines_kept = true}, true},
        {"as the source, turned", {.source_codec = true, .lines_kept = false}, true},
        {"H.264 of a profile", {.codec = AV_CODEC_ID_H264}, false},
        {"GIF", {.stills = true, .codec = AV_CODEC_ID_GIF}, false},
    };
    for (const Case& c : cases) {
        const engine::OutputCoding out = decideOutputCoding(phone, c.ask);
        EXPECT_EQ(out.keeps_colours, c.kept) << c.what;
        EXPECT_EQ(out.source.colours.transfer, c.kept ? AVCOL_TRC_SMPTE2084 : AVCOL_TRC_BT709) << c.what;
        EXPECT_EQ(out.source.colours.primaries, c.kept ? AVCOL_PRI_BT2020 : AVCOL_PRI_BT709) << c.what;
        EXPECT_EQ(out.source.colours.content_light.has_value(), c.kept) << c.what;
    }
    // MPEG-2 holds 8 bits and no HDR transfer: even coded as the source, the picture is made SDR.
    engine::SourceCoding mpeg2_hlg = phone;
    mpeg2_hlg.codec = AV_CODEC_ID_MPEG2VIDEO;
    mpeg2_hlg.colours.transfer = AVCOL_TRC_ARIB_STD_B67;
    const engine::OutputCoding out = decideOutputCoding(mpeg2_hlg, {.source_codec = true, .lines_kept = true});
    EXPECT_TRUE(out.as_source);
    EXPECT_FALSE(out.keeps_colours);
    EXPECT_EQ(out.source.colours.transfer, AVCOL_TRC_BT709);
    // An SDR source coded as itself keeps its own description, in any codec kept.
    engine::SourceCoding sdr = dvdTopFirst();
    sdr.colours.primaries = AVCOL_PRI_BT470BG;
    const engine::OutputCoding dvd = decideOutputCoding(sdr, {.source_codec = true, .lines_kept = true});
    EXPECT_TRUE(dvd.keeps_colours);
    EXPECT_EQ(dvd.source.colours.primaries, AVCOL_PRI_BT470BG);
}

TEST(OutputCoding, AsTheSourceKeepsCodecSizeAndPixelShape) {
    const engine::OutputCoding out = decideOutputCoding(dvdTopFirst(), {.source_codec = true, .lines_kept = true});
    EXPECT_EQ(out.codec, AV_CODEC_ID_MPEG2VIDEO);
    EXPECT_TRUE(out.as_source);
    EXPECT_EQ(out.width, 720);
    EXPECT_EQ(out.height, 576);
    EXPECT_EQ(av_cmp_q(out.sample_aspect, AVRational{64, 45}), 0);
    EXPECT_EQ(out.source.bit_rate, 4'500'000);
    const engine::OutputCoding other = decideOutputCoding(dvdTopFirst(), {.codec = AV_CODEC_ID_H264});
    EXPECT_EQ(other.codec, AV_CODEC_ID_H264);
    EXPECT_FALSE(other.as_source);
}

// The source's stored size and pixel shape are kept where its codec stores that size: any in
// VP9, VP8, MPEG-1/2/4 and MJPEG, even ones only in H.264 and HEVC at 4:2:0 (there the path takes
// the nearest); in the source's codec at a rate of its own too (a split's size cap).
TEST(OutputCoding, TheSourcesSizeKeptWhereItsCodecStoresIt) {
    const struct {
        const char* what;
        AVCodecID codec;
        int width, height;
        CodingAsk ask;
        bool kept;
    } cases[] = {
        {"VP9 odd", AV_CODEC_ID_VP9, 333, 201, {.source_codec = true, .lines_kept = true}, true},
        {"VP9 odd, in its codec at a rate of its own", AV_CODEC_ID_VP9, 333, 201, {.lines_kept = true, .codec = AV_CODEC_ID_VP9}, true},
        {"VP9 odd, turned", AV_CODEC_ID_VP9, 333, 201, {.source_codec = true, .lines_kept = false}, false},
        {"VP9 odd into H.264", AV_CODEC_ID_VP9, 333, 201, {.lines_kept = true, .codec = AV_CODEC_ID_H264}, false},
        {"MPEG-2 odd", AV_CODEC_ID_MPEG2VIDEO, 720, 405, {.source_codec = true, .lines_kept = true}, true},
        {"H.264 odd", AV_CODEC_ID_H264, 333, 201, {.source_codec = true, .lines_kept = true}, false},
        {"H.264 odd width", AV_CODEC_ID_H264, 333, 200, {.source_codec = true, .lines_kept = true}, false},
        {"H.264 even", AV_CODEC_ID_H264, 332, 200, {.source_codec = true, .lines_kept = true}, true},
        {"HEVC odd", AV_CODEC_ID_HEVC, 721, 405, {.source_codec = true, .lines_kept = true}, false},
    };
    for (const auto& c : cases) {
        engine::SourceCoding source;
        source.codec = c.codec;
        source.width = c.width;
        source.height = c.height;
        source.sample_aspect = {119, 111};
        source.field_order = AV_FIELD_PROGRESSIVE;
        source.frame_rate = {25, 1};
        const engine::OutputCoding out = decideOutputCoding(source, c.ask);
        EXPECT_EQ(out.width, c.kept ? c.width : 0) << c.what;
        EXPECT_EQ(out.height, c.kept ? c.height : 0) << c.what;
        if (c.kept) {
            EXPECT_EQ(av_cmp_q(out.sample_aspect, source.sample_aspect), 0) << c.what;
        }
    }
    for (const AVCodecID codec : {AV_CODEC_ID_VP9, AV_CODEC_ID_VP8, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4, AV_CODEC_ID_MJPEG})
        EXPECT_TRUE(engine::storesAnySize(codec)) << avcodec_get_name(codec);
    for (const AVCodecID codec : {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC})
        EXPECT_FALSE(engine::storesAnySize(codec)) << avcodec_get_name(codec);
}

// A rate asked above the source's own raises its stated ceiling by as much, the source's own rate
// being its pictures' (never above their ceiling), so the rate asked is what the encoder may
// spend: a DVD averaging under its ceiling, and a broadcast recording whose pictures take a
// constant 6 Mbit/s of an 8 Mbit/s multiplex (the file's rate less the sound counts the padding).
TEST(OutputCoding, ARateAskedAboveTheSourcesRaisesItsCeilingAlike) {
    struct Case {
        const char* what;
        int64_t bit_rate, max_rate, asked, ceiling;
    } const cases[] = {
        {"a DVD under its ceiling", 4'500'000, 9'000'000, 6'500'000, 13'000'000},
        {"a constant rate in a padded multiplex", 7'808'000, 6'000'000, 8'000'000, 8'000'000},
        {"asked at the constant rate", 7'808'000, 6'000'000, 6'000'000, 6'000'000},
        {"asked under it", 7'808'000, 6'000'000, 4'000'000, 6'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SourceCoding source = dvdTopFirst();
        source.bit_rate = c.bit_rate;
        source.max_rate = c.max_rate;
        const engine::OutputCoding out =
            decideOutputCoding(source, {.source_codec = true, .lines_kept = true, .reversed = true, .bit_rate = c.asked});
        EXPECT_EQ(out.source.bit_rate, c.asked);
        EXPECT_EQ(out.source.max_rate, c.ceiling);
    }
}

TEST(OutputCoding, ScaledPicturesTakeThePathsSizeAndOnlyTheSourcesCodingKeepsItsSound) {
    // Coded as the source but turned or scaled: the path's own size, in square pixels.
    const engine::OutputCoding turned = decideOutputCoding(dvdTopFirst(), {.source_codec = true, .lines_kept = false});
    EXPECT_TRUE(turned.as_source);
    EXPECT_EQ(turned.width, 0);
    EXPECT_EQ(turned.height, 0);
    EXPECT_EQ(av_cmp_q(turned.sample_aspect, AVRational{1, 1}), 0);
    // The source's sound codec goes with pictures coded as the source, not with another codec.
    EXPECT_EQ(decideOutputCoding(dvdTopFirst(), {.source_codec = true, .lines_kept = true, .source_sound_codec = AV_CODEC_ID_AC3})
                  .sound_codec,
              AV_CODEC_ID_AC3);
    EXPECT_EQ(decideOutputCoding(dvdTopFirst(), {.codec = AV_CODEC_ID_H264, .source_sound_codec = AV_CODEC_ID_AC3}).sound_codec,
              AV_CODEC_ID_NONE);
}

TEST(OutputCoding, MpegRatesAreOnesItsHeaderStates) {
    struct Case {
        AVRational asked, stored;
    } const cases[] = {
        {{75, 2}, {50, 1}},          // 25/s at speed 1.5: no picture lost
        {{30000, 1001}, {30000, 1001}},
        {{2997, 100}, {30000, 1001}},  // not a rate of the table: the next one up
        {{12, 1}, {24, 1}},            // each picture twice, at its time
        {{25, 2}, {25, 1}},            // a PAL title at half speed stays at 25, not 23.976
        {{15000, 1001}, {30000, 1001}},
        {{45000, 1001}, {50, 1}},
        {{120, 1}, {60, 1}},
    };
    for (const Case& c : cases) {
        const AVRational got = engine::rateTheCodecStores(AV_CODEC_ID_MPEG2VIDEO, c.asked);
        EXPECT_EQ(av_cmp_q(got, c.stored), 0) << c.asked.num << "/" << c.asked.den << " -> " << got.num << "/" << got.den;
    }
    // Above the table, the source's own kind of rate: PAL at 50, NTSC at 59.94.
    EXPECT_EQ(av_cmp_q(engine::rateTheCodecStores(AV_CODEC_ID_MPEG2VIDEO, {75, 1}, {25, 1}), AVRational{50, 1}), 0);
    EXPECT_EQ(av_cmp_q(engine::rateTheCodecStores(AV_CODEC_ID_MPEG2VIDEO, {90000, 1001}, {30000, 1001}),
                       AVRational{60000, 1001}),
              0);
    EXPECT_EQ(av_cmp_q(engine::rateTheCodecStores(AV_CODEC_ID_H264, {75, 2}), AVRational{75, 2}), 0);
    const engine::OutputCoding fast =
        decideOutputCoding(dvdTopFirst(), {.source_codec = true, .lines_kept = true, .frame_rate = {75, 2}});
    EXPECT_EQ(av_cmp_q(fast.frame_rate, AVRational{50, 1}), 0);
}

// Pictures repeated or left out for a speed change cannot keep their fields (a repeated frame's
// first field would come after the second field before it): they are made whole, one picture a
// field where the codec's rate would otherwise repeat pictures, and coded progressive.
TEST(OutputCoding, RetimedFieldsAreMadeWholeInTheirOrder) {
    engine::SourceCoding ntsc = dvdTopFirst();
    ntsc.height = 480;
    ntsc.field_order = AV_FIELD_BB;
    ntsc.frame_rate = {30000, 1001};
    struct Case {
        const char* what;
        engine::SourceCoding source;
        AVRational asked;
        bool picture_a_field;
        AVRational stored;
    } const cases[] = {
        {"PAL at 1.5", dvdTopFirst(), {75, 2}, true, {50, 1}},
        {"PAL at 0.5", dvdTopFirst(), {25, 2}, true, {25, 1}},
        {"NTSC at 1.5", ntsc, {45000, 1001}, true, {60000, 1001}},
        {"NTSC at 0.5", ntsc, {15000, 1001}, true, {30000, 1001}},
        {"PAL at 2: every frame once at 50", dvdTopFirst(), {50, 1}, false, {50, 1}},
    };
    for (const Case& c : cases) {
        const engine::OutputCoding out = decideOutputCoding(
            c.source, {.source_codec = true, .lines_kept = true, .frame_rate = c.asked, .retimed = true});
        EXPECT_TRUE(out.as_source) << c.what;
        EXPECT_TRUE(out.deinterlace) << c.what;
        EXPECT_EQ(out.field_order, AV_FIELD_PROGRESSIVE) << c.what;
        EXPECT_EQ(out.source.field_order, AV_FIELD_PROGRESSIVE) << c.what;
        EXPECT_EQ(out.picture_a_field, c.picture_a_field) << c.what;
        EXPECT_EQ(av_cmp_q(out.frame_rate, c.stored), 0) << c.what << ": " << out.frame_rate.num << "/" << out.frame_rate.den;
    }
    // Codecs free of a rate table double the rate the pictures come at, so every field's moment
    // shows once at any speed; a rate of the path's own above the frames' takes fields' moments
    // without doubling (the MP4 profile's 25 at half speed).
    engine::SourceCoding avchd = dvdTopFirst();
    avchd.codec = AV_CODEC_ID_H264;
    avchd.width = 1440;
    avchd.height = 1080;
    avchd.sample_aspect = {4, 3};
    struct FreeCase {
        const char* what;
        CodingAsk ask;
        bool picture_a_field;
        AVRational stored;
    } const free_cases[] = {
        {"H.264 at 1.5", {.source_codec = true, .lines_kept = true, .frame_rate = {75, 2}, .retimed = true}, true, {75, 1}},
        {"H.264 at 0.5", {.source_codec = true, .lines_kept = true, .frame_rate = {25, 2}, .retimed = true}, true, {25, 1}},
        {"H.264 at 2", {.source_codec = true, .lines_kept = true, .frame_rate = {50, 1}, .retimed = true}, true, {100, 1}},
        {"another codec at 1.5", {.lines_kept = true, .codec = AV_CODEC_ID_H264, .frame_rate = {75, 2}, .retimed = true}, true, {75, 1}},
        {"25 asked at 0.5", {.codec = AV_CODEC_ID_H264, .frame_rate = {25, 1}, .pictures_rate = {25, 2}, .retimed = true}, true, {25, 1}},
        {"25 asked at 2", {.codec = AV_CODEC_ID_H264, .frame_rate = {25, 1}, .pictures_rate = {50, 1}, .retimed = true}, false, {25, 1}},
    };
    for (const FreeCase& c : free_cases) {
        const engine::OutputCoding out = decideOutputCoding(avchd, c.ask);
        EXPECT_TRUE(out.deinterlace) << c.what;
        EXPECT_EQ(out.field_order, AV_FIELD_PROGRESSIVE) << c.what;
        EXPECT_EQ(out.picture_a_field, c.picture_a_field) << c.what;
        EXPECT_EQ(av_cmp_q(out.frame_rate, c.stored), 0) << c.what << ": " << out.frame_rate.num << "/" << out.frame_rate.den;
    }
}

// Every codec coded as its source keeps what it can of it; where its fields cannot be kept (the
// lines moved, or an encoder that codes no fields), each field's moment is its own picture at
// twice the rate, so none is lost.
TEST(OutputCoding, EachCodecAsTheSourceKeepsItsFieldsOrEveryFieldsMoment) {
    struct Case {
        const char* what;
        AVCodecID codec;
        AVFieldOrder order;
        bool lines_kept;
        bool as_source;
        AVFieldOrder coded;
        bool picture_a_field;
        AVRational rate;
    } const cases[] = {
        {"H.264 1080i", AV_CODEC_ID_H264, AV_FIELD_TT, true, true, AV_FIELD_TT, false, {25, 1}},
        {"H.264 1080i bottom first", AV_CODEC_ID_H264, AV_FIELD_BB, true, true, AV_FIELD_BB, false, {25, 1}},
        {"H.264 1080i cropped", AV_CODEC_ID_H264, AV_FIELD_TT, false, true, AV_FIELD_PROGRESSIVE, true, {50, 1}},
        {"HEVC interlaced", AV_CODEC_ID_HEVC, AV_FIELD_TT, true, true, AV_FIELD_PROGRESSIVE, true, {50, 1}},
        {"MPEG-2 cropped", AV_CODEC_ID_MPEG2VIDEO, AV_FIELD_TT, false, true, AV_FIELD_PROGRESSIVE, true, {50, 1}},
        {"VP9 progressive", AV_CODEC_ID_VP9, AV_FIELD_PROGRESSIVE, true, true, AV_FIELD_PROGRESSIVE, false, {25, 1}},
        {"H.264 progressive", AV_CODEC_ID_H264, AV_FIELD_PROGRESSIVE, true, true, AV_FIELD_PROGRESSIVE, false, {25, 1}},
        {"MPEG-4 Part 2: not coded as itself", AV_CODEC_ID_MPEG4, AV_FIELD_PROGRESSIVE, true, false, AV_FIELD_PROGRESSIVE, false,
         {25, 1}},
    };
    for (const Case& c : cases) {
        engine::SourceCoding source = dvdTopFirst();
        source.codec = c.codec;
        source.field_order = c.order;
        const engine::OutputCoding out =
            decideOutputCoding(source, {.source_codec = true, .lines_kept = c.lines_kept, .codec = AV_CODEC_ID_H264});
        EXPECT_EQ(out.as_source, c.as_source) << c.what;
        EXPECT_EQ(out.codec, c.as_source ? c.codec : AV_CODEC_ID_H264) << c.what;
        EXPECT_EQ(out.field_order, c.coded) << c.what;
        EXPECT_EQ(out.source.field_order, c.coded) << c.what;
        EXPECT_EQ(out.picture_a_field, c.picture_a_field) << c.what;
        EXPECT_EQ(av_cmp_q(out.frame_rate, c.rate), 0) << c.what << ": " << out.frame_rate.num << "/" << out.frame_rate.den;
        EXPECT_EQ(av_cmp_q(out.source.frame_rate, c.rate), 0) << c.what;
        EXPECT_EQ(out.width, c.as_source && c.lines_kept ? 720 : 0) << c.what;
    }
}

// A progressive source joined with another's fields at its rate: coded as the source, its
// pictures are coded as fields in the other's order (each picture both fields of a frame), so the
// other's fields are kept; where fields cannot be coded (another rate, a codec without fields,
// the lines moved) it stays progressive.
TEST(OutputCoding, AProgressiveSourceHoldsFieldsBesideItWhereItCouldKeepItsOwn) {
    engine::SourceCoding lead = dvdTopFirst();
    lead.codec = AV_CODEC_ID_H264;
    lead.field_order = AV_FIELD_PROGRESSIVE;
    struct Case {
        const char* what;
        CodingAsk ask;
        AVFieldOrder coded;
    } const cases[] = {
        {"as the source", {.source_codec = true, .lines_kept = true, .fields_beside = AV_FIELD_BB}, AV_FIELD_BB},
        {"no fields beside", {.source_codec = true, .lines_kept = true}, AV_FIELD_PROGRESSIVE},
        {"at another rate",
         {.source_codec = true, .lines_kept = true, .frame_rate = {30, 1}, .retimed = true, .fields_beside = AV_FIELD_TT},
         AV_FIELD_PROGRESSIVE},
        {"scaled", {.source_codec = true, .lines_kept = false, .fields_beside = AV_FIELD_TT}, AV_FIELD_PROGRESSIVE},
        {"another codec", {.lines_kept = true, .codec = AV_CODEC_ID_H264, .fields_beside = AV_FIELD_TT}, AV_FIELD_PROGRESSIVE},
    };
    for (const Case& c : cases) {
        const engine::OutputCoding out = decideOutputCoding(lead, c.ask);
        EXPECT_EQ(out.field_order, c.coded) << c.what;
        EXPECT_EQ(out.source.field_order, c.coded) << c.what;
        EXPECT_FALSE(out.deinterlace) << c.what;
    }
    engine::SourceCoding hevc = lead;
    hevc.codec = AV_CODEC_ID_HEVC;
    EXPECT_EQ(decideOutputCoding(hevc, {.source_codec = true, .lines_kept = true, .fields_beside = AV_FIELD_TT}).field_order,
              AV_FIELD_PROGRESSIVE);
}

}  // namespace
}  // namespace kestrel::test
