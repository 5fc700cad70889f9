#pragma once
// Where a piece of a kept split can end with its last pictures copied. A picture shown before
// the end but decoded after one shown from the end on (a B picture, and an open group's leading
// pictures) refers to a picture outside the piece: the piece's last pictures are then coded
// again, and each junction costs about one more group in bytes. Pieces of I and P pictures can
// end anywhere; with B pictures they end after an I or P picture, as shown. One rule for every
// source, so that a size split writes as many pieces as its source's size asks for.
#include <QString>
#include <cstdint>
#include <vector>

namespace kestrel::session {

class CopyableEnds {
public:
    // Reads the video's packets of the file; any end is copyable where it has no video, no
    // reordered picture, or cannot be read.
    static CopyableEnds of(const QString& path);

    // The latest copyable end after from_us and at or before end_us (µs on the file's time
    // line); end_us where every end is, the first one after from_us where none lies between.
    int64_t atOrBefore(int64_t from_us, int64_t end_us) const;
    // The copyable end before end_us and after from_us; from_us where there is none.
    int64_t before(int64_t from_us, int64_t end_us) const;
    bool anywhere() const { return ends_us_.empty(); }

private:
    std::vector<int64_t> ends_us_;  // ascending; empty: every end is copyable
};

}  // namespace kestrel::session
