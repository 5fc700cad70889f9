// The editor's remove-selected-part export on sources as phones and cameras write them (B-frames,
// a key frame every second): the parts before and after the removed range are joined at the
// source's rate with every kept frame once and no frame of the removed range, with the profile
// the editor opens with (Keep Original) and with a re-encoding one; their sound meets at the
// junction with no silent 10 ms, and music sounds at its place on the output's time line.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "session/export/editor/export_job.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

namespace remove_part_export_test {
namespace {

namespace kt = kestrel::test;
using kestrel::session::EditState;
using kestrel::session::ExportJob;
using kestrel::session::OutputChoice;

kestrel::model::SimpleData recordOf(const std::string& path) {
    const kestrel::model::SimpleDataPtr record = kestrel::session::probeMediaFile(QString::fromStdString(path), {});
    return record ? *record : kestrel::model::SimpleData{};
}

// The removed range starts and ends between key frames and between two pictures: the part before
// keeps frames 0-37 (the one shown from 1.48 s is shown at 1.5 s), the part after starts with
// frame 65 (the first shown at or after 2.58 s).
constexpr int64_t kRemovedFrom_us = 1500000, kRemovedTo_us = 2580000;

std::vector<int> keptFrames() {
    std::vector<int> frames;
    for (int f = 0; f <= 37; ++f) frames.push_back(f);
    for (int f = 65; f < 100; ++f) frames.push_back(f);
    return frames;
}
// How long the output lasts: 38 and 35 frames, the parts meeting at 1.52 s.
constexpr double kOutputS = 2.92;

// The sound of a file in windows of 10 ms (mono, 48 kHz, as ffmpeg decodes it).
struct FineSound {
    static constexpr int kRateHz = 48000;
    static constexpr int kWindow = kRateHz / 100;
    std::vector<float> samples;
    std::string error;

    size_t windows() const { return samples.size() / kWindow; }
    double levelDbfs(size_t w) const {
        double sum = 0;
        for (size_t i = w * kWindow; i < (w + 1) * kWindow; ++i) sum += double(samples[i]) * samples[i];
        return std::max(-120.0, 10 * std::log10(sum / kWindow + 1e-12));
    }
    // The pitch of a window from its zero crossings (a pure tone: within 50 Hz).
    double pitchHz(size_t w) const {
        int crossings = 0;
        for (size_t i = w * kWindow + 1; i < (w + 1) * kWindow; ++i)
            if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
        return crossings * 100.0 / 2;
    }
};

FineSound fineSound(const std::string& path, const kt::TempDir& dir) {
    FineSound sound;
    const std::string raw = dir.file("sound.f32");
    std::string printed;
    if (kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", path, "-map",
                                                  "0:a:0", "-ac", "1", "-ar", "48000", "-f", "f32le", raw}),
                       &printed) != 0) {
        sound.error = "cannot decode the sound of " + path + ": " + printed;
        return sound;
    }
    QFile file(QString::fromStdString(raw));
    if (!file.open(QIODevice::ReadOnly)) {
        sound.error = "cannot read " + raw;
        return sound;
    }
    const QByteArray bytes = file.readAll();
    sound.samples.resize(size_t(bytes.size()) / sizeof(float));
    std::memcpy(sound.samples.data(), bytes.constData(), sound.samples.size() * sizeof(float));
    return sound;
}

// Every whole 10 ms window inside [from_s, to_s) at least min_dbfs loud.
::testing::AssertionResult soundEvery10ms(const FineSound& sound, double from_s, double to_s, double min_dbfs = -30) {
    if (!sound.error.empty()) return ::testing::AssertionFailure() << sound.error;
    const size_t first = size_t(std::ceil(from_s * 100 - 1e-6)), end = size_t(std::floor(to_s * 100 + 1e-6));
    for (size_t w = first; w < end; ++w) {
        if (w >= sound.windows())
            return ::testing::AssertionFailure() << "the sound ends at " << sound.windows() / 100.0 << " s";
        if (sound.levelDbfs(w) < min_dbfs)
            return ::testing::AssertionFailure() << "10 ms window at " << w / 100.0 << " s: " << sound.levelDbfs(w)
                                                 << " dBFS (want at least " << min_dbfs << ")";
    }
    return ::testing::AssertionSuccess();
}

// The pitch steps from before_hz to after_hz at at_s: the 10 ms before it (less 5 ms) sound the
// one, the 10 ms after it (from 5 ms on) the other.
::testing::AssertionResult pitchStepsAt(const FineSound& sound, double at_s, double before_hz, double after_hz) {
    if (!sound.error.empty()) return ::testing::AssertionFailure() << sound.error;
    const auto pitchOf = [&](double from_s) {
        FineSound window;
        const size_t first = size_t(std::lround(from_s * FineSound::kRateHz));
        if (first + FineSound::kWindow > sound.samples.size()) return 0.0;
        window.samples.assign(sound.samples.begin() + long(first), sound.samples.begin() + long(first + FineSound::kWindow));
        return window.pitchHz(0);
    };
    const double before = pitchOf(at_s - 0.015), after = pitchOf(at_s + 0.005);
    if (std::abs(before - before_hz) > 60 || std::abs(after - after_hz) > 60)
        return ::testing::AssertionFailure() << "at " << at_s << " s: " << before << " Hz before, " << after
                                             << " Hz after (want " << before_hz << " then " << after_hz << ")";
    return ::testing::AssertionSuccess();
}

// A phone's clip, short: 4 s at 25 fps with B-frames, a key frame every second, a steady tone.
std::string phoneClip(const std::string& codec) {
    const std::vector<std::string> video =
        codec == "hevc" ? std::vector<std::string>{"-c:v", "libx265", "-x265-params", "keyint=25:min-keyint=25:bframes=4:log-level=error"}
                        : std::vector<std::string>{"-c:v", "libx264", "-x264-params", "keyint=25:min-keyint=25:bframes=3"};
    std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=f=440:d=4"};
    args.insert(args.end(), video.begin(), video.end());
    args.insert(args.end(), {"-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    const std::string recipe = kt::commandLine("ffmpeg", args);
    return kt::cachedFixture(recipe, "mp4", [args](const std::string& path) {
        std::vector<std::string> with_path = args;
        with_path.push_back(path);
        std::string printed;
        if (kt::runCommand(kt::commandLine("ffmpeg", with_path), &printed) != 0)
            throw std::runtime_error("phone clip: " + printed);
    });
}

struct RemovalCase {
    const char* name;
    const char* codec;   // of the source
    const char* vcodec;  // empty: Keep Original
    const char* acodec;
};

const RemovalCase kCases[] = {
    {"hevc_keep_original", "hevc", "", ""},
    {"h264_keep_original", "h264", "", ""},
    {"h264_mp4_profile", "h264", "h264", "aac"},
};

class RemovedRange : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemovedRange, KeepsEveryFrameAtTheSourcesRateAndSoundsThroughTheJunction) {
    const RemovalCase& c = GetParam();
    const std::string source = phoneClip(c.codec);
    kt::TempDir out;
    EditState edits;
    edits.trimStart_us = kRemovedFrom_us;
    edits.trimStop_us = kRemovedTo_us;
    edits.removeSelectedPart = true;
    OutputChoice choice;
    choice.vcodec = QString::fromLatin1(c.vcodec);
    choice.acodec = QString::fromLatin1(c.acodec);
    const QString output = QString::fromStdString(out.file("out.mp4"));
    ExportJob job(edits, recordOf(source), choice, output);
    const kestrel::session::JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();

    const kt::ProbedMedia probed = kt::ffprobe(output.toStdString());
    ASSERT_TRUE(probed.ok) << probed.error;
    const kt::ProbedStream* video = probed.firstOf("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->avg_frame_rate, "25/1");
    EXPECT_EQ(video->r_frame_rate, "25/1");
    EXPECT_TRUE(kt::decodesCleanly(output.toStdString()));
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output.toStdString(), source), keptFrames()));
    EXPECT_TRUE(soundEvery10ms(fineSound(output.toStdString(), out), 0.05, kOutputS - 0.05));
}

INSTANTIATE_TEST_SUITE_P(RemovePart, RemovedRange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// Music whose pitch steps every second, from 400 Hz up by 300 Hz a step.
std::string steppedMusic() {
    const std::string recipe =
        "ffmpeg -f lavfi -i aevalsrc=exprs='0.4*sin(2*PI*(400+300*floor(t))*t)':s=44100:d=4 -ac 2 -c:a flac";
    return kt::cachedFixture(recipe, "flac", [](const std::string& path) {
        std::string printed;
        if (kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                      "aevalsrc=exprs='0.4*sin(2*PI*(400+300*floor(t))*t)':s=44100:d=4",
                                                      "-ac", "2", "-c:a", "flac", path}),
                           &printed) != 0)
            throw std::runtime_error("stepped music: " + printed);
    });
}

// Music placed at 0 with the video's own sound removed sounds on the output's time line: its
// steps at 1 s and 2 s fall at 1 s and 2 s of the output, on both sides of the junction, and no
// 10 ms of it is silent.
TEST(RemovePartMusic, StepsSoundAtTheirOutputTimesOnBothSidesOfTheJunction) {
    const std::string source = phoneClip("h264");
    kt::TempDir out;
    EditState edits;
    edits.trimStart_us = kRemovedFrom_us;
    edits.trimStop_us = kRemovedTo_us;
    edits.removeSelectedPart = true;
    edits.removeOriginalSound = true;
    kestrel::model::MusicInfo music;
    music.path = QString::fromStdString(steppedMusic());
    music.musicDuration = music.duration = music.pruneDuration = 4;
    music.positionStart = 0;
    music.positionEnd = 4;
    music.volume = 1;
    music.isCheck = true;
    edits.music = {music};
    const QString output = QString::fromStdString(out.file("out.mp4"));
    ExportJob job(edits, recordOf(source), OutputChoice{}, output);
    const kestrel::session::JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();

    EXPECT_TRUE(kt::decodesCleanly(output.toStdString()));
    const FineSound sound = fineSound(output.toStdString(), out);
    EXPECT_TRUE(soundEvery10ms(sound, 0.05, kOutputS - 0.05));
    EXPECT_TRUE(pitchStepsAt(sound, 1.0, 400, 700));
    EXPECT_TRUE(pitchStepsAt(sound, 2.0, 700, 1000));
}

}  // namespace
}  // namespace remove_part_export_test
