// Ranges of a DVB recording (MPEG-2 with MP2 in a transport stream), of an AVCHD camcorder's .mts
// (H.264 1080i with AC-3, in 192-byte packets) or of an IPTV recording (H.264 with AAC) merged, a
// range removed, or a range joined to a whole file, without a codec asked, as the cutters and the
// joiner ask it: the whole groups of pictures are copied, only the pictures at the ranges' ends
// coded again as the source is coded (its size, pixel shape, field order and rate), the file
// packed as the source is, and the sound copied beside its pictures, with no hole where the
// pieces meet. A kept cut of a broadcast of two services keeps the shown service's sound only.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/engine_test_helpers.h"
#include "tests/engine/join/join_test_media.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/packet_hashes.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transport_packets.h"

namespace kestrel::test {
namespace engine_mpeg2_transport_stream_test {

// What ffmpeg and ffprobe say about a file goes through the answer cache: the source of every
// case is asked the same questions, and is read once per run.

// The MD5 of every packet of the first sound stream, in file order.
std::vector<std::string> soundPacketHashes(const std::string& path) {
    std::string printed;
    cachedAnswer("ffmpeg -hide_banner -loglevel error -nostdin -i {} -map 0:a:0 -c copy -f framemd5 -", path, &printed);
    std::vector<std::string> hashes;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, hash, then any side data (a transport stream's id)
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i <= 5 && std::getline(fields, field, ','); ++i)
            if (i == 5) hashes.push_back(field.substr(field.find_first_not_of(' ')));
    }
    return hashes;
}

// How each picture is shown, in presentation order: "tff", "bff" or "progressive".
std::vector<std::string> pictureFields(const std::string& path) {
    std::string printed;
    cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries frame=interlaced_frame,top_field_first -of csv=p=0 {}",
                 path, &printed);
    std::vector<std::string> fields;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])))
            fields.push_back(line[0] == '0' ? "progressive" : line[2] == '1' ? "tff" : "bff");
    return fields;
}

// How long one of the first sound stream's frames lasts (MP2: 1152 samples, AC-3: 1536).
double soundFrameSeconds(const std::string& path) {
    std::string printed;
    cachedAnswer("ffprobe -v error -select_streams a:0 -read_intervals %+#1 -show_entries packet=duration_time -of csv=p=0 {}",
                 path, &printed);
    return printed.empty() || !std::isdigit(static_cast<unsigned char>(printed[0])) ? 0 : std::stod(printed);
}

// A time ffprobe gives for the file: its start, or its first sound stream's.
double probedStart(const std::string& path, const std::string& entries) {
    std::string printed;
    cachedAnswer("ffprobe -v error -show_entries " + entries + " -select_streams a:0 -of csv=p=0 {}", path, &printed);
    return printed.empty() || !std::isdigit(static_cast<unsigned char>(printed[0])) ? 0 : std::stod(printed);
}

// Whether the output's sound from its time output_s (0.3 s of it, read on the file's own times)
// is the source's sound from its time source_s, within tolerance_s: times as the files store
// them, so no reader's handling of a file's start moves either side.
::testing::AssertionResult soundBeside(const std::string& output, double output_s, const std::string& source, double source_s,
                                       const TempDir& dir, double tolerance_s) {
    char name[64];
    std::snprintf(name, sizeof name, "window-%.3f.wav", output_s);
    char trim[96];
    std::snprintf(trim, sizeof trim, "atrim=start=%.6f:duration=0.3", output_s);
    std::string printed;
    if (runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-copyts", "-i", output, "-map",
                                          "0:a:0", "-af", trim, "-ac", "1", "-c:a", "pcm_s16le", dir.file(name)}),
                   &printed) != 0)
        return ::testing::AssertionFailure() << "cannot decode the output's sound: " << printed;
    // locateSoundPieces places the window in the source's sound decoded from its first sample.
    const double source_sound_s = probedStart(source, "stream=start_time");
    const SoundPieces located = locateSoundPieces({dir.file(name)}, source, 5);
    if (!located.error.empty() || located.pieces.size() != 1 || located.pieces[0].correlation < located.min_correlation)
        return ::testing::AssertionFailure() << located.error << located.describe();
    const double found_s = source_sound_s + located.pieces[0].start_ms / 1000;
    if (std::abs(found_s - source_s) > tolerance_s)
        return ::testing::AssertionFailure() << "the sound beside the picture shown at " << output_s << " s is the source's from "
                                             << found_s << " s, where that picture is shown at " << source_s
                                             << " s (want within " << tolerance_s * 1000 << " ms)";
    return ::testing::AssertionSuccess();
}

struct RangesCase {
    const char* name;
    std::vector<std::pair<double, double>> ranges_s;  // an end of 0: to the file's end
    const char* extension = "ts";                     // "mpg": the same streams copied into a program stream
    const char* row = "mpeg2_transport_stream";
    bool second_file = false;  // the ranges after the first from a copy of the file, as joined clips
};

void PrintTo(const RangesCase& c, std::ostream* out) { *out << c.name; }

class TransportStreamRanges : public ::testing::TestWithParam<RangesCase> {};

TEST_P(TransportStreamRanges, CopyTheGroupsAndCodeTheEndsAsTheSource) {
    const RangesCase& c = GetParam();
    TempDir dir;
    const MatrixRow& row = matrixRow(c.row);
    const std::string stream = matrixFileIn(dir, row.name);
    std::string source = stream;
    if (std::string(c.extension) != row.extension) {
        const std::string program = dir.file(std::string("source.") + c.extension);
        std::string printed;
        ASSERT_EQ(runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source, "-map",
                                                    "0", "-c", "copy", "-f", "vob", program}),
                             &printed),
                  0)
            << printed;
        source = program;
    }
    std::string second = source;
    if (c.second_file) {
        second = dir.file(std::string("second.") + c.extension);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(source), QString::fromStdString(second)));
    }
    const std::string out = dir.file(std::string("joined.") + c.extension);
    std::vector<ClipRequest> clips;
    for (const auto& [start_s, end_s] : c.ranges_s)
        clips.push_back({clips.empty() ? source : second, int64_t(std::llround(start_s * 1e6)), int64_t(std::llround(end_s * 1e6))});
    ASSERT_EQ(runJoin(clips, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    // A camcorder's .mts keeps its 192-byte packets, a broadcast's .ts its 188-byte ones.
    if (std::string(c.extension) != "mpg") {
        EXPECT_NE(transportPacketBytes(source), 0);
        EXPECT_EQ(transportPacketBytes(out), transportPacketBytes(source));
    }
    for (const char* field : {"codec_name", "width", "height", "sample_aspect_ratio", "field_order"})
        EXPECT_EQ(streamField(out, "v", field), streamField(source, "v", field)) << field;
    EXPECT_EQ(streamField(out, "a", "codec_name"), streamField(source, "a", "codec_name"));
    EXPECT_GE(videoBitRate(out, row.fps), 0.8 * videoBitRate(source, row.fps));
    // Every picture, copied or coded again, is interlaced as the source's first one is.
    const std::vector<std::string> source_fields = pictureFields(source), out_fields = pictureFields(out);
    ASSERT_FALSE(source_fields.empty());
    const auto other = std::find_if(out_fields.begin(), out_fields.end(), [&](const std::string& f) { return f != source_fields.front(); });
    EXPECT_TRUE(other == out_fields.end()) << "picture " << (other - out_fields.begin()) << " of " << out_fields.size() << " is "
                                           << *other << ", the source's are " << source_fields.front();

    // The pictures' times from the transport stream, which states each one's: in ffmpeg's copy into a
    // program stream a picture can come out with no time of its own (read back as the clock's 0), and
    // the range would be counted from a wrong list. Both hold the same pictures from their starts.
    const std::vector<double> source_times = videoFrameTimes(stream);
    std::vector<int> wanted;
    std::vector<size_t> piece_starts;
    for (const auto& [start_s, end_s] : c.ranges_s) {
        const auto [first, end] = framesInRange(source_times, start_s, end_s > 0 ? end_s : 1e9);
        piece_starts.push_back(wanted.size());
        for (int f = first; f < end; ++f) wanted.push_back(f);
    }
    EXPECT_TRUE(showsSourceSequence(mapFrames(out, matrixReference(row.name)), wanted));

    // Whole groups are copied: most pictures are the source's own packets. H.264's pass through
    // MP4 pieces, whose writer frames their units by length (a start code may come back a byte
    // shorter): a copied picture still decodes to exactly the source's, one coded again never does.
    const bool reframed = streamField(source, "v", "codec_name").find("h264") != std::string::npos;
    const QSet<QString> source_packets = reframed ? videoPictureHashes(source) : videoPacketHashes(source);
    const QSet<QString> out_packets = reframed ? videoPictureHashes(out) : videoPacketHashes(out);
    QSet<QString> copied_pictures = out_packets;
    copied_pictures.intersect(source_packets);
    EXPECT_GE(2 * copied_pictures.size(), out_packets.size()) << copied_pictures.size() << " of " << out_packets.size();
    // The sound is copied: every sound packet of the output is one of the source's.
    const std::vector<std::string> source_sound = soundPacketHashes(source), out_sound = soundPacketHashes(out);
    ASSERT_FALSE(out_sound.empty());
    int copied = 0;
    for (const std::string& hash : out_sound) copied += std::find(source_sound.begin(), source_sound.end(), hash) != source_sound.end();
    EXPECT_EQ(copied, int(out_sound.size()));

    // No hole where the pieces meet, looked at in windows of 10 ms.
    const SoundLevels junctions = soundLevels(out, 0, 0.01);
    ASSERT_TRUE(junctions.error.empty()) << junctions.error;
    EXPECT_TRUE(soundThroughout(junctions, 0.02, junctions.durationS() - 0.02)) << junctions.describe();

    // Each piece's sound beside its pictures, a few pictures in. Its frames, copied whole, follow on
    // from the piece before with no hole: moved by up to half a frame (MP2 at 48 kHz: 12 ms, AC-3 16 ms).
    const double half_frame_s = soundFrameSeconds(source) / 2 + 0.0005;
    ASSERT_GT(half_frame_s, 0.005);
    const std::vector<double> out_times = videoFrameTimes(out);
    ASSERT_EQ(out_times.size(), wanted.size());
    const double out_start_s = probedStart(out, "format=start_time"), source_start_s = probedStart(source, "format=start_time");
    for (const size_t at : piece_starts) {
        const size_t picture = at + 5;
        EXPECT_TRUE(soundBeside(out, out_start_s + out_times[picture], source,
                                source_start_s + source_times[size_t(wanted[picture])], dir, half_frame_s))
            << "picture " << picture;
    }
}

INSTANTIATE_TEST_SUITE_P(Mpeg2, TransportStreamRanges,
                         ::testing::Values(RangesCase{"merged", {{0.4, 1.2}, {1.3, 2.6}}},
                                           RangesCase{"removed", {{0.0, 0.9}, {1.7, 0.0}}},
                                           RangesCase{"merged_program_stream", {{0.4, 1.2}, {1.3, 2.6}}, "mpg"}),
                         [](const ::testing::TestParamInfo<RangesCase>& info) { return std::string(info.param.name); });

// Groups of half a second (12 pictures): each range holds whole groups and ends inside others.
INSTANTIATE_TEST_SUITE_P(AvchdH264, TransportStreamRanges,
                         ::testing::Values(RangesCase{"merged", {{0.3, 1.5}, {1.6, 2.9}}, "mts", "avchd_h264_1080i"},
                                           RangesCase{"removed", {{0.0, 0.9}, {1.7, 0.0}}, "mts", "avchd_h264_1080i"}),
                         [](const ::testing::TestParamInfo<RangesCase>& info) { return std::string(info.param.name); });

// Groups of half a second (12 pictures), AAC sound in ADTS: each range holds whole groups and ends
// inside others; the joined case is the joiner's ranged clip followed by a whole file.
INSTANTIATE_TEST_SUITE_P(H264Aac, TransportStreamRanges,
                         ::testing::Values(RangesCase{"merged", {{0.3, 1.5}, {1.6, 2.9}}, "ts", "mpegts_h264_aac"},
                                           RangesCase{"removed", {{0.0, 0.9}, {1.7, 0.0}}, "ts", "mpegts_h264_aac"},
                                           RangesCase{"joined", {{0.7, 2.1}, {0.0, 0.0}}, "ts", "mpegts_h264_aac", true}),
                         [](const ::testing::TestParamInfo<RangesCase>& info) { return std::string(info.param.name); });

// A DVB recording of two services (programs), each MPEG-2 with MP2: ONE's sound a sweep, TWO's a
// 1000 Hz tone. A cut that keeps the source's coding keeps ONE, whose pictures a player shows, and
// only ONE's sound: TWO's tone is no track of the pictures kept.
TEST(TransportStreamServices, AKeptCutCarriesTheSoundOfTheShownServiceOnly) {
    TempDir dir;
    const std::string source = dir.file("two_services.ts");
    makeByCommand("ffmpeg -hide_banner -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=4 "
                  "-f lavfi -i \"aevalsrc='0.5*sin(2*PI*(300*t+20*t*t))':s=48000:d=4\" "
                  "-f lavfi -i testsrc=size=720x576:rate=25:duration=4 -f lavfi -i sine=f=1000:d=4:sample_rate=48000 "
                  "-map 0:v -map 1:a -map 2:v -map 3:a -c:v mpeg2video -b:v 5M -maxrate 7M -bufsize 1835008 -g 12 -bf 2 "
                  "-c:a mp2 -b:a 192k -program title=ONE:program_num=1:st=0:st=1 "
                  "-program title=TWO:program_num=2:st=2:st=3 -f mpegts",
                  source);
    const std::string out = dir.file("kept.ts");
    ASSERT_EQ(runConvert(source, out, [](void* job) { ASSERT_GE(apiMediaConvertSetCutTime(job, 1'000'000, 3'000'000), 1); }), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const ProbedMedia probed = ffprobe(out);
    ASSERT_TRUE(probed.ok) << probed.error;
    int videos = 0, sounds = 0;
    for (const ProbedStream& stream : probed.streams) {
        videos += stream.type == "video";
        sounds += stream.type == "audio";
    }
    EXPECT_EQ(videos, 1);
    EXPECT_EQ(sounds, 1);
    // Its sound is ONE's sweep, copied: each packet is one of ONE's.
    std::string printed;
    const std::string one = dir.file("one.ts");
    ASSERT_EQ(runCommand(commandLine("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", source, "-map",
                                                "0:1", "-c", "copy", one}),
                         &printed),
              0)
        << printed;
    const std::vector<std::string> ones = soundPacketHashes(one), kept = soundPacketHashes(out);
    ASSERT_FALSE(kept.empty());
    for (const std::string& hash : kept) EXPECT_NE(std::find(ones.begin(), ones.end(), hash), ones.end()) << hash;
    // And its pictures are ONE's (testsrc2, not TWO's testsrc): the source's from 1 s.
    EXPECT_TRUE(framesMatch(out, timeRangeOf(source, 1.0, 2.0)));
}

}  // namespace engine_mpeg2_transport_stream_test
}  // namespace kestrel::test
