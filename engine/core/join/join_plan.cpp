#include "engine/core/join/join_plan.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/output/codec_choice.h"
#include "engine/core/output/coding_as_source.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/ff_handles.h"
#include "engine/core/input/decodable_sound.h"
#include "engine/core/join/join_continuing_files.h"
#include "engine/core/join/join_timing.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/input/media_input.h"
#include "engine/core/output/media_output.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/core/timing/frame_rate.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {
namespace {

std::vector<uint8_t> extradataOf(const AVCodecParameters* par) {
    if (!par->extradata || par->extradata_size <= 0) return {};
    return std::vector<uint8_t>(par->extradata, par->extradata + par->extradata_size);
}

// Finds the key frame at or before the start, and whether it is shown at the start (within half
// a frame). A file's start too: an MP4 cut by copying shows its first picture after a key frame
// its edit list hides.
void findStartKeyFrame(MediaInput& input, JoinClipSource& source) {
    source.key_frame_us = source.start_us;
    source.starts_on_key_frame = true;
    if (source.video_stream < 0) return;
    source.starts_on_key_frame = false;
    if (!input.seekUs(source.start_us)) return;
    PacketPtr packet = makePacket();
    const double frame_s = source.video.frame_rate.num > 0 ? av_q2d(av_inv_q(source.video.frame_rate)) : 0.04;
    const int64_t half_frame_us = static_cast<int64_t>(frame_s * 500000);
    while (input.readPacket(packet.get()) >= 0) {
        const bool ours = packet->stream_index == source.video_stream;
        if (ours) {
            const int64_t time_us = input.toFileTimeUs(source.video_stream, packet->pts);
            if (time_us != AV_NOPTS_VALUE && time_us <= source.start_us) source.key_frame_us = time_us;
            source.starts_on_key_frame = (packet->flags & AV_PKT_FLAG_KEY) && time_us != AV_NOPTS_VALUE &&
                                         std::llabs(time_us - source.start_us) <= half_frame_us;
        }
        av_packet_unref(packet.get());
        if (ours) break;
    }
    input.seekUs(0);
}

// The rate a clip's pictures are shown at. A stream's average rate is counted from its length,
// and on a short piece coded with B-frames the coder's reordering delay stretches that length by
// a picture or two (63 pictures over 2.6 s: 315/13 instead of 25). Where the stream states a
// plain rate whose pictures would fill the same length but for no more than that delay, the
// stated rate is the stream's, so pieces cut from one source keep the source's rate. A clip of
// truly variable rate misses its stated rate by many pictures and keeps its average.
AVRational clipFrameRate(const MediaInput& input, const AVStream* stream) {
    const AVRational average = stream->avg_frame_rate, stated = stream->r_frame_rate;
    if (average.num <= 0 || average.den <= 0) return stated;
    if (stated.num <= 0 || stated.den <= 0 || stated.den > 1001 || av_cmp_q(average, stated) == 0) return average;
    double length_s = 0;
    if (stream->nb_frames > 0) length_s = double(stream->nb_frames) / av_q2d(average);
    else if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) length_s = double(stream->duration) * av_q2d(stream->time_base);
    else length_s = double(input.durationUs()) / 1e6;
    const double pictures_apart = std::fabs(av_q2d(stated) - av_q2d(average)) * length_s;
    const double delay = std::max(1, stream->codecpar->video_delay);
    return pictures_apart <= delay + 0.01 ? stated : average;
}

// takes_pictures: whether the output holds pictures; where it does not, a clip's pictures are
// left out as if it had none, and its range and copying are decided by its sound alone.
ResultCode probeClip(const JoinClip& clip, bool takes_pictures, JoinClipSource* source, std::string* error) {
    source->clip = clip;
    source->input = MediaInput::open(clip.path, error);
    if (!source->input) return ResultCode::OpenFailed;
    MediaInput& input = *source->input;
    if (input.isStillPicture() || input.durationUs() <= 0) {
        *error = clip.path + " has no duration";
        return ResultCode::OpenFailed;
    }
    if (const int video = takes_pictures ? input.bestVideoStream() : -1; video >= 0) {
        const AVStream* stream = input.stream(video);
        const AVCodecParameters* par = stream->codecpar;
        source->video_stream = video;
        source->video.codec = par->codec_id;
        source->video.width = par->width;
        source->video.height = par->height;
        source->video.pixel_format = par->format;
        const SourceShape shape = describeSource(input, video);
        source->video.sample_aspect = shape.sample_aspect;
        source->video.frame_rate = clipFrameRate(input, stream);
        source->video.coding_rate = shape.coding_rate.num > 0 ? shape.coding_rate : source->video.frame_rate;
        source->video.rotation_deg = shape.rotation_deg;
        source->video.extradata = extradataOf(par);
        source->video.interlaced = par->field_order != AV_FIELD_UNKNOWN && par->field_order != AV_FIELD_PROGRESSIVE;
    }
    if (const int audio = input.bestAudioStream(); audio >= 0 && input.stream(audio)->codecpar->sample_rate > 0) {
        const AVCodecParameters* par = input.stream(audio)->codecpar;
        source->audio_stream = audio;
        source->audio.codec = par->codec_id;
        source->audio.sample_rate = par->sample_rate;
        source->audio.channels = par->ch_layout.nb_channels;
        source->audio.extradata = extradataOf(par);
        source->audio.profile = par->profile;
        source->audio.sample_format = par->format;
        source->audio.bit_rate = par->bit_rate;
    }
    if (source->video_stream < 0 && source->audio_stream < 0) {
        *error = clip.path + (takes_pictures ? " holds no picture or sound" : " holds no sound");
        return ResultCode::NoStream;
    }
    // Sound is all the clip gives: none decoded, it would join as nothing.
    if (source->video_stream < 0 && !soundDecodes(input, source->audio_stream)) {
        *error = "no sound could be decoded from " + clip.path;
        return ResultCode::DecodeFailed;
    }
    // (0, 0) is the whole file; an end of 0 runs to the end of the file.
    if (clip.start_us == clip.end_us && clip.start_us != 0) {
        *error = "empty range in " + clip.path;
        return ResultCode::EmptyRange;
    }
    if (clip.start_us < 0 || (clip.end_us != 0 && clip.end_us < clip.start_us)) {
        *error = "bad range in " + clip.path;
        return ResultCode::BadArgument;
    }
    // The same pictures at the edges as a cut of the range takes.
    const RangeEdges edges = pictureEdges(input, clip.start_us, clip.end_us);
    const int64_t end_of_file_us = contentEndUs(input);
    const int64_t first_picture_us = source->video_stream >= 0 ? firstPictureUs(input) : 0;
    source->start_us = std::max(edges.start_us, std::min(first_picture_us, end_of_file_us));
    source->end_us = clip.end_us == 0 ? end_of_file_us : std::min(edges.end_us, end_of_file_us);
    if (source->end_us <= source->start_us) {
        *error = "the range lies past the end of " + clip.path;
        return ResultCode::EmptyRange;
    }
    findStartKeyFrame(input, *source);
    source->ends_exactly = source->end_us >= end_of_file_us || copiedEndIsExact(input, source->video_stream, source->end_us);
    // Sound alone whose packets cannot be cut at the sample is copied only where the range
    // takes the file's first and last packets whole (range_edges.h).
    if (source->video_stream < 0 && source->audio_stream >= 0 &&
        soundCodedAgainAtTheSample(input.stream(source->audio_stream)->codecpar)) {
        source->starts_on_key_frame = source->start_us <= 0;
        source->ends_exactly = source->end_us >= end_of_file_us;
    }
    return ResultCode::Ok;
}

// rate: whether the frame rates must agree too. Pieces cut from one source may read different
// rates: a short piece's average rate is counted from its own length, which pictures coded again
// at its start stretch by their reordering delay.
bool sameVideo(const JoinVideoParams& a, const JoinVideoParams& b, bool rate) {
    return a.codec == b.codec && a.width == b.width && a.height == b.height && a.pixel_format == b.pixel_format &&
           (!rate || av_cmp_q(a.frame_rate, b.frame_rate) == 0) && av_cmp_q(a.sample_aspect, b.sample_aspect) == 0 &&
           a.rotation_deg == b.rotation_deg && a.extradata == b.extradata;
}

bool sameAudio(const JoinAudioParams& a, const JoinAudioParams& b) {
    return a.codec == b.codec && a.sample_rate == b.sample_rate && a.channels == b.channels &&
           a.extradata == b.extradata;
}

// Asked as a convert's output asks: containers that FFmpeg cannot answer for (a program
// stream) take the codecs their muxers set up.
bool containerTakes(const std::string& output_path, AVCodecID codec) {
    const std::unique_ptr<MediaOutput> output = MediaOutput::describe(output_path);
    return output && output->accepts(codec);
}
// Packets can be copied when every clip carries the same streams with the same parameters and
// nothing asks for decoded pictures or sound. Without an explicit "copy", a range must also
// start on a key frame and end where its copied packets show nothing past it, so the output
// holds the pictures asked and no other (unless the edges do not matter).
bool canCopy(const JoinSettings& settings, const JoinPlan& plan, bool edges_matter) {
    if (settings.force_encode) return false;
    const bool video_copy = settings.video_codec == "copy";
    const bool audio_copy = settings.audio_codec == "copy";
    const bool keep_video = settings.video_codec.empty() && settings.fps <= 0 && settings.width <= 0 && settings.video_kbps <= 0;
    const bool keep_audio = settings.audio_codec.empty() && settings.sample_rate <= 0 && settings.channels <= 0;
    if (plan.has_video && !video_copy && !keep_video) return false;
    if (plan.has_audio && !audio_copy && !keep_audio) return false;
    const JoinClipSource& first = plan.clips.front();
    for (size_t i = 0; i < plan.clips.size(); ++i) {
        const JoinClipSource& c = plan.clips[i];
        if ((c.video_stream >= 0) != (first.video_stream >= 0) || (c.audio_stream >= 0) != (first.audio_stream >= 0))
            return false;
        // Copying asked for (the parts of one export, written alike): the rates read may differ.
        if (c.video_stream >= 0 && !sameVideo(c.video, first.video, !video_copy)) return false;
        if (c.audio_stream >= 0 && !sameAudio(c.audio, first.audio)) return false;
        if (c.audio_stream >= 0 && c.clip.volume != 1.0) return false;
        if (plan.transition_us[i] > 0) return false;
        if (edges_matter && !video_copy && !(c.starts_on_key_frame && c.ends_exactly)) return false;
    }
    if (first.video_stream >= 0 && !containerTakes(settings.output_path, first.video.codec)) return false;
    if (first.audio_stream >= 0 && !containerTakes(settings.output_path, first.audio.codec)) return false;
    return true;
}

// The encoder for a stream: the one asked for, else the clips' own codec where the container
// takes it, else the container's default.
const AVCodec* chooseEncoder(const std::string& asked, AVMediaType type, AVCodecID source_codec,
                             AVCodecID container_default, const std::string& output_path) {
    if (!asked.empty() && asked != "copy") return findEncoderByName(asked, type);
    if (source_codec != AV_CODEC_ID_NONE && containerTakes(output_path, source_codec)) {
        if (const AVCodec* codec = findEncoder(source_codec)) return codec;
    }
    return findEncoder(container_default);
}

int makeEven(int value) { return std::max(2, value - value % 2); }

// Whether every clip's pictures are stored as the first one's: same codec, size, pixel shape
// and fields, upright, and none slid or blended into the next by a transition.
bool clipsStoredAlike(const JoinPlan& plan, const JoinClipSource& first) {
    for (size_t i = 0; i < plan.clips.size(); ++i) {
        const JoinVideoParams& v = plan.clips[i].video;
        if (plan.clips[i].video_stream < 0) return false;
        if (v.codec != first.video.codec || v.width != first.video.width || v.height != first.video.height ||
            av_cmp_q(v.sample_aspect, first.video.sample_aspect) != 0 || v.interlaced != first.video.interlaced ||
            v.rotation_deg != 0 || plan.transition_us[i] > 0)
            return false;
    }
    return true;
}

// Whether the lead's lines can reach the encoder where they were stored: upright (whether its
// codec stores its size is the output rule's to say). Other clips are fitted into an odd frame
// through a box of whole chroma samples scaled to it (clipVideo).
bool leadLinesKept(const JoinClipSource& first) {
    const JoinVideoParams& v = first.video;
    return v.rotation_deg == 0 && v.width > 0 && v.height > 0;
}

// What the lead's coding asks of the one output rule, but for the timing: its codec kept (none
// named, or the cutters' Re-encode, and no size or bit rate asked), at its stored size and pixel
// shape, the other clips fitted into its frame.
// format_asked: the values asked are the clip's own (its reference format), which asks its coding.
CodingAsk leadCodingAsk(const JoinSettings& settings, const JoinPlan& plan, const JoinClipSource& first, bool format_asked) {
    CodingAsk ask;
    ask.codec = plan.video_encoder->id;
    const bool nothing_asked = (settings.video_codec.empty() || settings.video_codec == "copy") && settings.video_kbps <= 0 &&
                               settings.width <= 0 && settings.height <= 0;
    ask.source_codec = (nothing_asked || format_asked) && plan.video_encoder->id == first.video.codec &&
                       takesSourceRate(first.video.codec);
    ask.lines_kept = ask.source_codec && leadLinesKept(first);
    // A rate asked governs alone, no quantiser held to the lead's: the other clips' pictures (a
    // progressive clip woven into fields) may cost more than the lead's.
    ask.bit_rate = int64_t(std::max(settings.video_kbps, 0)) * 1000;
    return ask;
}

FieldCoding fieldCodingOf(const JoinClipSource& c) {
    if (c.video_stream < 0 || !c.video.interlaced) return FieldCoding::Progressive;
    return describePictureCoding(*c.input, c.video_stream).topFieldFirst() ? FieldCoding::TopFirst : FieldCoding::BottomFirst;
}

AVFieldOrder fieldOrderOf(FieldCoding coding) {
    return coding == FieldCoding::TopFirst ? AV_FIELD_TT : coding == FieldCoding::BottomFirst ? AV_FIELD_BB : AV_FIELD_PROGRESSIVE;
}

// The join's timing from all its clips (join_timing.h): every clip at the rate its pictures
// come at (a screen recording's bursts, a phone clip's 30 between dropped pictures), never an
// average, which would leave pictures out.
JoinTiming joinTiming(const JoinSettings& settings, const JoinPlan& plan, size_t lead, const CodingAsk& lead_ask) {
    JoinTimingAsk ask;
    for (const JoinClipSource& c : plan.clips)
        ask.clips.push_back(c.video_stream >= 0 ? ClipTiming{c.video.coding_rate, fieldCodingOf(c)} : ClipTiming{});
    ask.lead = lead;
    const JoinClipSource& first = plan.clips[lead];
    ask.coded_as_the_lead = lead_ask.source_codec && codedAsSource(first.video.codec);
    ask.fields_can_be_kept = ask.coded_as_the_lead && lead_ask.lines_kept && codesFields(first.video.codec);
    ask.codec = ask.coded_as_the_lead ? first.video.codec : lead_ask.codec;
    // The rate asked as a number is written as the rational the editor writes for it: 29.97
    // as 30000/1001, which MPEG-2 stores, not 2997/100, which it refuses.
    if (settings.fps > 0) ask.asked_rate = frameRateFromDouble(settings.fps);
    return chooseJoinTiming(ask);
}

// How the joined pictures are coded, as every path that codes pictures again decides it (the
// one output rule), at the join's timing: the lead's fields kept where the output is coded as
// fields in its order at its rate, a progressive lead's pictures coded as fields where the
// output is interlaced, else whole pictures.
OutputCoding joinCoding(CodingAsk ask, const JoinTiming& timing, const JoinClipSource& first, size_t lead) {
    ask.frame_rate = timing.frame_rate;
    ask.pictures_rate = first.video.coding_rate;
    // A rate of its own repeats or leaves out pictures, which cannot keep their fields.
    ask.retimed = first.video.coding_rate.num > 0 && (av_cmp_q(timing.frame_rate, first.video.coding_rate) != 0 ||
                                                      (first.video.interlaced && !timing.fields_as_stored[lead]));
    if (!first.video.interlaced && timing.interlaced()) ask.fields_beside = fieldOrderOf(timing.coding);
    OutputCoding coding = decideOutputCoding(describeCoding(*first.input, first.video_stream, ask.source_codec), ask);
    // The timing is the join's, chosen from every clip.
    coding.frame_rate = coding.source.frame_rate = timing.frame_rate;
    coding.field_order = coding.source.field_order = fieldOrderOf(timing.coding);
    coding.picture_a_field = timing.picture_a_field[lead];
    return coding;
}

// The clip whose format the output takes: the one named (the joiner's reference clip), else the
// first with pictures.
std::vector<JoinClipSource>::iterator formatClip(std::vector<JoinClipSource>& clips, int64_t named_id) {
    if (named_id != 0)
        for (auto c = clips.begin(); c != clips.end(); ++c)
            if (c->clip.id == named_id && c->video_stream >= 0) return c;
    return std::find_if(clips.begin(), clips.end(), [](auto& c) { return c.video_stream >= 0; });
}

// Whether the picture values asked are the named clip's own, as its reference format gives them:
// its codec, the size it is shown at, its rate. They then ask for its coding, as Keep Original
// led by it does: its stored size, pixel shape and fields.
bool asksItsOwnFormat(const JoinSettings& settings, const JoinClipSource& clip, const AVCodec* encoder) {
    if (settings.format_clip_id == 0 || clip.clip.id != settings.format_clip_id || encoder->id != clip.video.codec) return false;
    const JoinVideoParams& v = clip.video;
    const bool turned = v.rotation_deg == 90 || v.rotation_deg == 270;
    const int shown_width = squarePixelWidth(v.width, v.sample_aspect);
    const bool size = (settings.width <= 0 && settings.height <= 0) ||
                      (settings.width == (turned ? v.height : shown_width) && settings.height == (turned ? shown_width : v.height));
    const bool rate = settings.fps <= 0 || av_cmp_q(frameRateFromDouble(settings.fps), v.coding_rate) == 0;
    // A progressive clip of square pixels is written as its values alone ask, at the bit rate
    // asked as a plain average.
    const bool stored_otherwise = v.interlaced || (v.sample_aspect.num > 0 && v.sample_aspect.num != v.sample_aspect.den);
    return size && rate && stored_otherwise;
}

// Whether a clip's pictures reach the output's frames as they are stored: its size, pixel shape,
// upright, its fields as the output's (join_timing.h), and no transition on it.
bool storedAsTheOutput(const JoinPlan& plan, const JoinTiming& timing, size_t i) {
    const JoinClipSource& c = plan.clips[i];
    const JoinVideoParams& v = c.video;
    const AVRational sar = v.sample_aspect.num > 0 ? v.sample_aspect : AVRational{1, 1};
    const bool blended_in = i > 0 && plan.transition_us[i - 1] > 0;
    return c.video_stream >= 0 && v.width == plan.width && v.height == plan.height && av_cmp_q(sar, plan.sample_aspect) == 0 &&
           v.rotation_deg == 0 && timing.fields_as_stored[i] && plan.transition_us[i] <= 0 && !blended_in;
}

// The highest picture rate of the clips, in kbit/s (0: none known): clips that differ, coded again
// without a rate asked, are coded at the richest one's, as its reference format would give, by
// every coder.
int richestVideoKbps(const std::vector<JoinClipSource>& clips) {
    int64_t richest = 0;
    for (const JoinClipSource& c : clips)
        if (c.video_stream >= 0) richest = std::max(richest, describeCoding(*c.input, c.video_stream).bit_rate);
    return int(richest / 1000);
}

// Transitions are clamped to half of the shorter neighbour so that every clip keeps a part
// of its own; the last clip has no next one.
std::vector<int64_t> transitionsOf(const std::vector<JoinClipSource>& clips) {
    std::vector<int64_t> result(clips.size(), 0);
    for (size_t i = 0; i + 1 < clips.size(); ++i) {
        const JoinClip& clip = clips[i].clip;
        if (clip.transition == JoinTransitionKind::None || clip.transition_us <= 0) continue;
        const int64_t limit = std::min(clips[i].lengthUs(), clips[i + 1].lengthUs()) / 2;
        result[i] = std::min(clip.transition_us, limit);
    }
    return result;
}

}  // namespace

int64_t JoinPlan::totalUs() const {
    int64_t total = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const JoinClipSource& clip = clips[i];
        total += copy_packets ? clip.end_us - clip.key_frame_us : clip.lengthUs() - transition_us[i];
    }
    return total;
}

ResultCode makeJoinPlan(const JoinSettings& settings, JoinPlan* plan, std::string* error) {
    *plan = JoinPlan{};
    if (settings.clips.empty()) {
        *error = "no clip to join";
        return ResultCode::BadArgument;
    }
    if (settings.output_path.empty()) {
        *error = "no output path";
        return ResultCode::BadArgument;
    }
    const AVOutputFormat* container = outputFormatFor(settings.output_path);
    if (!container) {
        *error = "no container for " + settings.output_path;
        return ResultCode::BadArgument;
    }
    // A sound file type holds the clips' sound alone, whatever picture (a cover, Theora in Ogg,
    // H.264 in M4A) its container could carry: the one rule every engine's output follows.
    const bool takes_pictures = container->video_codec != AV_CODEC_ID_NONE && !isAudioOnlyName(settings.output_path);
    for (const JoinClip& clip : settings.clips) {
        JoinClipSource source;
        const ResultCode probed = probeClip(clip, takes_pictures, &source, error);
        if (probed != ResultCode::Ok) return probed;
        plan->has_video = plan->has_video || source.video_stream >= 0;
        plan->has_audio = plan->has_audio || source.audio_stream >= 0;
        plan->clips.push_back(std::move(source));
    }
    // Files that continue one another are read as one stream, so nothing is lost at their seams.
    if (const std::vector<JoinClipRun> runs = continuingRuns(plan->clips); runs.size() < plan->clips.size()) {
        std::vector<JoinClipSource> joined;
        for (const JoinClipRun& run : runs) {
            JoinClipSource source;
            std::string run_error;
            // Files that cannot be read as one join one by one, as any others do.
            if (run.count > 1 && probeClip(run.clip, takes_pictures, &source, &run_error) == ResultCode::Ok) {
                joined.push_back(std::move(source));
                continue;
            }
            for (size_t i = run.first; i < run.first + run.count; ++i) joined.push_back(std::move(plan->clips[i]));
        }
        plan->clips = std::move(joined);
    }
    if (container->audio_codec == AV_CODEC_ID_NONE) plan->has_audio = false;
    if (!plan->has_video && !plan->has_audio) {
        *error = "the container of " + settings.output_path + " takes none of the clips' streams";
        return ResultCode::NoStream;
    }
    plan->transition_us = transitionsOf(plan->clips);
    plan->copy_packets = canCopy(settings, *plan, true);
    if (plan->copy_packets) return ResultCode::Ok;
    plan->copy_but_for_starts = canCopy(settings, *plan, false);
    plan->video_kbps = settings.video_kbps;
    plan->audio_kbps = settings.audio_kbps;

    const auto lead_video = formatClip(plan->clips, settings.format_clip_id);
    const auto first_audio = std::find_if(plan->clips.begin(), plan->clips.end(), [](auto& c) { return c.audio_stream >= 0; });
    if (plan->has_video) {
        const JoinVideoParams& v = lead_video->video;
        const bool turned = v.rotation_deg == 90 || v.rotation_deg == 270;
        // Coded again, the leading clip's pictures (the reference clip's where one is named) are
        // shown as a player shows them: square pixels, turned.
        const int square_width = squarePixelWidth(v.width, v.sample_aspect);
        plan->width = settings.width > 0 ? settings.width : (turned ? v.height : square_width);
        plan->height = settings.height > 0 ? settings.height : (turned ? square_width : v.height);
        plan->video_encoder = chooseEncoder(settings.video_codec, AVMEDIA_TYPE_VIDEO, v.codec, container->video_codec, settings.output_path);
        if (!plan->video_encoder) {
            *error = "no video encoder for " + settings.video_codec;
            return ResultCode::EncoderMissing;
        }
        // A size the codec stores is kept (an odd one in VP9 or MPEG-2); H.264 and HEVC take the
        // nearest even one.
        if (!storesAnySize(plan->video_encoder->id)) {
            plan->width = makeEven(plan->width);
            plan->height = makeEven(plan->height);
        }
        const bool format_asked = asksItsOwnFormat(settings, *lead_video, plan->video_encoder);
        const CodingAsk lead_ask = leadCodingAsk(settings, *plan, *lead_video, format_asked);
        const size_t lead = size_t(lead_video - plan->clips.begin());
        // A rate asked for is written as asked, or refused by the coder and named as the setting;
        // a rate the clips give is raised to one the codec stores, no moment lost.
        const JoinTiming timing = joinTiming(settings, *plan, lead, lead_ask);
        plan->frame_rate = timing.frame_rate;
        plan->video_coding = joinCoding(lead_ask, timing, *lead_video, lead);
        // Whatever the coder: x264's, x265's and libvpx's own defaults spend a third of a phone
        // clip's bits or less. As `ffmpeg -b:v` gives it, a plain average rate; coded as the lead,
        // clips that differ get the richest one's too, within the lead's own ceiling.
        const bool alike = clipsStoredAlike(*plan, *lead_video);
        if (plan->video_kbps <= 0 && !plan->video_coding.as_source) plan->video_kbps = richestVideoKbps(plan->clips);
        if (plan->video_coding.as_source && plan->video_kbps > 0)
            plan->video_coding.source.bit_rate = int64_t(plan->video_kbps) * 1000;
        else if (plan->video_coding.as_source && !alike)
            plan->video_coding.source.bit_rate = std::max<int64_t>(plan->video_coding.source.bit_rate, int64_t(richestVideoKbps(plan->clips)) * 1000);
        if (plan->video_coding.as_source && plan->video_coding.width > 0) {
            plan->width = plan->video_coding.width;
            plan->height = plan->video_coding.height;
            plan->sample_aspect = plan->video_coding.sample_aspect;
        }
        if (plan->video_coding.interlaced())
            for (size_t i = 0; i < plan->clips.size() && !plan->weave_fields; ++i)
                plan->weave_fields = !storedAsTheOutput(*plan, timing, i);
        for (size_t i = 0; i < plan->clips.size(); ++i)
            plan->clips[i].whole_a_field = plan->clips[i].video.interlaced && (plan->weave_fields || timing.picture_a_field[i]);
    }
    if (plan->has_audio) {
        const AVCodecID source_codec = first_audio != plan->clips.end() ? first_audio->audio.codec : AV_CODEC_ID_NONE;
        if (first_audio != plan->clips.end()) {
            plan->sample_rate = first_audio->audio.sample_rate;
            plan->channels = std::max(1, first_audio->audio.channels);
        }
        if (first_audio != plan->clips.end()) plan->sample_format = first_audio->audio.sample_format;
        if (settings.sample_rate > 0) plan->sample_rate = settings.sample_rate;
        if (settings.channels > 0) plan->channels = settings.channels;
        plan->audio_encoder = chooseEncoder(settings.audio_codec, AVMEDIA_TYPE_AUDIO, source_codec, container->audio_codec, settings.output_path);
        if (!plan->audio_encoder) {
            *error = "no audio encoder for " + settings.audio_codec;
            return ResultCode::EncoderMissing;
        }
        // The source's codec coded again keeps the source's quality.
        if (plan->audio_kbps <= 0 && plan->audio_encoder->id == source_codec && first_audio->audio.bit_rate > 0)
            plan->audio_kbps = int(first_audio->audio.bit_rate / 1000);
    }
    return ResultCode::Ok;
}

}  // namespace kestrel::engine
