// Convert and join on a full disk: the full-disk code (never success), no hang, and nothing left in
// the output folder, neither the output nor a temporary file.
#include "engine/core/result_code.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"
#include "tests/engine/engine_test_helpers.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <tuple>

namespace kestrel::test {
namespace {

int convertWith(const std::string& input, const std::string& output, const char* video_codec) {
    return runConvert(input, output, [video_codec](void* job) { apiMediaConvertSetVcodec(job, video_codec); });
}

int joinTwice(const std::string& input, const std::string& output, const char* video_codec) {
    void* job = apiMediaJoinCreate();
    apiMediaJoinAddMediaClip(job, input.c_str(), 0, 0);
    apiMediaJoinAddMediaClip(job, input.c_str(), 0, 0);
    apiMediaJoinSetVideoCodec(job, video_codec);
    const int result = apiMediaJoinSetOutputPath(job, output.c_str()) < 1 ? -1000 : apiMediaJoinStart(job);
    apiMediaJoinClose(job);
    return result;
}

struct FullDiskJob {
    const char* name;
    int (*run)(const std::string& input, const std::string& output);
};

const FullDiskJob kFullDiskJobs[] = {
    {"convert_reencode", [](const std::string& in, const std::string& out) { return convertWith(in, out, "h264"); }},
    {"convert_stream_copy", [](const std::string& in, const std::string& out) { return convertWith(in, out, "copy"); }},
    {"join_reencode", [](const std::string& in, const std::string& out) { return joinTwice(in, out, "h264"); }},
    {"join_stream_copy", [](const std::string& in, const std::string& out) { return joinTwice(in, out, "copy"); }},
};

// One case a job and container: each job runs five times (twice with room, three times on a
// full disk), and the eight together took longer than a test may.
class EngineFullDisk : public ::testing::TestWithParam<std::tuple<int, const char*>> {};

TEST_P(EngineFullDisk, ConvertAndJoinFailWithoutLeavingFiles) {
    const FullDiskJob& job = kFullDiskJobs[std::get<0>(GetParam())];
    const std::string container = std::get<1>(GetParam());
    SCOPED_TRACE(std::string(job.name) + " to " + container);
    TempDir dir;
    // A small picture and one second are enough to fill any disk given.
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.width = 160;
    spec.height = 120;
    const std::string input = dir.file("in." + container);
    makeMedia(input, spec);
    const std::string out_folder = dir.file("out");
    std::filesystem::create_directory(out_folder);
    const std::string output = out_folder + "/result." + container;
    expectCleanFailureOnFullDisk(out_folder, output, [&] { return job.run(input, output); },
                                 engine::toInt(engine::ResultCode::DiskFull));
}

INSTANTIATE_TEST_SUITE_P(Jobs, EngineFullDisk,
                         ::testing::Combine(::testing::Range(0, int(std::size(kFullDiskJobs))), ::testing::Values("mp4", "mkv")),
                         [](const ::testing::TestParamInfo<std::tuple<int, const char*>>& info) {
                             return std::string(kFullDiskJobs[std::get<0>(info.param)].name) + "_" + std::get<1>(info.param);
                         });

}  // namespace
}  // namespace kestrel::test
