// Clips that differ joined with no format asked (Keep Original): the pictures are coded again in
// the leading clip's codec at the richest clip's rate, as its reference format gives, whatever
// the coder, never at the coder's own default (a fraction of a recording's, on which detail
// smears: x265's and libvpx's defaults spend a third of a phone clip's bits or less).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/real_camera_clip.h"

namespace join_keep_original_rate_test {
namespace {

using namespace kestrel::test;

std::string ffmpegClip(const TempDir& dir, const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> line = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    line.insert(line.end(), args.begin(), args.end());
    const std::string path = dir.file(name);
    makeByCommand(commandLine("ffmpeg", line), path);
    return path;
}

// A camera's detailed recording: MPEG-2 720x405 at 4.8 Mbit/s, groups of 12, fine texture under
// a moving grain, 2 s, no sound.
std::string cameraMpeg2(const TempDir& dir) {
    return ffmpegClip(dir, "camera.mpg",
                      {"-f", "lavfi", "-i", "testsrc2=size=720x406:rate=25:duration=2", "-vf",
                       "noise=c0s=40:c0f=u,noise=alls=3:allf=t,scale=720:405,format=yuv420p", "-c:v", "mpeg2video",
                       "-threads", "1", "-b:v", "4.8M", "-maxrate", "9.8M", "-bufsize", "1835008", "-g", "12", "-bf", "0",
                       "-an", "-f", "vob"});
}

// Phone-like clips, 480x270 at 25/s, 2 s, no sound, under a camera's moving grain, coded at
// 3 Mbit/s asked (x264 and libvpx in one pass spend more or less than that: 5.0 and 2.9).
const std::vector<std::string> kPhonePictures = {"-f", "lavfi", "-i", "testsrc2=size=480x270:rate=25:duration=2", "-vf",
                                                 "noise=alls=12:allf=t,format=yuv420p"};

std::string phoneClip(const TempDir& dir, const std::string& name, const std::vector<std::string>& coding) {
    std::vector<std::string> args = kPhonePictures;
    args.insert(args.end(), coding.begin(), coding.end());
    args.insert(args.end(), {"-b:v", "3M", "-an"});
    return ffmpegClip(dir, name, args);
}

std::string h264Phone(const TempDir& dir) { return phoneClip(dir, "phone.mp4", {"-c:v", "libx264", "-g", "50"}); }
std::string hevcPhone(const TempDir& dir) {
    return phoneClip(dir, "phone.mp4", {"-c:v", "libx265", "-tag:v", "hvc1", "-x265-params", "log-level=error"});
}
std::string vp9Phone(const TempDir& dir) {
    return phoneClip(dir, "phone.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8"});
}

// A recorder's MPEG-2 program stream of the phone's size, other pictures, 3.5 Mbit/s (its coder
// spends more than asked on its first pictures): the richest clip where it is joined.
std::string recorderMpeg2(const TempDir& dir) {
    return ffmpegClip(dir, "recorder.vob",
                      {"-f", "lavfi", "-i", "testsrc2=size=480x270:rate=25:duration=2", "-vf",
                       "hflip,noise=alls=10:allf=t,format=yuv420p", "-c:v", "mpeg2video", "-threads", "1", "-b:v", "3M",
                       "-maxrate", "9M", "-bufsize", "1835008", "-g", "12", "-an", "-f", "vob"});
}

std::string smallH264(const TempDir&) { return joinClips().silent; }  // H.264 320x240, 1 s

struct LeadCase {
    const char* name;
    std::string (*lead)(const TempDir&);
    std::string (*other)(const TempDir&);
    const char* extension;
    const char* codec_name;  // the lead's, which the joined file keeps
    // Whether each clip is shown as it is stored (its size the output's), so its part's pictures
    // can be measured against its own. The camera's odd height loses a line.
    bool lead_as_stored, other_as_stored;
};

void PrintTo(const LeadCase& c, std::ostream* os) { *os << c.name; }

const LeadCase kCases[] = {
    {"Mpeg2", cameraMpeg2, smallH264, "mpg", "mpeg2video", false, false},
    {"H264", h264Phone, recorderMpeg2, "mp4", "h264", true, true},
    {"Hevc", hevcPhone, recorderMpeg2, "mp4", "hevc", true, true},
    // libvpx's one-pass average spends two thirds of any rate asked on the recorder's pictures,
    // alone or joined (x265 and x264 all of it): the small clip follows the phone instead.
    {"Vp9", vp9Phone, smallH264, "webm", "vp9", true, false},
};

constexpr double kFps = 25;

double lengthS(const std::string& path) { return double(videoPacketSizes(path).size()) / kFps; }

// Each picture's PSNR, the joined file's frames [first, end) against the clip's first frames.
std::vector<double> psnrAgainstClipDb(const std::string& joined, int first, int end, const std::string& clip) {
    const FrameComparison compared =
        compareFrames(framesOf(joined, first, end), framesOf(clip, 0, end - first), {.min_psnr_db = 0, .min_ssim = 0});
    EXPECT_TRUE(compared.error.empty()) << compared.describe();
    std::vector<double> psnr_db;
    for (const FrameFigures& f : compared.frames) psnr_db.push_back(std::min(f.psnr_db, 99.0));
    return psnr_db;
}

double meanOf(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

class JoinLedByEachCodec : public ::testing::TestWithParam<LeadCase> {};

TEST_P(JoinLedByEachCodec, ClipsThatDifferAreCodedAtTheRichestClipsRate) {
    const LeadCase& c = GetParam();
    TempDir dir;
    const std::string lead = c.lead(dir);
    const std::string other = c.other(dir);
    const std::string output = dir.file(std::string("joined.") + c.extension);
    ASSERT_EQ(runJoin({{lead}, {other}}, output), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(streamField(output, "v", "codec_name"), c.codec_name);

    // Each part holds at least 80 % of its clip's bits, over the time it is shown.
    const double lead_s = lengthS(lead), other_s = lengthS(other);
    const double half_frame_s = 0.5 / kFps;
    const std::vector<std::pair<std::string, std::pair<double, double>>> parts = {
        {lead, {-half_frame_s, lead_s - half_frame_s}}, {other, {lead_s - half_frame_s, lead_s + other_s - half_frame_s}}};
    for (const auto& [clip, span] : parts) {
        const double clip_bits = double(videoBitsBetween(clip, -1, 1e9));
        ASSERT_GT(clip_bits, 0) << clip;
        const double part_bits = double(videoBitsBetween(output, span.first, span.second));
        EXPECT_GE(part_bits, 0.8 * clip_bits) << clip << "'s part: " << part_bits / clip_bits * 100 << " % of its bits";
    }

    // As good as the same join with the leading clip's rate named (its reference format ticked).
    // A part shown as its clip is stored is judged against the clip: within 2 dB of the reference
    // join over the part, no picture more than 3 dB under the reference join's same picture (two
    // codings of grain differ picture by picture more than either differs from its clip, and
    // x265's threads make its pictures vary from machine to machine). A part scaled to the
    // lead's size is judged against the reference join's pictures.
    const std::string reference = dir.file(std::string("reference.") + c.extension);
    void* job = prepareJoin({{lead}, {other}}, reference);
    ASSERT_GE(apiMediaJoinSetVideoBitrate(job, int32_t(double(videoBitsBetween(lead, -1, 1e9)) / lead_s / 1000)), 1);
    ASSERT_EQ(apiMediaJoinStart(job), 1);
    apiMediaJoinClose(job);
    EXPECT_EQ(videoPacketSizes(output).size(), videoPacketSizes(reference).size());
    const int lead_frames = int(std::lround(lead_s * kFps)), other_frames = int(std::lround(other_s * kFps));
    const struct {
        const std::string& clip;
        bool as_stored;
        int first, end;
    } shown[] = {{lead, c.lead_as_stored, 0, lead_frames}, {other, c.other_as_stored, lead_frames, lead_frames + other_frames}};
    for (const auto& part : shown) {
        if (!part.as_stored) {
            EXPECT_TRUE(framesMatch(framesOf(output, part.first, part.end), framesOf(reference, part.first, part.end),
                                    {.min_psnr_db = 33, .min_ssim = 0.9}))
                << part.clip << "'s part";
            continue;
        }
        const std::vector<double> kept_db = psnrAgainstClipDb(output, part.first, part.end, part.clip);
        const std::vector<double> reference_db = psnrAgainstClipDb(reference, part.first, part.end, part.clip);
        ASSERT_EQ(kept_db.size(), reference_db.size()) << part.clip;
        EXPECT_GE(meanOf(kept_db), meanOf(reference_db) - 2)
            << part.clip << "'s part: " << meanOf(kept_db) << " dB, the reference join's " << meanOf(reference_db);
        int under = 0, first_under = -1;
        for (size_t k = 0; k < kept_db.size(); ++k)
            if (kept_db[k] < reference_db[k] - 3 && under++ == 0) first_under = int(k);
        EXPECT_EQ(under, 0) << part.clip << "'s part: " << under << " pictures more than 3 dB under the reference join's, the first "
                            << first_under << " at " << (first_under >= 0 ? kept_db[first_under] : 0) << " dB against "
                            << (first_under >= 0 ? reference_db[first_under] : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LeadingCodecs, JoinLedByEachCodec, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LeadCase>& info) { return std::string(info.param.name); });

// Real camcorder footage, whose still detail generated pictures do not stand in for: a phone's
// HEVC of its first 1.2 s, then 1.44 s of the recording itself (MPEG-2 at 4.8 Mbit/s), each part
// with at least 80 % of its clip's bits (x265's own default gave them a sixth and an eighth).
TEST(JoinLedByHevcOfRealFootage, EachPartKeepsItsBits) {
    TempDir dir;
    const std::string camera = dir.file("city.mpg");
    std::string why;
    if (!realCameraClip(camera, &why)) GTEST_SKIP() << "the real camera clip cannot be had: " << why;
    const std::string phone = dir.file("phone.mp4"), recording = dir.file("recording.mpg");
    const std::vector<std::string> quiet = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    auto ffmpeg = [&](std::vector<std::string> args) {
        args.insert(args.begin(), quiet.begin(), quiet.end());
        std::string printed;
        ASSERT_EQ(runCommand(commandLine("ffmpeg", args), &printed), 0) << printed;
    };
    ffmpeg({"-i", camera, "-t", "1.2", "-vf", "scale=720:404", "-c:v", "libx265", "-b:v", "4.8M", "-tag:v", "hvc1",
            "-x265-params", "log-level=error", "-an", phone});
    ffmpeg({"-ss", "2.4", "-i", camera, "-t", "1.44", "-c", "copy", "-an", "-f", "vob", recording});  // whole groups of 12
    const std::string output = dir.file("joined.mp4");
    ASSERT_EQ(runJoin({{phone}, {recording}}, output), 1);
    EXPECT_TRUE(decodesCleanly(output));
    EXPECT_EQ(streamField(output, "v", "codec_name"), "hevc");
    const double phone_s = lengthS(phone), recording_s = lengthS(recording);
    const double half_frame_s = 0.5 / kFps;
    const double phone_bits = double(videoBitsBetween(phone, -1, 1e9)), recording_bits = double(videoBitsBetween(recording, -1, 1e9));
    const double phone_part = double(videoBitsBetween(output, -half_frame_s, phone_s - half_frame_s));
    const double recording_part = double(videoBitsBetween(output, phone_s - half_frame_s, phone_s + recording_s - half_frame_s));
    EXPECT_GE(phone_part, 0.8 * phone_bits) << phone_part / phone_bits * 100 << " % of the phone clip's bits";
    EXPECT_GE(recording_part, 0.8 * recording_bits) << recording_part / recording_bits * 100 << " % of the recording's bits";
}

}  // namespace
}  // namespace join_keep_original_rate_test
