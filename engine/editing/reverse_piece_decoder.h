#pragma once
// Decodes the pieces of a reversed range ahead of the encoder, several at once: each worker has
// its own input and decoder and fills a piece's frame store while the caller codes the piece
// before it backwards. Pieces are handed out last first, in the order the caller codes them;
// at most a fixed number are decoded or waiting at a time, so memory stays bounded.
#include "engine/core/input/source_shape.h"
#include "engine/core/result_code.h"
#include "engine/editing/reverse_frame_store.h"
#include "engine/editing/upright_pictures.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::engine {
class FrameReader;
class MediaInput;
}  // namespace kestrel::engine

namespace kestrel::editing {

// The pictures of one piece, first shown first, and when each is shown in the source.
struct DecodedPiece {
    explicit DecodedPiece(int64_t store_bytes) : store(store_bytes) {}
    ReverseFrameStore store;
    std::vector<int64_t> shown_us;
    int64_t pictures_decoded = 0;
    engine::ResultCode result = engine::ResultCode::Ok;
};

class ReversePieceDecoder {
public:
    // How many pieces are decoded at once for pictures of this size: what the processors leave
    // beside the encoder, and what the decoders' own pictures may take of a fixed budget.
    static int piecesInFlight(int width, int height);

    // bounds as the caller cut the range (bounds.front() is the range's start); stopped is asked
    // between pictures.
    ReversePieceDecoder(std::vector<int64_t> bounds, int64_t store_bytes, std::function<bool()> stopped);
    ~ReversePieceDecoder();
    ReversePieceDecoder(const ReversePieceDecoder&) = delete;
    ReversePieceDecoder& operator=(const ReversePieceDecoder&) = delete;

    // Opens `workers` inputs of the file and their decoders, and starts decoding; false when one
    // does not open.
    // The pictures are made upright, or as picture_work says, by each worker.
    bool start(const std::string& path, int video, const engine::SourceShape& shape, PictureWork picture_work, int workers);
    // The next piece, last first (piece i spans bounds[i - 1] to bounds[i]); waits for it.
    // Null once stopped.
    std::unique_ptr<DecodedPiece> take(size_t piece);
    // A piece the caller is done with: its store (and the file it spills to) is filled again.
    void giveBack(std::unique_ptr<DecodedPiece> piece);

private:
    struct Worker;
    void work(Worker& worker);
    void decode(Worker& worker, size_t piece, DecodedPiece& out);
    // Whether the key frame a seek to bounds_[cut] lands on, shown at key_us, is where the
    // pieces on either side of that cut meet.
    bool keyFrameEdge(size_t cut, int64_t key_us) const;

    const std::vector<int64_t> bounds_;
    const int64_t store_bytes_;
    const std::function<bool()> stopped_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_piece_ = 0;   // the next piece a worker takes up (counting down; 0: none left)
    size_t in_flight_ = 0;    // pieces being decoded or waiting to be taken
    size_t limit_ = 1;
    std::map<size_t, std::unique_ptr<DecodedPiece>> ready_;
    std::vector<std::unique_ptr<DecodedPiece>> spare_;
    std::atomic<bool> quit_{false};
};

}  // namespace kestrel::editing
