// Building the lanes of a convert run: copy where the source can be kept as it is, otherwise a
// decoder, the shared filter graph and an encoder.
#include "engine/core/output/codec_choice.h"
#include "engine/core/output/coding_as_source.h"
#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/output/colour_description.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/timing/held_end.h"
#include "engine/core/input/decodable_sound.h"
#include "engine/core/input/source_fault.h"
#include "engine/core/timing/range_edges.h"
#include "engine/core/input/source_shape.h"
#include "engine/mediacore/convert_pipeline.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrel::mediacore {

using namespace kestrel::engine;

namespace {

// Whether the photo's one picture decodes whole. A photo is one picture: what a lenient decoder
// makes of a damaged scan (a flat green) is not that photo, and a copied photo is never decoded
// at all. Read from an input of its own: a picture file's reader cannot always go back.
bool photoDecodes(const std::string& path) {
    const std::unique_ptr<MediaInput> input = MediaInput::open(path);
    const int index = input ? input->bestVideoStream() : -1;
    if (index < 0) return false;
    std::unique_ptr<StreamDecoder> decoder =
        StreamDecoder::open(input->stream(index), nullptr, PictureBuffers::FfmpegPools, DecoderThreads::One, DamagedPictures::Refused);
    if (!decoder) return false;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool decoded = false;
    while (!decoded && input->readPacket(packet.get()) >= 0) {
        if (packet->stream_index == index && decoder->send(packet.get()) >= 0) decoded = decoder->receive(frame.get()) == 0;
        av_packet_unref(packet.get());
    }
    if (!decoded && decoder->send(nullptr) >= 0) decoded = decoder->receive(frame.get()) == 0;
    return decoded;
}

bool isCopyName(const std::string& name) { return name.empty() || name == "copy"; }

bool pictureChanges(const ConvertSettings& s, const AVCodecParameters* par) {
    return normalizedAngle(s.rotation_deg) != 0 || s.hflip || s.vflip || !s.crop.isZero() ||
           (s.width > 0 && s.width != par->width) || (s.height > 0 && s.height != par->height) ||
           s.frame_rate.num > 0 || s.brightness != 0 || s.contrast != 0 || s.saturation != 0 ||
           !s.effect_chains.empty() || !s.watermarks.empty() || s.subtitle.has_value() || s.speed != 1.0 ||
           s.video_kbps > 0;
}

bool soundChanges(const ConvertSettings& s, const AVCodecParameters* par) {
    return s.main_volume != 1.0 || !s.music.empty() || s.speed != 1.0 || s.audio_kbps > 0 ||
           (s.channels > 0 && s.channels != par->ch_layout.nb_channels) ||
           (s.sample_rate > 0 && s.sample_rate != par->sample_rate);
}

// The asked encoder, or the source's codec, or H.264/AAC, or the container's own default.
const AVCodec* chooseEncoder(const std::string& asked, AVMediaType type, AVCodecID source, const MediaOutput& output) {
    if (!isCopyName(asked)) {
        const AVCodec* codec = findEncoderByName(asked, type);
        return codec && output.accepts(codec->id) ? codec : nullptr;
    }
    AVCodecID fallback = type == AVMEDIA_TYPE_VIDEO ? AV_CODEC_ID_H264 : AV_CODEC_ID_AAC;
    AVCodecID container = type == AVMEDIA_TYPE_VIDEO ? output.format()->video_codec : output.format()->audio_codec;
    for (AVCodecID id : {source, fallback, container}) {
        if (id == AV_CODEC_ID_NONE || !output.accepts(id)) continue;
        if (const AVCodec* codec = findEncoder(id)) return codec;
    }
    return nullptr;
}

// Whether a source's pictures are held for different lengths: on average it shows clearly fewer
// pictures a second than its usual rate (a recorder that writes a still scene once). The usual
// rate is the nominal one (source_shape.h), which counts an interlaced picture once, not per field.
bool holdsPictures(const MediaInput& input, int index) {
    const AVRational usual = nominalRate(input, index), average = input.stream(index)->avg_frame_rate;
    if (usual.num <= 0 || usual.den <= 0 || average.num <= 0 || average.den <= 0) return false;
    return av_q2d(average) < 0.9 * av_q2d(usual);
}

// The rate the output shows pictures at: the one asked, else the source's at the speed asked.
AVRational wantedFrameRate(const ConvertSettings& s, AVRational source_rate) {
    AVRational wanted = s.frame_rate.num > 0 ? s.frame_rate : source_rate;
    if (wanted.num <= 0 || wanted.den <= 0) wanted = AVRational{25, 1};
    if (s.frame_rate.num <= 0 && s.speed > 0 && s.speed != 1.0) wanted = av_mul_q(wanted, av_d2q(s.speed, 1000));
    return wanted;
}

// Encoders that store only some rates count time in frames: MPEG-1/2 at a rate their header
// states without extension fields, one at or above the rate wanted so every picture keeps its
// time (output_coding.h); others with a list of their own at its nearest rate. {0, 1} for
// encoders free of such a list.
AVRational fixedFrameRate(const AVCodec* codec, const OutputCoding& decided, AVRational wanted) {
    if (codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO) return decided.frame_rate;
    if (!codec->supported_framerates) return AVRational{0, 1};
    return codec->supported_framerates[av_find_nearest_q_idx(wanted, codec->supported_framerates)];
}

bool isLibvpx(const AVCodec* codec) { return std::string(codec->name).rfind("libvpx", 0) == 0; }

int chooseChannels(const AVCodec* codec, int wanted) {
    if (!codec->ch_layouts) return wanted;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
        if (l->nb_channels == wanted) return wanted;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
        if (l->nb_channels == 2) return 2;
    return codec->ch_layouts[0].nb_channels;
}

}  // namespace

int evenSizeRule(const MediaInput& input, const std::string& video_codec, const std::string& output_name) {
    std::unique_ptr<MediaOutput> output = MediaOutput::describe(output_name);
    if (!output) return -1;
    const int index = input.bestVideoStream();
    if (index < 0 || output->format()->video_codec == AV_CODEC_ID_NONE || output->audioOnly()) return 0;
    const AVStream* st = input.stream(index);
    // The encoder and picture format setupVideo takes for a changed picture.
    const AVCodec* codec = chooseEncoder(video_codec, AVMEDIA_TYPE_VIDEO, st->codecpar->codec_id, *output);
    if (!codec) return -1;
    return needsEvenSize(choosePixelFormat(codec, st->codecpar->format)) ? 1 : 0;
}

ResultCode ConvertPipeline::prepare(const std::string& input_path, const std::string& write_path) {
    std::string error;
    input_ = MediaInput::open(input_path, &error);
    if (!input_) return ResultCode::OpenFailed;
    if (input_->isStillPicture() && !photoDecodes(input_path)) return ResultCode::DecodeFailed;
    // Sound is all a file without pictures gives: none decoded, nothing to write.
    if (input_->bestVideoStream() < 0 && input_->bestAudioStream() >= 0 &&
        !soundDecodes(*input_, input_->bestAudioStream()))
        return ResultCode::DecodeFailed;
    int64_t duration = input_->durationUs();
    if (settings_.cut_set && !(settings_.cut_start_us == 0 && settings_.cut_end_us == 0)) {
        if (settings_.cut_start_us == settings_.cut_end_us) return ResultCode::EmptyRange;
        if (settings_.cut_start_us < 0 || settings_.cut_end_us < settings_.cut_start_us) return ResultCode::BadArgument;
        cut_start_us_ = settings_.cut_start_us;
        cut_end_us_ = settings_.cut_end_us;
        // Where the output shows the picture, its edges lie on the source's pictures as every
        // engine places them (range_edges.h); sound alone keeps the range asked.
        const std::unique_ptr<MediaOutput> described = MediaOutput::describe(settings_.output_path);
        if (described && described->format()->video_codec != AV_CODEC_ID_NONE && !described->audioOnly()) {
            const RangeEdges edges = pictureEdges(*input_, cut_start_us_, cut_end_us_);
            cut_start_us_ = edges.start_us;
            if (edges.end_us > cut_start_us_) cut_end_us_ = edges.end_us;
        }
        if (duration > 0 && cut_start_us_ >= duration) return ResultCode::EmptyRange;
        if (duration > 0 && cut_end_us_ >= duration) cut_end_us_ = 0;
    }
    range_us_ = (cut_end_us_ > 0 ? cut_end_us_ : duration) - cut_start_us_;
    output_ = MediaOutput::open(write_path, settings_.output_path, &error);
    if (!output_) return ResultCode::WriteFailed;
    ResultCode rc = setupVideo();
    if (rc != ResultCode::Ok) return rc;
    rc = setupAudio();
    if (rc != ResultCode::Ok) return rc;
    if (video_.out_index < 0 && audio_.out_index < 0) return ResultCode::NoStream;
    // Pictures coded again count whole picture ticks from their first picture; sound copied keeps
    // the file's clock from the range's start. Where the first picture starts after that (between
    // two ticks, as a DVD's does a few milliseconds after its sound), the pictures start there
    // too, so each stays beside its own sound.
    const bool sound_copied = audio_.copy || !more_sound_.empty();
    if (video_.encoder && sound_copied && coded_start_us_ > cut_start_us_)
        output_->startStreamLater(video_.out_index, coded_start_us_ - cut_start_us_);
    return ResultCode::Ok;
}

// Whether the source's video packets can be kept for the range: copied as they are, or copied
// between key frames with the pictures at the ends coded again (a cut that a size cap may end
// early is not spliced: its end is not known beforehand).
KeptCut ConvertPipeline::keptCut(int stream_index) {
    const std::optional<NalStream> nal = NalStream::of(input_->stream(stream_index)->codecpar);
    if (cut_start_us_ == 0 && cut_end_us_ == 0) {
        // A whole file is copied as it is. Where its showing starts after its first key frame (an
        // MP4 cut by copying), the pictures before are copied too and the output's edit list
        // hides them as the source's did; elsewhere the first pictures shown are coded again.
        if (containerTrimsSound(output_->format())) {
            copies_hidden_start_ = true;
            return KeptCut::Copy;
        }
        if (!nal) return KeptCut::Copy;
    }
    KeptCutPlan plan;
    KeptCut kept = planKeptCut(*input_, stream_index, cut_start_us_, cut_end_us_, nal ? &*nal : nullptr, &plan);
    if (kept == KeptCut::Encode && nal && settings_.keep_source_coding) {
        // Nothing to copy: the whole range is one stretch coded again in the source's coding.
        plan = KeptCutPlan{};
        plan.head = plan.whole = true;
        plan.copy_from_us = cut_end_us_ > 0 ? cut_end_us_ : INT64_MAX;
        kept = KeptCut::Splice;
    }
    // A container that cannot say how long a picture lasts (Matroska) cannot hold a copied
    // picture to a range's end that lies inside a hold: the range is coded again, and its held
    // picture coded once more before the end (codeHeldPictureAtTheEnd).
    if (kept != KeptCut::Encode && ends_inside_hold_ && !statesPictureDurations(output_->format()))
        return KeptCut::Encode;
    // So too where the range goes on into such a container (stated_picture_us): the held picture
    // is coded again by the stretch that reaches the end, which a range copied up to it is
    // coded as whole.
    const int64_t hold_last_us = ends_inside_hold_ && nal ? settings_.stated_picture_us : 0;
    if (hold_last_us > 0 && kept != KeptCut::Encode && !plan.whole && !plan.tail) {
        plan = KeptCutPlan{};
        plan.head = plan.whole = true;
        plan.copy_from_us = cut_end_us_;
        kept = KeptCut::Splice;
    }
    if (kept == KeptCut::Splice) {
        if (settings_.limit_bytes > 0) return KeptCut::Encode;
        smart_cut_ = std::make_unique<SmartCutVideo>(*input_, stream_index, *nal, plan, cut_start_us_, cut_end_us_, hold_last_us);
    }
    return kept;
}

int ConvertPipeline::codedTurn() const {
    const int index = input_->bestVideoStream();
    const int source = settings_.source_turn && index >= 0 ? describeSource(*input_, index).rotation_deg : 0;
    return normalizedAngle(settings_.rotation_deg + source);
}

ResultCode ConvertPipeline::setupVideo() {
    int index = input_->bestVideoStream();
    // Sound file types may allow a cover picture or even video (m4a), but a video source's
    // pictures do not belong in them.
    if (index < 0 || output_->format()->video_codec == AV_CODEC_ID_NONE || output_->audioOnly()) return ResultCode::Ok;
    AVStream* st = input_->stream(index);
    video_.in_index = index;
    video_.start_offset = av_rescale_q(input_->startTimeUs(), AV_TIME_BASE_Q, st->time_base);
    // Read once, before any packet: the range's last picture is drawn out to its end by it.
    ends_inside_hold_ = cut_end_us_ > 0 && settings_.limit_bytes <= 0 && rangeEndsInsideAHold(*input_, index, cut_end_us_);

    // Pictures timed by count are placed by decoding them: their packets carry no time to cut
    // at, nor one a container could store.
    const bool timed = input_->countedPictureLength(index) == 0;
    const bool keepPicture = !settings_.force_encode && isCopyName(settings_.video_codec) && !pictureChanges(settings_, st->codecpar) &&
                             output_->accepts(st->codecpar->codec_id) && timed;
    // Copied packets are no picture where the decoder refuses the stream's damaged header.
    if (keepPicture && decoderRefusesSetUp(st)) return ResultCode::DecodeFailed;
    if (keepPicture) {
        const KeptCut kept = keptCut(index);
        if (kept != KeptCut::Encode) {
            video_.copy = true;
            video_.out_index = output_->addCopyStream(st, shownSampleAspect(*input_, index));
            return video_.out_index >= 0 ? ResultCode::Ok : ResultCode::WriteFailed;
        }
    }

    const AVCodec* codec = chooseEncoder(settings_.video_codec, AVMEDIA_TYPE_VIDEO, st->codecpar->codec_id, *output_);
    if (!codec) return ResultCode::EncoderMissing;
    video_.decoder = StreamDecoder::open(st);
    if (!video_.decoder) return undecodable(index);
    video_.decoder->countFrames(input_->countedPictureLength(index));
    AVCodecContext* dec = video_.decoder->context();
    VideoSourceParams source = VideoSourceParams::fromDecoder(dec, st->time_base, shownSampleAspect(*input_, index));
    if (source.pixel_format < 0) source.pixel_format = st->codecpar->format;
    if (source.pixel_format < 0) return ResultCode::DecodeFailed;
    // The rate the pictures come at, not an average the file states as its rate.
    const AVRational nominal = nominalRate(*input_, index);
    if (nominal.num > 0 && nominal.den > 0) source.frame_rate = nominal;

    // Keep Original with an edit codes the source again as it was coded (output_coding.h): its
    // rate (which program and transport streams do not state), size, pixel shape and interlacing.
    // Not under a size cap, whose pieces hold what fits at the rate the stream states, or at a
    // quantiser close to the source where it states none (StreamEncoder::openVideo).
    const bool as_source = isCopyName(settings_.video_codec) && settings_.video_kbps <= 0 && settings_.limit_bytes <= 0 &&
                           codec->id == st->codecpar->codec_id && codedAsSource(codec->id);
    const bool mpeg12 = codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO;
    // The rates are read (from packets) only where the source's rate is kept; the fields always.
    const SourceCoding coding = as_source ? describeCoding(*input_, index, true) : describePictureCoding(*input_, index);
    // In the source's codec, unmoved, its size and shape are kept where the codec stores that size
    // (the output rule says). Under a size cap too, at a rate of its own: every piece of a split
    // one size and shape, those copied and those coded again.
    const bool own_codec = as_source || (isCopyName(settings_.video_codec) && settings_.video_kbps <= 0 &&
                                         codec->id == st->codecpar->codec_id && codedAsSource(codec->id));
    const bool lines_kept = own_codec && codedTurn() == 0 && !settings_.hflip && !settings_.vflip && settings_.crop.isZero() &&
                            settings_.width <= 0 && settings_.height <= 0;

    VideoSettings video;
    // Coded again: written as a player shows it, in square pixels, turned by the angle asked.
    video.square_pixels = true;
    video.rotation_deg = codedTurn();
    video.hflip = settings_.hflip;
    video.vflip = settings_.vflip;
    video.crop = settings_.crop;
    video.out_width = settings_.width;
    video.out_height = settings_.height;
    // A chosen frame size never stretches the picture.
    video.fit_in_box = true;
    video.frame_rate = settings_.frame_rate;
    video.brightness = settings_.brightness;
    video.contrast = settings_.contrast;
    video.saturation = settings_.saturation;
    video.effect_chains = settings_.effect_chains;
    if (settings_.subtitle) video.subtitles.push_back(*settings_.subtitle);
    coded_start_us_ = cut_start_us_ > 0 ? cut_start_us_ : picturesStartUs(*input_);
    video.cut_start_us = coded_start_us_;
    video.cut_end_us = cut_end_us_;
    video.speed = settings_.speed;
    const AVRational wanted_rate = wantedFrameRate(settings_, nominal);
    SourceCoding rated = coding;
    rated.codec = st->codecpar->codec_id;
    // An encoder's rate control counts a second as its usual number of pictures; a source that
    // holds pictures shows fewer: its rate per picture shown is kept, not per second (a screen
    // recording's pictures got a third of their bits).
    const AVRational average = st->avg_frame_rate;
    if (as_source && !mpeg12 && holdsPictures(*input_, index) && average.num > 0 && average.den > 0)
        rated.bit_rate = av_rescale_q(rated.bit_rate, nominal, average);
    // A speed or a rate of its own repeats or leaves out pictures.
    const bool retimed = settings_.speed != 1.0 || (settings_.frame_rate.num > 0 && av_cmp_q(settings_.frame_rate, nominal) != 0);
    // The source's frames come at its rate at the speed asked, whatever rate the output shows.
    AVRational pictures_rate = nominal.num > 0 && nominal.den > 0 ? nominal : wanted_rate;
    if (settings_.speed > 0 && settings_.speed != 1.0) pictures_rate = av_mul_q(pictures_rate, av_d2q(settings_.speed, 1000));
    const OutputCoding decided = decideOutputCoding(rated, {.source_codec = as_source,
                                                            .lines_kept = lines_kept,
                                                            .codec = codec->id,
                                                            .frame_rate = wanted_rate,
                                                            .pictures_rate = pictures_rate,
                                                            .retimed = retimed});
    const bool keeps_shape = decided.width > 0;
    AVRational fixed_rate = fixedFrameRate(codec, decided, wanted_rate);
    // One picture a field at a rate that follows the pictures: the doubled rate decided.
    if (fixed_rate.num <= 0 && decided.picture_a_field && av_cmp_q(decided.frame_rate, wanted_rate) != 0)
        fixed_rate = decided.frame_rate;
    // Fields that cannot reach the encoder where they were (scaled, turned, cropped, another
    // codec) are made whole first, or every moving edge shows both of them.
    video.deinterlace = decided.deinterlace;
    video.picture_a_field = decided.picture_a_field;
    video.marked_field_order = decided.marked_field_order;
    if (fixed_rate.num > 0) video.frame_rate = fixed_rate;
    // Coded as the source: its own picture format where the encoder takes it (10-bit stays so),
    // and its colours as they are where its codec holds them (OutputCoding::keeps_colours). The
    // pictures as the graph makes them: an HDR source not coded as itself is shown as BT.709
    // SDR in 8 bits (sdr_from_hdr.h), which the format chosen and the colours stated follow.
    video.keep_source_colours = decided.keeps_colours;
    const VideoSourceParams shown = shownSource(source, video);
    video.output_pixel_format = decided.keeps_colours ? choosePixelFormatAsSource(codec, shown.pixel_format)
                                                      : choosePixelFormat(codec, shown.pixel_format);
    // A kept size is one the codec stores (an odd one in VP9 or MPEG-2).
    video.even_size = needsEvenSize(video.output_pixel_format) && !keeps_shape;
    if (keeps_shape) {
        video.stored_width = source.width;
        video.stored_height = source.height;
        video.stored_sample_aspect = source.sample_aspect.num > 0 ? source.sample_aspect : AVRational{1, 1};
    }
    ResultCode rc = renderTextWatermarks(video, squarePixelWidth(source.width, source.sample_aspect), source.height);
    if (rc != ResultCode::Ok) return rc;
    PictureGeometry geometry;
    if (!computeGeometry(source.width, source.height, video, &geometry, source.sample_aspect)) return ResultCode::BadArgument;
    // The colours written, and the matrix the pictures are made in where a player reads another
    // from the file (an HD source at SD size in a format that states none).
    const OutputPictures written{codec->id, output_->format(), keeps_shape ? source.width : geometry.output_width,
                                 keeps_shape ? source.height : geometry.output_height};
    if (video.output_pixel_format >= 0) {
        const ColourDescription made = outputColours(shown, video.output_pixel_format, written);
        video.output_matrix = made.space;
        video.output_range = made.range;
    }

    video_.graph = FilterGraph::buildVideo(source, video);
    if (!video_.graph) return ResultCode::FilterFailed;
    video_.conformer = std::make_unique<FrameConformer>(source.width, source.height, source.pixel_format);

    VideoEncodeParams params;
    params.codec = codec;
    params.width = video_.graph->outputWidth();
    params.height = video_.graph->outputHeight();
    params.pixel_format = video_.graph->outputFormat();
    params.time_base = video_.graph->outputTimeBase();
    AVRational rate = settings_.frame_rate.num > 0 ? settings_.frame_rate : video_.graph->outputFrameRate();
    if (rate.num <= 0 || rate.den <= 0) rate = nominal;
    if (settings_.frame_rate.num <= 0 && settings_.speed != 1.0 && rate.num > 0)
        rate = av_mul_q(rate, av_d2q(settings_.speed, 1000));
    if (fixed_rate.num > 0) {
        rate = fixed_rate;
        params.time_base = av_inv_q(fixed_rate);
    }
    params.frame_rate = rate;
    // libvpx takes each picture as one tick of the time base long until it has seen a few: at a
    // millisecond's tick its first pictures got a thousandth of a second's bits (10 dB under the
    // rest). Pictures at a steady rate are counted in pictures, as ffmpeg counts them.
    if (isLibvpx(codec) && fixed_rate.num <= 0 && rate.num > 0 && rate.den > 0 && !holdsPictures(*input_, index))
        params.time_base = av_inv_q(rate);
    params.sample_aspect = video_.graph->outputSampleAspect();
    params.bit_rate = int64_t(settings_.video_kbps) * 1000;
    if (params.bit_rate == 0 && codec->id == st->codecpar->codec_id && codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_HEVC)
        params.bit_rate = st->codecpar->bit_rate;  // same codec kept: keep its rate too
    // A stream timed by count is coded again only because it cannot be copied: close to its own
    // quality, as no rate of its own is known.
    if (settings_.video_kbps <= 0 && !timed && codec->id != AV_CODEC_ID_H264 && codec->id != AV_CODEC_ID_HEVC) {
        params.bit_rate = 0;
        params.fixed_quantiser = 2;
    }
    if (as_source) params.as_source = &decided.source;  // read while the encoder opens
    // Pictures made whole are stated so, or a player would take them for fields again.
    if (decided.deinterlace) params.field_order = AV_FIELD_PROGRESSIVE;
    params.global_header = output_->wantsGlobalHeader();
    // A held last picture lasts to the range's end only by its own packet's duration, which
    // players read only where pictures are coded in the order they are shown. A Matroska source
    // states its usual rate as its average (its default picture length), so a hold shows only
    // where the range ends: read there.
    params.shown_order = holdsPictures(*input_, index) ||
                         (settings_.limit_bytes <= 0 && rangeEndsInsideAHold(*input_, index, cut_end_us_));
    const ColourDescription colours = outputColours(shown, params.pixel_format, written);
    params.color_range = colours.range;
    params.colorspace = colours.space;
    params.color_primaries = colours.primaries;
    params.color_trc = colours.transfer;
    video_.encoder = StreamEncoder::openVideo(params);
    if (!video_.encoder) return ResultCode::EncoderMissing;
    video_.out_index = output_->addStream(video_.encoder->context(), decided.keeps_colours ? &decided.source.colours : nullptr);
    return video_.out_index >= 0 ? ResultCode::Ok : ResultCode::WriteFailed;
}

ResultCode ConvertPipeline::renderTextWatermarks(VideoSettings& video, int source_w, int source_h) {
    int angle = codedTurn();
    bool swap = angle == 90 || angle == 270;
    int frame_w = swap ? source_h : source_w;
    int frame_h = swap ? source_w : source_h;
    for (const WatermarkEntry& entry : settings_.watermarks) {
        Watermark mark = entry.mark;
        if (entry.text) {
            if (!entry.text->callback) continue;  // nothing can draw it: it is left out
            auto picture = std::make_shared<BgraPicture>();
            picture->width = frame_w;
            picture->height = frame_h;
            picture->pixels.assign(size_t(frame_w) * frame_h * 4, 0);
            entry.text->callback(frame_w, frame_h, picture->pixels.data(), entry.text->record);
            mark.text_picture = std::move(picture);
        }
        video.watermarks.push_back(std::move(mark));
    }
    return ResultCode::Ok;
}

// A source with several sound tracks (languages, commentary) keeps them all where its first is
// copied and none was chosen; a sound file takes one. A broadcast's other services' sound is not
// the pictures' sound: only the kept pictures' program's tracks are.
ResultCode ConvertPipeline::addCopiedSoundTracks() {
    if (output_->audioOnly()) return ResultCode::Ok;
    for (int i = 0; i < input_->streamCount(); ++i) {
        const AVStream* st = input_->stream(i);
        if (i == audio_.in_index || st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || st->codecpar->sample_rate <= 0 ||
            (st->disposition & AV_DISPOSITION_ATTACHED_PIC) || !output_->accepts(st->codecpar->codec_id) ||
            (video_.in_index >= 0 && !input_->playedWith(video_.in_index, i)))
            continue;
        Lane lane;
        lane.in_index = i;
        lane.copy = true;
        lane.start_offset = av_rescale_q(input_->startTimeUs(), AV_TIME_BASE_Q, st->time_base);
        lane.out_index = output_->addCopyStream(st);
        if (lane.out_index < 0) return ResultCode::WriteFailed;
        more_sound_.push_back(std::move(lane));
    }
    return ResultCode::Ok;
}

ResultCode ConvertPipeline::setupAudio() {
    if (output_->format()->audio_codec == AV_CODEC_ID_NONE) return ResultCode::Ok;
    int index = settings_.main_disabled ? -1 : input_->audioStreamOrDefault(settings_.audio_index);
    if (index < 0 && settings_.music.empty()) return ResultCode::Ok;
    AVStream* st = index >= 0 ? input_->stream(index) : nullptr;
    audio_.in_index = index;

    if (st) {
        audio_.start_offset = av_rescale_q(input_->startTimeUs(), AV_TIME_BASE_Q, st->time_base);
        // A range of a sound alone starts and ends at the sample (range_edges.h).
        const bool sound_range = video_.out_index < 0 && (cut_start_us_ > 0 || cut_end_us_ > 0);
        if (!settings_.force_encode && isCopyName(settings_.audio_codec) && settings_.sound_codec_of_source.empty() &&
            !soundChanges(settings_, st->codecpar) &&
            output_->accepts(st->codecpar->codec_id) && !(sound_range && soundCodedAgainAtTheSample(st->codecpar))) {
            audio_.copy = true;
            audio_.out_index = output_->addCopyStream(st);
            if (audio_.out_index < 0) return ResultCode::WriteFailed;
            return settings_.audio_index < 0 ? addCopiedSoundTracks() : ResultCode::Ok;
        }
    }
    AVCodecID own_codec = st ? st->codecpar->codec_id : AV_CODEC_ID_NONE;
    const AVCodec* source_encoder = nullptr;
    if (!settings_.sound_codec_of_source.empty()) {
        source_encoder = findEncoderByName(settings_.sound_codec_of_source, AVMEDIA_TYPE_AUDIO);
        // No encoder for it, or not in this container: the output's usual sound, not the input's.
        if (!source_encoder || !output_->accepts(source_encoder->id)) source_encoder = nullptr;
        own_codec = source_encoder ? source_encoder->id : AV_CODEC_ID_NONE;
    }
    const AVCodec* codec = chooseEncoder(settings_.audio_codec, AVMEDIA_TYPE_AUDIO, own_codec, *output_);
    if (!codec) return ResultCode::EncoderMissing;

    std::unique_ptr<AudioSourceParams> source;
    if (st) {
        audio_.decoder = StreamDecoder::open(st);
        if (!audio_.decoder) return undecodable(index);
        source = std::make_unique<AudioSourceParams>(AudioSourceParams::fromDecoder(audio_.decoder->context(), st->time_base));
    }
    AudioEncodeParams params;
    params.codec = codec;
    params.sample_rate = chooseSampleRate(codec, settings_.sample_rate > 0 ? settings_.sample_rate : source ? source->sample_rate : 44100);
    params.channels = chooseChannels(codec, settings_.channels > 0 ? settings_.channels : source ? source->layout.nb_channels : 2);
    params.sample_format = chooseSampleFormat(codec, source ? source->sample_format : AV_SAMPLE_FMT_FLTP);
    params.bit_rate = int64_t(settings_.audio_kbps) * 1000;
    if (params.bit_rate == 0 && source_encoder && codec->id == source_encoder->id)
        params.bit_rate = int64_t(settings_.sound_kbps_of_source) * 1000;
    else if (params.bit_rate == 0 && st && codec->id == st->codecpar->codec_id) params.bit_rate = st->codecpar->bit_rate;
    params.global_header = output_->wantsGlobalHeader();
    audio_.encoder = StreamEncoder::openAudio(params);
    if (!audio_.encoder) return ResultCode::EncoderMissing;

    AudioSettings sound;
    sound.main_enabled = st != nullptr;
    sound.main_volume = settings_.main_volume;
    sound.music = settings_.music;
    sound.cut_start_us = coded_start_us_ > 0 ? coded_start_us_ : cut_start_us_;
    sound.cut_end_us = cut_end_us_;
    sound.speed = settings_.speed;
    sound.output_duration_us = static_cast<int64_t>(range_us_ / (settings_.speed > 0 ? settings_.speed : 1.0));
    AudioSinkFormat sink;
    sink.sample_rate = params.sample_rate;
    sink.sample_format = params.sample_format;
    sink.channels = params.channels;
    sink.frame_size = audio_.encoder->requiredFrameSize();
    audio_.graph = FilterGraph::buildAudio(source.get(), sound, sink);
    if (!audio_.graph) return ResultCode::FilterFailed;
    if (!st) audio_.input_done = true;
    audio_.out_index = output_->addStream(audio_.encoder->context());
    return audio_.out_index >= 0 ? ResultCode::Ok : ResultCode::WriteFailed;
}

}  // namespace kestrel::mediacore
