#pragma once
// Copied H.264 pictures that follow pictures coded again, starting at a key frame that is not
// an IDR picture (open groups). The stream may take the source's parameter sets back only at an
// IDR picture, so the key frame becomes one; the pictures copied after it are numbered on from
// it, and their reference commands that name pictures not copied (the group before the key
// frame, its leading pictures coded again with the head) are left out.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/mediacore/h264_headers.h"

namespace kestrel::mediacore {

class H264Restart {
public:
    // sets: the source's parameter sets, each NAL unit prefixed by its length.
    H264Restart(const std::vector<uint8_t>& sets, int length_size);

    // Whether every slice of the length-prefixed packet is a non-IDR I slice of a coded frame
    // this class can restart at.
    bool canRestartAt(const uint8_t* data, int size) const;
    // The key frame copying starts with, made an IDR picture. Empty when it cannot be read.
    std::vector<uint8_t> restart(const uint8_t* data, int size);
    // A picture after the key frame in decoding order that is not copied.
    void skip(const uint8_t* data, int size);
    // A copied picture after the key frame, renumbered; from the source's next IDR picture on,
    // the pictures as they are. Empty when it cannot be read.
    std::vector<uint8_t> follow(const uint8_t* data, int size);

private:
    struct Unit {
        const uint8_t* data = nullptr;
        int size = 0;
    };
    std::vector<Unit> units(const uint8_t* data, int size) const;
    void append(std::vector<uint8_t>* out, const std::vector<uint8_t>& nal) const;
    // The packet with every slice read, changed by edit and written again; parameter sets are
    // noted and kept. Empty when it holds no slice, one cannot be read or edit refuses one.
    std::vector<uint8_t> rewriteSlices(const uint8_t* data, int size, const std::function<bool(h264::Slice&)>& edit);
    uint32_t wrapped(int64_t frame_num) const;
    // Renumbers one slice of the current picture and rewrites its commands.
    bool renumber(h264::Slice* slice, uint32_t new_frame_num) const;
    // Notes the picture's number once its slices are written.
    void remember(const h264::SliceHeader& first, uint32_t new_frame_num);

    h264::ParameterSets sets_;
    int length_size_ = 4;
    uint32_t max_frame_num_ = 16;
    int64_t shift_ = 0;  // new number = source number - shift_ (modulo max_frame_num_)
    bool restarted_ = false;
    bool source_restarted_ = false;  // the source's own IDR picture came: nothing more to change
    // Source frame_num of every reference picture in the new stream -> its new frame_num.
    std::map<uint32_t, uint32_t> kept_;
};

}  // namespace kestrel::mediacore
