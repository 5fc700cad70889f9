#pragma once
// The parts of H.264 sequence and picture parameter sets a slice header depends on, and slice
// headers read into their fields and written back bit for bit. Enough to renumber, re-mark and
// restart copied pictures where a cut splices them after pictures coded again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kestrel::mediacore::h264 {

enum NalType : int { kNonIdrSlice = 1, kIdrSlice = 5, kSps = 7, kPps = 8 };
enum SliceType : int { kP = 0, kB = 1, kI = 2, kSP = 3, kSI = 4 };

struct Sps {
    int id = 0;
    int chroma_format_idc = 1;
    bool separate_colour_plane = false;
    int log2_max_frame_num = 4;
    int poc_type = 0;
    int log2_max_poc_lsb = 4;
    bool delta_pic_order_always_zero = false;
    bool frame_mbs_only = true;
    int chromaArrayType() const { return separate_colour_plane ? 0 : chroma_format_idc; }
};

struct Pps {
    int id = 0;
    int sps_id = 0;
    bool cabac = false;
    bool bottom_field_pic_order_present = false;
    int num_ref_idx_default[2] = {1, 1};
    bool weighted_pred = false;
    int weighted_bipred_idc = 0;
    bool deblocking_control_present = false;
    bool redundant_pic_cnt_present = false;
};

// Reads the payload of an SPS or PPS NAL unit (header byte included, emulation prevention
// taken out). Nothing for a set this reader does not follow (slice groups).
std::optional<Sps> readSps(const std::vector<uint8_t>& unit);
std::optional<Pps> readPps(const std::vector<uint8_t>& unit);

struct RefListChange {
    uint32_t idc = 0, value = 0;
};
struct MarkingOp {
    uint32_t op = 0;
    uint32_t difference_of_pic_nums_minus1 = 0, long_term_pic_num = 0, long_term_frame_idx = 0,
             max_long_term_frame_idx_plus1 = 0;
};
struct Weight {
    bool luma = false;
    int32_t luma_weight = 0, luma_offset = 0;
    bool chroma = false;
    int32_t chroma_weight[2] = {0, 0}, chroma_offset[2] = {0, 0};
};

struct SliceHeader {
    int nal_ref_idc = 0;
    int nal_type = kNonIdrSlice;
    uint32_t first_mb = 0, slice_type = 0, pps_id = 0;
    uint32_t colour_plane_id = 0;
    uint32_t frame_num = 0;
    bool field_pic = false, bottom_field = false;
    uint32_t idr_pic_id = 0;
    uint32_t poc_lsb = 0;
    int32_t delta_poc_bottom = 0;
    int32_t delta_poc[2] = {0, 0};
    uint32_t redundant_pic_cnt = 0;
    bool direct_spatial_mv_pred = false;
    bool override_ref_count = false;
    uint32_t num_ref_idx_active_minus1[2] = {0, 0};
    bool ref_list_modified[2] = {false, false};
    std::vector<RefListChange> ref_list_changes[2];
    uint32_t luma_log2_weight_denom = 0, chroma_log2_weight_denom = 0;
    std::vector<Weight> weights[2];
    bool no_output_of_prior_pics = false, long_term_reference = false;
    bool adaptive_marking = false;
    std::vector<MarkingOp> marking;
    uint32_t cabac_init_idc = 0;
    int32_t slice_qp_delta = 0;
    bool sp_for_switch = false;
    int32_t slice_qs_delta = 0;
    uint32_t disable_deblocking = 0;
    int32_t alpha_offset_div2 = 0, beta_offset_div2 = 0;

    int kind() const { return static_cast<int>(slice_type % 5); }
    bool idr() const { return nal_type == kIdrSlice; }
};

// The sets a stream has announced so far, by id.
class ParameterSets {
public:
    // Takes an SPS or PPS NAL unit (with emulation prevention); other units are ignored. False
    // for a set that cannot be followed.
    bool add(const uint8_t* nal, size_t size);
    const Pps* pps(uint32_t id) const;
    const Sps* spsOf(const Pps& pps) const;

private:
    std::map<int, Sps> sps_;
    std::map<int, Pps> pps_;
};

// A slice NAL unit taken apart: its header's fields and where its slice data begins.
struct Slice {
    SliceHeader header;
    std::vector<uint8_t> payload;   // without emulation prevention, NAL header byte first
    size_t data_bit = 0;            // the first bit after the header (CABAC: after the alignment)
};

// Reads a coded slice (NAL types 1 and 5); nothing when it is damaged or uses what this reader
// does not follow.
std::optional<Slice> readSlice(const uint8_t* nal, size_t size, const ParameterSets& sets);
// The slice's NAL unit (with emulation prevention) for its header as it now stands, followed by
// its own slice data.
std::vector<uint8_t> writeSlice(const Slice& slice, const ParameterSets& sets);

}  // namespace kestrel::mediacore::h264
