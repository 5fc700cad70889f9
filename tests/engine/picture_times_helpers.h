#pragma once
// Takes the times off chosen pictures of an MPEG program stream (MPEG-1 or MPEG-2 packets), as
// muxers and cameras leave them off: a video packet carries the times of the picture that starts
// in it, and a muxer writes none where a picture starts in the last bytes of a packet. Readers
// then time such a picture by MPEG-2's rule (a reference picture is shown when the next one is
// decoded, a B-picture when it is decoded).
#include <functional>
#include <string>

namespace kestrel::test {

struct PictureTimesRemoved {
    int pictures = 0;  // video packets that carried times
    int removed = 0;   // of them, those left without
};

// Asks `strip` for every video packet that carries times, by its place among them (from 0) and
// whether the picture that starts in it is an intra picture, and takes the times off those it
// names. The headers keep their length (the times' bytes become stuffing).
PictureTimesRemoved removePictureTimes(const std::string& path,
                                       const std::function<bool(int place, bool intra)>& strip);

}  // namespace kestrel::test
