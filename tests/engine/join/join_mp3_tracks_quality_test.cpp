// Album tracks joined with their own codec: the joined sound is coded again, and each track keeps
// its treble even when the first track is poorer and the files do not state the quality they were
// coded at (FFmpeg's muxer leaves LAME's quality field empty).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/join/join_test_media.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

// A VBR track with its Xing frame, a cover and a title, as an FFmpeg-based tool writes it.
std::string albumTrack(const std::string& sound, double length_s, int number) {
    return "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i \"aevalsrc='" + sound +
           "':s=44100:c=stereo:d=" + std::to_string(length_s) +
           "\" -f lavfi -i testsrc2=size=300x300:rate=1:duration=1 -map 0:a -map 1:v -frames:v 1 -c:v mjpeg -disposition:v attached_pic "
           "-c:a libmp3lame -q:a 2 -id3v2_version 3 -metadata title='Track " +
           std::to_string(number) + "' -metadata track=" + std::to_string(number);
}

// The loudness of what lies above low_hz between from_s and to_s, in dB (RMS, full scale 0).
double levelAboveDb(const std::string& path, double low_hz, double from_s, double to_s) {
    const std::string high = "highpass=f=" + std::to_string(low_hz);
    std::string out;
    runCommand("ffmpeg -hide_banner -nostdin -ss " + std::to_string(from_s) + " -to " + std::to_string(to_s) + " -i '" +
                   path + "' -vn -af '" + high + "," + high + "," + high +
                   ",astats=measure_perchannel=none:measure_overall=RMS_level' -f null - 2>&1",
               &out);
    const auto at = out.find("RMS level dB:");
    if (at == std::string::npos) return std::nan("");  // no sound: fails every comparison
    return std::stod(out.substr(at + 13));
}

TEST(JoinMp3Tracks, EachTrackKeepsItsTrebleWhenTheFilesStateNoQuality) {
    TempDir dir;
    // A plain tone (about 50 kbit/s at V2), then a track with noise up to the top (about 110).
    const std::string first = dir.file("album1.mp3");
    const std::string second = dir.file("album2.mp3");
    makeByCommand(albumTrack("0.4*sin(2*PI*(220*t+15*t*t))+0.1*sin(2*PI*3000*t)*sin(2*PI*0.5*t)", 12, 1), first);
    makeByCommand(albumTrack("0.4*sin(2*PI*(330*t-10*t*t))+0.2*random(0)", 9, 2), second);
    const std::string out = dir.file("album.mp3");
    ASSERT_EQ(runJoin({{first, 0, 0}, {second, 0, 0}}, out), 1);
    EXPECT_TRUE(decodesCleanly(out));
    const SoundLevels levels = soundLevels(out);
    EXPECT_NEAR(levels.durationS(), 21.0, 0.06) << levels.describe();

    // The second track, away from its edges, against its own file.
    for (const double low_hz : {11000.0, 15000.0}) {
        const double source_db = levelAboveDb(second, low_hz, 0.5, 8.5);
        const double joined_db = levelAboveDb(out, low_hz, 12.5, 20.5);
        EXPECT_GT(source_db, -40.0) << "the source has treble above " << low_hz << " Hz";
        EXPECT_NEAR(joined_db, source_db, 3.0) << "above " << low_hz << " Hz";
    }
}

}  // namespace
}  // namespace kestrel::test
