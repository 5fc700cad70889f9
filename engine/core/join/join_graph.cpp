#include "engine/core/join/join_graph.h"

#include "engine/core/join/join_colours.h"

#include "engine/core/graph/picture_size_rules.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/input/source_coding.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/output_coding.h"

namespace kestrel::engine {
namespace {

std::string seconds(int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(us) / 1e6);
    return text;
}

std::string layoutName(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    char text[64] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return text;
}

// Where a clip whose sound starts at time_us on the output's time line starts its pictures: the
// output picture nearest to that time, so picture and sound start within half a picture of
// each other. Returned as that picture's time in µs, as the joined pictures are stamped.
int64_t nearestPictureUs(int64_t time_us, AVRational rate) {
    const int64_t picture = av_rescale_rnd(time_us, rate.num, int64_t(rate.den) * 1000000, AV_ROUND_NEAR_INF);
    return av_rescale(picture, int64_t(rate.den) * 1000000, rate.num);
}

std::string rotationChain(int degrees) {
    switch (degrees) {
    case 90: return "transpose=clock,";
    case 180: return "hflip,vflip,";
    case 270: return "transpose=cclock,";
    default: return "";
    }
}

// The first output picture at or after time_us, as its time in µs.
int64_t pictureAtOrAfterUs(int64_t time_us, AVRational rate) {
    const int64_t picture = av_rescale_rnd(time_us, rate.num, int64_t(rate.den) * 1000000, AV_ROUND_UP);
    return av_rescale(picture, int64_t(rate.den) * 1000000, rate.num);
}

// How long each clip's pictures last on the output: from the output picture nearest to where its
// sound starts to the one nearest to where the next clip's sound starts (the last clip to the
// first picture at or after the end, as the whole is cut). A clip's sound is never stretched
// to its pictures' whole frames, so the sound runs on across every junction and the pictures
// stay within half a picture of it however many clips there are.
std::vector<int64_t> pictureLengthsUs(const JoinPlan& plan) {
    std::vector<int64_t> lengths;
    int64_t start_us = 0;
    for (size_t i = 0; i < plan.clips.size(); ++i) {
        const int64_t end_us = start_us + plan.clips[i].lengthUs();
        const bool last = i + 1 == plan.clips.size();
        const int64_t first = nearestPictureUs(start_us, plan.frame_rate);
        const int64_t end = last ? pictureAtOrAfterUs(end_us, plan.frame_rate) : nearestPictureUs(end_us, plan.frame_rate);
        // A clip shorter than a picture still shows one. One that goes over into the next keeps
        // its whole length for the transition to draw on.
        const bool blends = !last && plan.transition_us[i] > 0;
        lengths.push_back(blends ? plan.clips[i].lengthUs() : std::max(end - first, pictureAtOrAfterUs(1, plan.frame_rate)));
        if (!last) start_us = end_us - plan.transition_us[i];
    }
    return lengths;
}

std::string rateText(AVRational rate) { return std::to_string(rate.num) + "/" + std::to_string(rate.den); }

// The rate the parts are joined at: where fields are woven at the end, one picture a field.
AVRational picturesRate(const JoinPlan& plan) {
    return plan.weave_fields ? av_mul_q(plan.frame_rate, AVRational{2, 1}) : plan.frame_rate;
}

// How an interlaced clip's pictures are made whole: one picture a field where the plan says the
// output shows each field's moment; its stated order marked first where its frames carry none
// (HEVC).
std::string wholePictures(const JoinClipSource& clip) {
    int marked = AV_FIELD_UNKNOWN;
    if (!framesCarryFields(clip.video.codec))
        marked = describePictureCoding(*clip.input, clip.video_stream).topFieldFirst() ? AV_FIELD_TT : AV_FIELD_BB;
    return std::string(deinterlaceFilter(clip.whole_a_field, marked)) + ",";
}

std::string clipVideo(const JoinPlan& plan, size_t i, const std::string& rate, const std::string& pix, int64_t length_us) {
    const JoinClipSource& clip = plan.clips[i];
    const std::string size = std::to_string(plan.width) + "x" + std::to_string(plan.height);
    const std::string length = seconds(length_us);
    const std::string sar = "setsar=" + std::to_string(plan.sample_aspect.num) + "/" + std::to_string(plan.sample_aspect.den);
    // One time base for every part, as the joining filters require.
    const std::string out = ",settb=AVTB[cv" + std::to_string(i) + "];";
    if (clip.video_stream < 0)
        return "color=c=black:s=" + size + ":r=" + rate + "," + sar + ",format=" + pix + ",trim=end=" + length + out;
    const bool turned = clip.video.rotation_deg == 90 || clip.video.rotation_deg == 270;
    const int width = turned ? clip.video.height : clip.video.width;
    const int height = turned ? clip.video.width : clip.video.height;
    const AVRational clip_sar = clip.video.sample_aspect;
    const bool square = clip_sar.num <= 0 || clip_sar.num == clip_sar.den;
    // Coded as the source, the clips' pictures reach the encoder as they are stored.
    const bool as_stored = plan.video_coding.as_source && width == plan.width && height == plan.height &&
                           (clip_sar.num > 0 ? av_cmp_q(clip_sar, plan.sample_aspect) == 0 : plan.sample_aspect.num == plan.sample_aspect.den);
    std::string chain = "[v" + std::to_string(i) + "]";
    // Fields not passed on as stored are made whole first: any turn or scaling of a woven frame
    // combs it.
    if (clip.video.interlaced && (plan.weave_fields || !plan.video_coding.interlaced())) chain += wholePictures(clip);
    // Into the join's colours before any scaling (join_colours.h).
    chain += joinColourChain(plan, i, pix);
    chain += rotationChain(clip.video.rotation_deg);
    if (!as_stored && (width != plan.width || height != plan.height || !square ||
                       av_cmp_q(plan.sample_aspect, AVRational{1, 1}) != 0)) {
        // Fitted into the frame as it is shown, then stored in the output's pixel shape. The box
        // is whole chroma samples wide (a 32:27 frame shows 853.3 pixels): the pad rounds its own
        // size down to them, and the picture fitted into the box must not be larger than the pad.
        const AVPixelFormat format = av_get_pix_fmt(pix.c_str());
        const int shown_width = roundDownToStep(squarePixelWidth(plan.width, plan.sample_aspect), format, false);
        const int shown_height = roundDownToStep(plan.height, format, true);
        const std::string w = std::to_string(shown_width), h = std::to_string(shown_height);
        if (!square) chain += "scale=iw*sar:ih,";
        chain += "scale=" + w + ":" + h + ":force_original_aspect_ratio=decrease,";
        chain += "pad=" + w + ":" + h + ":(ow-iw)/2:(oh-ih)/2:black,";
        if (shown_width != plan.width || shown_height != plan.height)
            chain += "scale=" + std::to_string(plan.width) + ":" + std::to_string(plan.height) + ",";
    }
    // fps from 0 so a first frame a little after the range start still covers it; the clone pad
    // and the trim then make the picture exactly as long as the range.
    chain += sar + ",fps=" + rate + ":start_time=0,format=" + pix;
    chain += ",tpad=stop_mode=clone:stop_duration=" + length + ",trim=end=" + length + out;
    return chain;
}

std::string clipAudio(const JoinPlan& plan, size_t i, const std::string& layout, const std::string& sample_format) {
    const JoinClipSource& clip = plan.clips[i];
    const std::string length = seconds(clip.lengthUs());
    const std::string rate = std::to_string(plan.sample_rate);
    const std::string out = ",asettb=AVTB[ca" + std::to_string(i) + "];";
    const std::string format = "aformat=sample_fmts=" + sample_format + ":sample_rates=" + rate + ":channel_layouts=" + layout;
    if (clip.audio_stream < 0) return "anullsrc=r=" + rate + ":cl=" + layout + "," + format + ",atrim=end=" + length + out;
    char volume[32];
    std::snprintf(volume, sizeof volume, "%.6f", clip.clip.volume);
    return "[a" + std::to_string(i) + "]atrim=start=0:end=" + length + ",aresample=" + rate +
           ":async=1:first_pts=0," + format + ",volume=" + volume + ":precision=float,apad,atrim=end=" + length + out;
}

}  // namespace

const char* joinTransitionName(JoinTransitionKind kind) {
    switch (kind) {
    case JoinTransitionKind::Left: return "slideleft";
    case JoinTransitionKind::Top: return "slideup";
    case JoinTransitionKind::FadeOut: return "fadeblack";
    case JoinTransitionKind::None: break;
    }
    return "fade";
}

std::string joinFilterGraph(const JoinPlan& plan, const JoinGraphFormats& formats) {
    const AVRational pictures_rate = picturesRate(plan);
    const std::string rate = rateText(pictures_rate);
    const std::string layout = layoutName(plan.channels);
    std::string graph;
    const std::vector<int64_t> picture_lengths_us = pictureLengthsUs(plan);
    for (size_t i = 0; i < plan.clips.size(); ++i) {
        if (plan.has_video) graph += clipVideo(plan, i, rate, formats.pixel_format, picture_lengths_us[i]);
        if (plan.has_audio) graph += clipAudio(plan, i, layout, formats.sample_format);
    }
    // Join left to right: a transition overlaps the tail of what is joined so far with the head
    // of the next clip; otherwise the next clip is appended.
    std::string video = "cv0", audio = "ca0";
    int64_t joined_us = plan.clips[0].lengthUs();
    for (size_t i = 1; i < plan.clips.size(); ++i) {
        const std::string n = std::to_string(i);
        const int64_t overlap_us = plan.transition_us[i - 1];
        if (overlap_us > 0) {
            if (plan.has_video) {
                // xfade starts its transition on the first picture at or after its offset and
                // pairs the incoming clip's pictures one for one from there: an offset between
                // two output pictures (a range of another rate's pictures) would start the clip
                // a picture late. The offset is put just before the picture nearest to where the
                // clip's sound starts (1 µs: less than the stamps' rounding could move it past).
                // xfade hands on the pictures after its transition a frame late; they are counted
                // again from the first, so the next offset and the output's end stay true.
                const int64_t offset_us = std::max<int64_t>(nearestPictureUs(joined_us - overlap_us, plan.frame_rate) - 1, 0);
                graph += "[" + video + "][cv" + n + "]xfade=transition=" + joinTransitionName(plan.clips[i - 1].clip.transition) +
                         ":duration=" + seconds(overlap_us) + ":offset=" + seconds(offset_us) + ",setpts=round(N*" +
                         std::to_string(pictures_rate.den) + "/" + std::to_string(pictures_rate.num) + "/TB)[jv" + n + "];";
            }
            if (plan.has_audio) graph += "[" + audio + "][ca" + n + "]acrossfade=d=" + seconds(overlap_us) + "[ja" + n + "];";
        } else {
            // Pictures and sound each joined on their own: one concat of both would pad the
            // sound with silence to its part's pictures' whole frames.
            if (plan.has_video) graph += "[" + video + "][cv" + n + "]concat=n=2:v=1:a=0[jv" + n + "];";
            if (plan.has_audio) graph += "[" + audio + "][ca" + n + "]concat=n=2:v=0:a=1[ja" + n + "];";
        }
        video = "jv" + n;
        audio = "ja" + n;
        joined_us += plan.clips[i].lengthUs() - overlap_us;
    }
    // Constant frame rate out, in the rate's own time base, and exactly the joined length (the
    // joining filters may round their end up by a frame). The encoders' formats close each
    // chain: xfade works on unsubsampled pictures and would otherwise hand them on as they are.
    const std::string total = seconds(joined_us);
    // Fields woven: each two pictures become one frame, the first picture's lines its first field.
    const std::string weave = !plan.weave_fields ? std::string()
                              : plan.video_coding.field_order == AV_FIELD_BB ? ",interlace=scan=bff:lowpass=off"
                                                                             : ",interlace=scan=tff:lowpass=off";
    if (plan.has_video)
        graph += "[" + video + "]fps=" + rate + ",trim=end=" + total + weave + ",format=" + formats.pixel_format + "[vout];";
    if (plan.has_audio) {
        const std::string left_out = formats.sound_left_out_samples > 0
                                         ? "start_sample=" + std::to_string(formats.sound_left_out_samples) + ":"
                                         : std::string();
        graph += "[" + audio + "]atrim=" + left_out + "end=" + total + (left_out.empty() ? "" : ",asetpts=PTS-STARTPTS") +
                 ",aformat=sample_fmts=" + formats.sample_format + ":sample_rates=" + std::to_string(plan.sample_rate) +
                 ":channel_layouts=" + layout + "[aout];";
    }
    graph.pop_back();
    return graph;
}

}  // namespace kestrel::engine
