#include "engine/editing/reverse_job.h"

#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/input/decodable_sound.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/coding_as_source.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/output/output_file.h"
#include "engine/core/timing/held_end.h"
#include "engine/core/timing/pictures_on_screen.h"
#include "engine/core/timing/range_edges.h"
#include "engine/editing/encode_writer.h"
#include "engine/editing/reverse_frame_store.h"
#include "engine/editing/reverse_piece_decoder.h"
#include "engine/editing/sound_reader.h"
#include "engine/editing/upright_pictures.h"

#include <algorithm>
#include <vector>

namespace kestrel::editing {

using engine::ResultCode;

namespace {

// Pieces shorter than this are merged, so an all-key-frame file is not sought frame by frame.
constexpr int64_t kMinPieceUs = 1'000'000;
// Without an index (or for sound alone) the range is cut evenly.
constexpr int64_t kPlainPieceUs = 2'000'000;

// Piece boundaries inside (start, end), from the key frames the demuxer's index knows.
std::vector<int64_t> pieceBounds(const engine::MediaInput& input, int video, int64_t start_us, int64_t end_us) {
    std::vector<int64_t> bounds{start_us};
    if (video >= 0) {
        AVStream* st = input.stream(video);
        int entries = avformat_index_get_entries_count(st);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (!e || !(e->flags & AVINDEX_KEYFRAME)) continue;
            int64_t t = input.toFileTimeUs(video, e->timestamp);
            if (t - bounds.back() >= kMinPieceUs && end_us - t >= kMinPieceUs / 2) bounds.push_back(t);
        }
    }
    // No piece shorter than half the least: one inside the last picture (a file that ends a little
    // after a whole piece) would make that picture's fields from it alone, the later one at the
    // earlier's time, outside the piece.
    if (bounds.size() == 1)
        for (int64_t t = start_us + kPlainPieceUs; end_us - t >= kMinPieceUs / 2; t += kPlainPieceUs) bounds.push_back(t);
    bounds.push_back(end_us);
    return bounds;
}

// The rate whose ticks the output's pictures are placed on: the rate the source's pictures are
// coded again at (source_shape.h), its nominal rate, the one
// the range rule measures half a picture by (nominalPictureUs in pictures_on_screen.h). A source
// whose pictures are held for different lengths sits on that finer regular grid, not on its
// average rate (a screen recording bursting at 60 a second averages 4.7): on it every mirrored
// picture keeps its time and its length.
AVRational pictureGrid(const engine::MediaInput& input, int video) {
    const AVRational rate = engine::describeSource(input, video).coding_rate;
    return rate.num > 0 && rate.den > 0 ? rate : AVRational{25, 1};
}

// The output's last picture (the one on screen at the range's start) lasts to the range's end,
// as long as it was on screen inside the range in the source. A container gives the last picture
// the usual picture length (Matroska), or the encoder's packets carry none: where it is held, it
// is coded once more a usual picture length before the end, so that it is on screen to the end
// in every container and at any rate a player samples it.
ResultCode holdLastPicture(EncodeWriter& writer, ReverseFrameStore& store, AVRational rate, int64_t last_pts,
                           int64_t length_us) {
    const int64_t end_pts = av_rescale_q(length_us, AV_TIME_BASE_Q, av_inv_q(rate));
    if (!engine::heldPastUsualLength(end_pts - last_pts, 1)) return ResultCode::Ok;
    engine::FramePtr picture = engine::makeFrame();
    if (!store.load(0, picture.get())) return ResultCode::WriteFailed;
    return writer.writeKeptVideo(picture.get(), end_pts - 1);
}

// How far the output's rate grid moves the reversed pictures, on average over the pictures
// that begin in the output's first piece (shown_us, source times). A source's pictures keep one
// phase against the grid, so the whole output's pictures move by about as much; the reversed
// sound moves with them.
int64_t gridShiftUs(const std::vector<int64_t>& shown_us, int64_t start_us, int64_t end_us, AVRational rate) {
    int64_t sum_us = 0, count = 0;
    for (const int64_t t : shown_us) {
        if (t <= start_us || t >= end_us) continue;
        const int64_t mirrored_us = end_us - t;
        const int64_t tick = av_rescale_q(mirrored_us, AV_TIME_BASE_Q, av_inv_q(rate));
        sum_us += av_rescale_q(tick, av_inv_q(rate), AV_TIME_BASE_Q) - mirrored_us;
        ++count;
    }
    return count > 0 ? sum_us / count : 0;
}

// count samples of the source's sound from from_us, turned round when reversed; those outside
// the range [keep_from_us, keep_to_us) are silence.
void readSound(SoundReader& sound, int64_t from_us, int count, int rate, int channels, int64_t keep_from_us,
               int64_t keep_to_us, bool reversed, std::vector<float>& samples) {
    samples.assign(static_cast<size_t>(count) * channels, 0.0f);
    const int64_t lead = std::clamp<int64_t>(av_rescale(keep_from_us - from_us, rate, 1000000), 0, count);
    const int64_t kept_end = std::clamp<int64_t>(av_rescale(keep_to_us - from_us, rate, 1000000), lead, count);
    if (kept_end > lead)
        sound.read(from_us + av_rescale(lead, 1000000, rate), static_cast<int>(kept_end - lead),
                   samples.data() + static_cast<size_t>(lead) * channels);
    if (!reversed) return;
    for (int a = 0, b = count - 1; a < b; ++a, --b)
        std::swap_ranges(samples.begin() + static_cast<long>(a) * channels,
                         samples.begin() + static_cast<long>(a + 1) * channels,
                         samples.begin() + static_cast<long>(b) * channels);
}

}  // namespace

engine::OutputCoding ReverseJob::decideCoding(const engine::MediaInput& input, int video, const engine::SourceShape& shape,
                                              const EncodeWriter& writer, bool with_sound) const {
    const engine::SourceCoding source = engine::describeCoding(input, video, settings_.keep_source_coding);
    engine::CodingAsk ask;
    // "Original" codes the source's codec again as itself where the engine does so and the
    // container holds it; other codecs are written as a player shows them, in the writer's codec.
    ask.source_codec = settings_.keep_source_coding && engine::codedAsSource(source.codec) && writer.accepts(source.codec);
    // Turned or mirrored pictures move their lines; so does scaling to square pixels, which
    // only a picture coded as its source is spared.
    ask.lines_kept = shape.rotation_deg == 0 && !shape.mirrored && (ask.source_codec || shape.hasSquarePixels());
    ask.reversed = true;
    ask.codec = writer.videoCodec();
    // The quality's rate, in the source's coding as in any other.
    ask.bit_rate = int64_t(settings_.video_kbps) * 1000;
    if (with_sound) {
        const AVCodecID sound = input.stream(input.bestAudioStream())->codecpar->codec_id;
        if (writer.accepts(sound)) ask.source_sound_codec = sound;
    }
    return engine::decideOutputCoding(source, ask);
}

ResultCode ReverseJob::run() {
    const ReverseSettings& s = settings_;
    if (s.input_path.empty() || s.output_path.empty()) return ResultCode::BadArgument;
    if (s.start_us == s.end_us && s.start_us != 0) return ResultCode::EmptyRange;
    if (s.start_us < 0 || (s.end_us != 0 && s.end_us < s.start_us) || s.audio_mode < 0 || s.audio_mode > 2)
        return ResultCode::BadArgument;
    // The temporary file is made only for an input that opens: a refused input leaves nothing.
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(s.input_path);
    if (!input) return ResultCode::OpenFailed;
    engine::OutputFile file;
    if (ResultCode rc = file.prepare(s.output_path); rc != ResultCode::Ok) return rc;
    ResultCode rc = render(*input, file.temporaryPath());
    if (rc != ResultCode::Ok) return rc;
    if (stopRequested()) return ResultCode::Stopped;
    rc = file.commit();
    if (rc == ResultCode::Ok) progress_.store(100.0);
    return rc;
}

ResultCode ReverseJob::render(engine::MediaInput& opened, const std::string& write_path) {
    const ReverseSettings& s = settings_;
    engine::MediaInput* input = &opened;
    int64_t start_us = s.start_us;
    // A range to the end runs to the length the window shows (range_edges.h).
    const int64_t file_length_us = engine::shownLengthUs(*input);
    int64_t end_us = (s.end_us == 0 && s.start_us == 0) ? file_length_us : std::min(s.end_us, file_length_us);
    if (end_us <= start_us) return ResultCode::EmptyRange;
    // The pictures a range holds are those every engine takes for it (range_edges.h): its
    // edges placed on the source's pictures.
    const engine::RangeEdges edges = engine::pictureEdges(*input, start_us, end_us < file_length_us ? end_us : 0);
    start_us = edges.start_us;
    if (edges.end_us > 0) end_us = edges.end_us;
    if (end_us <= start_us) return ResultCode::EmptyRange;

    bool audio_only = engine::isAudioOnlyName(s.output_path);
    int video = audio_only || input->isStillPicture() ? -1 : input->bestVideoStream();
    bool want_sound = s.audio_mode != 0 && input->bestAudioStream() >= 0;
    if (video < 0 && !want_sound) return ResultCode::NoStream;
    // Sound alone and none of it decodes: not a reversed silence.
    if (video < 0 && !engine::soundDecodes(*input, input->bestAudioStream())) return ResultCode::DecodeFailed;

    EncodeWriter writer;
    if (ResultCode rc = writer.open(write_path, s.output_path); rc != ResultCode::Ok) return rc;
    AVRational rate{25, 1};
    // Written as a player shows the source (turned and in square pixels), or coded as the source.
    const engine::SourceShape shape = video >= 0 ? engine::describeSource(*input, video) : engine::SourceShape{};
    const engine::OutputCoding coding =
        video >= 0 ? decideCoding(*input, video, shape, writer, want_sound) : engine::OutputCoding{};
    PictureWork work{.stored_shape = coding.width > 0,
                           .deinterlace = coding.deinterlace,
                           .picture_a_field = coding.picture_a_field,
                           .stated_fields = video >= 0 ? engine::describePictureCoding(*input, video).field_order
                                                       : AV_FIELD_UNKNOWN};
    if (video >= 0) engine::takeStreamColours(input->stream(video)->codecpar, &work.stated_colours);
    // Coded as the source in a codec that holds its colours (OutputCoding::keeps_colours).
    work.keeps_colours = coding.keeps_colours;
    UprightPictures upright(shape, work);
    // The output ends on the picture on screen at the range's start: held there, it is coded
    // without B-frames, or the file's video would end where the picture coded last is shown,
    // before the hold ends.
    const bool ends_held = video >= 0 && engine::rangeStartsInsideAHold(*input, video, start_us, end_us);
    if (video >= 0) {
        // Coded as the source: at a rate its codec stores (decided from the source's own).
        rate = coding.as_source && coding.frame_rate.num > 0 ? coding.frame_rate : pictureGrid(*input, video);
        writer.codeAs(coding, input->stream(video)->codecpar->format);
        // The pictures are the source's own YUV (shown as SDR where it is HDR and not coded as itself).
        engine::VideoSettings shown_as;
        shown_as.keep_source_colours = work.keeps_colours;
        engine::VideoSourceParams source_colours = work.stated_colours;
        source_colours.pixel_format = input->stream(video)->codecpar->format;
        writer.statesSourceColours(engine::shownSource(source_colours, shown_as));
        // Memory stays flat with the length only if the encoder, too, holds few pictures.
        writer.holdFewPictures();
        if (ends_held) writer.codeInShownOrder();
        if (ResultCode rc = writer.addVideo(false, upright.width(), upright.height(), rate, int64_t(s.video_kbps) * 1000,
                                            s.threads, work.stored_shape ? coding.sample_aspect : AVRational{1, 1});
            rc != ResultCode::Ok)
            return rc;
    }
    std::unique_ptr<SoundReader> sound;
    if (want_sound) {
        const AVCodecParameters* par = input->stream(input->bestAudioStream())->codecpar;
        // Sound coded as the source's keeps its rate too, unless one was asked.
        const int64_t bit_rate = s.audio_kbps > 0                                          ? int64_t(s.audio_kbps) * 1000
                                 : coding.sound_codec != AV_CODEC_ID_NONE && par->bit_rate > 0 ? par->bit_rate
                                                                                               : 128000;
        if (ResultCode rc = writer.addAudio(par->sample_rate, std::min(2, par->ch_layout.nb_channels), bit_rate,
                                            coding.sound_codec);
            rc != ResultCode::Ok)
            return rc;
        sound = SoundReader::open(s.input_path, writer.sampleRate(), writer.channels());
        if (!sound) return ResultCode::DecodeFailed;
    }
    if (ResultCode rc = writer.begin(); rc != ResultCode::Ok) return rc;

    std::vector<int64_t> bounds = pieceBounds(*input, video, start_us, end_us);
    // Pieces decode ahead on workers of their own while the one before is coded; each piece
    // in hand keeps its share of the memory cache.
    const int decoders = video >= 0 ? ReversePieceDecoder::piecesInFlight(shape.coded_width, shape.coded_height) : 0;
    const int64_t store_bytes = std::max<int64_t>(1, s.cache_mb) * 1024 * 1024 / (decoders + 1);
    std::unique_ptr<ReversePieceDecoder> pieces;
    if (video >= 0) {
        pieces = std::make_unique<ReversePieceDecoder>(bounds, store_bytes, [this] { return stopRequested(); });
        if (!pieces->start(s.input_path, video, shape, work, decoders)) return ResultCode::DecodeFailed;
    }
    std::unique_ptr<DecodedPiece> decoded;
    engine::FramePtr frame = engine::makeFrame();
    std::vector<float> samples;
    // The source shows a picture until the next: the first picture of the piece reversed last,
    // or the range's end. Mirrored, a picture shown [t, next) is shown from end - next on.
    int64_t next_shown_us = end_us;
    int64_t last_pts = -1;
    int64_t samples_out = 0;
    int64_t sound_shift_us = 0;
    int64_t pictures_decoded = 0;
    const int64_t length_us = end_us - start_us;
    for (size_t piece = bounds.size() - 1; piece > 0; --piece) {
        int64_t piece_start = bounds[piece - 1], piece_end = bounds[piece];
        // The piece's sound is read (and turned round) at once, then coded a share at a time
        // between its pictures: coded whole between two pieces it left the picture coder's
        // threads without work for that long.
        int sound_count = 0, sound_written = 0;
        auto writeSoundUpTo = [&](int upto) {
            const int n = upto - sound_written;
            if (n <= 0) return ResultCode::Ok;
            const ResultCode rc = writer.writeAudio(samples.data() + static_cast<size_t>(sound_written) * writer.channels(), n);
            sound_written = upto;
            return rc;
        };
        if (pieces) {
            if (decoded) pieces->giveBack(std::move(decoded));
            decoded = pieces->take(piece);
            if (!decoded) return ResultCode::Stopped;
            if (decoded->result != ResultCode::Ok) return decoded->result;
            pictures_decoded += decoded->pictures_decoded;
            if (piece == bounds.size() - 1) sound_shift_us = gridShiftUs(decoded->shown_us, start_us, end_us, rate);
        }
        if (sound) {
            // The output span of this piece, in samples of the output time line.
            int64_t out_from = av_rescale(end_us - piece_end, writer.sampleRate(), 1000000);
            int64_t out_to = av_rescale(end_us - piece_start, writer.sampleRate(), 1000000);
            sound_count = static_cast<int>(std::max<int64_t>(0, out_to - std::max(out_from, samples_out)));
            // Reversed, the sound is placed as its pictures are: moved as far as the grid moves
            // them, with silence where that takes it past the range.
            if (s.audio_mode == 2)
                readSound(*sound, end_us + sound_shift_us - av_rescale(out_to, 1000000, writer.sampleRate()),
                          sound_count, writer.sampleRate(), writer.channels(), start_us, end_us, true, samples);
            else
                readSound(*sound, start_us + av_rescale(samples_out, 1000000, writer.sampleRate()), sound_count,
                          writer.sampleRate(), writer.channels(), start_us, end_us, false, samples);
        }
        if (decoded) {
            ReverseFrameStore& store = decoded->store;
            const std::vector<int64_t>& shown_us = decoded->shown_us;  // when each stored picture is shown in the source
            const int count = store.count();
            for (int i = count - 1; i >= 0; --i) {
                if (stopRequested()) return ResultCode::Stopped;
                if (!store.load(i, frame.get())) return ResultCode::WriteFailed;
                const int64_t shown_from_us = end_us - next_shown_us;
                next_shown_us = shown_us[size_t(i)];
                const int64_t pts = std::max(last_pts + 1, av_rescale_q(shown_from_us, AV_TIME_BASE_Q, av_inv_q(rate)));
                last_pts = pts;
                if (ResultCode rc = writer.writeKeptVideo(frame.get(), pts); rc != ResultCode::Ok) return rc;
                if (ResultCode rc = writeSoundUpTo(static_cast<int>(int64_t(sound_count) * (count - i) / count));
                    rc != ResultCode::Ok)
                    return rc;
            }
        }
        if (ResultCode rc = writeSoundUpTo(sound_count); rc != ResultCode::Ok) return rc;
        samples_out += sound_count;
        double done = double(end_us - piece_start) / double(length_us);
        setProgress(done);
        progress_.store(std::min(99.9, done * 100.0), std::memory_order_relaxed);
    }
    if (stopRequested()) return ResultCode::Stopped;
    // A stream whose every picture is damaged would otherwise be written as a file without one.
    if (pieces && pictures_decoded == 0) {
        picture_unreadable_.store(true, std::memory_order_relaxed);
        return ResultCode::DecodeFailed;
    }
    // The range's first picture, written last, is still kept by the first piece's store.
    if (ends_held && decoded && decoded->store.count() > 0 && last_pts >= 0)
        if (ResultCode rc = holdLastPicture(writer, decoded->store, rate, last_pts, length_us); rc != ResultCode::Ok)
            return rc;
    return writer.finish();
}

}  // namespace kestrel::editing
