/*
 * Finds the cut times that separate a video cleanly in both decoding order and shown order. One
 * pass over the packets gives each picture its two positions; sorting by shown time then lets a
 * minimum from the back and a maximum from the front test each boundary. The lookups binary-search
 * the resulting ascending list.
 */
#include "session/export/split/copyable_piece_ends.h"

#include "engine/core/input/media_input.h"

#include <algorithm>
#include <memory>

namespace kestrel::session {
namespace {

struct Picture {
    int64_t shown_us;
    size_t decoded;  // place in decoding order
};

}  // namespace

CopyableEnds CopyableEnds::of(const QString& path) {
    CopyableEnds ends;
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path.toStdString());
    if (!input) return ends;
    const int video = input->bestVideoStream();
    if (video < 0) return ends;
    std::vector<Picture> pictures;
    engine::PacketPtr packet = engine::makePacket();
    while (input->readPacket(packet.get()) == 0) {
        // Places count only the pictures kept here, so a packet without a shown time leaves no
        // gap.
        if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE)
            pictures.push_back({input->toFileTimeUs(video, packet->pts), pictures.size()});
        av_packet_unref(packet.get());
    }
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const Picture& a, const Picture& b) { return a.shown_us < b.shown_us; });
    // An end before picture i is copyable where every picture shown before it is decoded
    // before every picture shown from it on.
    std::vector<size_t> first_decoded_after(pictures.size() + 1, SIZE_MAX);
    for (size_t i = pictures.size(); i-- > 0;)
        first_decoded_after[i] = std::min(first_decoded_after[i + 1], pictures[i].decoded);
    size_t last_decoded_before = 0;
    bool reordered = false;
    for (size_t i = 1; i < pictures.size(); ++i) {
        last_decoded_before = std::max(last_decoded_before, pictures[i - 1].decoded);
        // Decoded I P B but shown I B P gives places 0, 2, 1: the end before B passes (0 < 1), the
        // one before P fails (2 > 1).
        if (last_decoded_before < first_decoded_after[i]) ends.ends_us_.push_back(pictures[i].shown_us);
        else reordered = true;
    }
    if (!reordered) ends.ends_us_.clear();
    return ends;
}

int64_t CopyableEnds::atOrBefore(int64_t from_us, int64_t end_us) const {
    if (ends_us_.empty()) return end_us;
    auto at = std::upper_bound(ends_us_.begin(), ends_us_.end(), end_us);
    if (at != ends_us_.begin() && *std::prev(at) > from_us) return *std::prev(at);
    // The result can lie past end_us: with ends 100, 200 and a range of 100 to 150, it is 200.
    at = std::upper_bound(ends_us_.begin(), ends_us_.end(), from_us);
    return at != ends_us_.end() ? *at : end_us;
}

int64_t CopyableEnds::before(int64_t from_us, int64_t end_us) const {
    if (ends_us_.empty()) return from_us;
    // lower_bound leaves out an end equal to end_us, so the result is strictly shorter than a try
    // already over the cap.
    auto at = std::lower_bound(ends_us_.begin(), ends_us_.end(), end_us);
    return at != ends_us_.begin() && *std::prev(at) > from_us ? *std::prev(at) : from_us;
}

}  // namespace kestrel::session
