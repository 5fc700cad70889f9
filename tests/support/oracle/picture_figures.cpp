#include "tests/support/oracle/picture_figures.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace kestrel::test {
namespace {

// Sums of one 4x4 block of both planes: the pieces an 8x8 window's statistics are made of.
// Integer sums: exact, as the double sums of integer samples they stand for.
struct BlockSums {
    int64_t a = 0, b = 0, aa = 0, bb = 0, ab = 0;

    void add(const BlockSums& s) {
        a += s.a;
        b += s.b;
        aa += s.aa;
        bb += s.bb;
        ab += s.ab;
    }
};

BlockSums blockSums(const uint8_t* a, const uint8_t* b, int stride, int x0, int y0, int w, int h) {
    BlockSums s;
    for (int y = y0; y < y0 + h; ++y) {
        const uint8_t* row_a = a + size_t(y) * size_t(stride);
        const uint8_t* row_b = b + size_t(y) * size_t(stride);
        for (int x = x0; x < x0 + w; ++x) {
            const int va = row_a[x], vb = row_b[x];
            s.a += va;
            s.b += vb;
            s.aa += va * va;
            s.bb += vb * vb;
            s.ab += va * vb;
        }
    }
    return s;
}

double windowSsim(const BlockSums& s, double samples) {
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    const double mean_a = double(s.a) / samples, mean_b = double(s.b) / samples;
    const double var_a = double(s.aa) / samples - mean_a * mean_a;
    const double var_b = double(s.bb) / samples - mean_b * mean_b;
    const double covar = double(s.ab) / samples - mean_a * mean_b;
    return ((2 * mean_a * mean_b + c1) * (2 * covar + c2)) /
           ((mean_a * mean_a + mean_b * mean_b + c1) * (var_a + var_b + c2));
}

// One row of 4x4 blocks across the plane.
void blockRow(const uint8_t* a, const uint8_t* b, int width, int by, std::vector<BlockSums>& row) {
    for (size_t bx = 0; bx < row.size(); ++bx) row[bx] = blockSums(a, b, width, int(bx) * 4, by * 4, 4, 4);
}

// Mean SSIM of one plane over 8x8 windows stepped by 4 (a plane under 8 samples wide or high
// is one window). Two rows of block sums at a time: a frame-sized table costs more to map
// than to fill.
double planeSsim(const uint8_t* a, const uint8_t* b, int width, int height) {
    if (width < 8 || height < 8) return windowSsim(blockSums(a, b, width, 0, 0, width, height), double(width) * height);
    const int blocks_x = width / 4, blocks_y = height / 4;
    std::vector<BlockSums> upper(static_cast<size_t>(blocks_x)), lower(static_cast<size_t>(blocks_x));
    blockRow(a, b, width, 0, upper);
    double total = 0;
    for (int by = 0; by + 1 < blocks_y; ++by) {
        blockRow(a, b, width, by + 1, lower);
        for (int bx = 0; bx + 1 < blocks_x; ++bx) {
            BlockSums w = upper[size_t(bx)];
            w.add(upper[size_t(bx) + 1]);
            w.add(lower[size_t(bx)]);
            w.add(lower[size_t(bx) + 1]);
            total += windowSsim(w, 64);
        }
        std::swap(upper, lower);
    }
    return total / (double(blocks_x - 1) * double(blocks_y - 1));
}

}  // namespace

double meanSquaredDifference(const uint8_t* a, const uint8_t* b, size_t count) {
    if (count == 0) return 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = int(a[i]) - int(b[i]);
        sum += uint64_t(d * d);
    }
    return double(sum) / double(count);
}

double psnrFromMse(double mse) {
    if (mse <= 0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / mse);
}

PictureFigures comparePictures(const Picture& a, const Picture& b) {
    double squared = 0, ssim = 0, samples = 0;
    for (int p = 0; p < a.plane_count; ++p) {
        const int w = a.planeWidth(p), h = a.planeHeight(p);
        const double n = double(w) * h;
        squared += meanSquaredDifference(a.plane(p), b.plane(p), size_t(w) * size_t(h)) * n;
        ssim += planeSsim(a.plane(p), b.plane(p), w, h) * n;
        samples += n;
    }
    if (samples == 0) return {};
    return {psnrFromMse(squared / samples), ssim / samples};
}

}  // namespace kestrel::test
