#include "engine/core/output/media_output.h"

extern "C" {
#include <libavutil/opt.h>
}

#include "engine/core/output/copied_flac_header.h"

#include "engine/core/output/colours_as_source.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/ff_log.h"
#include "engine/core/output/program_stream_packing.h"
#include "engine/core/output/program_stream_sound_times.h"
#include "engine/core/output/sound_delay_mux.h"

#include <cstring>

namespace kestrel::engine {

namespace {

// The ISO writers that store HEVC under a sample entry of their own choosing.
bool holdsHvc1(const AVOutputFormat* format) {
    for (const char* name : {"mp4", "mov", "ipod"})
        if (std::strcmp(format->name, name) == 0) return true;
    return false;
}

}  // namespace

std::unique_ptr<MediaOutput> MediaOutput::open(const std::string& write_path, const std::string& name_for_format,
                                               std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<MediaOutput> {
        if (error) *error = message;
        return nullptr;
    };
    quietFfmpegLog();
    const AVOutputFormat* oformat = outputFormatFor(name_for_format);
    if (!oformat) return fail("no container for the extension of " + name_for_format);
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, oformat, nullptr, write_path.c_str());
    if (rc < 0 || !raw) return fail("cannot make the output: " + ffErrorText(rc));
    std::unique_ptr<MediaOutput> output(new MediaOutput());
    output->format_.reset(raw);
    output->name_ = name_for_format;
    output->audio_only_ = isAudioOnlyName(name_for_format);
    if (!(oformat->flags & AVFMT_NOFILE) && writesProgramStream(oformat)) {
        std::string message;
        output->program_stream_ = ProgramStreamFile::open(write_path, &message);
        if (!output->program_stream_) return fail(message);
        raw->pb = output->program_stream_->muxerSide();
    } else if (!(oformat->flags & AVFMT_NOFILE)) {
        rc = avio_open(&raw->pb, write_path.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) return fail("cannot write " + write_path + ": " + ffErrorText(rc));
    }
    return output;
}

std::unique_ptr<MediaOutput> MediaOutput::describe(const std::string& name_for_format) {
    quietFfmpegLog();
    const AVOutputFormat* oformat = outputFormatFor(name_for_format);
    if (!oformat) return nullptr;
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, oformat, nullptr, nullptr) < 0 || !raw) return nullptr;
    std::unique_ptr<MediaOutput> output(new MediaOutput());
    output->format_.reset(raw);
    output->name_ = name_for_format;
    output->audio_only_ = isAudioOnlyName(name_for_format);
    return output;
}

MediaOutput::~MediaOutput() {
    if (program_stream_) {
        if (format_) format_->pb = nullptr;  // the file's own context, which it frees
    } else if (format_ && !(format_->oformat->flags & AVFMT_NOFILE)) {
        avio_closep(&format_->pb);
    }
}

bool MediaOutput::accepts(AVCodecID codec) const {
    if (codec == AV_CODEC_ID_NONE || !suitsSoundType(name_, codec) || refusesOnSetUp(format_->oformat, codec)) return false;
    int answer = avformat_query_codec(format_->oformat, codec, FF_COMPLIANCE_NORMAL);
    if (answer >= 0) return answer == 1;
    // Containers that cannot tell hold at least their own default codecs.
    const AVOutputFormat* f = format_->oformat;
    return codec == f->video_codec || codec == f->audio_codec || codec == f->subtitle_codec || mapsKnownCodec(f, codec);
}

int MediaOutput::addStream(const AVCodecContext* encoder, const SourceColours* hdr10) {
    AVStream* st = avformat_new_stream(format_.get(), nullptr);
    if (!st) return AVERROR(ENOMEM);
    int rc = avcodec_parameters_from_context(st->codecpar, encoder);
    if (rc < 0) return rc;
    if (hdr10 && (rc = addHdr10StreamData(st, *hdr10)) < 0) return rc;
    st->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->avg_frame_rate = encoder->framerate;
        st->sample_aspect_ratio = encoder->sample_aspect_ratio;
    }
    return st->index;
}

int MediaOutput::addCopyStream(const AVStream* source, AVRational shown_sample_aspect) {
    AVStream* st = avformat_new_stream(format_.get(), nullptr);
    if (!st) return AVERROR(ENOMEM);
    int rc = avcodec_parameters_copy(st->codecpar, source->codecpar);
    if (rc < 0) return rc;
    // A tag valid in the source container may be wrong in this one; let the muxer choose.
    st->codecpar->codec_tag = 0;
    st->time_base = source->time_base;
    st->avg_frame_rate = source->avg_frame_rate;
    st->r_frame_rate = source->r_frame_rate;
    st->sample_aspect_ratio = source->sample_aspect_ratio;
    // A shape the source states anywhere is written as it is shown; square pixels it states
    // nowhere stay unstated.
    const bool states_shape = source->sample_aspect_ratio.num > 0 || source->codecpar->sample_aspect_ratio.num > 0 ||
                              shown_sample_aspect.num != shown_sample_aspect.den;
    if (shown_sample_aspect.num > 0 && shown_sample_aspect.den > 0 && states_shape)
        st->sample_aspect_ratio = st->codecpar->sample_aspect_ratio = shown_sample_aspect;
    // Tracks of several languages are told apart by their tags.
    if (const AVDictionaryEntry* language = av_dict_get(source->metadata, "language", nullptr, 0))
        av_dict_set(&st->metadata, "language", language->value, 0);
    if (carriesFlacStreamInfo(st->codecpar)) {
        clearFlacLengthAndChecksum(st->codecpar);
        flac_copies_.push_back(FlacCopy{st->index, 0, nullptr});
    }
    // Copied pictures are not turned, so the display rotation (and the rest of the stream's side
    // data) must travel with them or the video plays sideways.
    for (int i = 0; i < source->nb_side_data; ++i) {
        const AVPacketSideData& data = source->side_data[i];
        uint8_t* copy = av_stream_new_side_data(st, data.type, data.size);
        if (!copy) return AVERROR(ENOMEM);
        std::memcpy(copy, data.data, data.size);
    }
    return st->index;
}

void MediaOutput::statePictureRate(int stream_index, AVRational rate) {
    format_->streams[stream_index]->avg_frame_rate = rate;
}

int MediaOutput::addCoverStream(const AVStream* source) {
    const int index = addCopyStream(source);
    if (index >= 0) format_->streams[index]->disposition = AV_DISPOSITION_ATTACHED_PIC;
    return index;
}

int MediaOutput::writeCover(const AVStream* source, int stream_index) {
    PacketPtr picture = makePacket();
    if (const int rc = av_packet_ref(picture.get(), &source->attached_pic); rc < 0) return rc;
    picture->stream_index = stream_index;
    picture->pos = -1;
    return writeNow(picture.get());
}

void MediaOutput::copyTags(const AVDictionary* tags) { av_dict_copy(&format_->metadata, tags, 0); }

int MediaOutput::writeHeader() {
    if (const int packet_bytes = programStreamPacketSize(format_.get())) format_->packet_size = packet_bytes;
    // The muxer would judge by the name written, a temporary one.
    if (std::strcmp(format_->oformat->name, "mpegts") == 0 && writesTimedTransportPackets(name_))
        av_opt_set_int(format_->priv_data, "mpegts_m2ts_mode", 1, 0);
    // HEVC in MP4 and MOV as phones write it: 'hvc1' (parameter sets in the sample entry), which
    // every player takes; some refuse the muxer's own 'hev1'.
    if (holdsHvc1(format_->oformat))
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_id == AV_CODEC_ID_HEVC)
                format_->streams[i]->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    int rc = avformat_write_header(format_.get(), nullptr);
    if (rc >= 0) header_written_ = true;
    delay_ticks_.assign(format_->nb_streams, 0);
    for (unsigned i = 0; rc >= 0 && i < format_->nb_streams; ++i) {
        delay_ticks_[i] = encoderDelayToRestore(format_->oformat, format_->streams[i]);
        if (i < later_us_.size())
            delay_ticks_[i] += av_rescale_q(later_us_[i], AV_TIME_BASE_Q, format_->streams[i]->time_base);
    }
    return rc;
}

void MediaOutput::startStreamLater(int stream_index, int64_t later_us) {
    if (stream_index < 0) return;
    if (later_us_.size() <= size_t(stream_index)) later_us_.resize(size_t(stream_index) + 1, 0);
    later_us_[size_t(stream_index)] = later_us;
}

int MediaOutput::write(AVPacket* packet, int stream_index, AVRational from) {
    AVStream* st = format_->streams[stream_index];
    packet->stream_index = stream_index;
    av_packet_rescale_ts(packet, from, st->time_base);
    packet->pos = -1;
    if (size_t(stream_index) < delay_ticks_.size() && delay_ticks_[size_t(stream_index)] != 0) {
        const int64_t delay = delay_ticks_[size_t(stream_index)];
        if (packet->pts != AV_NOPTS_VALUE) packet->pts += delay;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts += delay;
    }
    // Sources with repeated or falling time stamps (damaged or badly muxed files) are mended as
    // players would read them: each packet one tick after the one before.
    if (last_dts_.size() < format_->nb_streams) last_dts_.resize(format_->nb_streams, AV_NOPTS_VALUE);
    int64_t& last = last_dts_[stream_index];
    if (packet->dts != AV_NOPTS_VALUE) {
        if (last != AV_NOPTS_VALUE && packet->dts <= last) {
            const int64_t shift = last + 1 - packet->dts;
            packet->dts += shift;
            if (packet->pts != AV_NOPTS_VALUE && packet->pts < packet->dts) packet->pts = packet->dts;
        }
        last = packet->dts;
    }
    for (FlacCopy& flac : flac_copies_) {
        if (flac.stream != stream_index) continue;
        flac.samples += av_rescale_q(packet->duration, st->time_base, AVRational{1, st->codecpar->sample_rate});
        const int rc = writeHeldFlac(flac);
        flac.held = makePacket();
        av_packet_move_ref(flac.held.get(), packet);
        return rc;
    }
    return writeNow(packet);
}

int MediaOutput::writeNow(AVPacket* packet) { return av_interleaved_write_frame(format_.get(), packet); }

int MediaOutput::writeHeldFlac(FlacCopy& flac) {
    if (!flac.held) return 0;
    PacketPtr held = std::move(flac.held);
    return writeNow(held.get());
}

int MediaOutput::finish() {
    if (!header_written_ || finished_) return AVERROR(EINVAL);
    finished_ = true;
    int rc = 0;
    // The last packet carries the STREAMINFO of the samples copied; the muxer writes it last.
    for (FlacCopy& flac : flac_copies_) {
        if (!flac.held || rc < 0) continue;
        const std::vector<uint8_t> info = flacStreamInfoOf(format_->streams[flac.stream]->codecpar, flac.samples);
        if (uint8_t* side = av_packet_new_side_data(flac.held.get(), AV_PKT_DATA_NEW_EXTRADATA, info.size()))
            std::copy(info.begin(), info.end(), side);
        rc = writeHeldFlac(flac);
    }
    if (rc >= 0) rc = av_write_trailer(format_.get());
    else av_write_trailer(format_.get());
    if (program_stream_) {
        const int close_rc = program_stream_->close();
        format_->pb = nullptr;
        if (rc >= 0 && close_rc < 0) rc = close_rc;
    } else if (!(format_->oformat->flags & AVFMT_NOFILE)) {
        // The trailer's last bytes may still sit in the buffer: closing writes them but does not
        // report a failed write, so flush first and read the error while it can be seen.
        if (format_->pb) avio_flush(format_->pb);
        if (format_->pb && format_->pb->error < 0 && rc >= 0) rc = format_->pb->error;
        int close_rc = avio_closep(&format_->pb);
        if (rc >= 0 && close_rc < 0) rc = close_rc;
    }
    return rc;
}

int64_t MediaOutput::bytesWritten() const {
    return format_->pb ? avio_tell(format_->pb) : 0;
}

}  // namespace kestrel::engine
