#pragma once
// How far the picture moved under a face from one picture to the next, measured on the grey
// copies themselves (a translation fitted to the face's pixels, coarse to fine, to a fraction of
// a pixel). The landmark fitter answers a few pixels off from picture to picture; this move does
// not, so a face followed with it moves as smoothly as the picture.
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel::editing {

// A picture's brightness and its halves and quarters. The first level is the picture itself
// (each pixel the mean of a square of them above 1920 pixels a side): a copy resampled to
// another size would move a pixel's worth of the picture by one grey pixel here and two there.
class GreyPyramid {
public:
    static constexpr int kLevels = 3;
    static constexpr int kLongestSide = 1920;
    void build(const uint8_t* bgra, int width, int height, int stride);
    // From a grey copy already made at the picture's own size (rows of `stride` bytes).
    void buildFromGrey(const unsigned char* grey, long width, long height, long stride);
    bool empty() const { return width_[0] == 0; }
    // Picture pixels a pixel of the first level.
    int factor() const { return factor_; }

    struct Level {
        const unsigned char* pixels = nullptr;
        long width = 0, height = 0;   // rows of `width` bytes
    };
    Level level(int index) const { return Level{levels_[index].data(), width_[index], height_[index]}; }

private:
    void buildSmaller();
    std::vector<unsigned char> levels_[kLevels];
    long width_[kLevels] = {}, height_[kLevels] = {};
    int factor_ = 1;
};

struct GreyShift {
    float x = 0, y = 0;
};

// The move of the pixels inside [left, right) x [top, bottom) (picture pixels of `before`) that
// brings them onto `after`, in picture pixels, searched from `guess`. None when the area holds too little detail
// or nothing in `after` matches it.
std::optional<GreyShift> measureShift(const GreyPyramid& before, const GreyPyramid& after, float left, float top,
                                      float right, float bottom, GreyShift guess);

}  // namespace kestrel::editing
