// Ranges of one file joined with no codec asked (the cutters' merged and remove-mode exports, each
// range cut as a keep-original cut and the pieces joined by copying), judged where the pieces
// meet: a range ending inside a held picture holds it to the range's end, as the single cut does,
// and the sound follows on across every junction, so that decoded end to end (as a player that
// ignores the sound's times plays it) it stays with the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"

namespace kestrel::test {
namespace {

struct Span {
    double start_s, end_s;
};

std::vector<ClipRequest> requests(const std::string& source, const std::vector<Span>& spans) {
    std::vector<ClipRequest> clips;
    for (const Span& s : spans) clips.push_back({source, std::llround(s.start_s * 1e6), std::llround(s.end_s * 1e6)});
    return clips;
}

// What a player shows of the spans one after another.
DisplayRuns spanRuns(const std::string& source, const std::vector<Span>& spans) {
    const std::vector<double> times = frameTimesOf(source);
    const double end_s = videoEndOf(source);
    DisplayRuns joined;
    double at_s = 0;
    for (const Span& s : spans) {
        const DisplayRuns part = sourceRuns(times, end_s, s.start_s, s.end_s);
        if (joined.error.empty()) joined.error = part.error;
        for (const ShownRun& r : part.runs) joined.runs.push_back({r.picture, r.from_s + at_s, r.to_s + at_s});
        at_s += s.end_s - s.start_s;
    }
    return joined;
}

struct HoldCase {
    const char* name;
    const char* row;
    std::vector<Span> spans;
};

// Variable-rate rows whose pictures are held for seconds: a span that ends a short way into a
// hold (less than two of the file's average picture lengths) shows the held picture to the
// span's end, not for one average picture length, and the next span follows from there.
TEST(JoinKeptJunctions, APieceEndingInsideAHoldHoldsItsLastPictureToTheEnd) {
    const std::vector<HoldCase> cases = {
        // B-frames: the first piece ends 0.12 s into a hold, in a file of 0.079 s a picture on average.
        {"merged", "vfr_hold", {{0.5, 1.6}, {4.2, 4.8}}},
        // Both pieces end 0.3 s into a hold, in a file of 0.213 s a picture on average.
        {"screen_merged", "screen_recording_mp4", {{0.5, 1.3}, {5.6, 5.9}}},
    };
    TempDir dir;
    for (const HoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = matrixFile(c.row);
        const std::string out = dir.file(std::string(c.name) + ".mp4");
        ASSERT_EQ(runJoin(requests(source, c.spans), out), 1);
        EXPECT_TRUE(decodesCleanly(out));
        EXPECT_TRUE(declaredLengthIsDecoded(out));
        const FrameMapping mapped = mapFrames(out, source);
        EXPECT_TRUE(showsRuns(shownRuns(out, mapped), spanRuns(source, c.spans), mapped, 0.025));
    }
}

struct SoundCase {
    const char* name;
    const char* codec;
    const char* bit_rate;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

// The sound of out decoded end to end from its first sample (its packets' times ignored, as a
// player that plays it on from its start does), cut where the pictures of each span begin, and
// each part found in the source: each must start within one sound frame of its span's start.
void expectSoundWithEachSpan(const std::string& out, const std::string& source, const std::vector<Span>& spans,
                             double frame_ms, const TempDir& dir) {
    const ProbedMedia probed = ffprobe(out);
    ASSERT_TRUE(probed.ok) << probed.error;
    ASSERT_NE(probed.firstOf("video"), nullptr);
    ASSERT_NE(probed.firstOf("audio"), nullptr);
    const double sound_late_s = probed.firstOf("audio")->start_s - probed.firstOf("video")->start_s;
    std::string graph = "[0:a]asetpts=N/SR/TB,asplit=" + std::to_string(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) graph += "[s" + std::to_string(i) + "]";
    std::string maps;
    std::vector<std::string> parts;
    double at_s = -sound_late_s;
    for (size_t i = 0; i < spans.size(); ++i) {
        const double length_s = spans[i].end_s - spans[i].start_s;
        // Inside the span by a margin: an edge's frame may be whole, the source's is not.
        graph += ";[s" + std::to_string(i) + "]atrim=start=" + std::to_string(at_s + 0.05) +
                 ":end=" + std::to_string(at_s + length_s - 0.05) + "[p" + std::to_string(i) + "]";
        parts.push_back(dir.file("part" + std::to_string(i) + ".wav"));
        maps += " -map '[p" + std::to_string(i) + "]' -c:a pcm_s16le '" + parts.back() + "'";
        at_s += length_s;
    }
    std::string log;
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -nostdin -v error -y -i '" + out + "' -filter_complex '" + graph + "'" +
                             maps + " 2>&1",
                         &log),
              0)
        << log;
    const SoundPieces located = locateSoundPieces(parts, source);
    ASSERT_TRUE(located.error.empty()) << located.error;
    for (size_t i = 0; i < spans.size(); ++i) {
        ASSERT_LT(i, located.pieces.size());
        const double wanted_ms = spans[i].start_s * 1000 + 50;
        EXPECT_GE(located.pieces[i].correlation, located.min_correlation) << located.describe();
        EXPECT_LE(std::fabs(located.pieces[i].start_ms - wanted_ms), frame_ms)
            << "span " << i << " from " << spans[i].start_s << " s: its sound, decoded end to end, comes from "
            << located.pieces[i].start_ms << " ms of the source\n" << located.describe();
    }
}

// An MPEG-2 program stream with AC-3 (or MP2) at 44.1 kHz, whose frames (34.8 ms, 26.1 ms) never
// meet the pictures' junctions: six spans merged. Every picture is shown at its time, the sound
// has no hole at any junction (10 ms windows) and, decoded end to end, stays within one sound
// frame of each span's pictures.
// One case a sound coder: the two in one test took longer than a test should.
class JoinKeptJunctionsFramedSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(JoinKeptJunctionsFramedSound, FramedSoundAt44kHzFollowsOnAcrossEveryJunction) {
    const std::vector<Span> spans = {{0.7, 1.5}, {2.0, 2.9}, {3.3, 4.0}, {4.6, 5.5}, {6.0, 6.8}, {7.1, 7.9}};
    TempDir dir;
    const SoundCase& c = GetParam();
    const std::string source = dir.file(std::string("source_") + c.name + ".mpg");
    makeByCommand(std::string("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i "
                              "testsrc2=size=320x240:rate=30000/1001:duration=8.5 -f lavfi -i "
                              "\"aevalsrc='0.4*sin(2*PI*(300*t+20*t*t))':s=44100:c=stereo:d=8.5\" "
                              "-c:v mpeg2video -b:v 2M -g 15 -bf 2 -c:a ") +
                      c.codec + " -b:a " + c.bit_rate + " -ar 44100 -f mpeg",
                  source);
    const std::string out = dir.file(std::string("merged_") + c.name + ".mpg");
    ASSERT_EQ(runJoin(requests(source, spans), out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_TRUE(declaredLengthIsDecoded(out));
    // Every picture at its time: no junction holds one longer for the sound.
    const FrameMapping mapped = mapFrames(out, source);
    EXPECT_TRUE(showsRuns(shownRuns(out, mapped), spanRuns(source, spans), mapped, 1001.0 / 30000));
    double length_s = 0;
    for (const Span& s : spans) length_s += s.end_s - s.start_s;
    // No hole on the sound's own time line: every 10 ms window sounds.
    EXPECT_TRUE(soundThroughout(soundLevels(out, 0, 0.01), 0.05, length_s - 0.05));
    const double frame_ms = std::string(c.codec) == "ac3" ? 1536 * 1000.0 / 44100 : 1152 * 1000.0 / 44100;
    expectSoundWithEachSpan(out, source, spans, frame_ms, dir);
}

INSTANTIATE_TEST_SUITE_P(Coders, JoinKeptJunctionsFramedSound,
                         ::testing::Values(SoundCase{"ac3", "ac3", "192k"}, SoundCase{"mp2", "mp2", "192k"}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// A phone-like MP4 (H.264 and AAC at 48 kHz, a key picture each second) whose ranges start on
// key pictures, so they are copied straight from it: six merged. Its sound frames, 21.3 ms, never
// meet the pictures' junctions, and MP4 states each frame as long as the time to the next, so a
// hole left at each junction adds to the next: the sound, decoded end to end, must stay within
// half a frame of each span's pictures, with no hole at any junction (10 ms windows).
TEST(JoinKeptJunctions, AacRangesCopiedFromKeyPicturesStayWithTheirPictures) {
    const std::vector<Span> spans = {{0.0, 0.88}, {1.0, 1.72}, {2.0, 2.92}, {4.0, 4.6}, {5.0, 5.92}, {7.0, 7.8}};
    TempDir dir;
    const std::string source = dir.file("phone.mp4");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=8.5 "
                  "-f lavfi -i \"aevalsrc='0.4*sin(2*PI*(300*t+20*t*t))':s=48000:c=stereo:d=8.5\" -c:v libx264 "
                  "-preset veryfast -g 25 -keyint_min 25 -sc_threshold 0 -pix_fmt yuv420p -c:a aac -b:a 128k",
                  source);
    const std::string out = dir.file("merged.mp4");
    ASSERT_EQ(runJoin(requests(source, spans), out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_EQ(decodeErrors(out), "");
    const FrameMapping mapped = mapFrames(out, source);
    EXPECT_TRUE(showsRuns(shownRuns(out, mapped), spanRuns(source, spans), mapped, 0.04));
    double length_s = 0;
    for (const Span& s : spans) length_s += s.end_s - s.start_s;
    EXPECT_TRUE(soundThroughout(soundLevels(out, 0, 0.01), 0.05, length_s - 0.05));
    expectSoundWithEachSpan(out, source, spans, 1024 * 1000.0 / 48000 / 2, dir);
}

// A broadcast recording (H.264 with HE-AAC v2 sound, SBR and parametric stereo, in a transport
// stream), as recorded and moved into MP4 as it is, through a remove, a merge and a ranged join of
// two files into the source's own container. Its sound frames last 2048 samples, 42.7 ms at
// 48 kHz, and never meet the pictures' junctions: each piece's sound starts at the frame edge
// nearest its pictures and follows on, so that, decoded end to end, it stays within half a frame
// of them, with no hole at any junction (5 ms windows), and every picture's time is later than
// the one before (a player's decode, on the ticks of the stated rate, says so where two fall on
// one tick). In MP4 the recording's key pictures fall on every range's start (each whole second
// from its first picture), so its ranges are copied straight from it; the transport stream's
// (from 1.48 s) do not, and its ranges are cut into pieces first. FFmpeg has no HE-AAC coder, so
// the recording is the stored fixture (tests/README.md).
struct HeAacCase {
    const char* name;
    std::vector<Span> spans;
    bool second_file;  // the second span is cut from a copy of the file, as the joiner's rows
};

// A keep-original cut of one span (a convert with no codec named, as the cutters run it);
// Start's result.
int32_t runKeptCut(const std::string& source, const Span& span, const std::string& out) {
    void* job = apiMediaConvertCreate();
    EXPECT_NE(job, nullptr);
    EXPECT_GE(apiMediaConvertSetInputMedia(job, source.c_str()), 1);
    EXPECT_GE(apiMediaConvertSetCutTime(job, std::llround(span.start_s * 1e6), std::llround(span.end_s * 1e6)), 1);
    EXPECT_GE(apiMediaConvertSetOutputPath(job, out.c_str()), 1);
    const int32_t result = apiMediaConvertStart(job);
    apiMediaConvertClose(job);
    return result;
}

// Joins the spans, or cuts the one span as a keep-original cut.
int32_t runSpans(const std::vector<ClipRequest>& clips, const std::string& out) {
    if (clips.size() == 1) return runKeptCut(clips[0].path, {clips[0].start_us / 1e6, clips[0].end_us / 1e6}, out);
    return runJoin(clips, out);
}

// Spans as the clips ask for them, a span ending at 0 the whole file, with that end made its
// pictures' end.
std::vector<Span> spansOf(const std::vector<Span>& asked, const std::string& source) {
    std::vector<Span> spans = asked;
    for (Span& s : spans)
        if (s.start_s == 0 && s.end_s == 0) s.end_s = videoEndOf(source);
    return spans;
}

void PrintTo(const HeAacCase& c, std::ostream* out) { *out << c.name; }

// One case a join and container: the cases in one test took longer than a test should.
class JoinKeptJunctionsHeAac : public ::testing::TestWithParam<std::tuple<HeAacCase, const char*>> {};

TEST_P(JoinKeptJunctionsHeAac, HeAacSoundStaysWithinHalfAFrameOfItsPictures) {
    const auto& [c, container] = GetParam();
    TempDir dir;
    const std::string source = dir.file(std::string("broadcast.") + container);
    const std::string copy = dir.file(std::string("broadcast_copy.") + container);
    if (std::string(container) == "ts") {
        copyStoredFixture("heaac_v2_broadcast.ts", source);
    } else {
        // Moved into the container as it is, as a phone's or a remuxing tool's file holds it.
        const std::string recorded = dir.file("recorded.ts");
        copyStoredFixture("heaac_v2_broadcast.ts", recorded);
        std::string log;
        ASSERT_EQ(runCommand("ffmpeg -hide_banner -nostdin -v error -y -i '" + recorded +
                                 "' -map 0:v -map 0:a -c copy -movflags +faststart '" + source + "' 2>&1",
                             &log),
                  0)
            << log;
    }
    std::filesystem::copy_file(source, copy);
    const double half_frame_ms = 2048 * 1000.0 / 48000 / 2;
    std::vector<ClipRequest> clips = requests(source, c.spans);
    if (c.second_file) clips[1].path = copy;
    const std::vector<Span> spans = spansOf(c.spans, source);
    const std::string out = dir.file(std::string(c.name) + "." + container);
    ASSERT_EQ(runSpans(clips, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    EXPECT_EQ(decodeErrors(out), "");
    EXPECT_EQ(streamField(out, "a", "profile").rfind("HE-AACv2", 0), 0u);  // (listed again under its program)
    const FrameMapping mapped = mapFrames(out, source);
    EXPECT_TRUE(showsRuns(shownRuns(out, mapped), spanRuns(source, spans), mapped, 0.04));
    if (spans.size() == 1) {
        // A cut: its start is judged, where a part-frame edit list would hide twice its part.
        expectSoundWithEachSpan(out, source, spans, half_frame_ms, dir);
        return;
    }
    // No hole where the pieces meet (the sound's first frames decode quiet, as the source's do).
    // The recording's own first frames decode quiet wherever they are played (the file's sound
    // copied twice over, byte for byte, has the same 0.1 s hole after its seam): after a junction
    // into the file's start, the sound is judged from past them.
    const double junction_s = spans[0].end_s - spans[0].start_s;
    const double source_quiet_s = spans[1].start_s == 0 ? 0.16 : 0;
    const SoundLevels levels = soundLevels(out, 0, 0.005);
    EXPECT_TRUE(soundThroughout(levels, junction_s - 0.3, junction_s));
    EXPECT_TRUE(soundThroughout(levels, junction_s + source_quiet_s, junction_s + 0.3));
    expectSoundWithEachSpan(out, source, spans, half_frame_ms, dir);
}

INSTANTIATE_TEST_SUITE_P(Joins, JoinKeptJunctionsHeAac,
                         ::testing::Combine(::testing::Values(HeAacCase{"remove", {{0.0, 2.0}, {3.0, 6.0}}, false},
                                                              HeAacCase{"merge", {{1.0, 2.5}, {4.0, 6.0}}, false},
                                                              HeAacCase{"join", {{2.0, 5.0}, {2.0, 5.5}}, true},
                                                              HeAacCase{"join_whole", {{2.0, 5.0}, {0.0, 0.0}}, true},
                                                              // Its start 37 ms into a frame.
                                                              HeAacCase{"cut", {{2.0, 4.0}}, false}),
                                            ::testing::Values("ts", "mp4")),
                         [](const ::testing::TestParamInfo<std::tuple<HeAacCase, const char*>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// A phone's AAC-LC MP4 whose edit list hides 2112 samples of priming (the coder's 1024 and 1088
// more), so that its first sound frame starts 64 samples before its pictures and holds the first
// 20 ms of its sound: wherever the file's start is kept (a cut from it, the first piece of a
// remove, whole clips joined) that frame is kept, its head hidden by the edit list as the
// source's was, with the frame before it as the decoder's pre-roll: the sound is there from the
// first 10 ms on, and every span's in step with its pictures (within half a frame, decoded end
// to end). A whole file joined after another clip keeps that pre-roll too, over the last frame
// of the clip before: its sound starts as the file's own does.
struct PrimingCase {
    const char* name;
    std::vector<Span> spans;
};

void PrintTo(const PrimingCase& c, std::ostream* out) { *out << c.name; }

class JoinKeptJunctionsPriming : public ::testing::TestWithParam<PrimingCase> {};

TEST_P(JoinKeptJunctionsPriming, TheFirstSoundFrameIsKeptWhereTheFilesStartIs) {
    const PrimingCase& c = GetParam();
    TempDir dir;
    const std::string source = dir.file("phone_priming.mp4");
    // The coder's ADTS stream (1024 samples of priming, which ADTS does not state) after 1088
    // samples of silence, laid 2112 samples early: the MP4 muxer states the 2112 in its edit list.
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -f lavfi -i "
                  "\"aevalsrc='0.3*sin(2*PI*(300*t+20*t*t))|0.3*sin(2*PI*(303*t+20*t*t))':s=48000:d=5\" "
                  "-af adelay=delays=1088S:all=1 -c:a aac -b:a 128k -f adts - | ffmpeg -hide_banner -v error -y "
                  "-f lavfi -i testsrc2=size=320x240:rate=30000/1001:duration=5 -itsoffset -0.044 -f aac -i - "
                  "-map 0:v -map 1:a -c:v libx264 -preset veryfast -g 30 -bf 0 -pix_fmt yuv420p -c:a copy -shortest",
                  source);
    const std::string copy = dir.file("phone_priming_copy.mp4");
    std::filesystem::copy_file(source, copy);
    std::vector<ClipRequest> clips = requests(source, c.spans);
    if (clips.size() > 1 && c.spans[1].end_s == 0) clips[1].path = copy;
    const std::vector<Span> spans = spansOf(c.spans, source);
    const std::string out = dir.file(std::string(c.name) + ".mp4");
    ASSERT_EQ(runSpans(clips, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    // The file's start at the output's start: its sound is there from the first 10 ms window on
    // at its level (-13.5 dBFS): no hole, and no fade from silence, as a first frame decoded
    // without the one before it gives.
    EXPECT_TRUE(soundThroughout(soundLevels(out, 0, 0.01), 0, 0.1, -16));
    expectSoundWithEachSpan(out, source, spans, 1024 * 1000.0 / 48000 / 2, dir);
    if (spans.size() < 2 || spans[1].start_s != 0) return;

    // A later clip from its file's start: from its first picture on its sound is the file's own
    // start, as the file plays it (the priming left out), laid within half a frame of the picture
    // (the frames of the clip before it fall where they fall), none of the clip before left over
    // it; the sound goes on across the junction, but where the clip before ends with its file,
    // whose sound ends 5 ms before its last picture does.
    const ProbedMedia probed = ffprobe(out);
    ASSERT_TRUE(probed.ok && probed.firstOf("video") && probed.firstOf("audio")) << probed.error;
    const double sound_late_s = probed.firstOf("audio")->start_s - probed.firstOf("video")->start_s;
    const std::vector<double> times = frameTimesOf(source), out_times = frameTimesOf(out);
    const auto [first, end] = picturesInRange(times, 1001.0 / 30000, spans[0].start_s, spans[0].end_s);
    ASSERT_LT(size_t(end - first), out_times.size());
    // Where the later clip's first picture is on the sound decoded end to end.
    const double junction_s = out_times[size_t(end - first)] - out_times[0] - sound_late_s;
    const double half_frame_s = 1024 / 48000.0 / 2;
    if (spans[0].end_s < 4.9) {
        EXPECT_TRUE(soundThroughout(soundLevels(out, 0, 0.01), junction_s - 0.15, junction_s + 0.15)) << junction_s;
    }
    const std::string after = dir.file("after_junction.wav");
    std::string log;
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -nostdin -v error -y -i '" + out + "' -af 'asetpts=N/SR/TB,atrim=start=" +
                             std::to_string(junction_s + half_frame_s) + ":end=" +
                             std::to_string(junction_s + half_frame_s + 0.03) + "' -c:a pcm_s16le '" + after + "' 2>&1",
                         &log),
              0)
        << log;
    const SoundPieces located = locateSoundPieces({after}, source);
    ASSERT_TRUE(located.error.empty() && located.pieces.size() == 1) << located.describe();
    EXPECT_GE(located.pieces[0].correlation, 0.99) << located.describe();
    EXPECT_LE(std::fabs(located.pieces[0].start_ms - half_frame_s * 1000), half_frame_s * 1000) << located.describe();
}

INSTANTIATE_TEST_SUITE_P(Starts, JoinKeptJunctionsPriming,
                         ::testing::Values(PrimingCase{"cut", {{0.0, 2.0}}},
                                           // The second piece from between key pictures: pieces cut, then joined.
                                           PrimingCase{"remove", {{0.0, 2.0}, {3.0, 5.0}}},
                                           // Two whole files, as the joiner's.
                                           PrimingCase{"join_whole", {{0.0, 0.0}, {0.0, 0.0}}},
                                           // A range of one file, then the whole of another.
                                           PrimingCase{"join_whole_second", {{1.0, 3.0}, {0.0, 0.0}}}),
                         [](const ::testing::TestParamInfo<PrimingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::test
