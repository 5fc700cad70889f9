// The editing engine's writers on a full disk: an export of a virtual video (movie, GIF, still
// picture), the reverse encoder (its spill file included) and a PNG snapshot each say the disk is
// full (the reverse's spill file, in the temporary folder, fails as a plain write), never hang,
// and leave nothing in the output folder.
#include "engine/core/result_code.h"
#include "engine/editing/rdve.h"
#include "tests/editing/editing_test_helpers.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kestrel::test {
namespace {

const int kDiskFull = engine::toInt(engine::ResultCode::DiskFull);
const int kWriteFailed = engine::toInt(engine::ResultCode::WriteFailed);

std::string outFolder(const TempDir& dir, const std::string& name) {
    const std::string folder = dir.file(name);
    std::filesystem::create_directory(folder);
    return folder;
}

// One case a writer: each runs five times (twice with room, three times on a full disk), and
// the four together took longer than a test may.
class EditingFullDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(EditingFullDisk, ExportFailsWithoutLeavingFiles) {
    const std::string name = GetParam();
    TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    // A small picture and one second, the length of a scene, are enough to fill any disk given.
    FixtureSpec spec;
    spec.duration_s = 1.0;
    spec.width = 160;
    spec.height = 120;
    makeMedia(clip, spec);
    const std::string folder = outFolder(dir, "out");
    const std::string output = folder + "/" + name;
    expectCleanFailureOnFullDisk(folder, output, [&] {
        void* video = quadVideo({clip, clip, clip, clip}, 160, 120);
        rdVESetOutPath(video, output.c_str());
        rdVEEditMediaInit(video);
        const int result = rdVEEditMedia(video);
        rdVEVirtualVideoDestory(video);
        return result;
    }, kDiskFull);
}

INSTANTIATE_TEST_SUITE_P(Writers, EditingFullDisk, ::testing::Values("movie.mp4", "movie.mkv", "moving.gif", "still.png"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// One case a memory cache: 1 MB sends most pictures to the spill file, which fills up too.
class EditingFullDiskReverse : public ::testing::TestWithParam<int> {};

TEST_P(EditingFullDiskReverse, ReverseFailsWithoutLeavingFiles) {
    const int cache_mb = GetParam();
    TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    makeMedia(clip, FixtureSpec{});
    const std::string folder = outFolder(dir, "reverse");
    const std::string output = folder + "/reversed.mp4";
    expectCleanFailureOnFullDisk(folder, output, [&] {
        void* reverse = rdVEMediaReverseCreate();
        rdVEMediaReverseSetInputFile(reverse, clip.c_str());
        rdVEMediaReverseSetOutputPath(reverse, output.c_str());
        rdVEMediaReverseSetAudioMode(reverse, 2);
        if (cache_mb) rdVEMediaReverseSetMaxCacheSize(reverse, cache_mb);
        const int result = rdVEMediaReverseEncode(reverse);
        rdVEMediaReverseClose(reverse);
        return result;
    }, kDiskFull, kWriteFailed);  // the pictures waiting to be coded backwards spill to the temporary folder
}

INSTANTIATE_TEST_SUITE_P(MemoryCaches, EditingFullDiskReverse, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "small_memory_cache" : "default_memory_cache");
                         });

TEST(EditingFullDiskSnapshot, SnapshotFailsWithoutLeavingFiles) {
    TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    makeMedia(clip, FixtureSpec{});
    const std::string folder = outFolder(dir, "snapshot");
    const std::string output = folder + "/frame.png";
    expectCleanFailureOnFullDisk(folder, output, [&] {
        void* snapshot = rdVEMediaSnapshotOpen(clip.c_str());
        const int result = rdVEMediaSnapshot(snapshot, 1, 500000, 320, 240, output.c_str());
        rdVEMediaSnapshotClose(snapshot);
        return result;
    }, kDiskFull);
}

}  // namespace
}  // namespace kestrel::test
