// The reverse encoder's "Original" on HDR clips as phones record them (10-bit HEVC in MP4,
// BT.2020, PQ with its HDR10 data, or HLG): coded again as the source, it keeps the 10 bits, the
// colour description, the HDR10 data and the 'hvc1' sample entry, and its pictures show right
// once an HDR player maps them to SDR.
#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/editing/rdve.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

using namespace kestrel::test;

namespace reverse_hdr_test {
namespace {

// The engine's own chain to BT.709 SDR for the clip's description.
std::string reversedClipToSdr(const std::string& name) {
    kestrel::engine::VideoSourceParams source;
    source.pixel_format = AV_PIX_FMT_YUV420P10LE;
    source.color_space = AVCOL_SPC_BT2020_NCL;
    source.color_range = AVCOL_RANGE_MPEG;
    source.color_primaries = AVCOL_PRI_BT2020;
    source.color_trc = hdrClipTransfer(name) == "smpte2084" ? AVCOL_TRC_SMPTE2084 : AVCOL_TRC_ARIB_STD_B67;
    return kestrel::engine::sdrFromHdrFilter(source);
}

class ReverseHdr : public ::testing::TestWithParam<std::string> {};

TEST_P(ReverseHdr, OriginalKeepsDepthColoursAndHdr10Data) {
    TempDir dir;
    const std::string source = hdrClipIn(dir, GetParam());
    const std::string out = dir.file("reversed.mp4");
    void* reverse = rdVEMediaReverseCreate();
    rdVEMediaReverseSetInputFile(reverse, source.c_str());
    rdVEMediaReverseSetOutputPath(reverse, out.c_str());
    rdVEMediaReverseSetAudioMode(reverse, 1);
    EXPECT_EQ(rdVEMediaReverseSetKeepSourceCoding(reverse, 1), 1);
    const int rc = rdVEMediaReverseEncode(reverse);
    rdVEMediaReverseClose(reverse);
    ASSERT_EQ(rc, 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_EQ(hdrKeptFaults(out, GetParam(), reversedClipToSdr(GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Clips, ReverseHdr, ::testing::ValuesIn(hdrClipNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace reverse_hdr_test
