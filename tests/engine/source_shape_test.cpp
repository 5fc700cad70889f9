// What a source shows, described once by the probe: the pixel shape, the rotation tag, a photo's
// EXIF orientation (mirrored ones too) and alpha, and the probe records sized from it.
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/timing/picture_intervals.h"
#include "engine/mediacore/media_core.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace kestrel::test {
namespace {

// A copy of a JPEG with an EXIF block whose only entry is the orientation.
void writeOrientedJpeg(const std::string& plain, const std::string& out, int orientation) {
    std::ifstream in(plain, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Little-endian TIFF header, one IFD entry: tag 0x0112, type SHORT, count 1, the value.
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                  static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
    std::string app1 = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const size_t length = app1.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + app1;
    std::ofstream(out, std::ios::binary) << jpeg.substr(0, 2) << segment << jpeg.substr(2);
}

struct Expected {
    int display_width, display_height;
    int rotation_deg;
    bool mirrored;
    bool has_alpha;
};

// The clockwise turn ffmpeg applies to show the file (its display matrix turns counter-clockwise).
int clockwiseTurnOf(const std::string& path) {
    const ProbedMedia probed = ffprobe(path);
    const ProbedStream* video = probed.firstOf("video");
    return video ? ((-video->rotation) % 360 + 360) % 360 : -1;
}

void expectShape(const std::string& path, const Expected& e) {
    SCOPED_TRACE(path);
    std::string error;
    const auto input = engine::MediaInput::open(path, &error);
    ASSERT_TRUE(input) << error;
    const engine::SourceShape shape = engine::describeSource(*input, input->bestVideoStream());
    EXPECT_EQ(shape.displayWidth(), e.display_width);
    EXPECT_EQ(shape.displayHeight(), e.display_height);
    EXPECT_EQ(shape.rotation_deg, e.rotation_deg);
    EXPECT_EQ(shape.mirrored, e.mirrored);
    EXPECT_EQ(shape.has_alpha, e.has_alpha);
}

TEST(SourceShape, DescribesWhatAPlayerShows) {
    TempDir dir;
    FixtureSpec turned;
    turned.duration_s = 0.4;
    turned.width = 160;
    turned.height = 96;
    turned.rotation_deg = 270;
    makeMedia(dir.file("turned.mp4"), turned);
    const int turn = clockwiseTurnOf(dir.file("turned.mp4"));
    ASSERT_TRUE(turn == 90 || turn == 270) << turn;
    expectShape(dir.file("turned.mp4"), {96, 160, turn, false, false});

    FixtureSpec pal = turned;
    pal.width = 720;
    pal.height = 576;
    pal.rotation_deg = 0;
    pal.sar = "16:11";
    makeMedia(dir.file("pal.mp4"), pal);
    expectShape(dir.file("pal.mp4"), {1047, 576, 0, false, false});

    makePicture(dir.file("plain.jpg"), 64, 48);
    const Expected photos[9] = {{},
                                {64, 48, 0, false, false},   {64, 48, 0, true, false},    {64, 48, 180, false, false},
                                {64, 48, 180, true, false},  {48, 64, 270, true, false},  {48, 64, 90, false, false},
                                {48, 64, 90, true, false},   {48, 64, 270, false, false}};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string path = dir.file("photo" + std::to_string(orientation) + ".jpg");
        writeOrientedJpeg(dir.file("plain.jpg"), path, orientation);
        expectShape(path, photos[orientation]);
    }

    ASSERT_EQ(runCommand("ffmpeg -v error -nostdin -f lavfi -i color=c=red@0.5:s=40x30,format=rgba -frames:v 1 '" +
                         dir.file("alpha.png") + "'"), 0);
    expectShape(dir.file("alpha.png"), {40, 30, 0, false, true});
}

TEST(SourceShape, ProbeRecordsGiveTheShownSize) {
    TempDir dir;
    FixtureSpec pal;
    pal.duration_s = 0.4;
    pal.width = 720;
    pal.height = 576;
    pal.sar = "16:11";
    pal.rotation_deg = 90;
    makeMedia(dir.file("pal.mp4"), pal);
    void* job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("pal.mp4").c_str()), 1);
    int32_t count = 1;
    MediaVideoInfo video{};
    ASSERT_GE(apiMediaConvertGetVideoStreamInfo(job, &count, &video), 1);
    apiMediaConvertClose(job);
    EXPECT_EQ(video.width, 576);
    EXPECT_EQ(video.height, 1047);
    EXPECT_EQ(video.rotation, clockwiseTurnOf(dir.file("pal.mp4")));
    EXPECT_NEAR(video.display_aspect, 576.0 / 1047.27, 0.001);
}

// The rate pictures are coded again at: the stated rate, never an average that holds and
// dropped pictures pull below it.
TEST(SourceShape, PicturesAreCodedAgainAtTheStatedRate) {
    struct Case {
        const char* what;
        AVRational stated, average, coded;
    } cases[] = {
        {"even", {25, 1}, {25, 1}, {25, 1}},
        {"NTSC averaged to a near fraction", {30000, 1001}, {2997, 100}, {30000, 1001}},
        {"phone dropping pictures", {30, 1}, {103, 4}, {30, 1}},
        {"screen recording", {60, 1}, {1932, 283}, {60, 1}},
        {"average clearly above", {25, 1}, {50, 1}, {50, 1}},
        {"a container's clock", {90000, 1}, {30, 1}, {30, 1}},
        {"no average", {24, 1}, {0, 1}, {24, 1}},
        {"no stated rate", {0, 1}, {15, 1}, {15, 1}},
        {"neither", {0, 0}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        const AVRational coded = engine::codingRate(c.stated, c.average);
        EXPECT_TRUE(coded.num == c.coded.num && coded.den == c.coded.den) << c.what << ": " << coded.num << "/" << coded.den;
    }
}

// A phone clip of variable rate (30 a second, pictures dropped, a stretch at 15): its probe
// records give the rate an output "as the source" is coded at, 30, not the average.
TEST(SourceShape, ProbeRecordsGiveAVariableRateSourcesStatedRate) {
    TempDir dir;
    FixtureSpec phone;
    phone.duration_s = 3;
    phone.frame_rate = "30";
    phone.extra_args = {"-vf", "select='if(between(n,30,59),not(mod(n,2)),not(eq(mod(n,37),36)))'", "-fps_mode", "vfr"};
    makeMedia(dir.file("phone.mp4"), phone);
    ASSERT_NE(ffprobe(dir.file("phone.mp4")).firstOf("video")->avg_frame_rate, "30/1");
    void* job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("phone.mp4").c_str()), 1);
    int32_t count = 1;
    MediaVideoInfo video{};
    ASSERT_GE(apiMediaConvertGetVideoStreamInfo(job, &count, &video), 1);
    apiMediaConvertClose(job);
    EXPECT_DOUBLE_EQ(video.frame_rate, 30.0);
}

// Picture times as a container stores them: each picture's time on its own clock, rounded to
// ticks of time_base.
std::vector<int64_t> storedTimes(const std::vector<double>& seconds, AVRational time_base) {
    std::vector<int64_t> times;
    for (const double t : seconds) times.push_back(std::llround(t * time_base.den / time_base.num));
    return times;
}

// Pictures `count` at `rate` a second from `from_s`.
void addRun(std::vector<double>& seconds, double from_s, int count, double rate) {
    for (int i = 0; i < count; ++i) seconds.push_back(from_s + i / rate);
}

// The rate of the grid pictures lie on: the smallest interval that recurs between them, whatever
// their holds, told within a container's rounding; none for times that only jitter round a rate.
TEST(PictureIntervals, TheSmallestRecurringIntervalGivesTheRate) {
    std::vector<double> held25, phone, ntsc, screen, stray, single;
    addRun(held25, 0, 75, 25);  // 25 a second, a 3 s hold, 25 a second again
    addRun(held25, 6.0, 50, 25);
    for (int n = 0; n < 120; ++n)  // 30 a second, one in 37 dropped, a second at 15
        if (n >= 60 && n < 90 ? n % 2 == 0 : n % 37 != 36) phone.push_back(n / 30.0);
    addRun(ntsc, 0, 150, 30000.0 / 1001);
    addRun(screen, 0, 30, 30);  // a burst at 30, a hold, a burst at 60, held pictures
    addRun(screen, 5.0, 30, 60);
    for (const double t : {8.0, 9.0, 10.0, 14.5}) screen.push_back(t);
    addRun(stray, 0, 100, 25);
    stray.push_back(1.001);  // one picture a millisecond after another
    single = {0.0, 0.5};
    std::vector<double> jitter;  // a webcam's 30 a second, each picture up to 5 ms off
    for (int n = 0; n < 150; ++n) jitter.push_back(n / 30.0 + 0.005 * ((n * 7) % 5 - 2) / 2);
    struct Case {
        const char* what;
        std::vector<double> seconds;
        AVRational time_base, rate;
    } cases[] = {
        {"25 with a hold, in milliseconds", held25, {1, 1000}, {25, 1}},
        {"25 with a hold, in an MP4's ticks", held25, {1, 12800}, {25, 1}},
        {"a phone's 30 with dropped pictures", phone, {1, 1000}, {30, 1}},
        {"29.97 in milliseconds", ntsc, {1, 1000}, {30000, 1001}},
        {"a screen recording's bursts", screen, {1, 1000}, {60, 1}},
        {"a stray time", stray, {1, 1000}, {25, 1}},
        {"two pictures", single, {1, 1000}, {0, 1}},
        {"times that jitter", jitter, {1, 1000}, {0, 1}},
    };
    for (const Case& c : cases) {
        const AVRational rate = engine::gridPictureRate(storedTimes(c.seconds, c.time_base), c.time_base);
        EXPECT_EQ(av_cmp_q(rate, c.rate), 0) << c.what << ": " << rate.num << "/" << rate.den;
    }
}

// Variable-rate MP4s copied into Matroska state their average as their rate (and as every
// picture's length): their pictures are coded again at the rate they come at, as from the MP4.
// A Matroska file that states a real rate and the MP4s keep theirs.
TEST(SourceShape, ACopyIntoMatroskaIsCodedAgainAtItsPicturesRate) {
    TempDir dir;
    makeMedia(dir.file("even.mkv"), FixtureSpec{});
    struct Case {
        std::string path;
        AVRational coding_rate;
        bool variable_rate;
    } cases[] = {
        {matrixFile("phone_vfr_mkv_copy"), {30, 1}, true},
        {matrixFile("screen_recording_mkv_copy"), {60, 1}, true},
        {matrixFile("phone_vfr"), {30, 1}, true},
        {matrixFile("screen_recording_mp4"), {60, 1}, true},
        {dir.file("even.mkv"), {25, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto input = engine::MediaInput::open(c.path);
        ASSERT_TRUE(input);
        const engine::SourceShape shape = engine::describeSource(*input, input->bestVideoStream());
        EXPECT_EQ(av_cmp_q(shape.coding_rate, c.coding_rate), 0) << shape.coding_rate.num << "/" << shape.coding_rate.den;
        EXPECT_EQ(shape.variable_rate, c.variable_rate);
    }
}

}  // namespace
}  // namespace kestrel::test
