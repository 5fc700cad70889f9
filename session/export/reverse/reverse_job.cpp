#include "session/export/reverse/reverse_job.h"

#include "engine/editing/rdve.h"
#include "services/language.h"
#include "session/export/output_container.h"
#include "session/jobs/engine_runs.h"
#include "session/jobs/failure_reasons.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdint>

namespace kestrel::session {
namespace {

// The input's pictures' own bit rate in kbit/s, as the engine reads it for every path that
// codes them (neither the sound nor a transport stream's padding counted); -1 when unreadable.
int32_t sourceVideoKbps(const QString& path) {
    const int64_t bits_per_second = rdVEGetVideoBitRate(path.toUtf8().constData());
    if (bits_per_second < 0) return -1;
    return int32_t(std::min<int64_t>(bits_per_second / 1000, INT32_MAX));
}

// Outputs whose whole extension names a sound-only container get the audio bit rate.
bool isAudioOutput(const QString& path) {
    static const QStringList kAudio = {"mp3", "mp2", "wma", "m4a", "aac", "wav", "ogg", "m4r", "ac3", "flac"};
    return kAudio.contains(QFileInfo(path).suffix().toLower());
}

}  // namespace

int32_t reverseAudioKbps(ReverseQuality quality) { return 192 - 64 * int32_t(quality); }

int32_t reverseVideoKbps(int32_t sourceKbps, ReverseQuality quality) {
    switch (quality) {
    case ReverseQuality::High: return sourceKbps + 2000;
    case ReverseQuality::Low: return std::max(1000, sourceKbps - 2000);
    case ReverseQuality::Normal: break;
    }
    // A source that probes below 1 kbit/s (a still picture, a rate the probe cannot tell) gets
    // the lowest rate the Low quality gives, which the encoder takes.
    return std::max(1000, sourceKbps);
}

ReverseJob::ReverseJob(ReverseRequest request, QObject* parent) : Job(parent), request_(std::move(request)) {}

void ReverseJob::begin() {
    // "Original" keeps the input's container where FFmpeg writes it, else the nearest one.
    request_.outputPath = writableOutputPath(request_.inputPath, request_.outputPath);
    const int32_t sourceKbps = sourceVideoKbps(request_.inputPath);
    if (sourceKbps < 0) {
        // Named, with what is wrong with it, as every tool names a source it cannot read.
        const SourceFault fault = unreadableSource(request_.inputPath);
        return finishFailed(fault.code, fault.line);
    }
    ReverseHandle handle = ReverseHandle::create();
    if (!handle) return finishFailed(0, services::localized(QStringLiteral("ReverseInputUnreadableMessage")));
    void* job = handle.get();
    const QByteArray input = request_.inputPath.toUtf8();
    const QByteArray output = request_.outputPath.toUtf8();
    const bool audioOutput = isAudioOutput(request_.outputPath);
    int32_t rc;
    if (!accepted(rc = rdVEMediaReverseSetInputFile(job, input.constData()))) return finishFailed(rc);
    if (!accepted(rc = rdVEMediaReverseSetOutputPath(job, output.constData()))) return finishFailed(rc);
    if (!accepted(rc = rdVEMediaReverseSetMaxCacheSize(job, kCacheMegabytes))) return finishFailed(rc);
    if (!accepted(rc = rdVEMediaReverseSetCutTime(job, request_.start_us, request_.end_us))) {
        const SourceFault fault = sourceFaultFor(rc, request_.inputPath);
        return fault.code != 0 ? finishFailed(fault.code, fault.line) : finishFailed(rc);
    }
    if (!accepted(rc = rdVEMediaReverseSetEnocdeThreads(job, kEncodeThreads))) return finishFailed(rc);
    if (!accepted(rc = rdVEMediaReverseSetAudioMode(job, int32_t(request_.sound)))) return finishFailed(rc);
    if (!accepted(rc = rdVEMediaReverseSetKeepSourceCoding(job, request_.keepSourceCoding ? 1 : 0))) return finishFailed(rc);
    // The quality sets the sound's rate in every output, and the pictures' in a video output,
    // "Original" too (coded as the source, at the quality's rate).
    if (!accepted(rc = rdVEMediaReverseSetAudioBitrate(job, reverseAudioKbps(request_.quality)))) return finishFailed(rc);
    if (!audioOutput && !accepted(rc = rdVEMediaReverseSetVideoBitrate(job, reverseVideoKbps(sourceKbps, request_.quality))))
        return finishFailed(rc);
    const QString written = request_.outputPath;
    runEngine(std::make_shared<ReverseRun>(std::move(handle)), 0.0, 1.0, [this, written](int32_t result) {
        if (runOutcome(result) == Outcome::Done)
            finishDone({written});
        else if (const SourceFault fault = runFailure().isEmpty() ? sourceFaultFor(result, request_.inputPath) : SourceFault{};
                 fault.code != 0)
            finishFailed(fault.code, fault.line);
        else
            finishFailed(result);
    });
}

}  // namespace kestrel::session
