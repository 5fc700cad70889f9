// The reverse encoder's handles.
#include "engine/editing/handle_registry.h"
#include "engine/editing/rdve.h"
#include "engine/editing/rdve_result.h"
#include "engine/editing/reverse_job.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

using namespace kestrel::editing;
using kestrel::engine::ResultCode;

namespace {

// State behind one handle. The mutex guards the settings, the job pointer and the stop flag; calls
// on the job that may take long are made after its release, through a shared_ptr copied under it.
struct Reverse {
    std::mutex mutex;
    ReverseSettings settings;
    std::shared_ptr<ReverseJob> job;   // made when the encode starts
    bool stopped = false;              // a stop before the encode makes it return at once
};

// Built on the first call, so creating a handle does not depend on the order in which static
// objects are set up.
SharedHandles<Reverse>& reverses() {
    static SharedHandles<Reverse> handles;
    return handles;
}

// Shared path of the setters: find the state, lock it, refuse while a job runs, then let apply
// check and store its value. apply runs under the mutex, so it must not lock the same handle
// again.
template <typename F>
int32_t withSettings(void* handle, F&& apply) {
    auto reverse = reverses().find(handle);
    if (!reverse) return kBadHandle;
    std::lock_guard lock(reverse->mutex);
    if (reverse->job && reverse->job->isRunning()) return result(ResultCode::BadArgument);
    return apply(reverse->settings);
}

}  // namespace

extern "C" {

void* rdVEMediaReverseCreate(void) {
    return reverses().add(std::make_shared<Reverse>());
}

int32_t rdVEMediaReverseSetInputFile(void* h, const char* path) {
    return withSettings(h, [&](ReverseSettings& s) {
        // Tested before the assignment, so a refused path leaves the earlier one in place.
        if (!path || !*path) return result(ResultCode::BadArgument);
        s.input_path = path;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetOutputPath(void* h, const char* path) {
    return withSettings(h, [&](ReverseSettings& s) {
        if (!path || !*path) return result(ResultCode::BadArgument);
        s.output_path = path;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetCutTime(void* h, int64_t start_us, int64_t end_us) {
    return withSettings(h, [&](ReverseSettings& s) {
        // Only the signs are tested here; ReverseJob::run compares the two. Start 5000000 with end
        // 2000000 is stored, and the encode then returns BadArgument. 0 and 0 mean the whole file.
        if (start_us < 0 || end_us < 0) return result(ResultCode::BadArgument);
        s.start_us = start_us, s.end_us = end_us;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetAudioMode(void* h, int32_t mode) {
    return withSettings(h, [&](ReverseSettings& s) {
        // 0 writes no sound, 1 keeps the sound running forwards, 2 turns it round with the
        // pictures.
        if (mode < 0 || mode > 2) return result(ResultCode::BadArgument);
        s.audio_mode = mode;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetAudioBitrate(void* h, int32_t kbps) {
    return withSettings(h, [&](ReverseSettings& s) {
        if (kbps <= 0) return result(ResultCode::BadArgument);
        s.audio_kbps = kbps;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetVideoBitrate(void* h, int32_t kbps) {
    return withSettings(h, [&](ReverseSettings& s) {
        if (kbps <= 0) return result(ResultCode::BadArgument);
        s.video_kbps = kbps;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetEnocdeThreads(void* h, int32_t threads) {
    return withSettings(h, [&](ReverseSettings& s) {
        if (threads < 0) return result(ResultCode::BadArgument);
        s.threads = threads;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetMaxCacheSize(void* h, int32_t megabytes) {
    return withSettings(h, [&](ReverseSettings& s) {
        // The job divides this among the pieces in hand: 256 with three decoders gives each
        // piece's store 64 MB.
        if (megabytes <= 0) return result(ResultCode::BadArgument);
        s.cache_mb = megabytes;
        return kOk;
    });
}

int32_t rdVEMediaReverseSetKeepSourceCoding(void* h, int32_t keep) {
    return withSettings(h, [&](ReverseSettings& s) {
        if (keep != 0 && keep != 1) return result(ResultCode::BadArgument);
        // A wish, not a promise: the job keeps the source's codec only if the engine codes it as
        // itself and the container accepts it.
        s.keep_source_coding = keep == 1;
        return kOk;
    });
}

int32_t rdVEMediaReverseEncode(void* handle) {
    auto reverse = reverses().find(handle);
    if (!reverse) return kBadHandle;
    std::shared_ptr<ReverseJob> job;
    {
        std::lock_guard lock(reverse->mutex);
        if (reverse->job && reverse->job->isRunning()) return result(ResultCode::BadArgument);
        reverse->job = std::make_shared<ReverseJob>(reverse->settings);
        // Stop sets the flag and reads the job under this same mutex, so a stop either finds this
        // job or is seen here.
        if (reverse->stopped) reverse->job->stop();
        job = reverse->job;
    }
    // Started without the mutex, so progress and stop calls can get in while it runs; the local
    // owner keeps the job alive.
    return result(job->start());
}

double rdVEMediaReverseGetProgress(void* handle) {
    auto reverse = reverses().find(handle);
    // A bad handle gives -7.0, so callers must tell negative values from a percentage.
    if (!reverse) return kBadHandle;
    std::lock_guard lock(reverse->mutex);
    return reverse->job ? reverse->job->progressExact() : 0.0;
}

int32_t rdVEMediaReverseStop(void* handle) {
    auto reverse = reverses().find(handle);
    if (!reverse) return kBadHandle;
    std::shared_ptr<ReverseJob> job;
    {
        std::lock_guard lock(reverse->mutex);
        reverse->stopped = true;
        job = reverse->job;
    }
    if (job) job->stop();  // waits until the output is closed and removed
    return kOk;
}

int32_t rdVEMediaReverseClose(void* handle) {
    // Taken out of the registry first, so later calls no longer find the handle while the job is
    // being stopped.
    auto reverse = reverses().remove(handle);
    if (!reverse) return kBadHandle;
    std::shared_ptr<ReverseJob> job;
    {
        std::lock_guard lock(reverse->mutex);
        job = reverse->job;
    }
    if (job) job->stop();
    return kOk;   // a call still running on it holds its own owner
}

int32_t rdVEMediaReverseUnreadableMedia(void* handle, char* buffer, int32_t size) {
    auto reverse = reverses().find(handle);
    if (!reverse) return kBadHandle;
    std::string path;
    {
        std::lock_guard lock(reverse->mutex);
        // The path stays empty unless a finished job found no picture it could decode.
        if (reverse->job && !reverse->job->isRunning() && reverse->job->pictureUnreadable()) path = reverse->job->inputPath();
    }
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a 10-byte path with size 6 copies 5 bytes and still
        // returns 10, so a caller can ask for the length with a null buffer first.
        const size_t n = std::min(path.size(), size_t(size - 1));
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return int32_t(std::min<size_t>(path.size(), INT32_MAX));
}

}  // extern "C"
