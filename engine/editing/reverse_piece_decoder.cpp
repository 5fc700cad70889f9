#include "engine/editing/reverse_piece_decoder.h"

#include "engine/core/input/frame_reader.h"
#include "engine/core/input/media_input.h"
#include "engine/core/timing/pictures_on_screen.h"
#include "engine/editing/upright_pictures.h"

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <chrono>

namespace kestrel::editing {

using engine::ResultCode;

namespace {

// What the decoders' own pictures (references and the few in the works) may take together.
constexpr int64_t kDecodersBudgetBytes = 96LL * 1024 * 1024;
// Pictures a two-thread decoder holds at a time, about.
constexpr int64_t kPicturesPerDecoder = 8;
constexpr int kMostDecoders = 4;

}  // namespace

struct ReversePieceDecoder::Worker {
    Worker(const engine::SourceShape& shape, PictureWork work) : upright(shape, work) {}
    std::unique_ptr<engine::MediaInput> input;
    std::unique_ptr<engine::FrameReader> reader;
    UprightPictures upright;
    engine::FramePtr frame = engine::makeFrame();
};

int ReversePieceDecoder::piecesInFlight(int width, int height) {
    // The encoder keeps most processors busy; a decoder for every three keeps it fed, and with
    // few processors one decoder still works beside it.
    const int by_cores = std::clamp(av_cpu_count() / 3, 1, kMostDecoders);
    const int64_t picture_bytes = std::max<int64_t>(1, int64_t(width) * height * 3 / 2);  // 8-bit 4:2:0
    const int64_t by_memory = kDecodersBudgetBytes / (kPicturesPerDecoder * picture_bytes);
    return static_cast<int>(std::clamp<int64_t>(by_memory, 1, by_cores));
}

ReversePieceDecoder::ReversePieceDecoder(std::vector<int64_t> bounds, int64_t store_bytes, std::function<bool()> stopped)
    : bounds_(std::move(bounds)), store_bytes_(store_bytes), stopped_(std::move(stopped)) {}

ReversePieceDecoder::~ReversePieceDecoder() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool ReversePieceDecoder::start(const std::string& path, int video, const engine::SourceShape& shape,
                                PictureWork picture_work, int workers) {
    for (int i = 0; i < std::max(1, workers); ++i) {
        auto worker = std::make_unique<Worker>(shape, picture_work);
        worker->input = engine::MediaInput::open(path);
        if (!worker->input) return false;
        // One decoder alone gets two threads: on a busy machine they keep its share of the
        // processors up beside the encoder's threads. Several (a piece each decodes from its
        // own key frame) keep up with one thread each, and hold fewer pictures.
        worker->reader = engine::FrameReader::open(*worker->input, video, nullptr, engine::PictureBuffers::FfmpegPools,
                                                   workers > 1 ? engine::DecoderThreads::One : engine::DecoderThreads::Two);
        if (!worker->reader) return false;
        workers_.push_back(std::move(worker));
    }
    limit_ = workers_.size();
    next_piece_ = bounds_.size() - 1;
    for (auto& worker : workers_) threads_.emplace_back([this, w = worker.get()] { work(*w); });
    return true;
}

std::unique_ptr<DecodedPiece> ReversePieceDecoder::take(size_t piece) {
    std::unique_lock lock(mutex_);
    // The workers see a stop between pictures; waiting in short steps sees one that comes
    // while they are all idle.
    while (ready_.find(piece) == ready_.end()) {
        if (stopped_()) return nullptr;
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
    std::unique_ptr<DecodedPiece> out = std::move(ready_[piece]);
    ready_.erase(piece);
    --in_flight_;
    lock.unlock();
    changed_.notify_all();
    return out;
}

void ReversePieceDecoder::giveBack(std::unique_ptr<DecodedPiece> piece) {
    piece->store.clear();
    piece->shown_us.clear();
    piece->pictures_decoded = 0;
    piece->result = ResultCode::Ok;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(piece));
}

void ReversePieceDecoder::work(Worker& worker) {
    for (;;) {
        size_t piece = 0;
        std::unique_ptr<DecodedPiece> out;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || next_piece_ == 0 || in_flight_ < limit_; });
            if (quit_ || next_piece_ == 0) return;
            piece = next_piece_--;
            ++in_flight_;
            if (!spare_.empty()) {
                out = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!out) out = std::make_unique<DecodedPiece>(store_bytes_);
        decode(worker, piece, *out);
        {
            std::lock_guard lock(mutex_);
            ready_[piece] = std::move(out);
        }
        changed_.notify_all();
    }
}

bool ReversePieceDecoder::keyFrameEdge(size_t cut, int64_t key_us) const {
    // Past the next cut the pieces' edges could cross; before this one, a piece could start
    // where the piece before starts.
    return cut > 0 && cut + 1 < bounds_.size() && key_us != AV_NOPTS_VALUE && key_us >= bounds_[cut] &&
           key_us < bounds_[cut + 1];
}

void ReversePieceDecoder::decode(Worker& worker, size_t piece, DecodedPiece& out) {
    const int64_t start_us = bounds_.front();
    engine::FrameReader& reader = *worker.reader;
    AVFrame* frame = worker.frame.get();
    engine::RangeStartPictures range_start(start_us);
    // A cut taken from the index lies before its key frame's time where the index holds decoding
    // times (MP4): a seek back to a key frame shown at or before the cut decodes the whole group
    // before it again. Each piece starts at the key frame of its cut instead, and the pictures
    // shown before that key frame go with the piece before, whose decoder reaches them anyway.
    // Both ask the same deterministic seek, so no picture is held twice or lost.
    int64_t piece_end = bounds_[piece];
    if (const int64_t key_us = worker.input->seekToKeyFrameFromUs(piece_end); keyFrameEdge(piece, key_us))
        piece_end = key_us;
    int64_t piece_start = bounds_[piece - 1];
    const int64_t key_us = reader.seekToKeyFrameFromUs(piece_start);
    if (keyFrameEdge(piece - 1, key_us)) {
        piece_start = key_us;
    } else if (!reader.seekUs(piece_start)) {
        out.result = ResultCode::DecodeFailed;
        return;
    }
    // A picture made with its neighbours (deinterlaced) is made with the frames on either side
    // of the piece too; only those inside it are kept.
    const bool neighbours = worker.upright.usesNeighbours();
    auto keep = [&](const AVFrame* picture, int64_t t) {
        if (t >= piece_end) return true;
        // A seek may land well before the piece (streams without an index): pictures before it
        // belong to the piece before. Only the range's first piece keeps the one picture on
        // screen at its start, when the range starts inside its showing (pictures_on_screen.h).
        if (piece_start != start_us) {
            if (t < piece_start) return true;
        } else {
            const engine::RangeStartPictures::Shown shown = range_start.take(t);
            if (shown == engine::RangeStartPictures::Shown::Before || shown == engine::RangeStartPictures::Shown::First) {
                out.store.clear();
                out.shown_us.clear();
            }
        }
        out.shown_us.push_back(t);
        return out.store.append(picture);
    };
    for (;;) {
        if (quit_.load(std::memory_order_relaxed) || stopped_()) {
            out.result = ResultCode::Stopped;
            return;
        }
        const int rc = reader.next(frame);
        if (rc < 0) {
            out.result = rc == engine::MediaInput::kEndsEarly ? ResultCode::SourceCutShort : ResultCode::DecodeFailed;
            return;
        }
        if (rc == 0) break;
        ++out.pictures_decoded;
        const int64_t t = reader.frameTimeUs(frame);
        const bool past_end = t >= piece_end;
        if (past_end && !neighbours) break;
        if (!neighbours && piece_start != start_us && t < piece_start) continue;
        if (!worker.upright.put(frame, t, keep)) {
            out.result = ResultCode::WriteFailed;
            return;
        }
        if (past_end) break;
    }
    if (!worker.upright.finish(keep)) {
        out.result = ResultCode::WriteFailed;
        return;
    }
    av_frame_unref(frame);
}

}  // namespace kestrel::editing
