#include "engine/core/join/join_kept_pieces.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/input/source_shape.h"
#include "engine/core/join/join_job.h"
#include "engine/core/join/join_pipelines.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/output/copied_parameter_sets.h"
#include "engine/core/output/output_file.h"

namespace kestrel::engine {

namespace fs = std::filesystem;

namespace {

// Cutting takes this share of the progress; the copying join the rest.
constexpr double kCutShare = 0.9;
constexpr size_t kPiecesAtOnce = 3;

// Codecs a keep-original cut copies between key frames, coding only the edges again.
bool splicedCodec(AVCodecID codec) {
    return codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC || codec == AV_CODEC_ID_MPEG2VIDEO;
}

// Containers that keep the joined pieces' decoding times: MP4 and its kin for every spliced
// codec, transport streams for MPEG-2 and H.264, program streams for MPEG-2. Matroska stores
// only when pictures are shown, which no spliced codec's decoder needs: each orders its pictures
// itself (MPEG-2 by its own order, H.264 and HEVC by their pictures' counts).
bool keepsDecodingTimes(const std::string& container, AVCodecID codec) {
    if (container == "mp4" || container == "mov" || container == "matroska") return true;
    if (container == "mpegts") return codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_H264;
    return codec == AV_CODEC_ID_MPEG2VIDEO && (container == "mpeg" || container == "vob" || container == "dvd");
}

// FFmpeg 5.1's Matroska writer states no copied picture's own length, only one for the whole
// stream (from its rate), which a player gives the last picture: the joined file states the
// first clip's usual rate, and the range it ends with holds its last picture to its end by
// coding it once more that long before it. {0, 1} for a container that states each picture's
// length.
AVRational statedPictureRate(const AVOutputFormat* container, const JoinPlan& plan) {
    if (std::string(container->name) != "matroska") return AVRational{0, 1};
    const JoinClipSource& first = plan.clips.front();
    return nominalRate(*first.input, first.video_stream);
}

// Where piece i is named while it exists: beside the output, in MP4 where it takes the streams
// (its packets carry their decoding times, which the copying join keeps in order), else in the
// output's container. MPEG-2 pieces, and pieces with MP2 sound, go into QuickTime, which keeps
// the same decoding times and also the sound's own codec (MP4 stores MPEG audio layer II as
// layer III).
std::string pieceTarget(const std::string& output_path, const JoinClipSource& first, size_t i) {
    const fs::path output(output_path);
    const bool quicktime = first.video.codec == AV_CODEC_ID_MPEG2VIDEO || (first.audio_stream >= 0 && first.audio.codec == AV_CODEC_ID_MP2);
    const char* kind = quicktime ? "mov" : "mp4";
    const AVOutputFormat* format = av_guess_format(kind, nullptr, nullptr);
    const auto takes = [&](AVCodecID codec) { return format && avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1; };
    const bool in_kind = takes(first.video.codec) && (first.audio_stream < 0 || takes(first.audio.codec));
    const std::string extension = in_kind ? std::string(".") + kind : output.extension().string();
    return (output.parent_path() / (output.stem().string() + "-piece" + std::to_string(i + 1) + extension)).string();
}

// Whether a piece's sound is set up as its clip's. AAC read from ADTS (a transport stream) states
// its set-up in each packet's header and carries none beside the stream; its packets copied into
// an MP4 piece get it as the stream's AudioSpecificConfig, taken from those headers: the same
// sound where the profile agrees (rate and channels are compared beside).
bool sameSoundSetUp(const JoinAudioParams& clip, const JoinAudioParams& piece) {
    if (clip.extradata == piece.extradata) return true;
    return clip.codec == AV_CODEC_ID_AAC && clip.extradata.empty() && !piece.extradata.empty() && clip.profile == piece.profile;
}

// The pieces keep the clips' own codec parameters (a piece coded again whole would not): their
// packets can follow one another. Frame rates are not compared: a piece's average rate is
// counted from its own length.
bool keptTheirParameters(const JoinPlan& pieces, const JoinPlan& clips) {
    for (size_t i = 0; i < clips.clips.size(); ++i) {
        const JoinClipSource& p = pieces.clips[i];
        const JoinClipSource& c = clips.clips[i];
        if (p.video_stream < 0 || (p.audio_stream >= 0) != (c.audio_stream >= 0)) return false;
        if (p.video.codec != c.video.codec || p.video.width != c.video.width || p.video.height != c.video.height ||
            p.video.pixel_format != c.video.pixel_format || !sameParameterSets(c.video.codec, p.video.extradata, c.video.extradata))
            return false;
        if (p.audio_stream >= 0 && (p.audio.codec != c.audio.codec || p.audio.sample_rate != c.audio.sample_rate ||
                                    p.audio.channels != c.audio.channels || !sameSoundSetUp(c.audio, p.audio)))
            return false;
    }
    return true;
}

}  // namespace

bool joinsKeptPieces(const JoinSettings& settings, const JoinPlan& plan) {
    if (!plan.copy_but_for_starts || !plan.has_video || !settings.video_codec.empty()) return false;
    // The joined pieces' decoding times are kept only where the container stores them.
    const AVOutputFormat* container = outputFormatFor(settings.output_path);
    if (!container) return false;
    for (const JoinClipSource& clip : plan.clips)
        if (clip.video_stream < 0 || !splicedCodec(clip.video.codec) || !keepsDecodingTimes(container->name, clip.video.codec))
            return false;
    return true;
}

ResultCode keptPiecesJoin(const JoinSettings& settings, JoinPlan& plan, const KeptPieceCutter& cutter,
                          MediaOutput& output, JoinJob& job, std::string* error, bool* refused) {
    *refused = false;
    const size_t count = plan.clips.size();
    int64_t total_us = 0;
    for (const JoinClipSource& clip : plan.clips) total_us += clip.lengthUs();
    // Temporary files, removed when this returns whatever happens.
    std::vector<std::unique_ptr<OutputFile>> pieces;
    JoinSettings joined;
    joined.output_path = settings.output_path;
    joined.video_codec = "copy";
    joined.audio_codec = "copy";
    std::vector<KeptPiece> cuts(count);
    const AVRational stated_rate = statedPictureRate(output.format(), plan);
    for (size_t i = 0; i < count; ++i) {
        const JoinClipSource& clip = plan.clips[i];
        auto piece = std::make_unique<OutputFile>();
        KeptPiece& cut = cuts[i];
        cut.container_path = pieceTarget(settings.output_path, plan.clips.front(), i);
        if (piece->prepare(cut.container_path) != ResultCode::Ok) {
            *refused = true;  // a name taken: the clips are joined the other way
            return ResultCode::Ok;
        }
        cut.source_path = clip.clip.path;
        cut.start_us = clip.start_us;
        cut.end_us = clip.end_us;
        cut.output_path = piece->temporaryPath();
        if (i + 1 == count && stated_rate.num > 0 && stated_rate.den > 0)
            cut.stated_picture_us = av_rescale_q(1, av_inv_q(stated_rate), AV_TIME_BASE_Q);
        JoinClip whole;
        whole.id = clip.clip.id;
        whole.path = cut.output_path;
        joined.clips.push_back(whole);
        pieces.push_back(std::move(piece));
    }
    // The pieces are cut side by side, a few at a time: each decodes and codes only a little.
    std::vector<std::atomic<double>> cut_us(count);
    std::vector<ResultCode> results(count, ResultCode::Ok);
    std::atomic<bool> failed{false};
    const auto stopped = [&] { return failed.load() || job.stopRequested(); };
    for (size_t first = 0; first < count; first += kPiecesAtOnce) {
        std::vector<std::thread> threads;
        for (size_t i = first; i < std::min(count, first + kPiecesAtOnce); ++i) {
            threads.emplace_back([&, i] {
                const int64_t length_us = plan.clips[i].lengthUs();
                results[i] = cutter(cuts[i], stopped, [&, i, length_us](double fraction) {
                    cut_us[i].store(fraction * double(length_us));
                    double done = 0;
                    for (const std::atomic<double>& d : cut_us) done += d.load();
                    job.reportWritten(int64_t(done * kCutShare), total_us);
                });
                if (results[i] != ResultCode::Ok) failed.store(true);
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    if (job.stopRequested()) return ResultCode::Stopped;
    for (size_t i = 0; i < count; ++i)
        if (results[i] != ResultCode::Ok && results[i] != ResultCode::Stopped) {
            *error = "cannot cut " + plan.clips[i].clip.path;
            return results[i];
        }
    JoinPlan copied;
    std::string plan_error;
    // The pieces' files are named by their temporary names; the plan reads them by content.
    if (makeJoinPlan(joined, &copied, &plan_error) != ResultCode::Ok || !keptTheirParameters(copied, plan)) {
        *refused = true;
        return ResultCode::Ok;
    }
    copied.copy_packets = true;
    copied.stated_picture_rate = stated_rate;
    // A piece's sound lost what it took from before its start: coded again, it comes from the source.
    for (size_t i = 0; i < count; ++i) {
        copied.clips[i].sound_path = plan.clips[i].clip.path;
        copied.clips[i].sound_start_us = plan.clips[i].start_us;
    }
    return copyJoin(copied, output, job, error);
}

}  // namespace kestrel::engine
