// The editor's remove-selected-part export with Keep Original into MPEG program and transport
// streams (.vob, .mpg, .ts), on sources as DVDs, camcorders and broadcasts write them: every
// kept picture is there once, the one on screen when the removed range begins included, copied
// or coded again at the source's size, shape and rate; and the sound after the junction is the
// sound of the pictures beside it, within 5 ms. Also Keep Original with an edit on the same kinds
// of source.
#include <gtest/gtest.h>

#include <QFile>
#include <cctype>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "session/edit/effect_catalogue.h"
#include "session/export/editor/export_job.h"
#include "session/export/output_container.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

namespace remove_part_stream_export_test {
namespace {

namespace kt = kestrel::test;
using kestrel::session::EditState;
using kestrel::session::ExportJob;
using kestrel::session::OutputChoice;

// The sweep the matrix's rows sound, for a source made here: a piece of it is found by correlation.
std::string sweep(double duration_s, int sample_rate = 48000) {
    return "aevalsrc=exprs='0.4*sin(2*PI*(100*t+3900*t*t/" + std::to_string(int(2 * duration_s)) +
           "))':s=" + std::to_string(sample_rate) + ":d=" + std::to_string(int(duration_s));
}

std::string madeBy(const std::vector<std::string>& args, const std::string& extension,
                   const std::function<void(const std::string&)>& after = {}) {
    const std::string recipe = kt::commandLine("ffmpeg", args) + (after ? " then 405 lines" : "");
    return kt::cachedFixture(recipe, extension, [&](const std::string& path) {
        std::vector<std::string> with_path = args;
        with_path.push_back(path);
        std::string printed;
        if (kt::runCommand(kt::commandLine("ffmpeg", with_path), &printed) != 0) throw std::runtime_error(printed);
        if (after) after(path);
    });
}

// A DVD-style program stream with MPEG audio layer II: MPEG-2 720x576 in groups of 12 with two
// B-frames, 3 s.
std::string dvdWithMp2() {
    return madeBy({"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                   "testsrc2=s=720x576:r=25:d=3", "-f", "lavfi", "-i", sweep(3), "-c:v", "mpeg2video", "-b:v", "8M",
                   "-maxrate", "9M", "-bufsize", "1835008", "-g", "12", "-bf", "2", "-c:a", "mp2", "-b:a", "192k", "-f",
                   "dvd"},
                  "mpg");
}

// MPEG-2 as FFmpeg writes it by default (pictures I and P only, a group of 12) with AC-3 at
// 44.1 kHz in an MPEG-1 program stream, whose pictures start 5.8 ms after the sound; 5 s.
std::string lowDelayMpg() {
    return madeBy({"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                   "testsrc2=size=720x576:rate=25:duration=5", "-f", "lavfi", "-i", sweep(5, 44100), "-c:v", "mpeg2video",
                   "-c:a", "ac3", "-f", "mpeg"},
                  "mpg");
}

// Sets the 12-bit height of every MPEG-2 sequence header (405 and 406 lines code the same rows
// of macroblocks; FFmpeg's coder writes even heights only).
void stateHeight(const std::string& path, int height) {
    std::string bytes = kt::readBytes(path);
    const std::string sequence("\x00\x00\x01\xb3", 4);
    for (size_t at = bytes.find(sequence); at != std::string::npos; at = bytes.find(sequence, at + 4)) {
        if (at + 7 > bytes.size()) break;
        bytes[at + 5] = char((uint8_t(bytes[at + 5]) & 0xf0) | (height >> 8));
        bytes[at + 6] = char(height & 0xff);
    }
    kt::writeBytes(path, bytes);
}

// A camera's recording as it stores it: MPEG-2 720x405 (an odd height), pictures I and P only in
// groups of 12, 5 Mbit/s, no sound, in a program stream; 4 s.
std::string camera405() {
    return madeBy({"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                   "testsrc2=s=720x406:r=25:d=4", "-c:v", "mpeg2video", "-threads", "1", "-b:v", "5M", "-maxrate", "5M", "-bufsize",
                   "1835008", "-g", "12", "-bf", "0", "-an", "-f", "vob"},
                  "mpg", [](const std::string& path) { stateHeight(path, 405); });
}

// The first video stream's codec, stored size, pixel shape and field order, as ffprobe names
// them, asked in one run (a source's answer is kept for the run, an output's is new).
std::string videoShape(const std::string& path) {
    std::string answer;
    if (kt::cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries "
                         "stream=codec_name,width,height,sample_aspect_ratio,field_order -of default=nw=1 {} 2>/dev/null",
                         path, &answer) != 0)
        return {};
    return answer;
}

struct StreamCase {
    const char* name;
    std::function<std::string()> source;  // the cached file
    const char* extension;                // the source's, which Keep Original keeps
    int last_before;                      // on screen 5 ms before the removed range begins: kept
    int first_after;                      // the first picture shown after it
    bool sound;
    int64_t start_us = 0, stop_us = 0;    // the range as typed; 0: 5 ms before the pictures above end
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

const StreamCase kCases[] = {
    {"dvd_vob_ac3", [] { return kt::matrixFile("dvd_vob"); }, "vob", 29, 53, true},
    {"dvd_mpg_mp2", dvdWithMp2, "mpg", 29, 53, true},
    {"camera_405_lines", camera405, "mpg", 37, 63, false},
    {"low_delay_mpg_ac3", lowDelayMpg, "mpg", 24, 63, true, 1000000, 2500000},
    {"broadcast_ts_h264_mp2", [] { return kt::matrixFile("mpegts_mp2"); }, "ts", 29, 53, true},
};

// When the first video stream's pictures are shown, in that order (a program stream stamps only
// some of them: the others are counted on, as players do), and the file's start.
struct PictureTimes {
    std::vector<double> shown_s;
    double start_s = 0;
};

PictureTimes pictureTimes(const std::string& path) {
    PictureTimes times;
    std::string printed;
    kt::runCommand(kt::commandLine("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time",
                                               "-of", "csv=p=0", path}),
                   &printed);
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        // A program stream's last picture, unstamped, may be left without a time: unknown.
        if (line.rfind("N/A", 0) == 0) times.shown_s.push_back(std::nan(""));
        else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) times.shown_s.push_back(std::stod(line));
    }
    printed.clear();
    kt::runCommand(kt::commandLine("ffprobe", {"-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0", path}),
                   &printed);
    if (!printed.empty() && printed.rfind("N/A", 0) != 0) times.start_s = std::stod(printed);
    return times;
}

// Where in the source the sound lies that the output plays from output_s (a time on the
// output's line, from its start) for 0.3 s, less source_s: how far it runs ahead of (< 0) or
// behind the source's sound at source_s, in ms.
::testing::AssertionResult soundInStep(const std::string& output, double output_s, const std::string& source, double source_s,
                                       const kt::TempDir& dir, const std::string& what) {
    const std::string piece = dir.file(what + "-piece.wav"), reference = dir.file("source-on-its-line.wav");
    std::string printed;
    if (!QFile::exists(QString::fromStdString(reference)) &&
        kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source, "-map",
                                                  "0:a:0", "-af", "aresample=async=1:first_pts=0", "-ac", "1", "-c:a",
                                                  "pcm_s16le", reference}),
                       &printed) != 0)
        return ::testing::AssertionFailure() << "cannot decode the source's sound: " << printed;
    // Decoded from the start on the file's time line, not sought: a seek lands the first sound
    // frames of a program stream a few tens of milliseconds off.
    char trim[96];
    std::snprintf(trim, sizeof trim, "aresample=async=1:first_pts=0,atrim=start=%.6f:duration=0.3", output_s);
    if (kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", output, "-map",
                                                  "0:a:0", "-af", trim, "-ac", "1", "-c:a", "pcm_s16le", piece}),
                       &printed) != 0)
        return ::testing::AssertionFailure() << "cannot decode the output's sound from " << output_s << " s: " << printed;
    const kt::SoundPieces located = kt::locateSoundPieces({piece}, reference, 5);
    if (!located.error.empty() || located.pieces.size() != 1 || located.pieces[0].correlation < located.min_correlation)
        return ::testing::AssertionFailure() << what << ": " << located.error << located.describe();
    const double off_ms = located.pieces[0].start_ms - source_s * 1000;
    if (std::abs(off_ms) > 5)
        return ::testing::AssertionFailure() << what << ": the sound beside the picture shown at " << output_s
                                             << " s is the source's from " << located.pieces[0].start_ms / 1000
                                             << " s, where that picture is shown at " << source_s << " s: "
                                             << std::abs(off_ms) << " ms " << (off_ms > 0 ? "behind" : "ahead")
                                             << " (want within 5 ms)";
    return ::testing::AssertionSuccess();
}

class RemovedRangeIntoStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RemovedRangeIntoStreams, KeepsThePicturesOnScreenAtTheSourcesRateWithTheirSound) {
    const StreamCase& c = GetParam();
    kt::TempDir dir;
    const std::string source = dir.file(std::string("source.") + c.extension);
    kt::copyCachedFixture(c.source(), source);
    const PictureTimes in = pictureTimes(source);
    ASSERT_GT(int(in.shown_s.size()), c.first_after + 10);
    const double fps = 25;
    // 5 ms before the picture last_before ends, and likewise before first_after begins.
    const auto editorTime = [&](int picture) { return int64_t(std::llround((in.shown_s[size_t(picture)] - in.start_s + 0.035) * 1e6)); };
    EditState edits;
    edits.trimStart_us = c.start_us > 0 ? c.start_us : editorTime(c.last_before);
    edits.trimStop_us = c.stop_us > 0 ? c.stop_us : editorTime(c.first_after - 1);
    edits.removeSelectedPart = true;
    const kestrel::model::SimpleDataPtr record = kestrel::session::probeMediaFile(QString::fromStdString(source), {});
    ASSERT_TRUE(record);
    const std::string output = dir.file(std::string("out.") + c.extension);
    ExportJob job(edits, *record, OutputChoice{}, QString::fromStdString(output));
    const kestrel::session::JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();

    EXPECT_TRUE(kt::decodesCleanly(output));
    std::vector<int> kept;
    for (int f = 0; f <= c.last_before; ++f) kept.push_back(f);
    for (int f = c.first_after; f < int(in.shown_s.size()); ++f) kept.push_back(f);
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output, source), kept));
    EXPECT_NE(videoShape(source), "");
    EXPECT_EQ(videoShape(output), videoShape(source));
    // Copied or coded again, each kept picture is the source's own, near enough, at its rate.
    kt::CompareOptions quality;
    quality.min_psnr_db = 35;
    const int before = c.last_before + 1;
    EXPECT_TRUE(kt::framesMatch(kt::framesOf(output, 0, before), kt::framesOf(source, 0, before), quality));
    const int after = int(in.shown_s.size()) - c.first_after;
    EXPECT_TRUE(kt::framesMatch(kt::framesOf(output, before, before + after),
                                kt::framesOf(source, c.first_after, c.first_after + after), quality));
    EXPECT_GE(kt::videoBitRateOver(output, int(kept.size()), fps),
              0.8 * kt::videoBitRateOver(source, int(in.shown_s.size()), fps));
    if (!c.sound) return;
    EXPECT_EQ(kt::streamField(output, "a", "codec_name"), kt::streamField(source, "a", "codec_name"));
    const PictureTimes out = pictureTimes(output);
    ASSERT_EQ(out.shown_s.size(), kept.size());
    const auto outAt = [&](int picture) { return out.shown_s[size_t(picture)] - out.start_s; };
    const auto sourceAt = [&](int picture) { return in.shown_s[size_t(picture)] - in.start_s; };
    EXPECT_TRUE(soundInStep(output, outAt(5), source, sourceAt(5), dir, "before the junction"));
    EXPECT_TRUE(soundInStep(output, outAt(before), source, sourceAt(c.first_after), dir, "after the junction"));
    EXPECT_TRUE(soundInStep(output, outAt(before + 10), source, sourceAt(c.first_after + 10), dir, "later"));
}

INSTANTIATE_TEST_SUITE_P(RemovePart, RemovedRangeIntoStreams, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// Keep Original with an edit that codes every picture again (Sepia), on MPEG-2 as camcorders,
// DVDs and broadcasts store it: the file keeps the source's codec, stored size (an odd one too),
// pixel shape and field order, and at least 80 % of its picture rate, which program and
// transport streams do not state; every picture is ffmpeg's own sepia of the source's, and the
// sound stays beside its pictures.
struct EditedCase {
    const char* name;
    std::function<std::string()> source;
    const char* extension;
    bool sound;
};

void PrintTo(const EditedCase& c, std::ostream* out) { *out << c.name; }

const EditedCase kEditedCases[] = {
    {"camcorder_mod", [] { return kt::matrixFile("mpeg2_program_stream"); }, "MOD", true},
    {"camcorder_small_buffer_mpg", [] { return kt::matrixFile("mpeg2_small_vbv"); }, "mpg", true},
    {"dvd_vob", [] { return kt::matrixFile("dvd_vob"); }, "vob", true},
    {"camera_405_lines", camera405, "mpg", false},
    {"dvb_ts", [] { return kt::matrixFile("mpeg2_transport_stream"); }, "ts", true},
};

constexpr int32_t kSepiaEffect = 2;
constexpr const char* kSepiaFilter = "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131";

// A time ffprobe gives for the file: its start, or its first sound stream's.
double probedStart(const std::string& path, const std::string& entries) {
    std::string printed;
    kt::runCommand(kt::commandLine("ffprobe", {"-v", "error", "-show_entries", entries, "-select_streams", "a:0", "-of", "csv=p=0", path}),
                   &printed);
    return printed.empty() || !std::isdigit(static_cast<unsigned char>(printed[0])) ? 0 : std::stod(printed);
}

// Whether the output's sound from its time output_s (0.3 s of it, read on the file's own times)
// is the source's sound from its time source_s, within tolerance_s: times as the files store
// them, so no reader's handling of a file's start moves either side.
::testing::AssertionResult soundAtItsTime(const std::string& output, double output_s, const std::string& source, double source_s,
                                          const kt::TempDir& dir, double tolerance_s) {
    char name[64];
    std::snprintf(name, sizeof name, "window-%.3f.wav", output_s);
    char trim[96];
    std::snprintf(trim, sizeof trim, "atrim=start=%.6f:duration=0.3", output_s);
    std::string printed;
    if (kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-copyts", "-i", output,
                                                  "-map", "0:a:0", "-af", trim, "-ac", "1", "-c:a", "pcm_s16le", dir.file(name)}),
                       &printed) != 0)
        return ::testing::AssertionFailure() << "cannot decode the output's sound: " << printed;
    // locateSoundPieces places the window in the source's sound decoded from its first sample.
    const double source_sound_s = probedStart(source, "stream=start_time");
    const kt::SoundPieces located = kt::locateSoundPieces({dir.file(name)}, source, 5);
    if (!located.error.empty() || located.pieces.size() != 1 || located.pieces[0].correlation < located.min_correlation)
        return ::testing::AssertionFailure() << located.error << located.describe();
    const double found_s = source_sound_s + located.pieces[0].start_ms / 1000;
    if (std::abs(found_s - source_s) > tolerance_s)
        return ::testing::AssertionFailure() << "the sound beside the picture shown at " << output_s << " s is the source's from "
                                             << found_s << " s, where that picture is shown at " << source_s << " s (want within "
                                             << tolerance_s * 1000 << " ms)";
    return ::testing::AssertionSuccess();
}

class EditedKeepingTheSourcesCoding : public ::testing::TestWithParam<EditedCase> {};

TEST_P(EditedKeepingTheSourcesCoding, KeepsItsSizeShapeFieldsAndRate) {
    const EditedCase& c = GetParam();
    kt::TempDir dir;
    const std::string source = dir.file(std::string("source.") + c.extension);
    kt::copyCachedFixture(c.source(), source);
    const PictureTimes in = pictureTimes(source);
    ASSERT_GT(in.shown_s.size(), 40u);
    kestrel::session::registerEditorEffects();  // the effect list's ids, as the editor has them
    EditState edits;
    edits.effectIds = {kSepiaEffect};
    const kestrel::model::SimpleDataPtr record = kestrel::session::probeMediaFile(QString::fromStdString(source), {});
    ASSERT_TRUE(record);
    // Keep Original writes the source's container where it has a writer (.MOD: a program stream).
    const QString extension = kestrel::session::writableOutputExtension(QString::fromStdString(source), c.extension);
    const std::string output = dir.file("out." + extension.toStdString());
    ExportJob job(edits, *record, OutputChoice{}, QString::fromStdString(output));
    const kestrel::session::JobResult result = kt::runToEnd(job);
    ASSERT_TRUE(result.done()) << result.code << " " << result.message.toStdString();

    EXPECT_TRUE(kt::decodesCleanly(output));
    EXPECT_NE(videoShape(source), "");
    EXPECT_EQ(videoShape(output), videoShape(source));
    const int pictures = int(in.shown_s.size());
    EXPECT_GE(kt::videoBitRateOver(output, pictures, 25), 0.8 * kt::videoBitRateOver(source, pictures, 25));
    // ffmpeg's sepia of every source picture, at its stored size.
    const std::string expected = dir.file("expected.mkv");
    std::string printed;
    ASSERT_EQ(kt::runCommand(kt::commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source,
                                                        "-map", "0:v:0", "-vf", kSepiaFilter, "-fps_mode", "passthrough",
                                                        "-c:v", "ffv1", expected}),
                             &printed),
              0)
        << printed;
    std::vector<int> every(static_cast<size_t>(pictures));
    for (int f = 0; f < pictures; ++f) every[size_t(f)] = f;
    EXPECT_TRUE(kt::showsSourceSequence(kt::mapFrames(output, expected), every));
    kt::CompareOptions quality;
    quality.min_psnr_db = 32;
    quality.min_ssim = 0.9;
    EXPECT_TRUE(kt::framesMatch(output, expected, quality));
    if (!c.sound) return;
    EXPECT_EQ(kt::streamField(output, "a", "codec_name"), kt::streamField(source, "a", "codec_name"));
    const PictureTimes out = pictureTimes(output);
    ASSERT_EQ(out.shown_s.size(), in.shown_s.size());
    // These sources' pictures start between the ticks of their picture clock (5 ms after the
    // sound in the program streams, 10 ms in the broadcast): pictures coded again start there
    // too, each beside its own sound.
    for (const int picture : {5, pictures - 20})
        EXPECT_TRUE(soundAtItsTime(output, out.shown_s[size_t(picture)], source, in.shown_s[size_t(picture)], dir, 0.005))
            << "picture " << picture;
}

INSTANTIATE_TEST_SUITE_P(KeepOriginalWithAnEdit, EditedKeepingTheSourcesCoding, ::testing::ValuesIn(kEditedCases),
                         [](const ::testing::TestParamInfo<EditedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace remove_part_stream_export_test
