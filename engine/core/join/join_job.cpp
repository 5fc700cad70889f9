/*
 * Runs one join from settings to finished file. The settings become a plan, and the plan picks the
 * path: packets copied as they are, ranges cut into pieces that are then copied, or everything
 * decoded and encoded again. Whichever path runs writes to a temporary file and reports its
 * progress back to the job. That file takes the output's name only after the writer has finished
 * it and no stop has been asked for. A failure that could come from a source is then traced to the
 * clip behind it.
 */
#include "engine/core/join/join_job.h"

#include <algorithm>

#include "engine/core/input/source_fault.h"
#include "engine/core/join/join_pipelines.h"
#include "engine/core/join/join_plan.h"
#include "engine/core/output/media_output.h"
#include "engine/core/output/output_file.h"

namespace kestrel::engine {

void JoinJob::reportWritten(int64_t written_us, int64_t total_us) {
    if (total_us <= 0) return;
    // Capped at 0.999, so 100 percent is left for a committed file: 2,600,000 of 2,600,000 µs
    // written still reads 99.9.
    const double fraction = std::clamp(static_cast<double>(written_us) / static_cast<double>(total_us), 0.0, 0.999);
    // Never backwards: the streams of a file are written a little out of step.
    if (fraction * 100.0 > exact_percent_.load(std::memory_order_relaxed))
        exact_percent_.store(fraction * 100.0, std::memory_order_relaxed);
    setProgress(fraction);
}

ResultCode JoinJob::blameFaultyClip(ResultCode result) {
    // Faults of the output or of the run are not a clip's.
    const bool from_a_source = result == ResultCode::OpenFailed || result == ResultCode::EmptyRange ||
                               result == ResultCode::DecodeFailed || result == ResultCode::FilterFailed ||
                               result == ResultCode::SourceCutShort;
    if (!from_a_source) return result;
    // Goes through the settings' clips, not the plan's, which may be incomplete when planning
    // itself failed. The first clip with a fault of its own wins, and its fault replaces the
    // general result.
    for (const JoinClip& clip : settings_.clips) {
        const ResultCode fault = sourceFault(clip.path);
        if (fault == ResultCode::Ok) continue;
        faulty_clip_path_ = clip.path;
        error_ += (error_.empty() ? "" : "; ") + std::string("the fault is in ") + clip.path;
        return fault;
    }
    return result;
}

ResultCode JoinJob::run() {
    exact_percent_.store(0.0);
    refused_rate_ = AVRational{0, 1};
    refused_rate_codec_ = AV_CODEC_ID_NONE;
    faulty_clip_path_.clear();
    JoinPlan plan;
    ResultCode result = makeJoinPlan(settings_, &plan, &error_);
    if (result != ResultCode::Ok) return blameFaultyClip(result);
    if (stopRequested()) return ResultCode::Stopped;

    OutputFile file;
    result = file.prepare(settings_.output_path);
    if (result != ResultCode::Ok) {
        error_ = "cannot write " + settings_.output_path;
        return result;
    }
    std::unique_ptr<MediaOutput> output = MediaOutput::open(file.temporaryPath(), file.targetPath(), &error_);
    if (!output) return ResultCode::WriteFailed;
    bool encode = !plan.copy_packets;
    if (plan.copy_packets) {
        result = copyJoin(plan, *output, *this, &error_);
    } else if (cutter_ && joinsKeptPieces(settings_, plan)) {
        // `encode` is passed as the refused flag: cleared on entry and set again, with Ok
        // returned, when the pieces cannot be joined, which leads on to the full encode below.
        result = keptPiecesJoin(settings_, plan, cutter_, *output, *this, &error_, &encode);
    }
    if (encode) result = encodeJoin(plan, *output, *this, &error_);
    if (plan.frame_rate_refused) {
        refused_rate_ = plan.frame_rate;
        refused_rate_codec_ = plan.video_encoder->id;
        error_ = std::string(plan.video_encoder->name) + " cannot write " + std::to_string(av_q2d(plan.frame_rate)) +
                 " frames a second";
    }
    if (result == ResultCode::Ok) {
        if (const int finished = output->finish(); finished < 0) {
            error_ = "cannot finish " + settings_.output_path;
            result = writeFailure(finished);
        }
    }
    output.reset();  // closes the file before it is renamed or removed
    // A stop that came while the file was being finished still counts here, before commit puts the
    // file in place.
    if (result == ResultCode::Ok && stopRequested()) result = ResultCode::Stopped;
    if (result == ResultCode::Ok) result = file.commit();
    if (result == ResultCode::Ok) exact_percent_.store(100.0);
    else result = blameFaultyClip(result);
    return result;  // the temporary file goes with `file` unless committed
}

}  // namespace kestrel::engine
