// The convert half of the C interface. Setters only record settings; Start builds and runs
// the pipeline.
#include "engine/core/subtitle/subtitle_check.h"
#include "engine/core/output/codec_choice.h"
#include "engine/core/record_text.h"
#include "engine/mediacore/convert_job.h"
#include "engine/mediacore/convert_pipeline.h"
#include "engine/core/graph/effect_chains.h"
#include "engine/mediacore/handle_registry.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/stream_records.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>

namespace kestrel::mediacore {
namespace {

using engine::fieldText;

// The registry is built on the first call, which C++ guards against several threads arriving at
// once. The functions below keep the shared pointer they get from it in a local variable, so a job
// stays alive until the call ends even when another thread closes its handle.
HandleRegistry<ConvertJob>& convertJobs() {
    static HandleRegistry<ConvertJob> registry;
    return registry;
}

// One callback serves the whole process, not one job. It is atomic because it can be set on one
// thread while a text watermark is added on another.
std::atomic<MediaDrawTextCallback> g_draw_text{nullptr};

// Success is 1 and failure -1, which leaves 0 free for apiMediaConvertGetStreamRefusal to say that
// no stream was refused.
constexpr int32_t kOk = 1;
constexpr int32_t kFailed = -1;
const int32_t kNoEncoder = engine::toInt(engine::ResultCode::EncoderMissing);

// Runs a change of the settings under the job's lock; a missing job or a refused value fails.
int32_t withSettings(void* handle, const std::function<bool(ConvertSettings&)>& change) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job) return kFailed;
    std::lock_guard lock(job->settingsMutex());
    // Nothing is rolled back when change returns false, so a setter has to test all its values
    // before it writes the first one.
    return change(job->settings()) ? kOk : kFailed;
}

bool isFile(const std::string& path) {
    // With the error code passed in, a failed look-up counts as no file instead of throwing
    // through the C interface.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool knownCodec(const char* name, AVMediaType type) {
    if (!name) return false;
    std::string text = name;
    // An empty name and "copy" name no encoder, so they pass without a look-up.
    return text.empty() || text == "copy" || engine::findEncoderByName(text, type) != nullptr;
}

template <typename Record, typename Fill>
int32_t streamInfo(void* handle, int32_t* count, Record* buffer, AVMediaType type, Fill fill) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job || !count) return kFailed;
    std::lock_guard lock(job->settingsMutex());
    const engine::MediaInput* input = job->input();
    if (!input) return kFailed;
    std::vector<int> streams = input->streamsOfType(type);
    // Callers ask twice: with a null buffer for the number of streams, then with a buffer and its
    // capacity in count. count is written only in the first case.
    if (!buffer) {
        *count = static_cast<int32_t>(streams.size());
        return kOk;
    }
    // The smaller of the two numbers wins: three streams and a count of 2 fill two records. A
    // count of zero or less fills none and still succeeds.
    size_t n = std::min<size_t>(streams.size(), *count > 0 ? size_t(*count) : 0);
    for (size_t i = 0; i < n; ++i) fill(*input, streams[i], &buffer[i]);
    return kOk;
}

}  // namespace
}  // namespace kestrel::mediacore

using namespace kestrel;
using namespace kestrel::mediacore;

extern "C" {

// The handle stays registered until apiMediaConvertClose takes it out.
void* apiMediaConvertCreate(void) { return convertJobs().add(std::make_shared<ConvertJob>()); }

// While the job has no input, the calls for duration, stream information and the even size rule
// return kFailed.
int32_t apiMediaConvertSetInputMedia(void* handle, const char* path) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job || !path) return kFailed;
    // Told apart from a refused setting, which a caller reads as its own cause.
    return job->setInput(path) ? kOk : engine::toInt(engine::ResultCode::OpenFailed);
}

int64_t apiMediaConvertGetDuration(void* handle) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job) return kFailed;
    std::lock_guard lock(job->settingsMutex());
    // Without an input the answer is -1, widened to 64 bits, the same as for an unknown handle.
    return job->input() ? job->input()->durationUs() : kFailed;
}

int32_t apiMediaConvertGetAudioStreamInfo(void* handle, int32_t* count, MediaAudioInfo* buffer) {
    return streamInfo(handle, count, buffer, AVMEDIA_TYPE_AUDIO, fillAudioInfo);
}

int32_t apiMediaConvertGetVideoStreamInfo(void* handle, int32_t* count, MediaVideoInfo* buffer) {
    return streamInfo(handle, count, buffer, AVMEDIA_TYPE_VIDEO, fillVideoInfo);
}

int32_t apiMediaConvertSetOutputPath(void* handle, const char* path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as existing
    // too. A look-up that fails for another reason counts as nothing there.
    if (path && *path && std::filesystem::exists(std::filesystem::symlink_status(path, ec)))  // never overwritten
        return convertJobs().find(handle) ? engine::toInt(engine::ResultCode::OutputExists) : kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        // A null or empty path skips the test above and is refused here, leaving the earlier
        // output path in place.
        if (!path || !*path) return false;
        s.output_path = path;
        return true;
    });
}

int32_t apiMediaConvertSetCutTime(void* handle, int64_t start_us, int64_t end_us) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // Equal times pass, 0 and 0 among them; cut_set tells that case from a cut that was never
        // set.
        if (start_us < 0 || end_us < 0 || end_us < start_us) return false;
        s.cut_set = true;
        s.cut_start_us = start_us;
        s.cut_end_us = end_us;
        return true;
    });
}

int32_t apiMediaConvertSetLimitFileSize(void* handle, int64_t bytes) {
    // The comma expression makes the result true after the assignment; without it, storing 0 would
    // read as a refusal.
    return withSettings(handle, [&](ConvertSettings& s) { return bytes >= 0 && (s.limit_bytes = bytes, true); });
}

int32_t apiMediaConvertSetForceEncode(void* handle, int32_t on) {
    return withSettings(handle, [&](ConvertSettings& s) {
        s.force_encode = on != 0;
        return true;
    });
}

int32_t apiMediaConvertSetVcodec(void* handle, const char* name) {
    // The name is tested before the handle, so the handle is looked up here to report an unknown
    // job as kFailed and not as a missing encoder. A null name on a live job gives kNoEncoder.
    if (!knownCodec(name, AVMEDIA_TYPE_VIDEO)) return convertJobs().find(handle) ? kNoEncoder : kFailed;
    return withSettings(handle, [&](ConvertSettings& s) { return s.video_codec = name, true; });
}

int32_t apiMediaConvertSetAcodec(void* handle, const char* name) {
    // The null test inside knownCodec also covers the assignment below, since a std::string cannot
    // be built from a null pointer.
    if (!knownCodec(name, AVMEDIA_TYPE_AUDIO)) return convertJobs().find(handle) ? kNoEncoder : kFailed;
    return withSettings(handle, [&](ConvertSettings& s) { return s.audio_codec = name, true; });
}

int32_t apiMediaConvertSetSourceSoundCodec(void* handle, const char* name, int32_t kbps) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // Only an empty name or a negative rate is refused. No encoder is looked up here, unlike
        // in apiMediaConvertSetAcodec.
        if (!name || !*name || kbps < 0) return false;
        s.sound_codec_of_source = name;
        s.sound_kbps_of_source = kbps;
        return true;
    });
}

int32_t apiMediaConvertSetVideoBitrate(void* handle, int32_t kbps) {
    return withSettings(handle, [&](ConvertSettings& s) { return kbps >= 0 && (s.video_kbps = kbps, true); });
}

int32_t apiMediaConvertSetAudioBitrate(void* handle, int32_t kbps) {
    return withSettings(handle, [&](ConvertSettings& s) { return kbps >= 0 && (s.audio_kbps = kbps, true); });
}

int32_t apiMediaConvertSetVideoFps(void* handle, double fps) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // Written as a negated comparison because NaN fails every comparison: fps <= 0 would let
        // it through.
        if (!(fps > 0) || !std::isfinite(fps) || fps > 1000) return false;
        s.frame_rate = frameRateFromDouble(fps);
        return true;
    });
}

int32_t apiMediaConvertSetVideoFrameSize(void* handle, int32_t width, int32_t height) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // Each side must be 1 to 16384. Odd sizes pass.
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
        s.width = width;
        s.height = height;
        return true;
    });
}

int32_t apiMediaConvertSetAudioEncodeContext(void* handle, int32_t channels, int32_t sample_rate) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // Zero passes for either value, unlike in the frame size setter, where both must be above
        // it.
        if (channels < 0 || channels > 16 || sample_rate < 0 || sample_rate > 384000) return false;
        s.channels = channels;
        s.sample_rate = sample_rate;
        return true;
    });
}

int32_t apiMediaConvertSetAudioIndex(void* handle, int32_t stream_index) {
    // The index is not compared with the input's streams, so it can be set before there is an
    // input.
    return withSettings(handle, [&](ConvertSettings& s) { return s.audio_index = stream_index, true; });
}

int32_t apiMediaConvertSetCropSize(void* handle, MediaRect margins) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // The four values are widths to cut from each edge, not corners of a rectangle, so only
        // their sign is tested.
        if (margins.left < 0 || margins.top < 0 || margins.right < 0 || margins.bottom < 0) return false;
        s.crop = engine::CropMargins{margins.left, margins.top, margins.right, margins.bottom};
        return true;
    });
}

int32_t apiMediaConvertGetEvenSizeRule(void* handle, const char* output_name) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job || !output_name || !*output_name) return kFailed;
    std::lock_guard lock(job->settingsMutex());
    const engine::MediaInput* input = job->input();
    if (!input) return kFailed;
    // The answer depends on the video codec recorded so far, so a caller has to ask again after
    // changing it. Zero and above are passed on as they are.
    const int rule = evenSizeRule(*input, job->settings().video_codec, output_name);
    return rule < 0 ? kFailed : rule;
}

int32_t apiMediaConvertSetSourceTurn(void* handle, int32_t on) {
    return withSettings(handle, [&](ConvertSettings& s) { return s.source_turn = on != 0, true; });
}

int32_t apiMediaConvertSetRotateAngle(void* handle, int32_t degrees) {
    // No angle is refused; normalizedAngle takes whatever comes.
    return withSettings(handle, [&](ConvertSettings& s) { return s.rotation_deg = engine::normalizedAngle(degrees), true; });
}

int32_t apiMediaConvertHFlipStatus(void* handle, int32_t on) {
    // This sets the state and does not toggle it: calling twice with 1 leaves the flip on.
    return withSettings(handle, [&](ConvertSettings& s) { return s.hflip = on != 0, true; });
}

int32_t apiMediaConvertVFlipStatus(void* handle, int32_t on) {
    return withSettings(handle, [&](ConvertSettings& s) { return s.vflip = on != 0, true; });
}

int32_t apiMediaConvertSetSpeed(void* handle, double factor) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // The margin of 1e-9 admits factors that rounding left just outside the range, such as 0.3
        // - 0.2, which is slightly under 0.1. The negated form refuses NaN.
        if (!(factor >= 0.1 - 1e-9 && factor <= 4.0 + 1e-9)) return false;
        s.speed = factor;
        return true;
    });
}

int32_t apiMediaConvertAdjustBCS(void* handle, int32_t brightness, int32_t contrast, int32_t saturation) {
    return withSettings(handle, [&](ConvertSettings& s) {
        // One value out of range leaves all three as they were.
        if (std::abs(brightness) > 255 || std::abs(contrast) > 100 || std::abs(saturation) > 100) return false;
        s.brightness = brightness;
        s.contrast = contrast;
        s.saturation = saturation;
        return true;
    });
}

int32_t apiMediaConvertAddImageEffect(void* handle, int32_t effect_id) {
    std::string chain = engine::imageEffectChain(effect_id);
    // Each call adds a chain behind the earlier ones, so the list keeps the order of the calls. An
    // id that yields an empty chain is refused.
    return withSettings(handle, [&](ConvertSettings& s) { return !chain.empty() && (s.effect_chains.push_back(chain), true); });
}

int32_t apiMediaConvertAddImageWatermask(void* handle, ImageWatermarkRecord record) {
    std::string path = fieldText(record.path);
    // Tested before withSettings so that the disk is not read while the settings are locked.
    if (!isFile(path)) return kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        WatermarkEntry entry;
        entry.mark.kind = engine::Watermark::Kind::Picture;
        entry.mark.path = path;
        // The rectangle is given by its edges, not by a corner and a size.
        entry.mark.rect = engine::PixelRect{record.left, record.top, record.right, record.bottom};
        entry.mark.transparency_pct = record.transparency;
        entry.mark.start_us = record.start_us;
        entry.mark.end_us = record.end_us;
        s.watermarks.push_back(entry);
        return true;
    });
}

int32_t apiMediaConvertAddVideoWatermark(void* handle, VideoWatermarkRecord record) {
    std::string path = fieldText(record.path);
    // The file is opened only to see that it has a video stream. The probe closes on return and
    // the settings keep just the path.
    std::unique_ptr<engine::MediaInput> probe = engine::MediaInput::open(path);
    if (!probe || probe->bestVideoStream() < 0) return kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        WatermarkEntry entry;
        entry.mark.kind = engine::Watermark::Kind::Video;
        entry.mark.path = path;
        entry.mark.rect = engine::PixelRect{record.left, record.top, record.right, record.bottom};
        entry.mark.transparency_pct = record.transparency;
        entry.mark.start_us = record.start_us;
        entry.mark.end_us = record.end_us;
        // A negative start inside the file becomes 0, while the end is stored as given.
        entry.mark.file_start_us = std::max<int64_t>(0, record.file_start_us);
        entry.mark.file_end_us = record.file_end_us;
        s.watermarks.push_back(entry);
        return true;
    });
}

int32_t apiMediaConvertSetDrawTextCallback(MediaDrawTextCallback callback) {
    // A null callback is accepted, and text watermarks are refused from then on.
    g_draw_text.store(callback);
    return kOk;
}

int32_t apiMediaConvertAddTextWatermask(void* handle, TextWatermarkRecord record) {
    // Loaded once, so the pointer tested is the one stored even if another thread replaces it
    // meanwhile.
    MediaDrawTextCallback callback = g_draw_text.load();
    if (!callback) return kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        WatermarkEntry entry;
        entry.mark.kind = engine::Watermark::Kind::Text;
        entry.mark.start_us = record.start_us;
        entry.mark.end_us = record.end_us;
        // Nothing is drawn yet: the record waits in the settings with its callback, and a callback
        // set later does not change marks already added.
        entry.text = PendingTextWatermark{record, callback};
        s.watermarks.push_back(entry);
        return true;
    });
}

int32_t apiMediaConvertSetSubtitle(void* handle, SubtitleRecord record) {
    std::string path = fieldText(record.path);
    // An empty path skips these tests because it asks for the subtitle to be removed.
    if (!path.empty() && (!isFile(path) || !engine::checkSubtitleFile(path).ok())) return kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        if (path.empty()) {
            s.subtitle.reset();
            return true;
        }
        engine::SubtitleStyle style;
        style.path = path;
        style.font_file = fieldText(record.font_path);
        // A font file that cannot be found does not refuse the subtitle; the name is just cleared.
        if (!isFile(style.font_file)) style.font_file.clear();
        style.font_size_px = std::max(0, record.font_size);
        style.shadow = record.shadow != 0;
        style.colour_rgb0 = record.colour;
        // Set for every record, so a colour value of 0 counts as a choice as well.
        style.has_colour = true;
        style.position_px = record.position;
        // A job has one subtitle: a new one replaces the last, whereas watermarks and music add
        // up.
        s.subtitle = style;
        return true;
    });
}

int32_t apiMediaConvertAddDubbingMusic(void* handle, const char* path, int64_t source_start_us, int64_t source_end_us,
                                       int64_t timeline_start_us, int64_t timeline_end_us, int64_t fade_in_us,
                                       int64_t fade_out_us, double volume) {
    if (!path) return kFailed;
    std::unique_ptr<engine::MediaInput> probe = engine::MediaInput::open(path);
    if (!probe || probe->bestAudioStream() < 0) return kFailed;
    // The track needs a stretch of the timeline longer than zero, and the negated volume test also
    // refuses NaN.
    if (source_start_us < 0 || timeline_start_us < 0 || timeline_end_us <= timeline_start_us || !(volume >= 0)) return kFailed;
    return withSettings(handle, [&](ConvertSettings& s) {
        engine::MusicTrack track;
        track.path = path;
        track.source_start_us = source_start_us;
        track.source_end_us = source_end_us;
        track.timeline_start_us = timeline_start_us;
        track.timeline_end_us = timeline_end_us;
        // Negative fades become 0 instead of failing the call.
        track.fade_in_us = std::max<int64_t>(0, fade_in_us);
        track.fade_out_us = std::max<int64_t>(0, fade_out_us);
        track.volume = volume;
        s.music.push_back(track);
        return true;
    });
}

int32_t apiMediaConvertSetMaineAudioVolume(void* handle, double volume) {
    // Infinity would pass the first comparison, hence the second test.
    return withSettings(handle, [&](ConvertSettings& s) { return volume >= 0 && std::isfinite(volume) && (s.main_volume = volume, true); });
}

int32_t apiMediaConvertDisableMainAudio(void* handle) {
    // None of these functions turns the main audio on again.
    return withSettings(handle, [&](ConvertSettings& s) { return s.main_disabled = true, true; });
}

int32_t apiMediaConvertStart(void* handle) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job) return kFailed;
    // The job's own result code is passed on, so a caller can learn more than the kFailed of most
    // setters.
    return engine::toInt(job->start());
}

int32_t apiMediaConvertGetStreamRefusal(void* handle, MediaStreamRefusal* refusal) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job || !refusal) return kFailed;
    // Copied once, so that all the fields below describe the same refusal.
    const StreamRefusal refused = job->refusal();
    // Here the record is left untouched, so a caller must read it only when the result is kOk.
    if (refused.cause == StreamRefusal::None) return 0;
    refusal->cause = refused.cause == StreamRefusal::FileType ? 1 : 2;
    refusal->source_index = refused.source_index;
    refusal->number = refused.number;
    // Video is 0, audio 1 and any other type 2.
    refusal->kind = refused.type == AVMEDIA_TYPE_VIDEO ? 0 : refused.type == AVMEDIA_TYPE_AUDIO ? 1 : 2;
    engine::setFieldText(refusal->codec, refused.codec);
    engine::setFieldText(refusal->format, refused.format);
    return kOk;
}

int32_t apiMediaConvertGetProgress(void* handle) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    return job ? job->progressPercent() : kFailed;
}

int32_t apiMediaConvertStop(void* handle) {
    std::shared_ptr<ConvertJob> job = convertJobs().find(handle);
    if (!job) return kFailed;
    // The job stays registered, so its progress and refusal can still be read under the same
    // handle.
    job->stop();
    return kOk;
}

int32_t apiMediaConvertClose(void* handle) {
    // Taken out of the registry first, so no later call can find the job while it stops. A second
    // close of the same handle finds nothing and fails.
    std::shared_ptr<ConvertJob> job = convertJobs().remove(handle);
    if (!job) return kFailed;
    job->stop();  // a run still going ends before the job is released
    return kOk;
}

}  // extern "C"
