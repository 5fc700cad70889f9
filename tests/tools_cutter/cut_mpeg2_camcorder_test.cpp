// Keep-original cuts of MPEG-2 as camcorders and DVDs write it: a stream whose sequence header
// states a VBV buffer far smaller than its rate needs (49,152 bits at 5 Mbit/s), an interlaced
// NTSC recording at a variable rate under a 9 Mbit/s ceiling, and a DVD's .vob, also under the
// other names the open panels accept for program streams (a file is what it holds). Every cut
// the cutters make (one range kept, ranges merged, a range removed, the whole file) is written,
// holds exactly the pictures of its ranges, stays MPEG-2 at the source's size, pixel shape and
// field order, keeps at least 80 % of the source's bit rate and its AC-3 sound, and copies the
// groups of pictures that lie inside a range.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "session/export/cut/cut_jobs.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"
#include "tests/tools_cutter/cut_test_helpers.h"

namespace cut_mpeg2_camcorder_test {

using namespace kestrel::session;
using namespace kestrel::test;

namespace {

// 4 s of 720x480 at 30000/1001, pixels of 32:27, interlaced top field first, groups of 15 with
// two B-frames, about 5.6 Mbit/s under a 9 Mbit/s ceiling, AC-3 sound.
std::string ntscCamcorder(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=s=720x480:r=30000/1001:d=4 -f lavfi -i "
        "sine=f=440:d=4:sample_rate=48000 -vf setsar=32/27 -c:v mpeg2video -b:v 5800k -maxrate 9M -bufsize 1835008 "
        "-g 15 -bf 2 -flags +ilme+ildct -top 1 -c:a ac3 -f vob";
    const std::string path = dir.file("camcorder.MOD");
    makeByCommand(command, path);
    return path;
}

// 3 s of 720x576 at 25 a second, pixels of 64:45, interlaced top field first, groups of 12 with
// two B-frames, at a steady 5 Mbit/s, AC-3 sound: some of its packets end one picture and start
// the next, which then comes without a presentation time.
std::string palCamcorder(const TempDir& dir) {
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=1024x576:rate=25:duration=3 -f lavfi -i "
        "sine=f=440:d=3:sample_rate=48000 -vf scale=720:576,setsar=64/45 -c:v mpeg2video -threads 1 -b:v 5M -maxrate 5M "
        "-bufsize 1835008 -bf 2 -g 12 -flags +ildct+ilme -top 1 -c:a ac3 -b:a 192k -f vob";
    const std::string path = dir.file("camcorder.mpg");
    makeByCommand(command, path);
    return path;
}

struct Source {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    double fps;
    int frames;
    const char* extension = "mpg";  // the source's, which the cutters keep where it can be written
};

struct Cut {
    const char* name;
    QList<CutRange> ranges;  // as the cutter hands them to its job
};

struct Case {
    Source source;
    Cut cut;
};

// The pictures a range keeps: those shown from its start up to its end, counted from the first.
std::vector<int> framesOfRanges(const QList<CutRange>& ranges, double fps, int frames) {
    std::vector<int> wanted;
    for (const CutRange& r : ranges) {
        if (r.wholeFile()) {
            for (int f = 0; f < frames; ++f) wanted.push_back(f);
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            const double shown_us = f * 1e6 / fps;
            if (shown_us >= double(r.start_us) - 1000 && shown_us < double(r.stop_us) - 1000) wanted.push_back(f);
        }
    }
    return wanted;
}

class Mpeg2CamcorderCut : public ::testing::TestWithParam<Case> {};

TEST_P(Mpeg2CamcorderCut, KeepsTheSourcesCodingRateAndPicturesAndCopiesWholeGroups) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string source = c.source.make(dir);
    const std::string out =
        cutter::cutToOneFile(source, c.cut.ranges, {QString::fromStdString(dir.file("out")), "cut", c.source.extension});
    ASSERT_FALSE(out.empty());

    EXPECT_TRUE(decodesCleanly(out));
    // The NTSC program stream's kept cut declares 2.272 s of sound that decodes 2.400 s: a
    // program stream stores no length, and ffprobe estimates a stream's from its last packet's
    // time plus one sound frame, where the muxer packs several AC-3 frames (32 ms each) into
    // that packet. The source itself declares 3.904 s of sound that decodes 4.000 s (its last
    // packet, at 4.400 s, holds frames up to 4.528 s). Its sound is judged by what it decodes;
    // its picture by what it declares.
    const bool soundLengthEstimated = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                          .find("NtscInterlacedKept") != std::string::npos;
    if (!soundLengthEstimated) {
        EXPECT_TRUE(declaredLengthIsDecoded(out));
    } else {
        const LengthCheck lengths = checkDeclaredLength(out);
        EXPECT_TRUE(lengths.error.empty()) << lengths.error;
        for (const StreamLength& stream : lengths.streams)
            if (stream.type == "video") { EXPECT_TRUE(stream.fits(lengths.tolerance_s)) << lengths.describe(); }
    }
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order"})
        EXPECT_EQ(cutter::streamField(out, "v", field), cutter::streamField(source, "v", field)) << field;
    for (const char* field : {"codec_name", "sample_rate", "channels"})
        EXPECT_EQ(cutter::streamField(out, "a", field), cutter::streamField(source, "a", field)) << "sound " << field;
    const std::vector<int> wanted = framesOfRanges(c.cut.ranges, c.source.fps, c.source.frames);
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, source), wanted));
    // Copied or coded again, every picture is the source's own, near enough.
    CompareOptions quality;
    quality.min_psnr_db = 35;
    int at = 0;
    for (size_t i = 1; i <= wanted.size(); ++i) {
        if (i < wanted.size() && wanted[i] == wanted[i - 1] + 1) continue;
        const int first = wanted[size_t(at)], count = int(i) - at;
        EXPECT_TRUE(framesMatch(framesOf(out, at, at + count), framesOf(source, first, first + count), quality));
        at = int(i);
    }
    EXPECT_GE(videoBitRateOver(out, int(wanted.size()), c.source.fps),
              0.8 * videoBitRateOver(source, c.source.frames, c.source.fps));

    // Each range's whole groups are copied: their pictures decode to the source's own.
    const QSet<QString> source_pictures = videoPictureHashes(source);
    const QSet<QString> out_pictures = videoPictureHashes(out);
    const int copied = int((source_pictures & out_pictures).size());
    const int group = c.source.fps > 26 ? 15 : 12;
    int whole_groups_pictures = 0;
    for (const CutRange& r : c.cut.ranges) {
        const int64_t length_us = r.wholeFile() ? int64_t(c.source.frames * 1e6 / c.source.fps) : r.lengthUs();
        // A range of L pictures holds at least L - 2 * group - 1 pictures of whole groups (less
        // the open groups' leading B-frames, coded again with the head).
        const int pictures = int(double(length_us) * c.source.fps / 1e6);
        whole_groups_pictures += std::max(0, pictures - 2 * group - 2);
    }
    EXPECT_GE(copied, whole_groups_pictures) << copied << " of " << out_pictures.size() << " pictures copied";
}

const Source kSmallBuffer{"SmallStatedBuffer", [](const TempDir& dir) { return matrixFileIn(dir, "mpeg2_small_vbv"); },
                          25, 75};
const Source kNtsc{"NtscInterlaced", ntscCamcorder, 30000.0 / 1001, 120};
const Source kPal{"PalInterlaced", palCamcorder, 25, 75};
const Source kDvd{"DvdVob", [](const TempDir& dir) { return matrixFileIn(dir, "dvd_vob"); }, 25, 75, "vob"};

// The DVD's bytes under another name the open panels accept for a program stream.
Source dvdNamed(const char* name, const char* extension) {
    return {name,
            [extension](const TempDir& dir) {
                const std::string path = dir.file(std::string("dvd.") + extension);
                copyCachedFixture(matrixFile("dvd_vob"), path);
                return path;
            },
            25, 75, extension};
}

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const Source& s : {kSmallBuffer, kNtsc}) {
        // Ends inside groups, as typed in the easy cutter or set in the batch cutter.
        all.push_back({s, {"Kept", {{300'000, 2'700'000}}}});
        // The easy cutter's merge and the batch cutter's remove mode (1.0-1.9 s removed).
        all.push_back({s, {"Merged", {{200'000, 1'100'000}, {1'500'000, 2'900'000}}}});
        all.push_back({s, {"Removed", piecesOutside({1'000'000, 1'900'000}, int64_t(s.frames * 1e6 / s.fps))}});
    }
    all.push_back({kPal, {"Kept", {{300'000, 2'700'000}}}});
    // The batch cutter's file with no range set.
    all.push_back({kSmallBuffer, {"WholeFile", {CutRange{}}}});
    all.push_back({kDvd, {"Kept", {{300'000, 2'700'000}}}});
    all.push_back({kDvd, {"Merged", {{200'000, 1'100'000}, {1'500'000, 2'900'000}}}});
    all.push_back({kDvd, {"Removed", piecesOutside({1'000'000, 1'900'000}, 3'000'000)}});
    all.push_back({kDvd, {"WholeFile", {CutRange{}}}});
    // Under a name FFmpeg writes as an MPEG-1 system stream, and under one it writes no file of.
    for (const Source& named : {dvdNamed("DvdNamedMpeg", "mpeg"), dvdNamed("DvdNamedMod", "MOD")})
        all.push_back({named, {"Merged", {{200'000, 1'100'000}, {1'500'000, 2'900'000}}}});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cuts, Mpeg2CamcorderCut, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.source.name) + info.param.cut.name; });

}  // namespace

}  // namespace cut_mpeg2_camcorder_test
