#include "tests/support/file_size_limit.h"

#include "tests/support/forked_run.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace kestrel::test {

namespace {

void limitFileSize(long bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A private mount namespace, so the tmpfs is seen by this child only and goes with it.
bool mountSmallTmpfs(const std::string& folder, long bytes) {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(std::max(1L, bytes / 1024)) + "k";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// x264's vector code (AVX and wider) reads bytes of its own buffers that it never wrote, so the
// pictures it codes, and the file's size, depend on what the heap held before: a job coded again
// with room for all but the last bytes of the file measured could code a shorter one and fit.
// While this lives, memory handed out by malloc is filled with one byte (in the children forked
// meanwhile too) and large blocks always come from their own zeroed pages, so every run codes the
// same file.
class SameHeapContent {
public:
    SameHeapContent() {
        ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // fixed: no longer moved by what was freed before
        ::mallopt(M_PERTURB, 0x5a);
    }
    ~SameHeapContent() { ::mallopt(M_PERTURB, 0); }
    SameHeapContent(const SameHeapContent&) = delete;
    SameHeapContent& operator=(const SameHeapContent&) = delete;
};

long sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : long(size);
}

}  // namespace

ScopedFileSizeLimit::ScopedFileSizeLimit(long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previous_soft_ = limit.rlim_cur;
    previous_hard_ = limit.rlim_max;
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    limitFileSize(bytes);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit{rlim_t(previous_soft_), rlim_t(previous_hard_)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previous_handler_);
}

FullDiskRun runOnFullDisk(const std::string& output_folder, long bytes, const std::function<int()>& work,
                          FullDiskKind kind, int timeout_s) {
    FullDiskRun run;
    const ForkedRun forked = runForked(
        [&]() {
            const bool tmpfs = kind == FullDiskKind::TmpfsIfAllowed && mountSmallTmpfs(output_folder, bytes);
            if (!tmpfs) limitFileSize(bytes);
            const int result = work();
            std::vector<std::string> names;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(output_folder, ec))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            std::string report = std::to_string(result) + "\n" + (tmpfs ? "tmpfs" : "limit") + "\n";
            for (const std::string& name : names) report += name + "\n";
            return report;
        },
        timeout_s);
    if (!forked.finished) {
        run.failure = forked.failure;
        return run;
    }
    std::vector<std::string> lines = splitLines(forked.report);
    if (lines.size() < 2) {
        run.failure = "no report from the child";
        return run;
    }
    run.finished = true;
    run.result = std::stoi(lines[0]);
    run.tmpfs = lines[1] == "tmpfs";
    run.entries.assign(lines.begin() + 2, lines.end());
    return run;
}

void expectCleanFailureOnFullDisk(const std::string& output_folder, const std::string& output,
                                  const std::function<int()>& work, int failure_code) {
    expectCleanFailureOnFullDisk(output_folder, output, work, failure_code, failure_code);
}

void expectCleanFailureOnFullDisk(const std::string& output_folder, const std::string& output,
                                  const std::function<int()>& work, int failure_code, int size_limit_code) {
    const SameHeapContent same_heap;
    // With room the same work succeeds: the failures below are the full disk's. Twice, the same
    // size: room for all but the last bytes is that only if each run writes the same file.
    ASSERT_EQ(work(), 1);
    const long full_size = sizeOf(output);
    ASSERT_GT(full_size, 0) << output;
    std::filesystem::remove(output);
    ASSERT_EQ(work(), 1);
    const long again_size = sizeOf(output);
    std::filesystem::remove(output);
    ASSERT_EQ(again_size, full_size) << output << " is coded to another size each time";
    ASSERT_TRUE(std::filesystem::is_empty(output_folder));

    struct Room {
        const char* name;
        long bytes;
        FullDiskKind kind;
    };
    const long small = std::min(16L * 1024, full_size / 2);
    const Room rooms[] = {
        {"a small tmpfs", small, FullDiskKind::TmpfsIfAllowed},
        {"a small size limit", small, FullDiskKind::SizeLimit},
        {"room for all but the last bytes", full_size - 16, FullDiskKind::SizeLimit},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(std::string(room.name) + ", " + std::to_string(room.bytes) + " of " + std::to_string(full_size) + " bytes");
        FullDiskRun run = runOnFullDisk(output_folder, room.bytes, work, room.kind);
        ASSERT_TRUE(run.finished) << run.failure;
        // Where no tmpfs could be mounted the small room is a size limit too.
        EXPECT_EQ(run.result, run.tmpfs ? failure_code : size_limit_code);
        EXPECT_EQ(run.entries, std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_empty(output_folder));
    }
}

}  // namespace kestrel::test
