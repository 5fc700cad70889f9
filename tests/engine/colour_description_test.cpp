// The colour description an encoder writes for the pictures a graph made from a source.
#include "engine/core/output/colour_description.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}
#include <gtest/gtest.h>

using namespace kestrel::engine;

TEST(ColourDescription, FollowsTheSourceAndTheConversionsTheGraphMakes) {
    VideoSourceParams hd;
    hd.pixel_format = AV_PIX_FMT_YUV420P;
    hd.color_space = AVCOL_SPC_BT709;
    hd.color_primaries = AVCOL_PRI_BT709;
    hd.color_trc = AVCOL_TRC_BT709;
    hd.color_range = AVCOL_RANGE_MPEG;
    ColourDescription kept = outputColours(hd, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(kept.space, AVCOL_SPC_BT709);
    EXPECT_EQ(kept.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(kept.transfer, AVCOL_TRC_BT709);
    EXPECT_EQ(kept.range, AVCOL_RANGE_MPEG);

    VideoSourceParams jpeg_range;   // a full-range decoder format converted to the usual one
    jpeg_range.pixel_format = AV_PIX_FMT_YUVJ420P;
    jpeg_range.color_range = AVCOL_RANGE_JPEG;
    EXPECT_EQ(outputColours(jpeg_range, AV_PIX_FMT_YUV420P).range, AVCOL_RANGE_MPEG);
    EXPECT_EQ(outputColours(jpeg_range, AV_PIX_FMT_YUVJ420P).range, AVCOL_RANGE_JPEG);

    VideoSourceParams full_tagged;  // full range in the usual format stays full
    full_tagged.pixel_format = AV_PIX_FMT_YUV420P;
    full_tagged.color_range = AVCOL_RANGE_JPEG;
    EXPECT_EQ(outputColours(full_tagged, AV_PIX_FMT_YUV420P).range, AVCOL_RANGE_JPEG);

    VideoSourceParams rgb;          // RGB made YUV by the converter's BT.601 matrix
    rgb.pixel_format = AV_PIX_FMT_RGB24;
    rgb.color_space = AVCOL_SPC_RGB;
    const ColourDescription converted = outputColours(rgb, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(converted.space, AVCOL_SPC_SMPTE170M);
    EXPECT_EQ(converted.range, AVCOL_RANGE_MPEG);

    const ColourDescription none = outputColours(hd, AV_PIX_FMT_RGB24);   // RGB output: nothing to say
    EXPECT_EQ(none.space, AVCOL_SPC_UNSPECIFIED);
    EXPECT_EQ(none.range, AVCOL_RANGE_UNSPECIFIED);
}

// Written where the file states no matrix, the pictures are made in the one a player takes for
// the output's size; where it states one (in the stream or the container), in the source's.
TEST(ColourDescription, MatrixIsTheOnePlayersReadWhereTheOutputWrites) {
    struct Case {
        const char* name;
        AVCodecID codec;
        const char* container;
        int width, height;
        int source_space, source_primaries;
        int written;
    };
    const Case cases[] = {
        {"HD into AVI's MPEG-4 at SD", AV_CODEC_ID_MPEG4, "avi", 640, 480, AVCOL_SPC_BT709, AVCOL_PRI_BT709, AVCOL_SPC_SMPTE170M},
        {"HD into FLV at SD", AV_CODEC_ID_FLV1, "flv", 640, 360, AVCOL_SPC_BT709, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_SMPTE170M},
        {"SD into WMV at HD", AV_CODEC_ID_WMV2, "asf", 1280, 720, AVCOL_SPC_SMPTE170M, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_BT709},
        {"SD into AVI at SD", AV_CODEC_ID_MPEG4, "avi", 640, 480, AVCOL_SPC_BT470BG, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_BT470BG},
        {"HD into H.264 in AVI at SD", AV_CODEC_ID_H264, "avi", 640, 480, AVCOL_SPC_BT709, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_BT709},
        {"HD into MPEG-2 at SD", AV_CODEC_ID_MPEG2VIDEO, "mpegts", 720, 576, AVCOL_SPC_BT709, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_BT709},
        {"HD into Matroska's MPEG-4 at SD", AV_CODEC_ID_MPEG4, "matroska", 640, 360, AVCOL_SPC_BT709, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_BT709},
        {"HD fully described into MP4's MPEG-4", AV_CODEC_ID_MPEG4, "mp4", 640, 360, AVCOL_SPC_BT709, AVCOL_PRI_BT709, AVCOL_SPC_BT709},
        {"HD of no primaries into MP4's MPEG-4", AV_CODEC_ID_MPEG4, "mp4", 640, 360, AVCOL_SPC_BT709, AVCOL_PRI_UNSPECIFIED, AVCOL_SPC_SMPTE170M},
        {"HD into Motion JPEG at HD", AV_CODEC_ID_MJPEG, "avi", 1280, 720, AVCOL_SPC_BT709, AVCOL_PRI_BT709, AVCOL_SPC_BT470BG},
    };
    for (const Case& c : cases) {
        VideoSourceParams source;
        source.pixel_format = AV_PIX_FMT_YUV420P;
        source.color_space = c.source_space;
        source.color_primaries = c.source_primaries;
        source.color_trc = c.source_primaries == AVCOL_PRI_BT709 ? AVCOL_TRC_BT709 : AVCOL_TRC_UNSPECIFIED;
        const OutputPictures where{c.codec, av_guess_format(c.container, nullptr, nullptr), c.width, c.height};
        ASSERT_NE(where.container, nullptr) << c.container;
        EXPECT_EQ(outputColours(source, AV_PIX_FMT_YUV420P, where).space, c.written) << c.name;
    }
}
