// Reversed sound stays with its reversed pictures. The source's picture turns light or dark at
// known moments and a click sounds at each of them; reversed with its sound reversed, each click
// is heard within 10 ms of the picture change it came with, near both ends of the output and
// between them, and as far from it as in the source, the other way. Sources as recorders write
// them: a screen recording (VP9 at a variable rate on 1 ms stamps, Opus whose pre-skip starts its
// packets before the pictures), whole and a range of it, and an MP4 (AAC behind its priming
// samples).
#include "session/export/reverse/reverse_job.h"

#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/decoded_frames.h"
#include "tests/support/oracle/display_runs.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace kt = kestrel::test;
using namespace kestrel::session;

// Named: the folder's tests are compiled a few to a unit.
namespace reverse_sound_placement {

// When the picture changes (s, on the source's own clock): light from the first to the second,
// from the third to the fourth, and from the fifth to the sixth.
constexpr double kEventsS[] = {0.2, 0.5, 1.0, 1.5, 2.0, 2.3};
// The sound outlasts the pictures by part of a picture, as recorders stop: the whole file's
// reversed pictures then fall between the ticks of the output's picture rate.
constexpr double kPicturesS = 2.4, kSoundS = 2.416;
constexpr double kMostOffS = 0.010;
// How far each click may be from where the source's own placement, mirrored, puts it.
constexpr double kMirroredOffS = 0.003;

// The picture's light spans and the clicks (2 ms of 3 kHz centred on each change), as lavfi
// expressions of t.
std::string lightSpans() {
    std::string spans;
    for (size_t i = 0; i + 1 < std::size(kEventsS); i += 2) {
        char span[64];
        std::snprintf(span, sizeof span, "%sbetween(t,%.3f,%.3f)", spans.empty() ? "" : "+", kEventsS[i] - 0.001,
                      kEventsS[i + 1] - 0.001);
        spans += span;
    }
    return spans;
}

std::string clicks() {
    std::string spans;
    for (const double t : kEventsS) {
        char span[64];
        std::snprintf(span, sizeof span, "%sbetween(t,%.4f,%.4f)", spans.empty() ? "" : "+", t - 0.001, t + 0.001);
        spans += span;
    }
    return "0.8*sin(2*PI*3000*t)*(" + spans + ")";
}

struct PlacementCase {
    const char* name;
    const char* extension;
    const char* codecs;
    int64_t start_us = 0, end_us = 0;  // the range reversed; 0, 0: the whole file
};

const PlacementCase kCases[] = {
    {"opus_webm_screen_recording", "webm", "-c:v libvpx-vp9 -b:v 300k -g 240 -c:a libopus -b:a 96k"},
    {"opus_webm_range", "webm", "-c:v libvpx-vp9 -b:v 300k -g 240 -c:a libopus -b:a 96k", 100000, 2380000},
    {"aac_mp4", "mp4", "-c:v libx264 -preset veryfast -g 30 -c:a aac -b:a 128k"},
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// Pictures at 30 a second, two of every ten left out (each change falls on a kept one).
std::string makeSource(kt::TempDir& dir, const PlacementCase& c) {
    const std::string path = dir.file(std::string("source.") + c.extension);
    char lengths[64];
    std::snprintf(lengths, sizeof lengths, "%.3f", kPicturesS);
    const std::string pictures_s = lengths;
    std::snprintf(lengths, sizeof lengths, "%.3f", kSoundS);
    const std::string sound_s = lengths;
    kt::makeByCommand("ffmpeg -v error -y -f lavfi -i \"color=c=0x202020:s=160x120:r=30:d=" + pictures_s +
                          ",drawbox=c=0xe0e0e0:t=fill:enable='" + lightSpans() +
                          "',select='not(between(mod(n\\,10)\\,7\\,8))'\" -f lavfi -i \"aevalsrc='" + clicks() +
                          "':s=48000:d=" + sound_s + "\" -fps_mode vfr -pix_fmt yuv420p " + c.codecs,
                      path);
    return path;
}

// The output times (s, from the file's start) where its picture turns light or dark.
std::vector<double> pictureChanges(const std::string& path) {
    const std::vector<double> times = kt::frameTimesOf(path);
    kt::DecodedFrames frames(kt::FrameSource(path), "gray", 16, 12);
    std::vector<double> changes;
    kt::Picture picture;
    int was = -1;
    for (size_t i = 0; frames.next(picture); ++i) {
        double sum = 0;
        for (int k = 0; k < picture.width * picture.height; ++k) sum += picture.bytes[size_t(k)];
        const int light = sum / (picture.width * picture.height) > 128 ? 1 : 0;
        if (was >= 0 && light != was && i < times.size()) changes.push_back(times[i]);
        was = light;
    }
    EXPECT_EQ(size_t(frames.count()), times.size()) << frames.problem();
    return changes;
}

// The middles (s, on the sound's time line from the file's start) of the clicks.
std::vector<double> clickMiddles(const kt::SoundLevels& levels) {
    constexpr double kRate = 48000;
    float loudest = 0;
    for (const float v : levels.mixed) loudest = std::max(loudest, std::abs(v));
    std::vector<double> middles;
    long first = -1, last = -1;
    for (size_t i = 0; i < levels.mixed.size(); ++i) {
        if (std::abs(levels.mixed[i]) < 0.3f * loudest) continue;
        if (first >= 0 && double(long(i) - last) > 0.010 * kRate) {
            middles.push_back((first + last) / 2.0 / kRate);
            first = -1;
        }
        if (first < 0) first = long(i);
        last = long(i);
    }
    if (first >= 0) middles.push_back((first + last) / 2.0 / kRate);
    return middles;
}

class ReverseSoundPlacement : public ::testing::TestWithParam<PlacementCase> {};

}  // namespace reverse_sound_placement

namespace placement = reverse_sound_placement;
using reverse_sound_placement::ReverseSoundPlacement;

TEST_P(ReverseSoundPlacement, EachClickIsHeardWithItsPictureChange) {
    const placement::PlacementCase& c = GetParam();
    kt::TempDir dir;
    const std::string source = placement::makeSource(dir, c);
    ReverseRequest request;
    request.inputPath = QString::fromStdString(source);
    request.outputPath = QString::fromStdString(dir.file(std::string("reversed.") + c.extension));
    request.start_us = c.start_us;
    request.end_us = c.end_us;
    request.sound = ReverseSound::Reverse;
    request.keepSourceCoding = true;
    ReverseJob job(request);
    const JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();
    ASSERT_EQ(result.outputs.size(), 1);
    const std::string output = result.outputs.front().toStdString();
    EXPECT_TRUE(kt::decodesCleanly(output));

    // The source shows its clicks where ffmpeg hears them (a WebM from ffmpeg holds its Opus a few
    // ms before its pictures): reversed, each is as far from its picture change the other way.
    const std::vector<double> source_changes = placement::pictureChanges(source);
    const std::vector<double> source_heard = placement::clickMiddles(kt::soundLevels(source, 0, 0.005));
    const std::vector<double> changes = placement::pictureChanges(output);
    const std::vector<double> heard = placement::clickMiddles(kt::soundLevels(output, 0, 0.005));
    const size_t events = std::size(placement::kEventsS);
    ASSERT_EQ(source_changes.size(), events);
    ASSERT_EQ(source_heard.size(), events);
    ASSERT_EQ(changes.size(), events);
    ASSERT_EQ(heard.size(), events);
    for (size_t i = 0; i < events; ++i) {
        const size_t k = events - 1 - i;
        const double source_off_s = source_heard[k] - source_changes[k];
        EXPECT_NEAR(heard[i], changes[i], placement::kMostOffS) << "the picture change at " << changes[i] << " s";
        EXPECT_NEAR(heard[i] - changes[i], -source_off_s, placement::kMirroredOffS)
            << "the picture change at " << changes[i] << " s; in the source the click is " << source_off_s * 1000
            << " ms from its change";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ReverseSoundPlacement, ::testing::ValuesIn(placement::kCases),
                         [](const ::testing::TestParamInfo<placement::PlacementCase>& info) { return std::string(info.param.name); });
