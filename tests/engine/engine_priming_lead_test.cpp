// A DVD title's program stream, whose AC-3 sound starts a few milliseconds before its first
// picture (the coder's priming), converted whole with its pictures and sound coded again (as the
// MPEG-2 profile does): every picture in step with its sound. The priming is not sound to be
// played before the first picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/ffprobe.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace engine_priming_lead_test {

// Where a file's sound starts, from the start of its time line.
double soundStartOf(const std::string& path) {
    const ProbedMedia probed = ffprobe(path);
    const ProbedStream* sound = probed.firstOf("audio");
    const ProbedStream* picture = probed.firstOf("video");
    if (!sound || !picture) return 0;
    return sound->start_s - std::min(sound->start_s, picture->start_s);
}

TEST(PrimingLead, AWholeTitleCodedAgainKeepsEveryPictureInStepWithItsSound) {
    TempDir dir;
    const std::string source = matrixFileIn(dir, "dvd_vob");
    const MatrixRow& row = matrixRow("dvd_vob");
    const std::string out = dir.file("whole.mpg");
    ASSERT_EQ(runConvert(source, out, [](void* job) {
                  ASSERT_GE(apiMediaConvertSetVcodec(job, "mpeg2video"), 1);
                  ASSERT_GE(apiMediaConvertSetAcodec(job, "mp2"), 1);
                  ASSERT_GE(apiMediaConvertSetVideoFps(job, 25), 1);
                  ASSERT_GE(apiMediaConvertSetVideoBitrate(job, 4000), 1);
              }),
              1);
    EXPECT_TRUE(decodesCleanly(out));
    const FrameMapping mapped = mapFrames(out, source);
    EXPECT_TRUE(showsSourceFrames(mapped, 0, row.frames)) << mapped.describe();

    // Source time less output time, of the sound and of each picture: within 2.5 ms (the
    // priming is 5.3 ms here).
    // A piece from 0.2 s for 2.5 s of the output's time line, inside the source's sound.
    const std::string piece = dir.file("piece.flac");
    ASSERT_EQ(runCommand("ffmpeg -hide_banner -v error -nostdin -ss 0.2 -t 2.5 -i '" + out + "' -vn -c:a flac '" + piece + "'"), 0);
    const SoundPieces located = locateSoundPieces({piece}, source);
    ASSERT_TRUE(located.ok()) << located.describe();
    const std::vector<double> source_times = frameTimesOf(source);
    const std::vector<double> out_times = frameTimesOf(out);
    ASSERT_EQ(out_times.size(), mapped.frames.size());
    const double sound_ahead_s = soundStartOf(source) + located.pieces[0].start_ms / 1000 - 0.2;
    int off = 0;
    for (size_t k = 0; k < out_times.size(); ++k) {
        const int shows = mapped.frames[k].source_frame;
        if (shows < 0) continue;  // named by the mapping above
        const double picture_ahead_s = source_times[size_t(shows)] - out_times[k];
        if (std::abs(picture_ahead_s - sound_ahead_s) > 0.0025 && off++ < 3)
            ADD_FAILURE() << "output picture " << k << " at " << out_times[k] << " s is the source's at "
                          << source_times[size_t(shows)] << " s; the sound then is the source's at "
                          << out_times[k] + sound_ahead_s << " s";
    }
    EXPECT_EQ(off, 0);
}

}  // namespace engine_priming_lead_test
}  // namespace kestrel::test
