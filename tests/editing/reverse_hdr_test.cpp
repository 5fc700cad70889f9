// The reverse encoder's "Original" on HDR clips as phones record them (10-bit HEVC in MP4,
// BT.2020, PQ with its HDR10 data, or HLG): coded again as the source, it keeps the 10 bits, the
// colour description, the HDR10 data and the 'hvc1' sample entry, and its pictures show right
// once an HDR player maps them to SDR.
#include "engine/editing/rdve.h"
#include "tests/support/hdr_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace kestrel::test;

namespace reverse_hdr_test {
namespace {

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
    EXPECT_EQ(hdrKeptFaults(out, GetParam(), hdrClipToSdrFilter(GetParam())), "");
}

INSTANTIATE_TEST_SUITE_P(Clips, ReverseHdr, ::testing::ValuesIn(hdrClipNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace reverse_hdr_test
