/*
 * Turns what the demuxer knows of a stream into fixed-layout records. Both fillers clear the whole
 * record first and return early when the index has no stream, so `exist` at 0 marks a record with
 * nothing in it. Codec, language and title come straight from the stream, while the video filler
 * takes size, rate and rotation from describeSource.
 */
#include "engine/mediacore/stream_records.h"

#include "engine/core/record_text.h"
#include "engine/core/input/source_shape.h"

#include <cstring>
#include <numeric>
#include <string>

namespace kestrel::mediacore {

using engine::setFieldText;

namespace {

std::string metadata(const AVStream* st, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(st->metadata, key, nullptr, 0);
    // A missing key gives empty text, so callers need no null check.
    return entry ? entry->value : "";
}

int32_t bitRate(const engine::MediaInput& input, const AVStream* st) {
    int64_t rate = st->codecpar->bit_rate;
    // The container's rate covers all its streams together, so it stands in for a missing stream
    // rate only when there is just one stream.
    if (rate <= 0 && input.format()->nb_streams == 1) rate = input.format()->bit_rate;
    // The record's field has 32 bits: 3000000000 is stored as 2147483647, and a negative rate as
    // 0.
    return static_cast<int32_t>(std::clamp<int64_t>(rate, 0, INT32_MAX));
}

}  // namespace

void fillAudioInfo(const engine::MediaInput& input, int stream_index, MediaAudioInfo* record) {
    std::memset(record, 0, sizeof *record);
    const AVStream* st = input.stream(stream_index);
    if (!st) return;
    const AVCodecParameters* par = st->codecpar;
    record->exist = 1;
    record->stream_index = stream_index;
    setFieldText(record->codec_name, avcodec_get_name(par->codec_id));
    record->sample_rate = par->sample_rate;
    record->channels = par->ch_layout.nb_channels;
    record->bit_rate = bitRate(input, st);
    record->sample_format = par->format;
    setFieldText(record->language, metadata(st, "language"));
    setFieldText(record->title, metadata(st, "title"));
}

void fillVideoInfo(const engine::MediaInput& input, int stream_index, MediaVideoInfo* record) {
    std::memset(record, 0, sizeof *record);
    const AVStream* st = input.stream(stream_index);
    if (!st) return;
    const AVCodecParameters* par = st->codecpar;
    record->exist = 1;
    record->stream_index = stream_index;
    setFieldText(record->codec_name, avcodec_get_name(par->codec_id));
    // A tag of 0 means the container gave none; the field then keeps the empty text left by the
    // memset.
    if (par->codec_tag) {
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
        av_fourcc_make_string(tag, par->codec_tag);
        setFieldText(record->codec_tag, tag);
    }
    const engine::SourceShape shape = engine::describeSource(input, stream_index);
    record->width = shape.displayWidth();
    record->height = shape.displayHeight();
    // What an output "as the source" is coded at: a variable-rate source's stated rate, not its average.
    const AVRational rate = shape.coding_rate;
    // An unknown rate becomes 0.0 rather than a division by a zero denominator; 30000/1001 gives
    // about 29.97.
    record->frame_rate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    record->bit_rate = bitRate(input, st);
    // Aspect of the picture as displayed (after the pixel shape and the rotation).
    AVRational dar{0, 1};
    if (record->width > 0 && record->height > 0) {
        // Works from the coded size, so the pixel shape is applied before the turn: 1440x1080 with
        // 4:3 pixels gives 5760:3240, reduced to 16:9, or 9:16 when the picture turns sideways.
        // The products are 64-bit so that large sizes do not overflow before av_reduce brings them
        // back to int.
        int64_t num = int64_t(shape.coded_width) * shape.sample_aspect.num, den = int64_t(shape.coded_height) * shape.sample_aspect.den;
        if (shape.turnsSideways()) std::swap(num, den);
        av_reduce(&dar.num, &dar.den, num, den, 1 << 20);
        record->display_aspect = av_q2d(dar);
        setFieldText(record->aspect_text, std::to_string(dar.num) + ":" + std::to_string(dar.den));
    }
    record->rotation = shape.rotation_deg;
    setFieldText(record->language, metadata(st, "language"));
    setFieldText(record->title, metadata(st, "title"));
}

}  // namespace kestrel::mediacore
