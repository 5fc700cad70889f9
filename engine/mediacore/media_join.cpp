/*
 * Turns the C join calls into operations on a job held in a process-wide registry, where an opaque
 * handle stands for a shared owner of the job. Setters check their arguments first, then change
 * the job's settings under its lock, and are refused once Start has claimed the job. Start copies
 * those settings into the run, releases the lock and blocks until the run ends. Progress, stop and
 * the queries made after a failure go straight to the run without that lock. Clips must be added
 * before calls that name them by id.
 */
#include "engine/mediacore/media_join.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "engine/core/join/join_job.h"
#include "engine/core/output/codec_choice.h"
#include "engine/mediacore/handle_registry.h"
#include "engine/mediacore/kept_piece_cut.h"

using kestrel::engine::JoinClip;
using kestrel::engine::JoinJob;
using kestrel::engine::JoinSettings;
using kestrel::engine::JoinTransitionKind;
using kestrel::engine::ResultCode;
using kestrel::engine::toInt;

// A job's settings and its run. Setters and Start take the lock; Stop and GetProgress do not,
// so they answer while Start blocks. Stop returns once the run has cleaned up.
struct MediaJoinJob {
    // Guards settings, next_clip_id and started; run is reached without it.
    std::mutex mutex;
    JoinSettings settings;
    JoinJob run;
    // Starts at 1 because apiMediaJoinAddMediaClip returns 0 for failure.
    int64_t next_clip_id = 1;
    // Set by the first Start and not cleared here, so a job runs at most once.
    bool started = false;

    // Call with the mutex held. The pointer goes into the clips vector, so adding another clip may
    // invalidate it; use it within the same setter.
    JoinClip* clip(int64_t id) {
        for (JoinClip& c : settings.clips)
            if (c.id == id) return &c;
        return nullptr;
    }
};

namespace {

kestrel::mediacore::HandleRegistry<MediaJoinJob>& registry() {
    // A function-local static is built on first use, and its initialization is thread-safe.
    static kestrel::mediacore::HandleRegistry<MediaJoinJob> jobs;
    return jobs;
}

std::shared_ptr<MediaJoinJob> lookup(void* handle) { return handle ? registry().find(handle) : nullptr; }

constexpr int32_t kOk = 1;
const int32_t kBadArgument = toInt(ResultCode::BadArgument);

// Runs a setter on a job that exists and has not started.
template <typename Setter>
int32_t withSettings(void* handle, Setter setter) {
    // This shared owner keeps the job alive for the whole setter, even if another thread closes
    // the handle. It is declared before the lock, so the mutex is released before the job can be
    // destroyed.
    const auto job = lookup(handle);
    if (!job) return kBadArgument;
    std::lock_guard lock(job->mutex);
    // Start works on its own copy of the settings, so a later change would not reach the run; it
    // is refused instead.
    if (job->started) return kBadArgument;
    return setter(*job);
}

bool validCodecName(const char* name, AVMediaType type) {
    // Must come first, since building a std::string from null is undefined.
    if (!name || !*name) return false;
    return std::string(name) == "copy" || kestrel::engine::findEncoderByName(name, type) != nullptr;
}

}  // namespace

extern "C" {

void* apiMediaJoinCreate(void) { return registry().add(std::make_shared<MediaJoinJob>()); }

int64_t apiMediaJoinAddMediaClip(void* handle, const char* path, int64_t startUs, int64_t endUs) {
    if (!path || !*path || startUs < 0 || endUs < 0) return 0;
    // An unreadable file is refused here, before it takes an id or a place in the list.
    if (access(path, R_OK) != 0) return 0;
    // Stays 0 when withSettings refuses the job, because the lambda that fills it in is then not
    // called.
    int64_t id = 0;
    withSettings(handle, [&](MediaJoinJob& job) {
        JoinClip clip;
        clip.id = job.next_clip_id++;
        clip.path = path;
        clip.start_us = startUs;
        clip.end_us = endUs;
        job.settings.clips.push_back(clip);
        id = clip.id;
        return kOk;
    });
    return id;
}

int32_t apiMediaJoinSetOutputPath(void* handle, const char* path) {
    if (!path || !*path) return kBadArgument;
    std::error_code ec;
    // The path is tested when it is set, before the handle is looked up. With the error_code
    // overload a failed check does not throw but counts as not existing, so the path is accepted.
    if (std::filesystem::exists(path, ec)) return toInt(ResultCode::OutputExists);
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.output_path = path;
        return kOk;
    });
}

int32_t apiMediaJoinSetVideoCodec(void* handle, const char* name) {
    // The name is checked before the handle, so an unknown codec gives EncoderMissing even on a
    // bad handle.
    if (!validCodecName(name, AVMEDIA_TYPE_VIDEO)) return toInt(ResultCode::EncoderMissing);
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.video_codec = name;
        return kOk;
    });
}

int32_t apiMediaJoinSetAudioCodec(void* handle, const char* name) {
    if (!validCodecName(name, AVMEDIA_TYPE_AUDIO)) return toInt(ResultCode::EncoderMissing);
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.audio_codec = name;
        return kOk;
    });
}

int32_t apiMediaJoinSetVideoBitrate(void* handle, int32_t kbps) {
    if (kbps < 0) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.video_kbps = kbps;
        return kOk;
    });
}

int32_t apiMediaJoinSetAudioBitrate(void* handle, int32_t kbps) {
    if (kbps < 0) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.audio_kbps = kbps;
        return kOk;
    });
}

int32_t apiMediaJoinSetVideoFps(void* handle, double fps) {
    // NaN compares false with everything and would slip through the range tests, hence isfinite. 0
    // is accepted.
    if (!std::isfinite(fps) || fps < 0 || fps > 1000) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.fps = fps;
        return kOk;
    });
}

int32_t apiMediaJoinSetVideoFrameSize(void* handle, int32_t width, int32_t height) {
    // Zero is accepted only for both sides together: 0 x 0 passes, 0 x 720 is refused.
    const bool keep = width == 0 && height == 0;
    if (!keep && (width < 2 || height < 2 || width > 16384 || height > 16384)) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.width = width;
        job.settings.height = height;
        return kOk;
    });
}

int32_t apiMediaJoinSetAudioEncodeContext(void* handle, int32_t channels, int32_t sampleRate) {
    // 0 passes for either value; otherwise up to 8 channels and 8000 to 384000 Hz, so a rate of
    // 4000 is refused.
    if (channels < 0 || channels > 8 || sampleRate < 0 || (sampleRate > 0 && (sampleRate < 8000 || sampleRate > 384000)))
        return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.channels = channels;
        job.settings.sample_rate = sampleRate;
        return kOk;
    });
}

int32_t apiMediaJoinSetAudioVolumn(void* handle, int64_t clipId, double volume) {
    if (!std::isfinite(volume) || volume < 0 || volume > 10) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        JoinClip* clip = job.clip(clipId);
        if (!clip) return kBadArgument;
        clip->volume = volume;
        return kOk;
    });
}

int32_t apiMediaJoinSetTransition(void* handle, int64_t clipId, int32_t type, int64_t durationUs) {
    // The range test keeps the cast below to the four kinds 0 to 3.
    if (type < 0 || type > 3 || durationUs < 0) return kBadArgument;
    return withSettings(handle, [&](MediaJoinJob& job) {
        JoinClip* clip = job.clip(clipId);
        if (!clip) return kBadArgument;
        clip->transition = static_cast<JoinTransitionKind>(type);
        clip->transition_us = durationUs;
        return kOk;
    });
}

int32_t apiMediaJoinSetFormatClip(void* handle, int64_t clipId) {
    return withSettings(handle, [&](MediaJoinJob& job) {
        // The clip must already have been added; an unknown id leaves the earlier choice in place.
        if (!job.clip(clipId)) return kBadArgument;
        job.settings.format_clip_id = clipId;
        return kOk;
    });
}

int32_t apiMediaJoinSetForceEncode(void* handle, int32_t on) {
    return withSettings(handle, [&](MediaJoinJob& job) {
        job.settings.force_encode = on != 0;
        return kOk;
    });
}

int32_t apiMediaJoinStart(void* handle) {
    const auto job = lookup(handle);
    if (!job) return kBadArgument;
    JoinSettings settings;
    {
        // The lock covers only claiming the job and copying its settings. Held through the
        // blocking run, it would make setters wait for the end instead of being refused at once.
        std::lock_guard lock(job->mutex);
        if (job->started) return kBadArgument;
        job->started = true;
        settings = job->settings;
    }
    job->run.setSettings(std::move(settings));
    // The run needs its settings and cutter in place before start().
    job->run.setPieceCutter(kestrel::mediacore::cutKeptPiece);
    return toInt(job->run.start());
}

int32_t apiMediaJoinGetRefusedFrameRate(void* handle, double* fps, char* name, int32_t size) {
    const auto job = lookup(handle);
    if (!job || !fps || !name || size <= 0) return kBadArgument;
    // Returns 0 during a run, leaving fps and name untouched.
    if (job->run.isRunning()) return 0;
    const AVRational rate = job->run.refusedFrameRate();
    // Also keeps av_q2d from dividing by zero; 30000/1001 comes out as about 29.97.
    if (rate.num <= 0 || rate.den <= 0) return 0;
    *fps = av_q2d(rate);
    const AVCodecDescriptor* codec = avcodec_descriptor_get(job->run.refusedRateCodec());
    // Cuts a long name to fit and terminates it: size 4 turns "MPEG-2 video" into "MPE". A codec
    // without a descriptor gives an empty name.
    std::snprintf(name, size_t(size), "%s", codec && codec->long_name ? codec->long_name : "");
    return kOk;
}

double apiMediaJoinGetProgress(void* handle) {
    const auto job = lookup(handle);
    return job ? job->run.exactProgressPercent() : -1.0;
}

int32_t apiMediaJoinStop(void* handle) {
    const auto job = lookup(handle);
    if (!job) return kBadArgument;
    job->run.stop();
    return kOk;
}

int32_t apiMediaJoinFaultyClip(void* handle, char* buffer, int32_t size) {
    const auto job = lookup(handle);
    if (!job) return kBadArgument;
    // During a run the path counts as empty, so the call returns 0.
    const std::string path = job->run.isRunning() ? std::string() : job->run.faultyClipPath();
    if (buffer && size > 0) {
        // One byte is kept for the terminator: a 20-byte path with size 8 copies 7 bytes and still
        // returns 20, so a caller can ask with a null buffer first and then allocate 21.
        const size_t n = std::min(path.size(), size_t(size - 1));
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return int32_t(std::min<size_t>(path.size(), INT32_MAX));
}

int32_t apiMediaJoinClose(void* handle) {
    // Taking the job out of the registry first means later calls can't find it, while this owner
    // keeps it alive until the function returns.
    const std::shared_ptr<MediaJoinJob> job = handle ? registry().remove(handle) : nullptr;
    if (!job) return kBadArgument;
    // A Start still running on another thread keeps its own owner; make it end first.
    if (job->run.isRunning()) job->run.stop();
    return kOk;
}

}  // extern "C"
