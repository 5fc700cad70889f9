/*
 * Reads the fields of H.264 parameter sets that a slice header depends on, takes slice headers
 * apart and writes them back in front of the same slice data. ParameterSets::add() has to see the
 * SPS and PPS first, since readSlice() and writeSlice() follow the slice's PPS id to its SPS to
 * know the header's layout. Both then run headerAfterPps() over a SliceHeader, with Reading or
 * Writing as its Io. Reads are not checked field by field: the overrun flag is tested at the end.
 */
#include "engine/mediacore/h264_headers.h"

#include "engine/mediacore/h264_bits.h"

namespace kestrel::mediacore::h264 {

namespace {

// Steps over a list whose length depends on its values: once next is 0 no more deltas are stored,
// and reading on would eat the fields after it. A first delta of -8 gives (8 - 8 + 256) % 256 = 0,
// so that list takes a single code.
void skipScalingList(BitReader& r, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// Profiles whose SPS carries chroma format, bit depth and scaling list fields; a wrong answer here
// would shift every field read after the SPS id.
bool highProfile(int profile) {
    for (int p : {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135})
        if (profile == p) return true;
    return false;
}

// One description of the slice header's syntax after pic_parameter_set_id, run either to read
// the fields or to write them, so that the two can never disagree.
struct Reading {
    BitReader& r;
    static constexpr bool kReading = true;
    void u(uint32_t& v, int n) { v = r.bits(n); }
    void flag(bool& v) { v = r.flag(); }
    void ue(uint32_t& v) { v = r.ue(); }
    void se(int32_t& v) { v = r.se(); }
};
struct Writing {
    BitWriter& w;
    static constexpr bool kReading = false;
    void u(uint32_t& v, int n) { w.bits(v, n); }
    void flag(bool& v) { w.flag(v); }
    void ue(uint32_t& v) { w.ue(v); }
    void se(int32_t& v) { w.se(v); }
};

// Commands that reorder one reference list. The closing code 3 is not kept in the vector, so
// writing adds it again.
template <class Io>
void refListChanges(Io& io, bool& modified, std::vector<RefListChange>& changes) {
    io.flag(modified);
    if (!modified) return;
    if constexpr (Io::kReading) {
        changes.clear();
        // Reads past the end give idc 0, never the closing 3, so on a truncated header it is this
        // count that ends the loop; readSlice() then drops the slice for its overrun.
        for (int guard = 0; guard < 64; ++guard) {
            RefListChange c;
            io.ue(c.idc);
            if (c.idc == 3) break;
            if (c.idc <= 2) io.ue(c.value);
            changes.push_back(c);
        }
    } else {
        for (RefListChange& c : changes) {
            io.ue(c.idc);
            if (c.idc <= 2) io.ue(c.value);
        }
        uint32_t end = 3;
        io.ue(end);
    }
}

template <class Io>
void weightTable(Io& io, SliceHeader& h, int list, bool chroma) {
    const size_t count = h.num_ref_idx_active_minus1[list] + 1;
    // Writing goes by the size of the vector and not by count, so code that changes the number of
    // active references has to resize the weights too.
    if constexpr (Io::kReading) h.weights[list].assign(count, Weight{});
    for (Weight& w : h.weights[list]) {
        io.flag(w.luma);
        if (w.luma) {
            io.se(w.luma_weight);
            io.se(w.luma_offset);
        }
        if (!chroma) continue;
        io.flag(w.chroma);
        if (w.chroma)
            for (int c = 0; c < 2; ++c) {
                io.se(w.chroma_weight[c]);
                io.se(w.chroma_offset[c]);
            }
    }
}

template <class Io>
void marking(Io& io, SliceHeader& h) {
    // An IDR picture has two flags in place of the marking commands, so changing nal_type between
    // reading and writing also changes which of these fields are written.
    if (h.idr()) {
        io.flag(h.no_output_of_prior_pics);
        io.flag(h.long_term_reference);
        return;
    }
    io.flag(h.adaptive_marking);
    if (!h.adaptive_marking) return;
    auto operands = [&](MarkingOp& m) {
        if (m.op == 1 || m.op == 3) io.ue(m.difference_of_pic_nums_minus1);
        if (m.op == 2) io.ue(m.long_term_pic_num);
        if (m.op == 3 || m.op == 6) io.ue(m.long_term_frame_idx);
        if (m.op == 4) io.ue(m.max_long_term_frame_idx_plus1);
    };
    if constexpr (Io::kReading) {
        h.marking.clear();
        for (int guard = 0; guard < 64; ++guard) {
            MarkingOp m;
            io.ue(m.op);
            if (m.op == 0) break;
            operands(m);
            h.marking.push_back(m);
        }
    } else {
        for (MarkingOp& m : h.marking) {
            io.ue(m.op);
            operands(m);
        }
        uint32_t end = 0;
        io.ue(end);
    }
}

// Whether a field is present depends on the sets or on fields before it, so the order of the
// statements is the format itself. nal_ref_idc, nal_type and slice_type must be set in h
// beforehand.
template <class Io>
void headerAfterPps(Io& io, SliceHeader& h, const Sps& sps, const Pps& pps) {
    const int kind = h.kind();
    if (sps.separate_colour_plane) io.u(h.colour_plane_id, 2);
    io.u(h.frame_num, sps.log2_max_frame_num);
    if (!sps.frame_mbs_only) {
        io.flag(h.field_pic);
        if (h.field_pic) io.flag(h.bottom_field);
    }
    if (h.idr()) io.ue(h.idr_pic_id);
    if (sps.poc_type == 0) {
        io.u(h.poc_lsb, sps.log2_max_poc_lsb);
        if (pps.bottom_field_pic_order_present && !h.field_pic) io.se(h.delta_poc_bottom);
    }
    if (sps.poc_type == 1 && !sps.delta_pic_order_always_zero) {
        io.se(h.delta_poc[0]);
        if (pps.bottom_field_pic_order_present && !h.field_pic) io.se(h.delta_poc[1]);
    }
    if (pps.redundant_pic_cnt_present) io.ue(h.redundant_pic_cnt);
    if (kind == kB) io.flag(h.direct_spatial_mv_pred);
    // The PPS counts hold unless the header overrides them, so they go in before the override is
    // read. Pps keeps them plus one, hence the subtraction.
    if constexpr (Io::kReading) {
        h.num_ref_idx_active_minus1[0] = uint32_t(pps.num_ref_idx_default[0] - 1);
        h.num_ref_idx_active_minus1[1] = uint32_t(pps.num_ref_idx_default[1] - 1);
    }
    if (kind == kP || kind == kSP || kind == kB) {
        io.flag(h.override_ref_count);
        if (h.override_ref_count) {
            io.ue(h.num_ref_idx_active_minus1[0]);
            if (kind == kB) io.ue(h.num_ref_idx_active_minus1[1]);
        }
    }
    if (kind != kI && kind != kSI) refListChanges(io, h.ref_list_modified[0], h.ref_list_changes[0]);
    if (kind == kB) refListChanges(io, h.ref_list_modified[1], h.ref_list_changes[1]);
    if ((pps.weighted_pred && (kind == kP || kind == kSP)) || (pps.weighted_bipred_idc == 1 && kind == kB)) {
        const bool chroma = sps.chromaArrayType() != 0;
        io.ue(h.luma_log2_weight_denom);
        if (chroma) io.ue(h.chroma_log2_weight_denom);
        weightTable(io, h, 0, chroma);
        if (kind == kB) weightTable(io, h, 1, chroma);
    }
    // Raising nal_ref_idc from 0 before writing makes the marking syntax appear, and clearing it
    // takes the syntax out.
    if (h.nal_ref_idc != 0) marking(io, h);
    if (pps.cabac && kind != kI && kind != kSI) io.ue(h.cabac_init_idc);
    io.se(h.slice_qp_delta);
    if (kind == kSP || kind == kSI) {
        if (kind == kSP) io.flag(h.sp_for_switch);
        io.se(h.slice_qs_delta);
    }
    if (pps.deblocking_control_present) {
        io.ue(h.disable_deblocking);
        if (h.disable_deblocking != 1) {
            io.se(h.alpha_offset_div2);
            io.se(h.beta_offset_div2);
        }
    }
}

}  // namespace

std::optional<Sps> readSps(const std::vector<uint8_t>& unit) {
    if (unit.size() < 4 || (unit[0] & 0x1f) != kSps) return std::nullopt;
    BitReader r(unit.data() + 1, unit.size() - 1);
    Sps sps;
    const int profile = int(r.bits(8));
    r.bits(16);  // constraint flags, level
    sps.id = int(r.ue());
    if (highProfile(profile)) {
        sps.chroma_format_idc = int(r.ue());
        if (sps.chroma_format_idc == 3) sps.separate_colour_plane = r.flag();
        r.ue();  // bit depths
        r.ue();
        r.flag();
        if (r.flag())
            for (int i = 0; i < (sps.chroma_format_idc != 3 ? 8 : 12); ++i)
                if (r.flag()) skipScalingList(r, i < 6 ? 16 : 64);
    }
    // Stored less 4: a code of 0 means that frame_num takes 4 bits and wraps at 16.
    sps.log2_max_frame_num = int(r.ue()) + 4;
    sps.poc_type = int(r.ue());
    if (sps.poc_type == 0) {
        sps.log2_max_poc_lsb = int(r.ue()) + 4;
    } else if (sps.poc_type == 1) {
        sps.delta_pic_order_always_zero = r.flag();
        r.se();
        r.se();
        // Bounded before the loop, as a damaged set could otherwise ask for billions of reads.
        const uint32_t cycle = r.ue();
        if (cycle > 255) return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i) r.se();
    }
    r.ue();    // max_num_ref_frames
    r.flag();  // gaps_in_frame_num_value_allowed_flag
    r.ue();    // width and height in macroblocks
    r.ue();
    sps.frame_mbs_only = r.flag();
    if (r.overrun() || sps.id > 31 || sps.log2_max_frame_num > 16 || sps.poc_type > 2 || sps.log2_max_poc_lsb > 16)
        return std::nullopt;
    return sps;
}

std::optional<Pps> readPps(const std::vector<uint8_t>& unit) {
    if (unit.size() < 2 || (unit[0] & 0x1f) != kPps) return std::nullopt;
    BitReader r(unit.data() + 1, unit.size() - 1);
    Pps pps;
    pps.id = int(r.ue());
    pps.sps_id = int(r.ue());
    pps.cabac = r.flag();
    pps.bottom_field_pic_order_present = r.flag();
    // Any other value puts slice group fields before the reference counts, which would then be
    // misread.
    if (r.ue() != 0) return std::nullopt;  // slice groups
    pps.num_ref_idx_default[0] = int(r.ue()) + 1;
    pps.num_ref_idx_default[1] = int(r.ue()) + 1;
    pps.weighted_pred = r.flag();
    pps.weighted_bipred_idc = int(r.bits(2));
    r.se();  // pic_init_qp, pic_init_qs, chroma_qp_index_offset
    r.se();
    r.se();
    pps.deblocking_control_present = r.flag();
    r.flag();  // constrained_intra_pred
    pps.redundant_pic_cnt_present = r.flag();
    if (r.overrun() || pps.id > 255 || pps.sps_id > 31) return std::nullopt;
    return pps;
}

// A set sent again under the same id replaces the earlier one; one that cannot be read leaves the
// stored set in place.
bool ParameterSets::add(const uint8_t* nal, size_t size) {
    if (size < 1) return false;
    const int type = nal[0] & 0x1f;
    if (type != kSps && type != kPps) return true;
    const std::vector<uint8_t> unit = unescaped(nal, size);
    if (type == kSps) {
        std::optional<Sps> sps = readSps(unit);
        if (sps) sps_[sps->id] = *sps;
        return sps.has_value();
    }
    std::optional<Pps> pps = readPps(unit);
    if (pps) pps_[pps->id] = *pps;
    return pps.has_value();
}

const Pps* ParameterSets::pps(uint32_t id) const {
    auto it = pps_.find(int(id));
    return it == pps_.end() ? nullptr : &it->second;
}

// The SPS is looked up at each use and not when the PPS arrives, so the two may come in either
// order.
const Sps* ParameterSets::spsOf(const Pps& pps) const {
    auto it = sps_.find(pps.sps_id);
    return it == sps_.end() ? nullptr : &it->second;
}

std::optional<Slice> readSlice(const uint8_t* nal, size_t size, const ParameterSets& sets) {
    if (size < 2) return std::nullopt;
    Slice slice;
    slice.payload = unescaped(nal, size);
    SliceHeader& h = slice.header;
    h.nal_ref_idc = (slice.payload[0] >> 5) & 3;
    h.nal_type = slice.payload[0] & 0x1f;
    if (h.nal_type != kNonIdrSlice && h.nal_type != kIdrSlice) return std::nullopt;
    BitReader r(slice.payload.data() + 1, slice.payload.size() - 1);
    h.first_mb = r.ue();
    h.slice_type = r.ue();
    h.pps_id = r.ue();
    const Pps* pps = sets.pps(h.pps_id);
    const Sps* sps = pps ? sets.spsOf(*pps) : nullptr;
    if (!sps || h.slice_type > 9) return std::nullopt;
    Reading io{r};
    headerAfterPps(io, h, *sps, *pps);
    if (pps->cabac)
        while (!r.byteAligned() && !r.overrun()) r.bits(1);  // cabac_alignment_one_bit
    if (r.overrun()) return std::nullopt;
    // The reader began after the NAL header byte, so 8 bits are added to make this a position in
    // payload: a header ending at reader bit 21 gives 29.
    slice.data_bit = 8 + r.position();
    return slice;
}

std::vector<uint8_t> writeSlice(const Slice& slice, const ParameterSets& sets) {
    SliceHeader h = slice.header;
    const Pps* pps = sets.pps(h.pps_id);
    const Sps* sps = pps ? sets.spsOf(*pps) : nullptr;
    if (!sps) return {};
    BitWriter w;
    w.bits(uint32_t((h.nal_ref_idc << 5) | h.nal_type), 8);
    w.ue(h.first_mb);
    w.ue(h.slice_type);
    w.ue(h.pps_id);
    Writing io{w};
    headerAfterPps(io, h, *sps, *pps);
    if (pps->cabac) {
        while (!w.byteAligned()) w.bits(1, 1);
        // Both sides are on a byte boundary here, so the data is copied in whole bytes whatever
        // length the new header has.
        w.copy(slice.payload.data(), slice.data_bit, slice.payload.size() * 8);
    } else {
        // The data runs up to its stop bit; the bits after it only pad the unit to a byte.
        size_t end = slice.payload.size() * 8;
        while (end > slice.data_bit && !((slice.payload[(end - 1) / 8] >> (7 - (end - 1) % 8)) & 1u)) --end;
        // With a last byte of 10101000 the loop stops after the fifth bit, and this step leaves
        // 1010 to copy. Where no bit is set, end has come down to data_bit and nothing is copied.
        if (end > slice.data_bit) --end;  // the stop bit itself
        w.copy(slice.payload.data(), slice.data_bit, end);
        // A header of another length moves the end of the data within its byte, so the stop bit
        // and padding are made anew.
        w.bits(1, 1);
        while (!w.byteAligned()) w.bits(0, 1);
    }
    // Escaping comes last, because shifted data can hold 00 00 01 where the source's bytes did
    // not.
    return escaped(w.bytes());
}

}  // namespace kestrel::mediacore::h264
