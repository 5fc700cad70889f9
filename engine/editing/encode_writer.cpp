/*
 * Chooses encoders that the output container accepts, turns pictures and float samples into the
 * layouts those encoders take, and writes the packets to the file. Control runs from open through
 * addVideo and addAudio to begin, then any mix of writes, then finish; the setters must come
 * before addVideo, which reads what they stored. Pictures pass through one reused frame, sound
 * through a queue cut into frames, and GIF pictures through a group that waits for its palette.
 * Each of these ends in drain, which empties the encoder into the output after a send.
 */
#include "engine/editing/encode_writer.h"

#include "engine/core/output/codec_choice.h"
#include "engine/core/output/coding_as_source.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestrel::editing {

using engine::ResultCode;

// A dot counts only after the last slash: "/a.b/clip" gives an empty string, "/a.b/Clip.MP4" gives
// "mp4". The lambda takes unsigned char because tolower is undefined for negative values, which
// bytes of a non-ASCII name can be.
std::string extensionOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

namespace {
// Names the muxer knows for extensions it does not.
std::string formatName(const std::string& target) {
    std::string ext = extensionOf(target);
    // Only the extension of this name matters, since the file itself is created at write_path.
    if (ext == "m4r") return "x.m4a";
    return target;
}

// Encoders that copy a picture before send returns leave the frame writable again, so one
// buffer serves every picture: a fresh 1080p buffer each time cost a page fault per 4 KB.
bool holdsWritable(AVFrame* frame, int format, int width, int height) {
    // An empty frame has no buf[0]. The writable test fails while an encoder still holds a
    // reference, and writing then would change a picture not yet coded.
    if (frame->buf[0] && frame->format == format && frame->width == width && frame->height == height &&
        av_frame_is_writable(frame))
        return true;
    // This drops only our reference, so a buffer the encoder still holds lives on. It also resets
    // the frame's fields, which is why format and size are set again before allocating.
    av_frame_unref(frame);
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_frame_get_buffer(frame, 0) >= 0;
}

// An MPEG program stream stamps a picture only where one starts a packet of the stream; a
// reader counts the others on from the last stamp, which holds only in the order shown.
bool stampsSomePictures(const AVOutputFormat* format) {
    for (const char* name : {"mpeg", "vob", "dvd", "svcd", "vcd"})
        if (std::strcmp(format->name, name) == 0) return true;
    // For these formats addVideo asks for shown order even when codeInShownOrder was not called.
    return false;
}

// The MPEG-family encoders take a fixed quantiser from each picture, not from the context.
int fixedQuality(const AVCodecContext* ctx) { return ctx->flags & AV_CODEC_FLAG_QSCALE ? ctx->global_quality : 0; }

}  // namespace

ResultCode EncodeWriter::open(const std::string& write_path, const std::string& target_path) {
    // Kept because videoEncoder guesses a picture file's codec from this name; write_path may
    // carry a temporary one.
    target_path_ = target_path;
    output_ = engine::MediaOutput::open(write_path, formatName(target_path));
    return output_ ? ResultCode::Ok : ResultCode::WriteFailed;
}

bool EncodeWriter::accepts(AVCodecID codec) const { return output_ && output_->accepts(codec); }

// Needs an open output. The order is the codec named through codeAs, then H.264, then the guess
// from the file name, then the container's default; a later choice is tried when the earlier ones
// gave no encoder.
const AVCodec* EncodeWriter::videoEncoder(bool gif) const {
    if (gif) return engine::findEncoder(AV_CODEC_ID_GIF);
    const AVCodec* codec = nullptr;
    if (coding_ && coding_->codec != AV_CODEC_ID_NONE && output_->accepts(coding_->codec))
        codec = engine::findEncoder(coding_->codec);
    else if (output_->accepts(AV_CODEC_ID_H264))
        codec = engine::findEncoder(AV_CODEC_ID_H264);
    // A picture file takes the codec of its extension (a .png is PNG, not the image muxer's JPEG).
    if (!codec)
        codec = engine::findEncoder(av_guess_codec(output_->format(), nullptr, target_path_.c_str(), nullptr, AVMEDIA_TYPE_VIDEO));
    // The result may still be null, or a codec the container refuses, so addVideo checks both.
    if (!codec) codec = engine::findEncoder(output_->format()->video_codec);
    return codec;
}

AVCodecID EncodeWriter::videoCodec() const {
    // Without an open output the answer is AV_CODEC_ID_NONE, as it is when no encoder is found.
    const AVCodec* codec = output_ ? videoEncoder(false) : nullptr;
    return codec ? codec->id : AV_CODEC_ID_NONE;
}

// Fills in the encoder's parameters from the stored settings, opens it and adds its stream to the
// container. The order inside matters: the codec decides the pixel format, and that decides the
// size rounding and the colours.
ResultCode EncodeWriter::addVideo(bool gif, int width, int height, AVRational frame_rate, int64_t bit_rate,
                                  int threads, AVRational sample_aspect) {
    const AVCodec* codec = videoEncoder(gif);
    if (!codec || !output_->accepts(codec->id)) return ResultCode::EncoderMissing;
    // The source's coding settings apply only if the encoder found is for the very codec that
    // coding_ names; after a fall back to another codec they are left out.
    const bool as_source = !gif && coding_ && coding_->as_source && codec->id == coding_->codec;
    engine::VideoEncodeParams params;
    params.codec = codec;
    // A GIF gets the palette made from its own frames (PAL8); a fixed palette bands and blotches.
    params.pixel_format = codec->id == AV_CODEC_ID_H264 ? AV_PIX_FMT_YUV420P
                          : gif                        ? AV_PIX_FMT_PAL8
                          : as_source && source_pixel_format_ >= 0
                              // Its colours kept, a 10-bit source stays 10-bit.
                              ? (coding_->keeps_colours ? engine::choosePixelFormatAsSource(codec, source_pixel_format_)
                                                        : engine::choosePixelFormat(codec, source_pixel_format_))
                                                       : engine::choosePixelFormat(codec, AV_PIX_FMT_BGRA);
    // Coded as the source in a codec that stores any size (VP9, MPEG-2): an odd one is kept.
    const bool any_size = as_source && engine::storesAnySize(codec->id);
    // Clearing the lowest bit rounds down to even: 641x359 becomes 640x358. A side of 1 would
    // become 0, so 2 is the least.
    if (!one_picture_ && !any_size && engine::needsEvenSize(params.pixel_format)) {
        width = std::max(2, width & ~1);
        height = std::max(2, height & ~1);
    }
    params.width = width;
    params.height = height;
    params.frame_rate = frame_rate;
    // One tick is one frame, so a frame index serves directly as pts: at 30 fps the time base is
    // 1/30 and index 45 is shown at 1.5 s.
    params.time_base = av_inv_q(frame_rate);
    // FFmpeg writes an unknown aspect as 0/1; that and any other non-positive ratio become square
    // pixels.
    params.sample_aspect = sample_aspect.num > 0 && sample_aspect.den > 0 ? sample_aspect : AVRational{1, 1};
    params.bit_rate = gif || one_picture_ ? 0 : bit_rate;
    if (one_picture_) {
        // A bit rate means nothing for one picture: the source's own tables, or a quantiser close
        // to lossless.
        const bool jpeg = codec->id == AV_CODEC_ID_MJPEG;
        params.fixed_quantiser = jpeg && source_tables_ ? 8 : 2;
        if (jpeg && source_tables_) {
            // The source's chroma resolution, so that its quality costs what it cost there.
            const bool half_w = source_tables_->chroma_shift_w > 0, half_h = source_tables_->chroma_shift_h > 0;
            // Shifts of 1 and 1 give 4:2:0, and 1 and 0 give 4:2:2. Anything else, even chroma
            // halved only in height, gives 4:4:4, so no chroma resolution is lost.
            params.pixel_format = half_w && half_h ? AV_PIX_FMT_YUVJ420P : half_w ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUVJ444P;
            // These point into source_tables_, a member, so they remain valid while the encoder
            // opens.
            params.intra_matrix = source_tables_->luma.data();
            params.chroma_intra_matrix = source_tables_->chroma.data();
        }
    }
    if (std::optional<engine::ColourDescription> colours = statedColours(params.pixel_format, gif)) {
        // Pictures composed in RGB are made YUV in the matrix a player reads the file with.
        if (!source_colours_) colours = engine::coloursAsRead({codec->id, output_->format(), width, height}, *colours);
        params.color_range = colours->range;
        params.colorspace = colours->space;
        params.color_primaries = colours->primaries;
        params.color_trc = colours->transfer;
        // The converter must use the same matrix the stream states, or players would show shifted
        // colours.
        converter_.useMatrix(colours->space);
    }
    params.global_header = output_->wantsGlobalHeader();
    params.threads = threads;
    params.few_pictures_held = few_pictures_held_;
    params.shown_order = shown_order_ || stampsSomePictures(output_->format());
    if (as_source) params.as_source = &coding_->source;  // read while the encoder opens
    // Independent of as_source: fields keep their order even when another codec is used.
    if (!gif && coding_) params.field_order = coding_->field_order;
    video_ = engine::StreamEncoder::openVideo(params);
    if (!video_) return ResultCode::EncoderMissing;
    video_index_ = output_->addStream(video_->context(), as_source && coding_->keeps_colours ? &coding_->source.colours : nullptr);
    if (gif) gif_group_ = std::make_unique<GifFrameGroup>(width, height);
    return video_index_ < 0 ? ResultCode::WriteFailed : ResultCode::Ok;
}

// Colours given for a source win over those for composed pictures. No value means addVideo leaves
// the colour parameters and the converter's matrix alone.
std::optional<engine::ColourDescription> EncodeWriter::statedColours(int pixel_format, bool gif) const {
    // A picture file and a GIF keep their formats' own conventions (JPEG's full-range BT.601).
    if (gif || one_picture_) return std::nullopt;
    if (source_colours_) return engine::outputColours(*source_colours_, pixel_format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    // Composed colours are stated only for limited-range YUV. RGB and palette formats are ruled
    // out by their flags, and full-range YUV by asking outputColours which range it gives this
    // format for a source with default parameters.
    const bool limited_yuv = d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) &&
                             engine::outputColours(engine::VideoSourceParams{}, pixel_format).range != AVCOL_RANGE_JPEG;
    if (composed_colours_ && limited_yuv) return composed_colours_;
    return std::nullopt;
}

// Needs an open output. Whatever rate and channel count the encoder ends up with is reported by
// sampleRate() and channels(), and writeAudio expects samples in that shape.
ResultCode EncodeWriter::addAudio(int sample_rate, int channels, int64_t bit_rate, AVCodecID wanted) {
    const AVCodec* codec = nullptr;
    if (wanted != AV_CODEC_ID_NONE && output_->accepts(wanted)) codec = engine::findEncoder(wanted);
    if (!codec && output_->accepts(AV_CODEC_ID_AAC)) codec = engine::findEncoder(AV_CODEC_ID_AAC);
    if (!codec) codec = engine::findEncoder(output_->format()->audio_codec);
    // Replaces a missing or refused codec with the first in the list that the container accepts
    // and that has an encoder. A refused entry leaves codec null, so the search goes on, and null
    // after the last means none was found.
    for (AVCodecID id : {AV_CODEC_ID_OPUS, AV_CODEC_ID_VORBIS, AV_CODEC_ID_FLAC, AV_CODEC_ID_MP3, AV_CODEC_ID_PCM_S16LE}) {
        if (codec && output_->accepts(codec->id)) break;
        codec = output_->accepts(id) ? engine::findEncoder(id) : nullptr;
    }
    if (!codec) return ResultCode::EncoderMissing;
    engine::AudioEncodeParams params;
    params.codec = codec;
    // A rate of zero or less stands for unknown and becomes 44100 before the encoder's choice.
    params.sample_rate = engine::chooseSampleRate(codec, sample_rate > 0 ? sample_rate : 44100);
    // Sound is coded as mono or stereo: 6 channels become 2, and 0 becomes 1.
    params.channels = std::clamp(channels, 1, 2);
    params.sample_format = engine::chooseSampleFormat(codec, AV_SAMPLE_FMT_FLTP);
    params.bit_rate = bit_rate;
    params.global_header = output_->wantsGlobalHeader();
    audio_ = engine::StreamEncoder::openAudio(params);
    if (!audio_) return ResultCode::EncoderMissing;
    // An encoder with no required size takes any count, so samples are then cut into frames of
    // 1024.
    audio_frame_size_ = audio_->requiredFrameSize() > 0 ? audio_->requiredFrameSize() : 1024;
    audio_index_ = output_->addStream(audio_->context());
    return audio_index_ < 0 ? ResultCode::WriteFailed : ResultCode::Ok;
}

int EncodeWriter::sampleRate() const { return audio_ ? audio_->context()->sample_rate : 0; }
int EncodeWriter::channels() const { return audio_ ? audio_->context()->ch_layout.nb_channels : 0; }

// Call once the streams are added, since the header describes them, and before any write.
ResultCode EncodeWriter::begin() {
    if (!video_ && !audio_) return ResultCode::NoStream;
    const int rc = output_->writeHeader();
    return rc < 0 ? engine::writeFailure(rc) : ResultCode::Ok;
}

ResultCode EncodeWriter::drain(engine::StreamEncoder& encoder, int stream_index) {
    for (;;) {
        int rc = encoder.receive(packet_.get());
        // EAGAIN means the encoder wants more input, EOF that it has been flushed. Both are the
        // normal end of this loop, and one send may yield no packet or several.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return ResultCode::Ok;
        if (rc < 0) return ResultCode::EncodeFailed;
        rc = output_->write(packet_.get(), stream_index, encoder.context()->time_base);
        // Released before rc is checked, so the shared packet is empty again after a failed write
        // too.
        av_packet_unref(packet_.get());
        if (rc < 0) return engine::writeFailure(rc);
    }
}

// Runs once per picture the group hands back, now as palette indices. The callback returns false
// to stop the flush and leaves the reason in result.
ResultCode EncodeWriter::flushGifGroup() {
    AVCodecContext* ctx = video_->context();
    ResultCode result = ResultCode::Ok;
    bool flushed = gif_group_->flush([&](const uint8_t* indices, const GifPalette& palette, int64_t frame_index) {
        engine::FramePtr frame = engine::makeFrame();
        frame->format = AV_PIX_FMT_PAL8;
        frame->width = ctx->width;
        frame->height = ctx->height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            result = ResultCode::EncodeFailed;
            return false;
        }
        // Copied row by row because the frame's rows may be padded beyond the width, while the
        // indices are packed tightly.
        for (int y = 0; y < ctx->height; ++y)
            std::memcpy(frame->data[0] + size_t(y) * size_t(frame->linesize[0]), indices + size_t(y) * size_t(ctx->width),
                        size_t(ctx->width));
        // PAL8 keeps its palette in the second plane: 256 entries of 4 bytes, 1024 bytes in all.
        std::memcpy(frame->data[1], palette.argb.data(), AVPALETTE_SIZE);
        frame->pts = frame_index;
        if (video_->send(frame.get()) < 0) {
            result = ResultCode::EncodeFailed;
            return false;
        }
        result = drain(*video_, video_index_);
        return result == ResultCode::Ok;
    });
    // If the flush fails without the callback having set a reason, result is still Ok and must be
    // turned into a failure.
    return flushed ? ResultCode::Ok : (result == ResultCode::Ok ? ResultCode::EncodeFailed : result);
}

bool EncodeWriter::keepsAlpha() const {
    // The GIF test is needed because FFmpeg flags PAL8 itself as having alpha.
    if (!video_ || gif_group_) return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(video_->context()->pix_fmt);
    return desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
}

bool EncodeWriter::takesAsIs(AVPixelFormat format, int width, int height) const {
    // GIF pictures never go straight to the encoder, as they must first pass through the group.
    if (!video_ || gif_group_) return false;
    const AVCodecContext* ctx = video_->context();
    return ctx->pix_fmt == format && ctx->width == width && ctx->height == height;
}

bool EncodeWriter::codesYuv() const {
    if (!video_ || gif_group_) return false;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(video_->context()->pix_fmt);
    return d && !(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
}

// Takes one of three ways: a plain copy when format and size already match, a conversion to the
// encoder's format, or a conversion to BGR for the GIF group.
ResultCode EncodeWriter::writeVideo(const AVFrame* picture, int64_t frame_index) {
    AVCodecContext* ctx = video_->context();
    if (takesAsIs(static_cast<AVPixelFormat>(picture->format), picture->width, picture->height)) {
        // Already the encoder's: one copy, since the caller reuses its picture's memory.
        if (!holdsWritable(converted_.get(), picture->format, picture->width, picture->height) ||
            av_frame_copy(converted_.get(), picture) < 0)
            return ResultCode::EncodeFailed;
        // av_frame_copy copies pixels only, so time, quality and field marks are set for each
        // picture.
        converted_->pts = frame_index;
        converted_->quality = fixedQuality(ctx);
        markFields(converted_.get());
        if (video_->send(converted_.get()) < 0) return ResultCode::EncodeFailed;
        return drain(*video_, video_index_);
    }
    // GIF pictures are scaled to packed BGR and kept for the group's palette.
    const AVPixelFormat target_format = gif_group_ ? AV_PIX_FMT_BGR24 : ctx->pix_fmt;
    if (!holdsWritable(converted_.get(), target_format, ctx->width, ctx->height)) return ResultCode::EncodeFailed;
    // The converter takes the target format from the destination frame.
    if (!converter_.convert(picture, converted_.get())) return ResultCode::EncodeFailed;
    if (gif_group_) {
        gif_group_->add(converted_->data[0], converted_->linesize[0], frame_index);
        // Until the group is full nothing is encoded, so an encoding error can surface several
        // pictures after the one that caused it.
        return gif_group_->full() ? flushGifGroup() : ResultCode::Ok;
    }
    converted_->pts = frame_index;
    converted_->quality = fixedQuality(ctx);
    markFields(converted_.get());
    if (video_->send(converted_.get()) < 0) return ResultCode::EncodeFailed;
    return drain(*video_, video_index_);
}

ResultCode EncodeWriter::writeKeptVideo(const AVFrame* picture, int64_t frame_index) {
    // Without buf[0] the memory is not reference-counted and could vanish while the encoder holds
    // it, so such a picture is copied by writeVideo instead.
    if (!picture->buf[0] || !takesAsIs(static_cast<AVPixelFormat>(picture->format), picture->width, picture->height))
        return writeVideo(picture, frame_index);
    AVFrame* kept = kept_.get();
    av_frame_unref(kept);
    kept->format = picture->format;
    kept->width = picture->width;
    kept->height = picture->height;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        // Each buffer gets a reference of its own, which keeps the planes alive independently of
        // the caller's frame. If one fails, those already taken stay in kept_ until its next
        // unref.
        if (picture->buf[i] && !(kept->buf[i] = av_buffer_ref(picture->buf[i]))) return ResultCode::EncodeFailed;
        kept->data[i] = picture->data[i];
        kept->linesize[i] = picture->linesize[i];
    }
    kept->pts = frame_index;
    kept->quality = fixedQuality(video_->context());
    markFields(kept);
    const int sent = video_->send(kept);
    // Dropped before the result is checked, so kept_ does not hold on to the picture's memory
    // after either outcome.
    av_frame_unref(kept);
    if (sent < 0) return ResultCode::EncodeFailed;
    return drain(*video_, video_index_);
}

void EncodeWriter::markFields(AVFrame* picture) const {
    // The encoders code and mark each picture's fields as the picture says (MPEG-2's
    // top_field_first, x264's field order), whatever the context states.
    const bool fields = coding_ && coding_->interlaced();
    picture->interlaced_frame = fields ? 1 : 0;
    // With interlaced_frame set, 0 here means the bottom field comes first.
    picture->top_field_first = fields && coding_->field_order == AV_FIELD_TT ? 1 : 0;
}

// Moves the first count samples per channel from pending_ into one encoder frame. The caller must
// make sure that many are queued, since the loop reads them unchecked.
ResultCode EncodeWriter::sendAudioFrame(int count) {
    AVCodecContext* ctx = audio_->context();
    engine::FramePtr frame = engine::makeFrame();
    frame->format = ctx->sample_fmt;
    frame->sample_rate = ctx->sample_rate;
    frame->nb_samples = count;
    if (av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return ResultCode::EncodeFailed;
    int channels = ctx->ch_layout.nb_channels;
    bool planar = av_sample_fmt_is_planar(ctx->sample_fmt);
    AVSampleFormat packed = av_get_packed_sample_fmt(ctx->sample_fmt);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Values beyond full scale are cut off here; the integer conversions below would
            // overflow on them.
            float v = std::clamp(pending_[static_cast<size_t>(i) * channels + c], -1.0f, 1.0f);
            int plane = planar ? c : 0;
            // In stereo, sample 2 of channel 1 lands at index 2 of plane 1 when planar, and at
            // index 2 * 2 + 1 = 5 of plane 0 when packed.
            int index = planar ? i : i * channels + c;
            uint8_t* base = frame->extended_data[plane];
            switch (packed) {
                case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(base)[index] = v; break;
                case AV_SAMPLE_FMT_DBL: reinterpret_cast<double*>(base)[index] = v; break;
                case AV_SAMPLE_FMT_S16: reinterpret_cast<int16_t*>(base)[index] = static_cast<int16_t>(v * 32767.0f); break;
                // 2147483520 is the largest float below 2^31. The integer maximum would round up
                // to 2^31 as a float and overflow at full scale.
                case AV_SAMPLE_FMT_S32: reinterpret_cast<int32_t*>(base)[index] = static_cast<int32_t>(v * 2147483520.0f); break;
                // Unsigned samples are centred on 128, so -1 to 1 maps to 1 to 255.
                case AV_SAMPLE_FMT_U8: base[index] = static_cast<uint8_t>(128 + v * 127.0f); break;
                default: return ResultCode::EncoderMissing;
            }
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(count) * channels);
    // Time is counted in samples per channel: frames of 1024 get pts 0, 1024, 2048.
    frame->pts = audio_pts_;
    audio_pts_ += count;
    if (audio_->send(frame.get()) < 0) return ResultCode::EncodeFailed;
    return drain(*audio_, audio_index_);
}

// count is per channel. With stereo and frames of 1024, a call with 1500 sends one frame and
// leaves 476 queued; a second such call makes 1976, sends one more and leaves 952.
ResultCode EncodeWriter::writeAudio(const float* samples, int count) {
    int channels = audio_->context()->ch_layout.nb_channels;
    pending_.insert(pending_.end(), samples, samples + static_cast<size_t>(count) * channels);
    while (pending_.size() >= static_cast<size_t>(audio_frame_size_) * channels)
        if (ResultCode rc = sendAudioFrame(audio_frame_size_); rc != ResultCode::Ok) return rc;
    return ResultCode::Ok;
}

// Sound and pictures must both be drained before the trailer is written. An error on the way
// returns early, with the output still open and no trailer.
ResultCode EncodeWriter::finish() {
    if (audio_) {
        int channels = audio_->context()->ch_layout.nb_channels;
        // Less than one frame, since writeAudio has already sent every whole one.
        int left = static_cast<int>(pending_.size() / channels);
        if (left > 0) {
            // Fixed-size encoders take a short last frame only when they say so; pad otherwise.
            bool variable = audio_->context()->codec->capabilities &
                            (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
            // With 476 samples left and frames of 1024, 548 samples of silence are added per
            // channel.
            if (!variable) pending_.resize(static_cast<size_t>(audio_frame_size_) * channels, 0.0f);
            if (ResultCode rc = sendAudioFrame(variable ? left : audio_frame_size_); rc != ResultCode::Ok) return rc;
        }
        // A null frame tells the encoder that the input has ended, so the drain after it brings
        // out the packets it was holding back.
        audio_->send(nullptr);
        if (ResultCode rc = drain(*audio_, audio_index_); rc != ResultCode::Ok) return rc;
    }
    if (video_) {
        // The last group is usually not full, so its pictures must be sent before the null frame
        // closes the encoder's input.
        if (gif_group_)
            if (ResultCode rc = flushGifGroup(); rc != ResultCode::Ok) return rc;
        video_->send(nullptr);
        if (ResultCode rc = drain(*video_, video_index_); rc != ResultCode::Ok) return rc;
    }
    int rc = output_->finish();
    // Released even when finishing failed, so accepts() and videoCodec() then answer as they did
    // before open.
    output_.reset();
    return rc < 0 ? engine::writeFailure(rc) : ResultCode::Ok;
}

}  // namespace kestrel::editing
