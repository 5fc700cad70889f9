// A bit rate is offered only where a file written with it carries it: the coder takes it, the
// format allows it for the channels, and the coder does not stop short of it at the chosen
// sample rate. Each case of the table is also written by the ffmpeg command line, whose file
// says the same, so the table holds what the coders do.
#include "engine/core/output/audio_coder_check.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

namespace audio_bit_rates_reached_test {
namespace kt = kestrel::test;

struct RateCase {
    const char* name;
    const char* codec;    // as the profiles name it
    const char* encoder;  // the ffmpeg command line's name
    int channels, sample_rate, kbps;
    bool reached;
    bool format_forbids = false;  // written as asked, but outside what the format allows
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

const RateCase kCases[] = {
    {"aac_mono_22050_320", "aac", "aac", 1, 22050, 320, false},
    {"aac_mono_22050_96", "aac", "aac", 1, 22050, 96, true},
    {"aac_stereo_22050_256", "aac", "aac", 2, 22050, 256, false},
    {"aac_stereo_22050_160", "aac", "aac", 2, 22050, 160, true},
    {"aac_mono_32000_256", "aac", "aac", 1, 32000, 256, false},
    {"aac_mono_32000_128", "aac", "aac", 1, 32000, 128, true},
    {"aac_stereo_48000_256", "aac", "aac", 2, 48000, 256, true},
    {"mp3_mono_11025_320", "mp3", "libmp3lame", 1, 11025, 320, false},
    {"mp3_stereo_11025_96", "mp3", "libmp3lame", 2, 11025, 96, false},
    {"mp3_stereo_11025_64", "mp3", "libmp3lame", 2, 11025, 64, true},
    {"mp3_stereo_22050_192", "mp3", "libmp3lame", 2, 22050, 192, false},
    {"mp3_stereo_22050_160", "mp3", "libmp3lame", 2, 22050, 160, true},
    {"mp3_stereo_44100_320", "mp3", "libmp3lame", 2, 44100, 320, true},
    {"mp2_mono_48000_224", "mp2", "mp2", 1, 48000, 224, false, true},
    {"mp2_mono_48000_384", "mp2", "mp2", 1, 48000, 384, false, true},
    {"mp2_mono_48000_192", "mp2", "mp2", 1, 48000, 192, true},
    {"mp2_stereo_48000_384", "mp2", "mp2", 2, 48000, 384, true},
};

// The bit rate a file the ffmpeg command line writes from two seconds of white noise carries, in
// kbit/s, over the sound its packets hold (their durations, in the stream's time base of ms).
// Each channel its own noise: channels alike are coded as one, at half the rate.
double writtenKbps(const RateCase& c) {
    kt::TempDir dir;
    const std::string out = dir.file("noise.mka");
    std::ostringstream command;
    const auto noise = [&](int seed) {
        return "anoisesrc=c=white:a=0.5:seed=" + std::to_string(seed) + ":r=" + std::to_string(c.sample_rate) + ":d=2";
    };
    const std::string sound = c.channels == 2 ? noise(1) + "[l];" + noise(2) + "[r];[l][r]amerge=inputs=2" : noise(1);
    command << "ffmpeg -hide_banner -v error -nostdin -y -filter_complex '" << sound << "' -c:a " << c.encoder << " -b:a " << c.kbps << "k '" << out
            << "' && ffprobe -v error -select_streams a:0 -show_entries packet=size,duration -of compact=p=0 '" << out
            << "' | awk -F'|' '{for (i = 1; i <= NF; ++i) {split($i, f, \"=\"); if (f[1] == \"size\") b += f[2]; "
               "else if (f[2] == \"N/A\") n++; else {t += f[2]; if (f[2] > m) m = f[2]}}} "
               "END {printf \"%.3f\", b * 8 / (t + n * m)}'";
    std::string printed;
    if (kt::runCommand(command.str(), &printed) != 0) return std::nan("");
    return std::stod(printed);
}

class AudioBitRatesReached : public ::testing::TestWithParam<RateCase> {};

TEST_P(AudioBitRatesReached, OfferedOnlyWhereTheFileCarriesIt) {
    const RateCase& c = GetParam();
    EXPECT_EQ(kestrel::engine::audioCoderReaches(c.codec, c.channels, c.sample_rate, int64_t{c.kbps} * 1000), c.reached);
    // What the table says of the coder, as the command line's file shows it.
    const double written = writtenKbps(c);
    ASSERT_FALSE(std::isnan(written));
    // Rates reached come within a few percent; the others stop at three quarters or less.
    EXPECT_EQ(written >= 0.9 * c.kbps, c.reached || c.format_forbids) << written << " kbit/s written";
}

INSTANTIATE_TEST_SUITE_P(Table, AudioBitRatesReached, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace audio_bit_rates_reached_test
