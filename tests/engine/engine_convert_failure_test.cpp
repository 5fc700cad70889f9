// Convert jobs that cannot or must not finish: a clear failure code, never a crash, hang or
// half-written file.
#include "engine/core/result_code.h"
#include "engine/mediacore/media_core.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <unistd.h>

namespace kestrel::test {
namespace {

TEST(EngineConvertFailure, StopMidRunLeavesNoFileAndStopBeforeStartReturnsAtOnce) {
    TempDir dir;
    FixtureSpec spec;
    spec.duration_s = 3.0;
    makeMedia(dir.file("in.mp4"), spec);

    void* job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("in.mp4").c_str()), 1);
    apiMediaConvertSetVcodec(job, "h264");
    apiMediaConvertSetVideoFrameSize(job, 640, 480);  // slow enough to be caught running
    ASSERT_GE(apiMediaConvertSetOutputPath(job, dir.file("out.mp4").c_str()), 1);
    std::future<int32_t> run = std::async(std::launch::async, [job] { return apiMediaConvertStart(job); });
    while (apiMediaConvertGetProgress(job) < 1 && run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {}
    apiMediaConvertStop(job);
    // Stop returned: nothing is written any more and nothing is left.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.mp4"});
    EXPECT_EQ(run.get(), -1);
    EXPECT_GE(apiMediaConvertClose(job), 1);

    job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("in.mp4").c_str()), 1);
    ASSERT_GE(apiMediaConvertSetOutputPath(job, dir.file("out.mp4").c_str()), 1);
    apiMediaConvertStop(job);
    EXPECT_EQ(apiMediaConvertStart(job), -1);
    apiMediaConvertClose(job);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.mp4"});
}

struct BadCase {
    const char* name;
    std::string input;        // file name in the folder, made below
    std::string output;       // path of the output
    int code;                 // the cause it must be told as
};

constexpr int code(engine::ResultCode c) { return static_cast<int>(c); }

// A photo whose scan header is damaged (FFmpeg's lenient decoder shows a flat green picture of
// it) is refused with -9, as the editing engine refuses it, and nothing is written; the intact
// photo converts to its own picture.
TEST(EngineConvertFailure, DamagedPhotoIsRefusedAndNothingIsWritten) {
    TempDir dir;
    const std::string intact = dir.file("photo.jpg");
    makePicture(intact, 320, 240);
    const std::string damaged = dir.file("damaged.jpg");
    makeScanDamagedJpeg(intact, damaged);
    const std::string good = dir.file("good.mp4");
    ASSERT_EQ(runConvert(intact, good), 1);
    EXPECT_TRUE(framesMatch(good, intact, {30, 0.9}));
    const std::string out = dir.file("out.mp4");
    EXPECT_EQ(runConvert(damaged, out), -9);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"damaged.jpg", "good.mp4", "photo.jpg"}));
}

// A file whose head says FLAC over other data states a sound stream and gives none: refused as
// damaged (-9), as a source whose pictures cannot be decoded is, and nothing is written.
TEST(EngineConvertFailure, SoundThatCannotBeDecodedIsRefusedAndNothingIsWritten) {
    TempDir dir;
    const std::string source = dir.file("flac_head.mkv");
    makeFlacHeadOverMatroska(source);
    EXPECT_EQ(runConvert(source, dir.file("kept.mkv"), [](void* job) { apiMediaConvertSetCutTime(job, 500'000, 2'500'000); }),
              -9);
    EXPECT_EQ(runConvert(source, dir.file("whole.m4a")), -9);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"flac_head.mkv"});
}

TEST(EngineConvertFailure, BadInputsAndOutputsFailCleanly) {
    TempDir dir;
    makeMedia(dir.file("good.mp4"));
    writeBytes(dir.file("empty.mp4"), "");
    truncateCopy(dir.file("good.mp4"), dir.file("truncated.mp4"), 600);
    std::string noise;
    for (int i = 0; i < 4096; ++i) noise += char((i * 7919 + 13) & 0xFF);
    writeBytes(dir.file("noise.mp4"), noise);
    writeBytes(dir.file("text.mp4"), "this is not a movie\n");
    writeBytes(dir.file("taken.mp4"), "already here");
    std::filesystem::create_directory(dir.file("locked"));
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    // An unreadable input is never told as -1, the code of a stopped job.
    using engine::ResultCode;
    const BadCase cases[] = {
        {"zero bytes", dir.file("empty.mp4"), dir.file("o1.mp4"), code(ResultCode::OpenFailed)},
        {"truncated", dir.file("truncated.mp4"), dir.file("o2.mp4"), code(ResultCode::OpenFailed)},
        {"random bytes", dir.file("noise.mp4"), dir.file("o3.mp4"), code(ResultCode::OpenFailed)},
        {"text with a movie extension", dir.file("text.mp4"), dir.file("o4.mp4"), code(ResultCode::OpenFailed)},
        {"missing file", dir.file("nothing.mp4"), dir.file("o5.mp4"), code(ResultCode::OpenFailed)},
        {"missing output folder", dir.file("good.mp4"), dir.file("nowhere/o6.mp4"), code(ResultCode::WriteFailed)},
        {"unwritable output folder", dir.file("good.mp4"), dir.file("locked/o7.mp4"), code(ResultCode::WriteFailed)},
        {"output exists", dir.file("good.mp4"), dir.file("taken.mp4"), code(ResultCode::OutputExists)},
        {"unknown container", dir.file("good.mp4"), dir.file("o8.notacontainer"), code(ResultCode::WriteFailed)},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "unwritable output folder" && ::geteuid() == 0) continue;  // root writes anywhere
        EXPECT_EQ(runConvert(c.input, c.output), c.code);
    }
    std::filesystem::permissions(dir.file("locked"), std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("locked")));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"empty.mp4", "good.mp4", "locked", "noise.mp4", "taken.mp4",
                                                                    "text.mp4", "truncated.mp4"}));
    EXPECT_EQ(std::filesystem::file_size(dir.file("taken.mp4")), 12u);
}

TEST(EngineConvertFailure, RefusedSettings) {
    TempDir dir;
    makeMedia(dir.file("in.mp4"));
    void* job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("in.mp4").c_str()), 1);
    EXPECT_EQ(apiMediaConvertSetVcodec(job, "no-such-codec"), -5);  // no encoder: told apart from "stopped"
    EXPECT_EQ(apiMediaConvertSetAcodec(job, "no-such-codec"), -5);
    EXPECT_LT(apiMediaConvertSetCutTime(job, 2000000, 1000000), 1);
    EXPECT_LT(apiMediaConvertSetSpeed(job, 0.0), 1);
    EXPECT_LT(apiMediaConvertSetVideoFrameSize(job, 0, 240), 1);
    EXPECT_LT(apiMediaConvertAddImageEffect(job, 99999), 1);
    EXPECT_GE(apiMediaConvertAddImageEffect(job, 103), 1);
    MediaRect all{200, 0, 200, 0};  // wider than the picture
    EXPECT_GE(apiMediaConvertSetCropSize(job, all), 1);
    ASSERT_GE(apiMediaConvertSetOutputPath(job, dir.file("out.mp4").c_str()), 1);
    EXPECT_LT(apiMediaConvertStart(job), 1);
    apiMediaConvertClose(job);
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"in.mp4"});
}

// The causes a user must be told apart, each by its own code, and nothing written: a stream the
// chosen file type cannot hold (named, so the alert can say which), a picture no decoder reads.
TEST(EngineConvertFailure, EachCauseHasItsOwnCode) {
    using engine::ResultCode;
    TempDir dir;
    FixtureSpec two;
    two.duration_s = 1.0;
    two.audio_streams = 2;
    makeMedia(dir.file("two_sounds.mkv"), two);
    // A Commodore 64 charset picture: FFmpeg writes it and reads it back as a codec it cannot decode.
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x200:rate=25:duration=1 "
                  "-f lavfi -i sine=duration=1 -c:v a64multi -c:a aac",
                  dir.file("no_decoder.mkv"));

    // FLV holds one sound stream: the second one is refused, by number and codec.
    void* job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("two_sounds.mkv").c_str()), 1);
    MediaStreamRefusal refusal{};
    EXPECT_EQ(apiMediaConvertGetStreamRefusal(job, &refusal), 0);  // nothing refused before a run
    ASSERT_GE(apiMediaConvertSetOutputPath(job, dir.file("two_sounds.flv").c_str()), 1);
    EXPECT_EQ(apiMediaConvertStart(job), code(ResultCode::EncoderMissing));
    ASSERT_EQ(apiMediaConvertGetStreamRefusal(job, &refusal), 1);
    EXPECT_EQ(refusal.cause, 1);
    EXPECT_EQ(refusal.source_index, 2);
    EXPECT_EQ(refusal.kind, 1);
    EXPECT_EQ(refusal.number, 2);  // the second sound stream
    EXPECT_STREQ(refusal.codec, "aac");
    EXPECT_STREQ(refusal.format, "flv");
    apiMediaConvertClose(job);
    EXPECT_EQ(apiMediaConvertGetStreamRefusal(nullptr, &refusal), -1);

    // A picture to be coded again that no decoder opens: named as such, not as damage.
    job = apiMediaConvertCreate();
    ASSERT_GE(apiMediaConvertSetInputMedia(job, dir.file("no_decoder.mkv").c_str()), 1);
    ASSERT_GE(apiMediaConvertSetVcodec(job, "libx264"), 1);
    ASSERT_GE(apiMediaConvertSetOutputPath(job, dir.file("coded.mp4").c_str()), 1);
    EXPECT_EQ(apiMediaConvertStart(job), code(ResultCode::DecodeFailed));
    ASSERT_EQ(apiMediaConvertGetStreamRefusal(job, &refusal), 1);
    EXPECT_EQ(refusal.cause, 2);
    EXPECT_EQ(refusal.source_index, 0);
    EXPECT_EQ(refusal.kind, 0);
    EXPECT_EQ(refusal.number, 1);
    EXPECT_STREQ(refusal.codec, "none");  // Matroska names no codec FFmpeg knows for it
    apiMediaConvertClose(job);
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"no_decoder.mkv", "two_sounds.mkv"}));
}

}  // namespace
}  // namespace kestrel::test
