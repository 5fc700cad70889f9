// H.264 slice headers read into their fields and written back: every slice of streams x264 makes
// in several ways must come back byte for byte, and a header changed and written reads back as
// changed with the same slice data after it.
#include "engine/mediacore/h264_headers.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kestrel::test;
namespace h264 = kestrel::mediacore::h264;

namespace {

// One NAL unit as stored in the file, its header byte first and its length prefix left off. The
// packet index is used only to name the failing spot in a test message.
struct Unit {
    std::vector<uint8_t> bytes;
    int64_t packet = 0;
};

// The parameter sets of the avcC record and every NAL unit of every packet, in file order.
bool readUnits(const std::string& path, h264::ParameterSets* sets, std::vector<Unit>* units) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const uint8_t* x = par->extradata;
    const int n = par->extradata_size;
    // An avcC record starts with version 1 and has its sequence parameter set count in byte 5,
    // which is why the walk starts there.
    bool ok = n > 7 && x[0] == 1;
    int at = 5;
    for (int kind = 0; ok && kind < 2; ++kind) {
        // The first pass reads sequence parameter sets, whose count shares its byte with three
        // reserved bits: 0xe1 means one set. The second pass reads picture parameter sets, whose
        // count fills the byte.
        const int count = kind == 0 ? (x[at++] & 0x1f) : x[at++];
        for (int i = 0; i < count && ok; ++i) {
            // Big-endian 16-bit length, then the set itself: bytes 00 19 give 25, so the walk
            // moves on by 27.
            const int length = (x[at] << 8) | x[at + 1];
            ok = sets->add(x + at + 2, size_t(length));
            at += 2 + length;
        }
    }
    AVPacket* packet = av_packet_alloc();
    // Packets are taken without a look at their stream index, so the file must hold a single video
    // stream. A parameter set that failed to parse skips this loop but still reaches the cleanup.
    for (int64_t k = 0; ok && av_read_frame(format, packet) >= 0; ++k) {
        for (int at_unit = 0; at_unit + 4 <= packet->size;) {
            // Each unit follows a big-endian length taken to be four bytes wide; the record's own
            // length-size field is not consulted.
            const int length = (packet->data[at_unit] << 24) | (packet->data[at_unit + 1] << 16) |
                               (packet->data[at_unit + 2] << 8) | packet->data[at_unit + 3];
            const uint8_t* unit = packet->data + at_unit + 4;
            // Copied, since the packet's buffer is released before the next read.
            units->push_back(Unit{std::vector<uint8_t>(unit, unit + length), k});
            at_unit += 4 + length;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return ok;
}

std::string sourceWith(const TempDir& dir, const std::string& name, const std::vector<std::string>& args,
                       const std::string& pixel_format = "yuv420p") {
    FixtureSpec spec;
    spec.duration_s = 1.2;
    // No sound, because readUnits takes its parameter sets from stream 0 and its units from every
    // packet.
    spec.audio_streams = 0;
    spec.pixel_format = pixel_format;
    spec.extra_args = args;
    const std::string path = dir.file(name + ".mp4");
    makeMedia(path, spec);
    return path;
}

bool isSlice(const Unit& unit) {
    // The low five bits of the first byte are the unit type: 0x65 gives 5, an IDR slice. Parameter
    // sets and SEI units are passed over.
    const int type = unit.bytes[0] & 0x1f;
    return type == h264::kNonIdrSlice || type == h264::kIdrSlice;
}

}  // namespace

TEST(H264Headers, EverySliceIsWrittenBackAsItWas) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* pixel_format;
    };
    const std::vector<Case> cases = {
        // CABAC, B-pyramids with their memory-management commands, weighted P, open groups.
        {"cabac", {"-x264-params", "bframes=3:b-pyramid=normal:weightp=2:open-gop=1:keyint=10:min-keyint=10:scenecut=0"}, "yuv420p"},
        // CAVLC, no B-frames: picture order type 2.
        {"baseline", {"-profile:v", "baseline"}, "yuv420p"},
        {"four slices a picture", {"-x264-params", "slices=4:bframes=2"}, "yuv420p"},
        // Frames coded as field pairs per macroblock: frame_mbs_only off.
        {"interlaced", {"-x264-params", "interlaced=1:bframes=2"}, "yuv420p"},
        {"4:4:4", {"-x264-params", "bframes=2"}, "yuv444p"},
        {"several references, deblocking tuned", {"-x264-params", "ref=4:deblock=-2,1:bframes=3:b-adapt=2:direct=temporal"}, "yuv420p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Fresh for each stream, so slices are read against their own stream's parameter sets
        // only.
        h264::ParameterSets sets;
        std::vector<Unit> units;
        ASSERT_TRUE(readUnits(sourceWith(dir, "source", c.args, c.pixel_format), &sets, &units));
        int slices = 0;
        for (const Unit& unit : units) {
            if (!isSlice(unit)) continue;
            ++slices;
            std::optional<h264::Slice> slice = h264::readSlice(unit.bytes.data(), unit.bytes.size(), sets);
            ASSERT_TRUE(slice) << "packet " << unit.packet;
            // The whole unit is compared, so the header byte and any emulation prevention bytes
            // must come back too.
            ASSERT_EQ(h264::writeSlice(*slice, sets), unit.bytes) << "packet " << unit.packet;
        }
        // Keeps the test from passing on a file that yielded few or no slices.
        EXPECT_GE(slices, 25);
    }
}

TEST(H264Headers, AChangedHeaderReadsBackChangedWithTheSameSliceData) {
    for (const char* profile : {"high", "baseline"}) {
        SCOPED_TRACE(profile);
        TempDir dir;
        h264::ParameterSets sets;
        std::vector<Unit> units;
        ASSERT_TRUE(readUnits(sourceWith(dir, "source", {"-profile:v", profile, "-x264-params", "keyint=10:min-keyint=10:open-gop=1"}), &sets, &units));
        int changed = 0;
        for (const Unit& unit : units) {
            if (!isSlice(unit)) continue;
            std::optional<h264::Slice> slice = h264::readSlice(unit.bytes.data(), unit.bytes.size(), sets);
            ASSERT_TRUE(slice);
            h264::Slice edited = *slice;
            // A non-IDR I picture made an IDR one (new syntax in the header), any other renumbered.
            if (edited.header.kind() == h264::kI && !edited.header.idr() && edited.header.nal_ref_idc != 0) {
                // An IDR slice header carries idr_pic_id and has no memory-management commands, so
                // those are cleared along with the change of type. A unit with nal_ref_idc 0
                // cannot be IDR, hence the condition.
                edited.header.nal_type = h264::kIdrSlice;
                edited.header.idr_pic_id = 7;
                edited.header.adaptive_marking = false;
                edited.header.marking.clear();
            }
            // frame_num has at least four bits in any stream, so a value below 16 always fits: 13
            // becomes 2.
            edited.header.frame_num = (edited.header.frame_num + 5) % 16;
            const std::vector<uint8_t> written = h264::writeSlice(edited, sets);
            std::optional<h264::Slice> again = h264::readSlice(written.data(), written.size(), sets);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->header.nal_type, edited.header.nal_type);
            EXPECT_EQ(again->header.frame_num, edited.header.frame_num);
            EXPECT_EQ(again->header.idr_pic_id, edited.header.idr_pic_id);
            // This field lies after the edited ones, so a wrong length in any of them would show
            // up here.
            EXPECT_EQ(again->header.slice_qp_delta, slice->header.slice_qp_delta);
            // The slice data that follows, bit for bit (up to the stop bit).
            const size_t own_bits = slice->payload.size() * 8 - slice->data_bit;
            const size_t new_bits = again->payload.size() * 8 - again->data_bit;
            // Bits count from the most significant: bit 10 is byte 1 shifted right by 5.
            auto bit = [](const std::vector<uint8_t>& p, size_t i) { return (p[i / 8] >> (7 - i % 8)) & 1; };
            // A header of another length moves the slice data against the byte boundaries, so the
            // tails may differ in padding: 805 and 800 bits are compared over 792.
            const size_t common = std::min(own_bits, new_bits) - 8;  // the final byte's padding may differ
            for (size_t i = 0; i < common; ++i)
                ASSERT_EQ(bit(slice->payload, slice->data_bit + i), bit(again->payload, again->data_bit + i)) << "bit " << i;
            ++changed;
        }
        EXPECT_GE(changed, 25);
    }
}
