// Times the transcoding engine against the ffmpeg command line on the same 1080p + AAC jobs,
// with the same encoder, preset, bit rates and threading, and prints one line per job:
//   job=NAME engine_s=X cli_s=Y ratio=R
// Usage: bench_transcode [--repeat N] [--dir FOLDER] [--only JOB]
extern "C" {
#include <libavutil/log.h>
}
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/common_bench.h"
#include "bench/edit_export_bench.h"
#include "bench/kept_cut_bench.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"

namespace fs = std::filesystem;
using namespace kestrel::bench;

namespace {

constexpr int kVideoKbps = 8000;
constexpr int kAudioKbps = 128;
const std::string kCliEncode = "-c:v libx264 -preset medium -b:v 8000k -c:a aac -b:a 128k";

std::string cli(const std::string& args) { return "ffmpeg -nostdin -hide_banner -loglevel error " + args; }

bool runCli(const std::string& args) {
    std::string out;
    const int rc = runShell(cli(args), &out);
    if (rc != 0) std::fprintf(stderr, "%s\n", out.c_str());
    return rc == 0;
}

// One convert job set up by `configure`, run to the end.
bool engineConvert(const std::string& input, const std::string& output, const std::function<void(void*)>& configure) {
    void* job = apiMediaConvertCreate();
    if (!job || apiMediaConvertSetInputMedia(job, input.c_str()) < 1) return false;
    configure(job);
    if (apiMediaConvertSetOutputPath(job, output.c_str()) < 1) return false;
    const int result = apiMediaConvertStart(job);
    apiMediaConvertClose(job);
    if (result < 1) std::fprintf(stderr, "engine convert failed: %d\n", result);
    return result >= 1;
}

void encodeSettings(void* job) {
    apiMediaConvertSetVcodec(job, "libx264");
    apiMediaConvertSetVideoBitrate(job, kVideoKbps);
    apiMediaConvertSetAcodec(job, "aac");
    apiMediaConvertSetAudioBitrate(job, kAudioKbps);
}

// The logo in the box (200,150)-(520,330) of the picture as shown.
void addLogo(void* job, const std::string& logo) {
    ImageWatermarkRecord mark{};
    std::snprintf(mark.path, sizeof mark.path, "%s", logo.c_str());
    mark.left = 200;
    mark.top = 150;
    mark.right = 520;
    mark.bottom = 330;
    apiMediaConvertAddImageWatermask(job, mark);
}

struct Bench {
    std::string dir;
    int repeats = 1;
    std::string only;

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void time(const std::string& job, const std::function<bool(const std::string&)>& engine,
              const std::function<bool(const std::string&)>& command, double duration_tolerance_s,
              const std::string& extension = "mp4") {
        if (!only.empty() && only != job) return;
        const std::string engine_out = path(job + "-engine." + extension);
        const std::string cli_out = path(job + "-cli." + extension);
        Timing engine_t, cli_t;
        timeAlternating(
            repeats,
            [&] { return timeOnce([&] { fs::remove(engine_out); }, [&] { return engine(engine_out); }, false, job + " engine"); },
            [&] { return timeOnce([&] { fs::remove(cli_out); }, [&] { return command(cli_out); }, true, job + " cli"); },
            &engine_t, &cli_t);
        compareDurations(job, engine_out, cli_out, duration_tolerance_s);
        printJobLine(job, engine_t, cli_t);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Bench bench;
    bench.dir = (fs::temp_directory_path() / "kestrel-bench").string();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) bench.repeats = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc) bench.dir = argv[++i];
        else if (arg == "--only" && i + 1 < argc) bench.only = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--repeat N] [--dir FOLDER] [--only reencode|copycut|copycut_vob|join3|cropwatermark|keep_logo_1080i|cut_keep|cut_keep_opengop|cut_keep_hevc|cut_keep_hevc_main10|merge3_keep|merge3_keep_ts|editexport60]\n", argv[0]);
            return 1;
        }
    }
    fs::create_directories(bench.dir);
    av_log_set_level(AV_LOG_ERROR);

    // Inputs, made once and kept between runs: 20 s of 1080p30 H.264 (key frame every 2 s) with
    // 48 kHz stereo AAC, three 8 s clips of the same kind, and a 320x180 picture with alpha.
    const std::string source = bench.path("source1080.mp4");
    const std::string encode_input = "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -shortest";
    ensureMedia(source, "-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -ac 2 " + encode_input);
    const char* patterns[3] = {"testsrc2", "smptehdbars", "mandelbrot"};
    std::vector<std::string> clips;
    for (int i = 0; i < 3; ++i) {
        clips.push_back(bench.path("clip" + std::to_string(i) + ".mp4"));
        ensureMedia(clips.back(), std::string("-f lavfi -i ") + patterns[i] + "=size=1920x1080:rate=30 -f lavfi -i sine=frequency=" +
                                      std::to_string(330 + 110 * i) + ":sample_rate=48000 -t 8 -ac 2 " + encode_input);
    }
    const std::string logo = bench.path("logo.png");
    if (!fs::exists(logo)) runShell(cli("-f lavfi -i testsrc=size=320x180 -frames:v 1 -vf format=rgba,colorchannelmixer=aa=0.7 " + shellQuote(logo)));

    bench.time(
        "reencode", [&](const std::string& out) { return engineConvert(source, out, encodeSettings); },
        [&](const std::string& out) { return runCli("-i " + shellQuote(source) + " " + kCliEncode + " " + shellQuote(out)); }, 0.1);

    // 4 s is a key frame: both copy the packets of 4..14 s.
    bench.time(
        "copycut",
        [&](const std::string& out) {
            return engineConvert(source, out, [](void* job) { apiMediaConvertSetCutTime(job, 4'000'000, 14'000'000); });
        },
        [&](const std::string& out) {
            return runCli("-ss 4 -i " + shellQuote(source) + " -t 10 -c copy -avoid_negative_ts make_zero " + shellQuote(out));
        },
        0.2);  // the command line keeps a few packets past the end; the engine cuts within a frame

    // A DVD's program stream, copied from one group of pictures to another (0.48 s groups):
    // both copy the packets of 4.8..52.8 s into a .vob, the engine mending its sound times on the way.
    if (bench.only.empty() || bench.only == "copycut_vob") {
        const std::string dvd = bench.path("dvd60.vob");
        ensureMedia(dvd, "-f lavfi -i testsrc2=size=720x576:rate=25:duration=60 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 "
                         "-ac 2 -c:v mpeg2video -b:v 8M -maxrate 9M -bufsize 1835008 -g 12 -bf 2 -c:a ac3 -b:a 256k -f vob");
        bench.time(
            "copycut_vob",
            [&](const std::string& out) {
                return engineConvert(dvd, out, [](void* job) { apiMediaConvertSetCutTime(job, 4'800'000, 52'800'000); });
            },
            [&](const std::string& out) {
                return runCli("-ss 4.8 -i " + shellQuote(dvd) + " -t 48 -c copy -f vob " + shellQuote(out));
            },
            0.2, "vob");
    }

    bench.time(
        "join3",
        [&](const std::string& out) {
            void* job = apiMediaJoinCreate();
            apiMediaJoinSetOutputPath(job, out.c_str());
            apiMediaJoinSetVideoCodec(job, "libx264");
            apiMediaJoinSetVideoBitrate(job, kVideoKbps);
            apiMediaJoinSetAudioCodec(job, "aac");
            apiMediaJoinSetAudioBitrate(job, kAudioKbps);
            for (const std::string& clip : clips) apiMediaJoinAddMediaClip(job, clip.c_str(), 0, 0);
            const int result = apiMediaJoinStart(job);
            apiMediaJoinClose(job);
            if (result < 0) std::fprintf(stderr, "engine join failed: %d\n", result);
            return result >= 0;
        },
        [&](const std::string& out) {
            return runCli("-i " + shellQuote(clips[0]) + " -i " + shellQuote(clips[1]) + " -i " + shellQuote(clips[2]) +
                          " -filter_complex \"[0:v][0:a][1:v][1:a][2:v][2:a]concat=n=3:v=1:a=1[v][a]\" -map \"[v]\" -map \"[a]\" " +
                          kCliEncode + " " + shellQuote(out));
        },
        0.1);

    // Crop 160/90 px from each side (1600x900 left), picture at (200,150)-(520,330) of the
    // uncropped frame, which is (40,60) in the cropped one. The command line converts the picture
    // once to the video's format and blends on YUV, its fastest form.
    bench.time(
        "cropwatermark",
        [&](const std::string& out) {
            return engineConvert(source, out, [&](void* job) {
                encodeSettings(job);
                apiMediaConvertSetCropSize(job, MediaRect{160, 90, 160, 90});
                addLogo(job, logo);
            });
        },
        [&](const std::string& out) {
            return runCli("-i " + shellQuote(source) + " -i " + shellQuote(logo) +
                          " -filter_complex \"[0:v]crop=1600:900:160:90[c];[1:v]scale=320:180,format=rgba[l];[c][l]overlay=40:60:format=yuv420[v]\"" +
                          " -map \"[v]\" -map 0:a " + kCliEncode + " " + shellQuote(out));
        },
        0.1);

    // Keep Original with a picture laid on a camcorder's 1080i (H.264 1440x1080 of 4:3 pixels,
    // top field first, 12 Mbit/s, AC-3, 20 s in an .mts): the engine codes the fields again at the
    // source's size, shape and rate; the command line does the same with x264's interlaced coding.
    if (bench.only.empty() || bench.only == "keep_logo_1080i") {
        const std::string mts = bench.path("camcorder1080i.mts");
        ensureMedia(mts, "-f lavfi -i testsrc2=size=1440x1080:rate=50:duration=20 -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 "
                         "-vf tinterlace=mode=interleave_top,setfield=tff,setsar=4/3 -ac 2 -c:v libx264 -preset veryfast "
                         "-flags +ildct+ilme -top 1 -x264-params tff=1:keyint=12:bframes=2 -b:v 12M -maxrate 15M -bufsize 9M "
                         "-c:a ac3 -b:a 256k -f mpegts -mpegts_m2ts_mode 1");
        bench.time(
            "keep_logo_1080i",
            [&](const std::string& out) {
                return engineConvert(mts, out, [&](void* job) { addLogo(job, logo); });
            },
            [&](const std::string& out) {
                return runCli("-i " + shellQuote(mts) + " -i " + shellQuote(logo) +
                              // The box as shown, in the stored picture's 4:3 pixels: 240x180 at 150,150.
                              " -filter_complex \"[1:v]scale=240:180,format=rgba[l];[0:v][l]overlay=150:150:format=yuv420[v]\"" +
                              " -map \"[v]\" -map 0:a -c:v libx264 -flags +ildct+ilme -top 1 -x264-params tff=1 -b:v 12M "
                              "-c:a copy -f mpegts -mpegts_m2ts_mode 1 " + shellQuote(out));
            },
            0.1, "mts");
    }

    if (bench.only.empty() || isKeptCutJob(bench.only)) runKeptCutJobs(bench.dir, bench.repeats, bench.only);
    if (bench.only.empty() || bench.only == "editexport60") {
        if (!runEditExport60(bench.dir, bench.repeats)) return 3;
    }
    return 0;
}
