// MPEG-2 coded again keeps what the source is: ranges merged with every picture coded again, and
// ranges of a DVD held in Matroska removed or merged, come out in the source's codec, stored size,
// pixel shape, fields in their order and about its rate, and the Matroska ranges copy their whole
// groups. Key pictures coded again are as good as the pictures around them, and a speed change
// writes a rate an MPEG-2 header states with every picture at its time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/graph/effect_chains.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/real_camera_clip.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

struct Range {
    double start_s, end_s;
};

// The ranges joined into `output` as the cutters join them: no codec named, every picture coded
// again where re_encode is ticked.
int32_t joinRanges(const std::string& source, const std::vector<Range>& ranges, const std::string& output, bool re_encode) {
    void* job = apiMediaJoinCreate();
    if (!job) return -100;
    for (const Range& r : ranges)
        EXPECT_GE(apiMediaJoinAddMediaClip(job, source.c_str(), int64_t(r.start_s * 1e6), int64_t(r.end_s * 1e6)), 1);
    if (re_encode) { EXPECT_GE(apiMediaJoinSetForceEncode(job, 1), 1); }
    EXPECT_GE(apiMediaJoinSetOutputPath(job, output.c_str()), 1);
    const int32_t result = apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    return result;
}

std::string printedBy(const std::string& program, const std::vector<std::string>& args) {
    std::string printed;
    runCommand(commandLine(program, args), &printed);
    return printed;
}

// What ffmpeg's idet finds the pictures to be over the whole file: "tff", "bff" or "progressive",
// whichever most pictures are.
std::string idetVerdict(const std::string& path) {
    const FieldCounts counts = countFields(path);
    if (!counts.error.empty()) return "none: " + counts.error;
    if (counts.top_first > counts.bottom_first && counts.top_first > counts.progressive) return "tff";
    if (counts.bottom_first > counts.top_first && counts.bottom_first > counts.progressive) return "bff";
    return "progressive";
}

// The output keeps the source's codec, stored size, pixel shape and fields in their order (as
// stated and as idet sees them), and at least 70% of its rate.
void expectCodedAsTheSource(const std::string& output, const std::string& source, double fps) {
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order"})
        EXPECT_EQ(streamField(output, "v", field), streamField(source, "v", field)) << field;
    EXPECT_EQ(idetVerdict(output), idetVerdict(source));
    EXPECT_GE(videoBitRate(output, fps), 0.7 * videoBitRate(source, fps));
}

// The source frames the ranges hold, in order.
std::vector<int> framesOfRanges(const std::string& source, const std::vector<Range>& ranges) {
    std::vector<int> wanted;
    const std::vector<double> times = videoFrameTimes(source);
    for (const Range& r : ranges) {
        const auto [first, end] = framesInRange(times, r.start_s, r.end_s);
        for (int f = first; f < end; ++f) wanted.push_back(f);
    }
    return wanted;
}

// How many pictures of the ranges' whole groups are copied as they are: those shown from a
// range's first key picture up to its last, less the two B-pictures before that last one
// (decoded after it) and the first key picture itself (its group header marks the cut).
int picturesInWholeGroups(const std::string& source, const std::vector<Range>& ranges) {
    std::vector<std::pair<double, bool>> shown;  // time, key picture
    std::istringstream lines(printedBy("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "frame=best_effort_timestamp_time,key_frame", "-of", "csv=p=0", source}));
    for (std::string line; std::getline(lines, line);) {
        double time = 0;
        int key = 0;
        if (std::sscanf(line.c_str(), "%d,%lf", &key, &time) == 2) shown.emplace_back(time, key != 0);
    }
    int whole = 0;
    for (const Range& r : ranges) {
        std::vector<double> keys;
        for (const auto& [time, key] : shown)
            if (key && time >= r.start_s && time <= r.end_s) keys.push_back(time);
        if (keys.size() < 2) continue;
        for (const auto& [time, key] : shown) whole += time >= keys.front() && time < keys.back() ? 1 : 0;
        whole -= 3;
    }
    return whole;
}

struct Mpeg2Row {
    const char* row;
    const char* extension;  // the file's own, or the same bytes named .mpg
};

void PrintTo(const Mpeg2Row& r, std::ostream* out) { *out << r.row << "_" << r.extension; }

const Mpeg2Row kRows[] = {{"dvd_vob", "vob"}, {"ntsc_dvd_vob", "mpg"}};

class Mpeg2CodedAgain : public ::testing::TestWithParam<Mpeg2Row> {};

TEST_P(Mpeg2CodedAgain, MergedWithReEncodeKeepsTheSourcesCoding) {
    const Mpeg2Row& c = GetParam();
    TempDir dir;
    const MatrixRow& row = matrixRow(c.row);
    const std::string source = dir.file(std::string("source.") + c.extension);
    copyCachedFixture(matrixFile(c.row), source);
    const std::vector<Range> ranges{{0.4, 1.2}, {1.6, 2.6}};
    const std::string output = dir.file(std::string("merged.") + c.extension);
    ASSERT_EQ(joinRanges(source, ranges, output, true), 1);
    EXPECT_TRUE(decodesCleanly(output));
    expectCodedAsTheSource(output, source, row.fps);
    EXPECT_TRUE(showsSourceSequence(mapFrames(output, matrixReference(c.row)), framesOfRanges(source, ranges)));
}

// A DVD copied into Matroska as it is (ffmpeg -c copy), its ranges removed or merged with Keep
// Original: each range's whole groups copied, the pictures around its edges coded as the source.
TEST_P(Mpeg2CodedAgain, MatroskaRangesCopyTheirGroupsAndCodeTheEdgesAsTheSource) {
    const Mpeg2Row& c = GetParam();
    TempDir dir;
    const MatrixRow& row = matrixRow(c.row);
    const std::string source = dir.file("source.mkv");
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-fflags", "+genpts", "-i",
                                         matrixFile(c.row), "-map", "0", "-c", "copy"}),
                  source);
    const double length_s = row.duration_s;
    // Removing 1.3-1.7 s keeps the two pieces around it; the merge takes two ranges.
    const std::vector<std::pair<const char*, std::vector<Range>>> cases{{"removed", {{0, 1.3}, {1.7, length_s}}},
                                                                        {"merged", {{0.3, 1.3}, {1.7, 2.9}}}};
    const QSet<QString> source_packets = videoPacketHashes(source);
    for (const auto& [what, ranges] : cases) {
        SCOPED_TRACE(what);
        const std::string output = dir.file(std::string(what) + ".mkv");
        ASSERT_EQ(joinRanges(source, ranges, output, false), 1);
        EXPECT_TRUE(decodesCleanly(output));
        expectCodedAsTheSource(output, source, row.fps);
        const std::vector<int> wanted = framesOfRanges(source, ranges);
        EXPECT_TRUE(showsSourceSequence(mapFrames(output, matrixReference(c.row)), wanted));
        // The pictures of the ranges' whole groups are copied.
        const QSet<QString> copied = videoPacketHashes(output) & source_packets;
        const int whole = picturesInWholeGroups(source, ranges);
        EXPECT_GT(whole, 20);
        EXPECT_GE(copied.size(), whole) << copied.size() << " of " << wanted.size() << " copied";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Mpeg2CodedAgain, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.row) + "_" + info.param.extension; });

// A camera's detailed recording as it stores it: MPEG-2 720x405, groups of 12 I and P pictures
// at 4.8 Mbit/s, no sound, 6 s. Fine texture that stays (the scene) under a grain that moves:
// its key pictures cost three times the others.
void makeCameraRecording(const std::string& path) {
    makeByCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "testsrc2=size=720x406:rate=25:duration=6", "-vf",
                                         "noise=c0s=40:c0f=u,noise=alls=3:allf=t,scale=720:405,format=yuv420p", "-c:v",
                                         "mpeg2video", "-threads", "1", "-b:v", "4.8M", "-maxrate", "9.8M", "-bufsize",
                                         "1835008", "-g", "12", "-bf", "0", "-an", "-f", "vob"}),
                  path);
}

constexpr int32_t kSepiaEffect = 2;
constexpr const char* kSepiaFilter = "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131";

// The source through ffmpeg's own filter as the oracle decodes it, with no lossless file between:
// its pictures pass through the packed RGB such a file held them in, so they are the same to the bit.
FrameSource sepiaOf(const std::string& source) {
    FrameSource sepia(source);
    sepia.filter = std::string(kSepiaFilter) + ",format=bgr0";
    return sepia;
}

// Keep Original with an edit codes every picture again: the key pictures, which the rate must
// give room, are as good as the others.
TEST(Mpeg2CodedAgain, KeyPicturesAsGoodAsTheOthers) {
    TempDir dir;
    const std::string source = dir.file("camera.mpg");
    makeCameraRecording(source);
    engine::registerImageEffect(kSepiaEffect, kSepiaFilter);
    const std::string output = dir.file("sepia.mpg");
    ASSERT_EQ(runConvert(source, output, [](void* job) { ASSERT_GE(apiMediaConvertAddImageEffect(job, kSepiaEffect), 1); }), 1);
    FrameSource expected = sepiaOf(source);
    CompareOptions loose;
    loose.min_psnr_db = 20;
    loose.min_ssim = 0.5;
    const FrameComparison compared = compareFrames(output, expected, loose);
    ASSERT_TRUE(compared.ok()) << compared.describe();
    double sum = 0;
    for (const FrameFigures& f : compared.frames) sum += f.psnr_db;
    const double mean = sum / double(compared.frames.size());
    for (const FrameFigures& f : compared.frames)
        EXPECT_GE(f.psnr_db, mean - 3) << "picture " << f.frame << " at " << f.psnr_db << " dB, the pictures' mean " << mean;
}

// The numbers of the key pictures of a stream whose pictures are stored in the order shown.
std::vector<int> keyPictures(const std::string& path) {
    std::string printed;
    EXPECT_EQ(runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of",
                                                 "csv=p=0", path}),
                         &printed),
              0)
        << printed;
    std::vector<int> keys;
    std::istringstream lines(printed);
    int picture = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        if (line[0] == 'K') keys.push_back(picture);
        ++picture;
    }
    return keys;
}

// The mean PSNR of the compared pictures by their place after the key picture that starts their
// group (0: the key picture itself).
std::vector<double> meanByPlaceInGroup(const FrameComparison& compared, const std::vector<int>& keys) {
    std::vector<double> sums, counts;
    int key = -1;
    for (const FrameFigures& f : compared.frames) {
        if (std::find(keys.begin(), keys.end(), f.frame) != keys.end()) key = f.frame;
        if (key < 0) continue;
        const size_t place = size_t(f.frame - key);
        if (place >= sums.size()) {
            sums.resize(place + 1, 0);
            counts.resize(place + 1, 0);
        }
        sums[place] += f.psnr_db;
        counts[place] += 1;
    }
    std::vector<double> means;
    for (size_t place = 0; place < sums.size(); ++place) means.push_back(sums[place] / counts[place]);
    return means;
}

// Real footage coded again holds its quality through each group as ffmpeg's own MPEG-2 does at
// the same rate: no picture (the one after a key picture least of all) more than 1 dB under
// the worst of ffmpeg's, and not bought with more bits; its groups shaped as ffmpeg's, the key
// picture's bits not taken from the pictures after it.
TEST(Mpeg2CodedAgain, RealFootageKeepsItsQualityThroughEachGroupAsFfmpegDoesAtItsRate) {
    TempDir dir;
    const std::string source = dir.file("city.mpg");
    std::string why;
    if (!realCameraClip(source, &why)) GTEST_SKIP() << "the real camera clip cannot be had: " << why;
    engine::registerImageEffect(kSepiaEffect, kSepiaFilter);
    const std::string output = dir.file("sepia.mpg");
    ASSERT_EQ(runConvert(source, output, [](void* job) { ASSERT_GE(apiMediaConvertAddImageEffect(job, kSepiaEffect), 1); }), 1);
    FrameSource expected = sepiaOf(source);
    const double rate = videoBitRate(source, 25);
    const std::string theirs = dir.file("ffmpeg.mpg");
    std::string printed;
    ASSERT_EQ(runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source, "-vf",
                                                kSepiaFilter, "-c:v", "mpeg2video", "-b:v", std::to_string(int64_t(rate)),
                                                "-maxrate", "9.8M", "-bufsize", "1835008", "-g", "12", "-bf", "0", "-an", theirs}),
                         &printed),
              0)
        << printed;
    CompareOptions loose;
    loose.min_psnr_db = 20;
    loose.min_ssim = 0.5;
    const FrameComparison ours = compareFrames(output, expected, loose);
    ASSERT_TRUE(ours.ok()) << ours.describe();
    const FrameComparison yardstick = compareFrames(theirs, expected, loose);
    ASSERT_TRUE(yardstick.ok()) << yardstick.describe();
    const double worst = yardstick.lowest_psnr.psnr_db;
    for (const FrameFigures& f : ours.frames)
        EXPECT_GE(f.psnr_db, worst - 1) << "picture " << f.frame << " at " << f.psnr_db << " dB; ffmpeg's worst at the same rate "
                                        << worst << " dB (picture " << yardstick.lowest_psnr.frame << ")";
    EXPECT_LE(videoBitRate(output, 25), 1.05 * videoBitRate(theirs, 25));
    // The groups shaped as ffmpeg's: at each place in a group the pictures are on average within
    // 0.5 dB of ffmpeg's at that place. A key picture better than ffmpeg's is paid for by the
    // pictures after it.
    const std::vector<double> by_place = meanByPlaceInGroup(ours, keyPictures(output));
    const std::vector<double> theirs_by_place = meanByPlaceInGroup(yardstick, keyPictures(theirs));
    ASSERT_GE(by_place.size(), 12u);
    ASSERT_GE(theirs_by_place.size(), 12u);
    for (size_t place = 0; place < 12; ++place)
        EXPECT_NEAR(by_place[place], theirs_by_place[place], 0.5)
            << "the pictures " << place << " after a key picture (0: the key pictures) at " << by_place[place]
            << " dB on average; ffmpeg's at " << theirs_by_place[place] << " dB";
}

// Speed 1.5 on a 25/s recording shows 37.5 pictures a second, which MPEG-2 cannot state: the
// output runs at 50/s, each picture repeated as its time asks, none lost.
TEST(Mpeg2CodedAgain, SpeedChangeWritesARateTheHeaderStatesWithEveryPictureAtItsTime) {
    TempDir dir;
    const std::string source = matrixFileIn(dir, "dvd_vob");
    const std::string output = dir.file("fast.vob");
    ASSERT_EQ(runConvert(source, output, [](void* job) { ASSERT_GE(apiMediaConvertSetSpeed(job, 1.5), 1); }), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(streamField(output, "v", "r_frame_rate"), "50/1");
    // Output picture k, shown from k/50 s, shows the source picture due by then within half an
    // output picture: source picture j is due at j/37.5 s.
    const FrameMapping mapped = mapFrames(output, matrixReference("dvd_vob"));
    const int source_frames = matrixRow("dvd_vob").frames;
    std::vector<int> wanted;
    for (int k = 0; (6 * k + 3) / 8 < source_frames; ++k) wanted.push_back((6 * k + 3) / 8);
    EXPECT_TRUE(showsSourceSequence(mapped, wanted));
}

}  // namespace
}  // namespace kestrel::test
