/*
 * Joins the sound of successive clips into one coded audio stream of a MediaOutput. Each clip is
 * decoded and converted to interleaved floats at the encoder's rate and channels, then placed by
 * its stamps in one buffer shared by the clips, with silence in the gaps. Samples up to a laid end
 * are cut into encoder frames and written, and the buffer drops them. A clip is begun with
 * startClip, optionally advanced with codeUntil, and closed by one of the two endClip calls before
 * the next starts; finish comes once, after the last clip, to code the remainder and drain the
 * encoder.
 */
#include "engine/core/join/join_sound_coder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}
#include <algorithm>

#include "engine/core/input/mp3_rate_mode.h"
#include "engine/core/output/codec_choice.h"
#include "engine/core/timing/range_edges.h"

namespace kestrel::engine {
namespace {

// Decoded frames whose stamps fall this close after where the previous one ended follow it on
// (containers round their stamps); a larger step is a gap in the sound, kept silent.
constexpr int64_t kStampSlackUs = 10000;

// Returns null when the converter cannot be allocated or initialised. A layout without a channel
// order, or one that fails to copy, is replaced by the default layout for its channel count. The
// local layouts are released here, and raw gets its owner before swr_init so that a failure there
// frees it too.
SwrPtr makeConverter(const AVChannelLayout& out_layout, AVSampleFormat out_format, int out_rate,
                     const AVChannelLayout& in_layout, AVSampleFormat in_format, int in_rate) {
    AVChannelLayout in{}, out{};
    if (in_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&in, &in_layout) < 0)
        av_channel_layout_default(&in, in_layout.nb_channels);
    if (av_channel_layout_copy(&out, &out_layout) < 0) av_channel_layout_default(&out, out_layout.nb_channels);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &out, out_format, out_rate, &in, in_format, in_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    SwrPtr converter(raw);
    if (rc < 0 || swr_init(raw) < 0) return nullptr;
    return converter;
}

}  // namespace

// True for MP3 sound alone, and only where this FFmpeg build has an MP3 encoder that is not marked
// experimental.
bool soundJoinedByCoding(const AVCodecParameters* par) {
    if (par->codec_type != AVMEDIA_TYPE_AUDIO || par->codec_id != AV_CODEC_ID_MP3) return false;
    const AVCodec* encoder = avcodec_find_encoder(par->codec_id);
    return encoder && !(encoder->capabilities & AV_CODEC_CAP_EXPERIMENTAL);
}

// Sets up the encoder after the stream the clips resemble, then adds the output stream. Returns
// null with error set on failure. The tracks only influence bit rate and quality; their sound is
// opened later, clip by clip, in startClip.
std::unique_ptr<JoinSoundCoder> JoinSoundCoder::open(const AVStream* like, const std::vector<Track>& tracks,
                                                     MediaOutput& output, std::string* error) {
    const AVCodecParameters* par = like->codecpar;
    std::unique_ptr<JoinSoundCoder> coder(new JoinSoundCoder(output));
    AudioEncodeParams params;
    params.codec = avcodec_find_encoder(par->codec_id);
    if (!params.codec) {
        *error = std::string("no encoder for the clips' sound (") + avcodec_get_name(par->codec_id) + ")";
        return nullptr;
    }
    params.sample_rate = chooseSampleRate(params.codec, par->sample_rate);
    params.channels = std::max(1, par->ch_layout.nb_channels);
    params.sample_format = chooseSampleFormat(params.codec, AV_SAMPLE_FMT_FLTP);
    params.bit_rate = par->bit_rate;
    // The highest rate among the model stream and the tracks wins: 128, 192 and 160 kb/s give 192.
    // For MP3, a constant rate chosen below replaces it.
    for (const Track& track : tracks) params.bit_rate = std::max(params.bit_rate, track.bit_rate);
    if (par->codec_id == AV_CODEC_ID_MP3) {
        // A variable-rate track coded at a constant rate, or at another track's poorer rate or
        // quality, loses what it spent more bits on.
        std::vector<Mp3Track> mp3_tracks;
        for (const Track& track : tracks) mp3_tracks.push_back({readMp3RateMode(track.path), track.bit_rate});
        const Mp3JoinCoding coding = mp3CodingServingEvery(mp3_tracks);
        params.variable_rate = coding.variable;
        params.variable_quality = coding.quality;
        if (!coding.variable && coding.bit_rate > 0) params.bit_rate = coding.bit_rate;
    }
    // Has to be known before the encoder opens, since the flag decides whether its headers go into
    // extradata or into the packets.
    params.global_header = output.wantsGlobalHeader();
    coder->encoder_ = StreamEncoder::openAudio(params, error);
    if (!coder->encoder_) return nullptr;
    const AVCodecContext* ctx = coder->encoder_->context();
    coder->rate_ = ctx->sample_rate;
    coder->channels_ = ctx->ch_layout.nb_channels;
    // Rate and layout are the same on both sides, so this only changes the sample format and gives
    // out as many samples as it takes in. encodeLaid relies on that.
    coder->to_encoder_ = makeConverter(ctx->ch_layout, ctx->sample_fmt, ctx->sample_rate, ctx->ch_layout,
                                       AV_SAMPLE_FMT_FLT, ctx->sample_rate);
    coder->stream_ = output.addStream(ctx);
    if (!coder->to_encoder_ || coder->stream_ < 0) {
        *error = "the container does not take the clips' sound coded again";
        return nullptr;
    }
    return coder;
}

// Rounds to the nearest sample per channel: at 44100 Hz, 10000 us is 441. Negative times work too,
// and place needs them for sound before the clip's start.
int64_t JoinSoundCoder::toSamples(int64_t time_us) const {
    return av_rescale_rnd(time_us, rate_, 1000000, AV_ROUND_NEAR_INF);
}

// Opens a clip whose sound from start_us on is to lie at output_start_us in the joined sound.
// Buffered sound not yet coded is kept, because the last clip's remainder may still wait there for
// a full encoder frame.
ResultCode JoinSoundCoder::startClip(const std::string& path, int64_t start_us, int64_t output_start_us,
                                     std::string* error) {
    decoder_.reset();
    // The next clip may have another format or rate, so place builds a new converter from that
    // clip's first frame.
    from_decoder_.reset();
    input_ = MediaInput::open(path, error);
    if (!input_) return ResultCode::OpenFailed;
    audio_stream_ = input_->bestAudioStream();
    if (audio_stream_ < 0) {
        *error = path + " has no sound";
        return ResultCode::NoStream;
    }
    decoder_ = StreamDecoder::open(input_->stream(audio_stream_), error, PictureBuffers::FfmpegPools, DecoderThreads::One);
    if (!decoder_) return ResultCode::DecodeFailed;
    path_ = path;
    clip_start_us_ = start_us;
    clip_output_start_ = toSamples(output_start_us);
    // Until a first frame is placed there is no previous end to continue from, so that frame's
    // stamp alone sets its position.
    follows_ = false;
    clip_ended_ = false;
    // The clip's sound follows what is laid; a gap before it stays silent.
    if (bufferEnd() < clip_output_start_) buffer_.resize(size_t(clip_output_start_ - buffer_start_) * channels_, 0.0f);
    // Decoding begins ahead of the range so the decoder has settled by start_us. If the seek
    // fails, reading goes from the file's beginning; the extra sound falls before the clip's place
    // and is dropped by its stamps.
    if (start_us > 0 && !input_->seekUs(std::max<int64_t>(start_us - kSoundPrerollUs, 0))) input_->seekUs(0);
    return ResultCode::Ok;
}

// Converts a decoded frame and lays it after the buffer's end: what lies before the end (the
// preroll before the range, a frame overlapping the one before) is left out, a gap is filled
// with silence.
bool JoinSoundCoder::place(const AVFrame* frame, std::string* error) {
    if (!from_decoder_) {
        from_decoder_ = makeConverter(encoder_->context()->ch_layout, AV_SAMPLE_FMT_FLT, rate_, frame->ch_layout,
                                      AVSampleFormat(frame->format), frame->sample_rate);
        if (!from_decoder_) {
            *error = "cannot convert the sound of " + path_;
            return false;
        }
    }
    // Positions count from the clip's start and are negative in the preroll: with the start at
    // 2000000 us, a frame at 1990000 us gets -441 at 44100 Hz. A frame with no time follows the
    // previous one, or sits at 0 when it is the first.
    const int64_t time_us = input_->toFileTimeUs(audio_stream_, frame->pts);
    int64_t first = time_us != AV_NOPTS_VALUE ? toSamples(time_us - clip_start_us_) : follows_ ? next_sample_ : 0;
    // At 44100 Hz with next_sample_ at 1152, a stamp at 1500 is pulled back to 1152, while one at
    // 1600 lies beyond 1593 and leaves a gap of 448 samples. A stamp before next_sample_ is moved
    // up to it as well.
    if (follows_ && first <= next_sample_ + toSamples(kStampSlackUs)) first = next_sample_;
    // swr_get_out_samples gives an upper bound that counts samples the resampler still holds, so
    // the output can exceed the frame's own length.
    std::vector<float> converted(size_t(swr_get_out_samples(from_decoder_.get(), frame->nb_samples) + 32) * channels_);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
    const int got = swr_convert(from_decoder_.get(), out, int(converted.size()) / channels_,
                                const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got <= 0) return true;
    // Advanced even when the samples are dropped below, so preroll frames keep the count right for
    // the frames after them.
    next_sample_ = first + got;
    follows_ = true;
    // From here positions are on the joined sound's line, in samples per channel. With end at
    // 1000, a frame at 900 holding 1152 samples skips 100 and adds 1052; one at 1200 first adds
    // 200 samples of silence.
    const int64_t at = clip_output_start_ + first;
    const int64_t end = bufferEnd();
    if (at + got <= end) return true;
    if (at > end) buffer_.resize(buffer_.size() + size_t(at - end) * channels_, 0.0f);
    const int64_t skip = std::max<int64_t>(end - at, 0);
    buffer_.insert(buffer_.end(), converted.begin() + skip * channels_, converted.begin() + int64_t(got) * channels_);
    return true;
}

// Takes out every frame the decoder has ready and places it. End of stream, which comes only after
// the decoder was sent null, is what marks the clip as ended.
ResultCode JoinSoundCoder::receiveFrames(std::string* error) {
    while (true) {
        const int rc = decoder_->receive(frame_.get());
        if (rc == AVERROR(EAGAIN)) return ResultCode::Ok;
        if (rc == AVERROR_EOF) {
            clip_ended_ = true;
            return ResultCode::Ok;
        }
        if (rc < 0) {
            *error = "cannot decode the sound of " + path_ + ": " + ffErrorText(rc);
            return ResultCode::DecodeFailed;
        }
        const bool placed = place(frame_.get(), error);
        av_frame_unref(frame_.get());
        if (!placed) return ResultCode::FilterFailed;
    }
}

// Reads on until the buffer has grown or the clip has ended. Packets that add nothing, such as
// those of other streams or of the preroll, do not end the loop, so callers can repeat the call
// and be sure of progress.
ResultCode JoinSoundCoder::decodeMore(std::string* error) {
    while (!clip_ended_) {
        const int rc = input_->readPacket(packet_.get());
        if (rc == AVERROR_EOF) {
            // A null packet drains the decoder: the frames it still held come out, then the end of
            // stream that sets clip_ended_.
            decoder_->send(nullptr);
            return receiveFrames(error);
        }
        if (rc < 0) {
            *error = "cannot read " + path_ + ": " + ffErrorText(rc);
            return ResultCode::DecodeFailed;
        }
        if (packet_->stream_index != audio_stream_) {
            av_packet_unref(packet_.get());
            continue;
        }
        const int64_t before = bufferEnd();
        // A damaged packet is skipped, as players do.
        int sent = decoder_->send(packet_.get());
        // A full decoder refuses the packet without taking it, so frames are taken out and the
        // same packet is offered again.
        while (sent == AVERROR(EAGAIN)) {
            if (const ResultCode got = receiveFrames(error); got != ResultCode::Ok) return got;
            sent = decoder_->send(packet_.get());
        }
        av_packet_unref(packet_.get());
        if (const ResultCode got = receiveFrames(error); got != ResultCode::Ok) return got;
        if (bufferEnd() > before) return ResultCode::Ok;
    }
    return ResultCode::Ok;
}

// Codes the clip's sound as far as end_us on the joined line, or as far as the clip reaches.
// Samples decoded past the limit stay in the buffer uncoded, for a later call to code or endClip
// to cut.
ResultCode JoinSoundCoder::codeUntil(int64_t end_us, std::string* error) {
    const int64_t limit = toSamples(end_us);
    while (bufferEnd() < limit && !clip_ended_)
        if (const ResultCode rc = decodeMore(error); rc != ResultCode::Ok) return rc;
    // The laid end never moves back, even when a call asks for an earlier time than the one
    // before.
    laid_end_ = std::max(laid_end_, std::min(limit, bufferEnd()));
    return encodeLaid(false, error);
}

// Closes the clip at exactly end_us, unless more has been laid already, since that may be coded
// and cannot be taken back.
ResultCode JoinSoundCoder::endClip(int64_t end_us, std::string* error) {
    if (const ResultCode rc = codeUntil(end_us, error); rc != ResultCode::Ok) return rc;
    const int64_t limit = std::max(toSamples(end_us), laid_end_);
    // Cuts or pads as needed: with the limit at 44100, a buffer reaching 44500 loses 400 samples
    // and one reaching 43000 gains 1100 of silence.
    buffer_.resize(size_t(limit - buffer_start_) * channels_, 0.0f);
    laid_end_ = limit;
    input_.reset();
    decoder_.reset();
    from_decoder_.reset();
    // With no input open, this keeps codeUntil from trying to read one before the next startClip.
    clip_ended_ = true;
    return encodeLaid(false, error);
}

// Takes the clip's sound to its own end rather than to a given time, and reports that end in
// end_us. going_on gets the joined length so far in microseconds after each step; when it returns
// false the result is Stopped and end_us is left untouched.
ResultCode JoinSoundCoder::endClipWithItsSound(int64_t* end_us, const std::function<bool(int64_t)>& going_on,
                                               std::string* error) {
    // Coded as it is decoded, so a long file never waits whole in the buffer.
    while (!clip_ended_) {
        if (const ResultCode rc = decodeMore(error); rc != ResultCode::Ok) return rc;
        laid_end_ = std::max(laid_end_, bufferEnd());
        if (const ResultCode rc = encodeLaid(false, error); rc != ResultCode::Ok) return rc;
        if (!going_on(av_rescale(laid_end_, 1000000, rate_))) return ResultCode::Stopped;
    }
    // Samples map to microseconds and back unchanged at any rate below a million a second.
    *end_us = av_rescale_rnd(laid_end_, 1000000, rate_, AV_ROUND_NEAR_INF);
    // The clip has ended and all its sound is laid, so this decodes nothing more and only closes
    // the clip.
    return endClip(*end_us, error);
}

// Codes the last partial frame, then sends the encoder null so that the packets it holds back are
// written.
ResultCode JoinSoundCoder::finish(std::string* error) {
    if (const ResultCode rc = encodeLaid(true, error); rc != ResultCode::Ok) return rc;
    return encode(nullptr, error);
}

// Codes the laid samples in the encoder's frames; the last call codes the rest too.
ResultCode JoinSoundCoder::encodeLaid(bool last, std::string* error) {
    const AVCodecContext* ctx = encoder_->context();
    const int required = encoder_->requiredFrameSize();
    // An encoder that states no frame size takes any, and is fed 1024 samples at a time.
    const int step = required > 0 ? required : 1024;
    const bool small_last = (ctx->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) || required == 0;
    // Counts floats, not samples per channel, hence the divisions by channels_.
    size_t used = 0;
    while (true) {
        const int64_t laid = laid_end_ - buffer_start_ - int64_t(used / channels_);
        // A partial frame waits for more sound unless this is the last call. With a step of 1152
        // and 3000 samples laid, two frames take 2304 and 696 stay; at the end those go out as
        // 696, or padded to 1152.
        if (laid <= 0 || (laid < step && !last)) break;
        const int count = int(std::min<int64_t>(laid, step));
        FramePtr frame = makeFrame();
        frame->nb_samples = count < step && !small_last ? step : count;
        frame->format = ctx->sample_fmt;
        frame->sample_rate = ctx->sample_rate;
        if (av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0) {
            *error = "out of memory";
            return ResultCode::EncodeFailed;
        }
        // The last frame of an encoder that takes only whole frames ends in silence.
        std::vector<float> samples(buffer_.begin() + used, buffer_.begin() + used + size_t(count) * channels_);
        samples.resize(size_t(frame->nb_samples) * channels_, 0.0f);
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
        if (swr_convert(to_encoder_.get(), frame->extended_data, frame->nb_samples, in, frame->nb_samples) < 0) {
            *error = "cannot convert the joined sound";
            return ResultCode::EncodeFailed;
        }
        // Stamps run on from the count of samples sent, across clip borders, and include the
        // padding of a last frame.
        frame->pts = encoded_samples_;
        encoded_samples_ += frame->nb_samples;
        used += size_t(count) * channels_;
        if (const ResultCode rc = encode(frame.get(), error); rc != ResultCode::Ok) return rc;
    }
    // Trimmed once after the loop instead of per frame. Moving buffer_start_ by the same amount
    // keeps every position on the joined line valid.
    buffer_.erase(buffer_.begin(), buffer_.begin() + used);
    buffer_start_ += int64_t(used / channels_);
    return ResultCode::Ok;
}

// Sends one frame, or null to drain, and writes each packet that is ready. Needing more input and
// having reached the end both count as success. A failed write is reported through writeFailure,
// apart from coding errors.
ResultCode JoinSoundCoder::encode(const AVFrame* frame, std::string* error) {
    int rc = encoder_->send(frame);
    PacketPtr packet = makePacket();
    while (rc >= 0) {
        rc = encoder_->receive(packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return ResultCode::Ok;
        if (rc < 0) break;
        rc = output_.write(packet.get(), stream_, encoder_->context()->time_base);
        av_packet_unref(packet.get());
        if (rc < 0) {
            *error = "cannot write the joined file: " + ffErrorText(rc);
            return writeFailure(rc);
        }
    }
    *error = "cannot code the joined sound: " + ffErrorText(rc);
    return ResultCode::EncodeFailed;
}

}  // namespace kestrel::engine
