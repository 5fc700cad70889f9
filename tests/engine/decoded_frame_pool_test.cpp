// Decoded pictures against ffmpeg's own decoding of the same file, to the bit: the decoder's
// shared buffer pool must give every frame thread whole, correctly laid out planes, also when
// the picture size changes inside the stream and for samples wider than a byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/input/frame_reader.h"
#include "engine/core/input/media_input.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace kestrel::test {
namespace {

// The MD5 of a frame's visible samples, plane after plane, as ffmpeg's framemd5 packs them
// (which keeps each picture at its own size with -autoscale 0).
std::string planesMd5(const AVFrame* frame) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    QCryptographicHash md5(QCryptographicHash::Md5);
    const int bytes_per_sample = (desc->comp[0].depth + 7) / 8;
    for (int plane = 0; plane < desc->nb_components; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int w = chroma ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width;
        const int h = chroma ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
        for (int y = 0; y < h; ++y)
            md5.addData(QByteArrayView(reinterpret_cast<const char*>(frame->data[plane] + y * frame->linesize[plane]),
                                       w * bytes_per_sample));
    }
    return md5.result().toHex().toStdString();
}

std::vector<std::string> ourMd5s(const std::string& path) {
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path);
    EXPECT_TRUE(input);
    if (!input) return {};
    std::unique_ptr<engine::FrameReader> reader =
        engine::FrameReader::open(*input, input->bestVideoStream(), nullptr, engine::PictureBuffers::SharedPool);
    EXPECT_TRUE(reader);
    if (!reader) return {};
    std::vector<std::string> md5s;
    AVFrame* frame = av_frame_alloc();
    while (reader->next(frame) > 0) {
        md5s.push_back(planesMd5(frame));
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return md5s;
}

std::vector<std::string> ffmpegMd5s(const std::string& path, const std::string& pixel_format) {
    std::string out;
    // The fixture's answer is the same for every run of the same bytes (the Release build's too).
    EXPECT_EQ(cachedAnswer("ffmpeg -v error -i {} -map 0:v:0 -autoscale 0 -pix_fmt " + pixel_format + " -f framemd5 -", path, &out), 0);
    std::vector<std::string> md5s;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        md5s.push_back(line.substr(line.rfind(' ') + 1));
    }
    return md5s;
}

struct Case {
    const char* name;
    const char* codec_args;
    const char* pixel_format;
};

TEST(DecodedFramePool, EveryPictureIsTheOneFfmpegDecodes) {
    TempDir dir;
    for (const Case& c : {Case{"h264_size_change", "-c:v libx264 -bf 3 -pix_fmt yuv420p", "yuv420p"},
                          Case{"hevc_10bit_422", "-c:v libx265 -x265-params log-level=none -pix_fmt yuv422p10le", "yuv422p10le"}}) {
        SCOPED_TRACE(c.name);
        // Two parts of different sizes in one transport stream: the decoder meets a new size
        // in the middle. Made once a run (the fixture cache): HEVC at 4:2:2 is slow to code.
        const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=%s:rate=25:duration=2 " + std::string(c.codec_args) + " -g 12 ";
        const auto part = [&](const char* size) {
            char command[512];
            std::snprintf(command, sizeof command, make.c_str(), size);
            return std::string(command);
        };
        const std::string recipe = part("352x288") + "\n" + part("640x360") + "\nconcat, -c copy";
        const std::string joined = dir.file(std::string(c.name) + ".ts");
        copyCachedFixture(cachedFixture(recipe, "ts", [&](const std::string& into) {
            const std::string first = into + ".a.ts", second = into + ".b.ts";
            std::string printed;
            const bool made = runCommand(part("352x288") + "'" + first + "'", &printed) == 0 &&
                              runCommand(part("640x360") + "'" + second + "'", &printed) == 0 &&
                              runCommand("ffmpeg -v error -y -i 'concat:" + first + "|" + second + "' -c copy '" + into + "'",
                                         &printed) == 0;
            std::remove(first.c_str());
            std::remove(second.c_str());
            if (!made) throw std::runtime_error("cannot make " + into + ": " + printed);
        }), joined);

        const std::vector<std::string> ours = ourMd5s(joined);
        const std::vector<std::string> theirs = ffmpegMd5s(joined, c.pixel_format);
        ASSERT_EQ(ours.size(), 100u);
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "picture " << i;
    }
}

}  // namespace
}  // namespace kestrel::test
