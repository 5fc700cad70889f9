#include "engine/core/output/h264_level_limits.h"

namespace kestrel::engine {

namespace {

struct Level {
    int idc;
    int64_t max_rate;    // MaxBR, in units of the profile's factor
    int64_t max_buffer;  // MaxCPB, likewise
};

// The levels' video rates and buffers.
constexpr Level kLevels[] = {
    {9, 128, 350},           {10, 64, 175},           {11, 192, 500},          {12, 384, 1000},
    {13, 768, 2000},         {20, 2000, 2000},        {21, 4000, 4000},        {22, 4000, 4000},
    {30, 10000, 10000},      {31, 14000, 14000},      {32, 20000, 20000},      {40, 20000, 25000},
    {41, 50000, 62500},      {42, 50000, 62500},      {50, 135000, 135000},    {51, 240000, 240000},
    {52, 240000, 240000},    {60, 240000, 240000},    {61, 480000, 480000},    {62, 800000, 800000},
};

// Bits a unit of the level's figures stands for: Baseline, Main and Extended 1000, High 1250,
// High 10 3000, the 4:2:2 and 4:4:4 profiles 4000.
int64_t profileFactor(int profile_idc) {
    switch (profile_idc) {
        case 100: return 1250;
        case 110: return 3000;
        case 122: case 244: case 44: return 4000;
        default: return 1000;
    }
}

}  // namespace

H264LevelLimits h264LevelLimits(int level_idc, int profile_idc) {
    for (const Level& level : kLevels)
        if (level.idc == level_idc) {
            const int64_t factor = profileFactor(profile_idc);
            return {level.max_rate * factor, level.max_buffer * factor};
        }
    return {};
}

}  // namespace kestrel::engine
