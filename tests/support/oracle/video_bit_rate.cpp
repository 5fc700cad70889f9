/*
 * Turns ffprobe's packet listing into bit counts and rates. Each query goes through cachedAnswer,
 * so the text printed for the same file content is reused, and its lines are then parsed afresh.
 * The three rates share one formula and differ in which packets they sum and which picture count
 * they divide by. A listing with no usable lines gives 0.
 */
#include "tests/support/oracle/video_bit_rate.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <sstream>

#include "tests/support/recipe_cache.h"

namespace kestrel::test {

std::vector<int64_t> videoPacketSizes(const std::string& path) {
    // Sources are asked about many times a run: answered once per content.
    std::string printed;
    cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 {}", path, &printed);
    std::vector<int64_t> sizes;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) sizes.push_back(std::stoll(line));
    return sizes;
}

namespace {
// The pictures last pictures / fps seconds: 100000 bytes over 50 pictures at 25 fps is 800000 bits
// in 2 s, so 400000.
double bitsASecond(int64_t bytes, int pictures, double fps) {
    return pictures > 0 ? double(bytes) * 8 * fps / pictures : 0;
}
}  // namespace

double videoBitRate(const std::string& path, double fps) {
    const std::vector<int64_t> sizes = videoPacketSizes(path);
    return bitsASecond(std::accumulate(sizes.begin(), sizes.end(), int64_t{0}), int(sizes.size()), fps);
}

double videoBitRateOver(const std::string& path, int pictures, double fps) {
    const std::vector<int64_t> sizes = videoPacketSizes(path);
    return bitsASecond(std::accumulate(sizes.begin(), sizes.end(), int64_t{0}), pictures, fps);
}

double leadingVideoBitRate(const std::string& path, int pictures, double fps) {
    const std::vector<int64_t> sizes = videoPacketSizes(path);
    // Negative counts become 0 before the cast, which would otherwise make them huge. Asking for
    // 50 of 30 packets sums and divides by 30.
    const auto counted = std::min<size_t>(size_t(std::max(pictures, 0)), sizes.size());
    const int64_t bytes = std::accumulate(sizes.begin(), sizes.begin() + counted, int64_t{0});
    return bitsASecond(bytes, int(counted), fps);
}

int64_t videoBitsBetween(const std::string& path, double from_s, double to_s) {
    std::string printed;
    cachedAnswer("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size -of csv=p=0 {}", path, &printed);
    int64_t bytes = 0;
    // Kept across packets, so an unstamped one follows the last stamped one; those before any
    // stamp are not counted.
    bool inside = false;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[comma + 1]))) continue;
        const std::string time = line.substr(0, comma);
        if (!time.empty() && time != "N/A") {
            const double time_s = std::stod(time);
            // Half-open, so a packet stamped at 4.0 s counts in 4 to 8 and not in 0 to 4.
            inside = time_s >= from_s && time_s < to_s;
        }
        if (inside) bytes += std::stoll(line.substr(comma + 1));
    }
    return bytes * 8;
}

}  // namespace kestrel::test
