#pragma once
// One join run: the clips in order into one output file, by copying packets when every clip
// allows it and by decoding, normalising and re-encoding otherwise. start() blocks; stop() and
// the progress may be read from any thread while it runs.
#include <atomic>
#include <string>

#include "engine/core/job.h"
#include "engine/core/join/join_kept_pieces.h"
#include "engine/core/join/join_settings.h"

namespace kestrel::engine {

class JoinJob : public Job {
public:
    // Before start(); the settings are read once when the run begins.
    void setSettings(JoinSettings settings) { settings_ = std::move(settings); }
    // How a range is cut keeping the source's packets; without one, ranges that start between
    // key frames are coded again.
    void setPieceCutter(KeptPieceCutter cutter) { cutter_ = std::move(cutter); }
    // Percent with fractions, 100 once the file is in place.
    double exactProgressPercent() const { return exact_percent_.load(std::memory_order_relaxed); }
    const std::string& errorText() const { return error_; }
    // After a run that failed on it: the frame rate the picture coder refused, and the coder's
    // codec; {0, 1} and AV_CODEC_ID_NONE otherwise.
    AVRational refusedFrameRate() const { return refused_rate_; }
    AVCodecID refusedRateCodec() const { return refused_rate_codec_; }
    // After a run that failed on a clip's file: that file's path; empty otherwise.
    const std::string& faultyClipPath() const { return faulty_clip_path_; }

    // For the pipelines: output time written so far.
    void reportWritten(int64_t written_us, int64_t total_us);

protected:
    ResultCode run() override;

private:
    JoinSettings settings_;
    KeptPieceCutter cutter_;
    std::atomic<double> exact_percent_{0.0};
    std::string error_;
    AVRational refused_rate_{0, 1};
    AVCodecID refused_rate_codec_ = AV_CODEC_ID_NONE;
    std::string faulty_clip_path_;
    // A failure that may come from a clip's file gets that file and its fault.
    ResultCode blameFaultyClip(ResultCode result);
};

}  // namespace kestrel::engine
