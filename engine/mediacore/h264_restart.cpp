/*
 * Turns a key frame that is not an IDR picture into one and renumbers the pictures copied after
 * it. Each packet is split into NAL units, its slices are parsed, changed by a callback and
 * written again, and its other units pass through. restart() has to succeed before follow()
 * returns anything: it sets the modulus of frame numbers and the first entry of kept_, the map
 * from source to new numbers that follow() reads and extends. skip() reports a picture left out
 * and moves shift_ on. Once the source's own IDR picture comes, packets pass unchanged.
 */
#include "engine/mediacore/h264_restart.h"

#include <functional>
#include <optional>

namespace kestrel::mediacore {

namespace {

// The type is the low five bits of the first byte: 0x65 gives 5. The unit must not be empty, which
// units() ensures by refusing zero lengths.
bool isSlice(const uint8_t* nal) {
    const int type = nal[0] & 0x1f;
    return type == h264::kNonIdrSlice || type == h264::kIdrSlice;
}

}  // namespace

H264Restart::H264Restart(const std::vector<uint8_t>& sets, int length_size) : length_size_(length_size) {
    for (const Unit& unit : units(sets.data(), int(sets.size()))) sets_.add(unit.data, size_t(unit.size));
}

// The units point into data, so they last only as long as the caller's buffer. With 4-byte
// lengths, 00 00 00 02 41 9a gives one unit of 2 bytes at offset 4.
std::vector<H264Restart::Unit> H264Restart::units(const uint8_t* data, int size) const {
    std::vector<Unit> out;
    int at = 0;
    while (at + length_size_ <= size) {
        int64_t length = 0;
        for (int b = 0; b < length_size_; ++b) length = (length << 8) | data[at + b];
        at += length_size_;
        // One bad length voids the whole packet, so callers see no slice rather than the units
        // before it.
        if (length <= 0 || at + length > size) return {};
        out.push_back(Unit{data + at, int(length)});
        at += int(length);
    }
    return out;
}

void H264Restart::append(std::vector<uint8_t>* out, const std::vector<uint8_t>& nal) const {
    // The length is written high byte first: 300 bytes with a 4-byte prefix give 00 00 01 2c.
    for (int b = length_size_ - 1; b >= 0; --b) out->push_back(uint8_t((nal.size() >> (8 * b)) & 0xff));
    out->insert(out->end(), nal.begin(), nal.end());
}

uint32_t H264Restart::wrapped(int64_t frame_num) const {
    const int64_t max = max_frame_num_;
    // The remainder keeps the sign in C++, hence the second step: with a modulus of 16, -3 becomes
    // 13.
    return uint32_t(((frame_num % max) + max) % max);
}

bool H264Restart::canRestartAt(const uint8_t* data, int size) const {
    int slices = 0;
    for (const Unit& unit : units(data, size)) {
        if (!isSlice(unit.data)) continue;
        std::optional<h264::Slice> slice = h264::readSlice(unit.data, size_t(unit.size), sets_);
        if (!slice) return false;
        const h264::SliceHeader& h = slice->header;
        // An IDR picture must be a reference, so a picture with nal_ref_idc 0 cannot become one.
        if (h.idr() || h.kind() != h264::kI || h.field_pic || h.nal_ref_idc == 0) return false;
        ++slices;
    }
    return slices > 0;
}

std::vector<uint8_t> H264Restart::rewriteSlices(const uint8_t* data, int size,
                                                const std::function<bool(h264::Slice&)>& edit) {
    std::vector<uint8_t> out;
    bool any = false;
    for (const Unit& unit : units(data, size)) {
        if (!isSlice(unit.data)) {
            // Noted before the next slice is read, as that slice may need a parameter set from
            // this same packet.
            sets_.add(unit.data, size_t(unit.size));
            append(&out, std::vector<uint8_t>(unit.data, unit.data + unit.size));
            continue;
        }
        std::optional<h264::Slice> slice = h264::readSlice(unit.data, size_t(unit.size), sets_);
        if (!slice || !edit(*slice)) return {};
        append(&out, h264::writeSlice(*slice, sets_));
        any = true;
    }
    return any ? out : std::vector<uint8_t>{};
}

std::vector<uint8_t> H264Restart::restart(const uint8_t* data, int size) {
    bool first = true;
    std::vector<uint8_t> out = rewriteSlices(data, size, [&](h264::Slice& slice) {
        h264::SliceHeader& h = slice.header;
        if (first) {
            const h264::Pps* pps = sets_.pps(h.pps_id);
            max_frame_num_ = 1u << sets_.spsOf(*pps)->log2_max_frame_num;
            // Leading pictures skipped so far follow it in decoding order: they moved shift_ on.
            shift_ += h.frame_num;
            // Done for the first slice only, or shift_ would grow once per slice. A key frame
            // numbered 5 becomes 0, and a picture numbered 6 after it becomes 1.
            kept_[h.frame_num] = 0;
            first = false;
        }
        h.nal_type = h264::kIdrSlice;
        h.frame_num = 0;
        h.idr_pic_id = 0;
        h.no_output_of_prior_pics = false;
        h.long_term_reference = false;
        h.adaptive_marking = false;
        // An IDR slice has no list of marking commands, so the source's list goes.
        h.marking.clear();
        return true;
    });
    if (out.empty()) return {};
    restarted_ = true;
    return out;
}

void H264Restart::skip(const uint8_t* data, int size) {
    if (source_restarted_) return;
    for (const Unit& unit : units(data, size)) {
        if (!isSlice(unit.data)) continue;
        std::optional<h264::Slice> slice = h264::readSlice(unit.data, size_t(unit.size), sets_);
        if (!slice || slice->header.nal_ref_idc == 0) return;
        // Pictures after it take the number it leaves free.
        kept_.erase(slice->header.frame_num);
        // With shift_ at 5, skipping reference 6 makes it 6, so source picture 7 becomes 1.
        // Non-reference pictures returned above, as they use up no number.
        ++shift_;
        return;
    }
}

bool H264Restart::renumber(h264::Slice* slice, uint32_t new_frame_num) const {
    h264::SliceHeader& h = slice->header;
    const uint32_t own = h.frame_num;
    h.frame_num = new_frame_num;
    if (h.adaptive_marking) {
        std::vector<h264::MarkingOp> ops;
        for (h264::MarkingOp op : h.marking) {
            if (op.op == 1 || op.op == 3) {
                // It names a short-term picture by its distance: one no longer in the stream is
                // left out, any other named again from the new numbers.
                const auto target = kept_.find(wrapped(int64_t(own) - (int64_t(op.difference_of_pic_nums_minus1) + 1)));
                if (target == kept_.end()) continue;
                // With a modulus of 16, picture 9 renumbered 3 and a stored 1, the target is 7; if
                // that was kept as 2, the new distance is 1 and 0 is stored.
                op.difference_of_pic_nums_minus1 = wrapped(int64_t(new_frame_num) - target->second) - 1;
            }
            ops.push_back(op);
        }
        h.marking = std::move(ops);
    }
    for (int list = 0; list < 2; ++list) {
        if (!h.ref_list_modified[list]) continue;
        // Each change counts from the picture named before it, so the source and new predictions
        // advance together.
        uint32_t predicted_own = own, predicted_new = new_frame_num;
        for (h264::RefListChange& change : h.ref_list_changes[list]) {
            if (change.idc > 1) continue;
            const int64_t step = int64_t(change.value) + 1;
            const uint32_t target_own = wrapped(change.idc == 0 ? int64_t(predicted_own) - step : int64_t(predicted_own) + step);
            const auto target = kept_.find(target_own);
            // Unlike a marking command, a list entry cannot be dropped, so the packet is refused.
            if (target == kept_.end()) return false;
            change.idc = 0;
            // The same picture twice in a row (x264 lists a weighted reference twice) is a step
            // of a whole cycle.
            const uint32_t back = wrapped(int64_t(predicted_new) - target->second);
            // The stored value is the distance less one and cannot say zero: with a modulus of 16,
            // a distance of 0 is stored as 15.
            change.value = (back == 0 ? max_frame_num_ : back) - 1;
            predicted_own = target_own;
            predicted_new = target->second;
        }
    }
    return true;
}

void H264Restart::remember(const h264::SliceHeader& first, uint32_t new_frame_num) {
    for (const h264::MarkingOp& op : first.marking)
        if (op.op == 5) {
            // Every reference is dropped and numbering starts again at 0 in both streams.
            kept_.clear();
            shift_ = 0;
            return;
        }
    // After a wrap, a returning number overwrites its older entry.
    if (first.nal_ref_idc != 0) kept_[first.frame_num] = new_frame_num;
}

std::vector<uint8_t> H264Restart::follow(const uint8_t* data, int size) {
    if (!restarted_) return {};  // the key frame could not be made an IDR picture
    if (source_restarted_) return std::vector<uint8_t>(data, data + size);
    std::optional<h264::SliceHeader> first;
    uint32_t new_frame_num = 0;
    bool source_idr = false;
    std::vector<uint8_t> out = rewriteSlices(data, size, [&](h264::Slice& slice) {
        if (slice.header.idr()) {
            source_idr = true;
            return false;
        }
        if (!first) {
            // Copied before renumber() changes the slice, because remember() needs the source's
            // number and commands.
            first = slice.header;
            new_frame_num = wrapped(int64_t(slice.header.frame_num) - shift_);
        }
        return renumber(&slice, new_frame_num);
    });
    // Tested before the empty result, since refusing the IDR slice empties out as well.
    if (source_idr) {
        source_restarted_ = true;
        return std::vector<uint8_t>(data, data + size);
    }
    if (out.empty()) return {};
    remember(*first, new_frame_num);
    return out;
}

}  // namespace kestrel::mediacore
