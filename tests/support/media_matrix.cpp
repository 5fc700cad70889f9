#include "tests/support/media_matrix.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/mpeg2_stated_buffer.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/oracle/exif_orientation.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace kestrel::test {
namespace {

using Args = std::vector<std::string>;

// Placeholders in a recipe's steps: the file being made, and a file between two steps.
const std::string kOut = "@out@";
const std::string kMid = "@mid@";

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

MatrixRow video(std::string name, std::string what, std::string ext, double duration_s, double fps, int w, int h) {
    MatrixRow r;
    r.name = std::move(name);
    r.what = std::move(what);
    r.kind = RowKind::video;
    r.extension = std::move(ext);
    r.duration_s = duration_s;
    r.fps = fps;
    r.frames = int(std::lround(duration_s * fps));
    r.stored_width = r.display_width = w;
    r.stored_height = r.display_height = h;
    r.audio_streams = 1;
    r.sample_rate = 44100;
    return r;
}

MatrixRow sound(std::string name, std::string what, std::string ext) {
    MatrixRow r;
    r.name = std::move(name);
    r.what = std::move(what);
    r.kind = RowKind::sound;
    r.extension = std::move(ext);
    r.duration_s = 6;
    r.audio_streams = 1;
    r.sample_rate = 44100;
    return r;
}

MatrixRow picture(std::string name, std::string what, std::string ext, int w, int h) {
    MatrixRow r;
    r.name = std::move(name);
    r.what = std::move(what);
    r.kind = RowKind::picture;
    r.extension = std::move(ext);
    r.frames = 1;
    r.stored_width = r.display_width = w;
    r.stored_height = r.display_height = h;
    return r;
}

// Turns a row's display into a stored picture on its side, as a phone stores a portrait clip.
void storedTurned(MatrixRow& r) {
    std::swap(r.stored_width, r.stored_height);
}

// The screen recordings' schedule, on the screen's clock of 60 ticks a second (16 s): the tick at
// which each picture is written. 30 pictures at 30/s, one held 4 s, 30 at 60/s, one held 3 s, two
// held 1 s each, one held 4.5 s, 10 at 10/s.
constexpr int kScreenTicksPerS = 60;
const char* const kScreenRecordingTicks =
    "lt(n,60)*not(mod(n,2))+eq(n,60)+between(n,300,329)+eq(n,330)+eq(n,510)+eq(n,570)+eq(n,630)+"
    "gte(n,900)*not(mod(n-900,6))";

int screenRecordingPictures() { return 30 + 1 + 30 + 1 + 2 + 1 + 10; }

bool isScreenRecording(const MatrixRow& r) { return r.name.rfind("screen_recording", 0) == 0; }

// A phone in low light: 30 pictures a second, one in 37 dropped, and from 2 s to 3 s every
// other one (15 a second): 103 pictures in 4 s, stated 30 a second, 25.75 on average.
constexpr const char* kPhoneVfr = "phone_vfr";
const char* const kPhoneVfrPictures = "if(between(n,60,89),not(mod(n,2)),not(eq(mod(n,37),36)))";

// Variable-rate MP4s copied into Matroska as users copy them (`ffmpeg -i clip.mp4 -map 0 -c copy
// clip.mkv`): the file states the average as the stream's rate and as every picture's length
// (125/8 for a clip of 25/s with a hold), which say nothing of when its pictures come.
struct CopiedIntoMatroska {
    const char* name;
    const char* from;
};
constexpr CopiedIntoMatroska kCopiedIntoMatroska[] = {
    {"phone_vfr_mkv_copy", "phone_vfr"},
    {"screen_recording_mkv_copy", "screen_recording_mp4"},
};

// A DVD title copied from its .vob into Matroska (made by its own steps, stepsOf).
constexpr const char* kDvdRip = "dvd_rip_mkv";

// The row a copied row was copied from, or null.
const char* copiedFrom(const MatrixRow& r) {
    for (const CopiedIntoMatroska& c : kCopiedIntoMatroska)
        if (r.name == c.name) return c.from;
    return nullptr;
}

// The row whose pictures this one shows.
std::string picturesOf(const MatrixRow& r) {
    const char* from = copiedFrom(r);
    return from ? from : r.name;
}

// Files as users keep them, made from a first file the way their tools make them.
namespace kept_by_users {

constexpr const char* kAlbumTrack = "album_mp3";
constexpr const char* kTrimmedPhoneClip = "phone_trimmed";
// The phone clip before its start was trimmed off by copying: 240 pictures at 29.97 a second.
constexpr double kPhoneSourceS = 8.008;
constexpr const char* kPhoneTrimS = "3.3";
constexpr const char* kMidGroupClip = "phone_trimmed_mid_group";
// The same source with a key frame every two seconds, trimmed at 1.3 s keeping what lies
// between key frames: its first 21 pictures cannot be decoded without the key frame left out.
constexpr const char* kMidGroupTrimS = "1.3";

void addRows(std::vector<MatrixRow>& rows) {
    // A phone's H.264 High clip (29.97 a second, B-frames, a key frame each second) trimmed by a
    // copying tool (`ffmpeg -ss 3.3 -c copy`): its first packet is the key frame at 3.003 s,
    // which the edit list hides with the pictures up to 3.303 s, so the first picture shown is
    // not a key frame. A player shows the source's pictures 99 to 239.
    MatrixRow phone = video(kTrimmedPhoneClip, "phone clip trimmed by copying: edit list starts after its first key frame",
                            "mp4", 141 * 1001 / 30000.0, 30000.0 / 1001, 320, 240);
    phone.frames = 141;
    // The joiner fits clips to its profiles' rates: 141 pictures at 29.97 are no whole number of
    // 25 a second, and where a part's last frame falls is the rounding's, not the clip's.
    phone.tools = {"cutter", "splitter"};
    rows.push_back(phone);
    // Trimmed by a copying tool that keeps every packet from the trim on (`ffmpeg -i clip -ss 1.3
    // -c copy -copyinkf`): its first packet is a predicted picture, its edit list starts with an
    // empty entry, and a player shows it from its first key frame, at 0.70 s: the source's
    // pictures 60 to 239.
    MatrixRow mid = video(kMidGroupClip, "phone clip trimmed by copying between key frames: first packet not a key frame",
                          "mp4", 8.008 - 1.3, 30000.0 / 1001, 320, 240);
    mid.frames = 180;
    mid.undecodable_head = true;
    // Judged by the engine's join tests, which every multi-range cut and join goes through; no
    // window's journey lists it yet.
    mid.tools = {"engine"};
    rows.push_back(mid);
}

void addSoundRows(std::vector<MatrixRow>& rows) {
    rows.push_back(sound(kAlbumTrack, "album track: VBR MP3 with a Xing/LAME header and an ID3v2 tag with a cover", "mp3"));
}

// The ffmpeg runs that make a row of these, or nothing for another row.
std::vector<std::vector<std::string>> stepsOf(const MatrixRow& r, const std::vector<std::string>& head,
                                              const std::string& sweep, const std::string& pictures,
                                              const std::string& out, const std::string& mid) {
    if (r.name == kAlbumTrack) {
        std::vector<std::string> a = head;
        a.insert(a.end(), {"-f", "lavfi", "-i", sweep, "-f", "lavfi", "-i", "testsrc2=size=160x160:rate=1:duration=1",
                           "-map", "0:a", "-map", "1:v", "-frames:v", "1", "-ac", "2", "-c:a", "libmp3lame", "-q:a", "2",
                           "-c:v", "png", "-disposition:v:0", "attached_pic", "-id3v2_version", "3", "-metadata",
                           "title=Sweep", "-metadata", "artist=Kestrel", "-metadata", "album=Tests", "-metadata",
                           "track=1", out});
        return {a};
    }
    if (r.name == kTrimmedPhoneClip) {
        std::vector<std::string> clip = head;
        clip.insert(clip.end(), {"-f", "lavfi", "-i", pictures, "-f", "lavfi", "-i", sweep, "-map", "0", "-map", "1",
                                 "-r", "30000/1001", "-c:v", "libx264", "-profile:v", "high", "-preset", "veryfast",
                                 "-pix_fmt", "yuv420p", "-x264-params", "bframes=2:keyint=30:min-keyint=30:scenecut=0",
                                 "-c:a", "aac", "-b:a", "128k", "-ac", "2", mid});
        std::vector<std::string> trimmed = head;
        trimmed.insert(trimmed.end(), {"-ss", kPhoneTrimS, "-i", mid, "-map", "0", "-c", "copy", out});
        return {clip, trimmed};
    }
    if (r.name == kMidGroupClip) {
        std::vector<std::string> clip = head;
        clip.insert(clip.end(), {"-f", "lavfi", "-i", pictures, "-f", "lavfi", "-i", sweep, "-map", "0", "-map", "1",
                                 "-r", "30000/1001", "-c:v", "libx264", "-profile:v", "high", "-preset", "veryfast",
                                 "-pix_fmt", "yuv420p", "-x264-params", "bframes=3:keyint=60:min-keyint=60:scenecut=0",
                                 "-c:a", "aac", "-b:a", "128k", "-ac", "2", mid});
        std::vector<std::string> trimmed = head;
        trimmed.insert(trimmed.end(), {"-i", mid, "-ss", kMidGroupTrimS, "-map", "0", "-c", "copy", "-copyinkf", out});
        return {clip, trimmed};
    }
    return {};
}

}  // namespace kept_by_users

std::vector<MatrixRow> makeRows() {
    std::vector<MatrixRow> rows;
    rows.push_back(video("h264_open_gop", "H.264 at a normal preset: B-frames, B-pyramid, open groups", "mp4", 4, 25,
                         320, 240));
    rows.push_back(video("hevc_main10", "HEVC main 10 with B-frames", "mp4", 4, 25, 320, 240));
    MatrixRow r90 = video("rotated_90", "portrait phone clip stored landscape with a 90 degree rotation tag", "mp4", 3,
                          25, 240, 320);
    r90.rotation_deg = 90;
    storedTurned(r90);
    rows.push_back(r90);
    MatrixRow r270 = video("rotated_270", "portrait clip stored landscape with a 270 degree rotation tag", "mp4", 3,
                           25, 240, 320);
    r270.rotation_deg = 270;
    storedTurned(r270);
    rows.push_back(r270);
    MatrixRow pal = video("anamorphic_pal", "anamorphic PAL 720x576 with pixels of 16:11", "mp4", 2, 25, 1048, 576);
    pal.stored_width = 720;
    pal.sar = "16:11";
    rows.push_back(pal);
    MatrixRow hold = video("vfr_hold", "variable frame rate: the picture holds from 1.5 s to 4 s", "mp4", 5, 25, 320,
                           240);
    hold.variable_rate = true;
    hold.frames = 38 + 25;  // frames before 1.5 s and from 4 s on
    rows.push_back(hold);
    MatrixRow phone = video(kPhoneVfr, "phone clip of variable rate: 30 a second, a picture dropped now and then, "
                                       "a second at 15 a second", "mp4", 4, 30, 320, 180);
    phone.variable_rate = true;
    phone.frames = 103;
    // The paths that code pictures again at a rate of their own; the joiner's matrix takes it
    // for its 16:9 shape.
    phone.tools = {"joiner", "beauty"};
    rows.push_back(phone);
    // A screen recorder writes a picture only when the screen changes: bursts of up to 60 a second
    // between pictures held 1 to 4.5 s; AAC sound at 48 kHz. In Matroska, coded with B-frames (the
    // pictures start 21 ms after the sound there, behind the AAC coder's delay), and in MP4.
    for (const bool mp4 : {false, true}) {
        MatrixRow screen = video(mp4 ? "screen_recording_mp4" : "screen_recording",
                                 std::string("screen recording in ") + (mp4 ? "MP4" : "Matroska") +
                                     ": pictures only when the screen changes, held up to 4.5 s, bursts at 60 a second",
                                 mp4 ? "mp4" : "mkv", 16, kScreenTicksPerS, 320, 180);
        screen.variable_rate = true;
        screen.frames = screenRecordingPictures();
        screen.sample_rate = 48000;
        rows.push_back(screen);
    }
    for (const CopiedIntoMatroska& c : kCopiedIntoMatroska) {
        const auto from = std::find_if(rows.begin(), rows.end(), [&](const MatrixRow& r) { return r.name == c.from; });
        MatrixRow copied = *from;
        copied.name = c.name;
        copied.what = from->what + ", copied into Matroska: the average stated as its rate and every picture's length";
        copied.extension = "mkv";
        copied.states_average = true;
        // The paths that code pictures again at a rate of their own, and the reverse's grid.
        copied.tools = {"joiner", "beauty", "cutter", "reverse"};
        rows.push_back(copied);
    }
    rows.push_back(video("ntsc_2997", "29.97 frames a second", "mp4", 3, 30000.0 / 1001, 320, 240));
    MatrixRow mod = video("mpeg2_program_stream", "camcorder .MOD: MPEG-2 program stream, B-frames, interlaced, 16:15",
                          "MOD", 2, 25, 768, 576);
    mod.stored_width = 720;
    mod.sar = "16:15";
    mod.interlaced = true;
    mod.sample_rate = 48000;
    rows.push_back(mod);
    // 16:9 PAL as camcorders record it to .mpg, stating a VBV buffer of 49,152 bits at 5 Mbit/s.
    MatrixRow vbv = video("mpeg2_small_vbv", "camcorder MPEG-2 stating a 49,152-bit buffer at 5 Mbit/s, interlaced, 16:9",
                          "mpg", 3, 25, 1024, 576);
    vbv.stored_width = 720;
    vbv.sar = "64:45";
    vbv.interlaced = true;
    vbv.sample_rate = 48000;
    vbv.stated_buffer_bits = 49152;
    vbv.tools = {"cutter", "splitter"};
    rows.push_back(vbv);
    // A DVD's .vob: an MPEG-2 program stream with AC-3, as the same bytes named .mpg would be.
    MatrixRow vob = video("dvd_vob", "DVD .vob: MPEG-2 program stream with AC-3, interlaced, 16:9", "vob", 3, 25, 1024, 576);
    vob.stored_width = 720;
    vob.sar = "64:45";
    vob.interlaced = true;
    vob.sample_rate = 48000;
    vob.tools = {"cutter", "splitter"};
    rows.push_back(vob);
    // The same title copied into Matroska as DVD rippers do. 3.08 s, so the easy cutter's clip that
    // ends 0.2 s before the end ends on a key picture (2.885 s): the two pictures shown before it
    // lean on it, and the range holds them.
    MatrixRow rip = vob;
    rip.name = kDvdRip;
    rip.what = "DVD rip: the .vob's MPEG-2 and AC-3 copied into Matroska, groups of 12, open";
    rip.extension = "mkv";
    rip.duration_s = 3.08;
    rip.frames = int(std::lround(rip.duration_s * rip.fps));
    rip.tools = {"cutter"};
    rows.push_back(rip);
    // An NTSC DVD's .vob: 29.97 a second, 4:3 stored 720x480, its fields bottom first. Kept out of
    // the tools' matrix suites: the tests of MPEG-2 coded again name it.
    MatrixRow ntsc = video("ntsc_dvd_vob", "NTSC DVD .vob: MPEG-2 29.97, interlaced bottom first, 4:3, AC-3", "vob", 3,
                           30000.0 / 1001, 640, 480);
    ntsc.stored_width = 720;
    ntsc.sar = "8:9";
    ntsc.interlaced = true;
    ntsc.sample_rate = 48000;
    ntsc.tools = {"mpeg2_coding"};
    rows.push_back(ntsc);
    // A DVB recording: the same MPEG-2 with MP2 sound in a transport stream. Kept out of the tools'
    // matrix suites (a tag no tool has): the tests of transport-stream cuts and edits name it.
    MatrixRow dvb = video("mpeg2_transport_stream", "DVB recording: MPEG-2 transport stream with MP2, interlaced, 16:9",
                          "ts", 3, 25, 1024, 576);
    dvb.stored_width = 720;
    dvb.sar = "64:45";
    dvb.interlaced = true;
    dvb.sample_rate = 48000;
    dvb.tools = {"transport_stream"};
    rows.push_back(dvb);
    // An AVCHD camcorder's .mts: H.264 1080i stored 1440 wide, interlaced top first, groups of
    // half a second with B-frames, AC-3, in 192-byte transport packets. Kept for the tests of
    // transport-stream cuts, as the DVB recording is.
    MatrixRow avchd = video("avchd_h264_1080i", "AVCHD .mts: H.264 1080i, 1440x1080 of 4:3, interlaced, AC-3", "mts", 3, 25,
                            1920, 1080);
    avchd.stored_width = 1440;
    avchd.sar = "4:3";
    avchd.interlaced = true;
    avchd.sample_rate = 48000;
    avchd.tools = {"transport_stream"};
    rows.push_back(avchd);
    // A DVB or IPTV recording: H.264 of 16:9 stored 720 wide with AAC (ADTS) sound in a transport
    // stream, groups of half a second with B-frames, as a phone clip copied into a transport stream
    // is too. Kept for the tests of transport-stream cuts, as the DVB recording is.
    MatrixRow iptv = video("mpegts_h264_aac", "DVB/IPTV recording: H.264 with AAC in a transport stream, 16:9 stored 720x576",
                           "ts", 3, 25, 1024, 576);
    iptv.stored_width = 720;
    iptv.sar = "64:45";
    iptv.sample_rate = 48000;
    iptv.tools = {"transport_stream"};
    rows.push_back(iptv);
    rows.push_back(video("flv_h264_mp3", "FLV with H.264 and MP3", "flv", 3, 25, 320, 240));
    MatrixRow two = video("two_audio_tracks", "two audio tracks, the second sweeping down", "mp4", 3, 25, 320, 240);
    two.audio_streams = 2;
    rows.push_back(two);
    MatrixRow mjpeg = video("mjpeg", "camera AVI: MJPEG at 15 frames a second, every picture a key frame, PCM sound",
                            "avi", 4, 15, 320, 240);
    mjpeg.tools = {"cutter"};
    rows.push_back(mjpeg);
    MatrixRow ts = video("mpegts_mp2", "transport stream with H.264 and MP2 sound at 48 kHz", "ts", 3, 25, 320, 240);
    ts.sample_rate = 48000;
    ts.tools = {"joiner", "cutter"};
    rows.push_back(ts);
    kept_by_users::addRows(rows);
    rows.push_back(sound("sweep_flac", "sound only, FLAC", "flac"));
    rows.push_back(sound("sweep_mp3", "sound only, MP3", "mp3"));
    rows.push_back(sound("sweep_wav", "sound only, WAV", "wav"));
    kept_by_users::addSoundRows(rows);
    MatrixRow exif6 = picture("jpeg_exif_6", "photo stored landscape with EXIF orientation 6", "jpg", 240, 320);
    exif6.exif_orientation = 6;
    storedTurned(exif6);
    rows.push_back(exif6);
    MatrixRow exif8 = picture("jpeg_exif_8", "photo stored landscape with EXIF orientation 8", "jpg", 240, 320);
    exif8.exif_orientation = 8;
    storedTurned(exif8);
    rows.push_back(exif8);
    MatrixRow alpha = picture("png_alpha", "PNG with transparency outside a round middle", "png", 320, 240);
    alpha.alpha = true;
    rows.push_back(alpha);
    rows.push_back(picture("odd_size_picture", "picture of 321x241", "jpg", 321, 241));
    return rows;
}

// The pictures with a ring round on the display, drawn into every plane (each plane's own size,
// so it stays round in the chroma planes too). The ring's mask is worked out once, on one frame,
// and laid on every picture through a lookup table: an expression worked out for every pixel of
// every frame took most of the time of making a row and of drawing its reference again.
std::string ringed(const std::string& pictures, const std::string& size, const std::string& rate, int display_height) {
    const std::string r = "H/4", t = number(std::max(3, display_height / 60));
    const auto mask = [&](const std::string& width) {
        return "'if(between(hypot(X-W/2,Y-H/2)," + r + "," + r + "+" + width + "),255,0)'";
    };
    return pictures + ",format=yuv420p[ringbase];color=size=" + size + ":rate=" + rate +
           ",trim=end_frame=1,format=yuv420p,geq=lum=" + mask(t) + ":cb=" + mask(t + "/2") + ":cr=" + mask(t + "/2") +
           "[ringmask];[ringbase][ringmask]lut2=c0='if(y,235,x)':c1='if(y,128,x)':c2='if(y,128,x)'";
}

// The sweep over duration_s (downward when down), as lavfi aevalsrc.
std::string sweep(double duration_s, int sample_rate, bool down) {
    const double from = down ? kSweepEndHz : kSweepStartHz, to = down ? kSweepStartHz : kSweepEndHz;
    // Phase of a linear chirp: 2 pi (f0 t + (f1 - f0) t^2 / (2 d)).
    const std::string phase = "2*PI*(" + number(from) + "*t+(" + number(to - from) + ")*t*t/" + number(2 * duration_s) + ")";
    return "aevalsrc=exprs='0.4*sin(" + phase + ")':s=" + std::to_string(sample_rate) + ":d=" + number(duration_s);
}

// The filters that turn the upright square-pixel display into what the row stores.
std::string toStored(const MatrixRow& r) {
    std::string f;
    // A display matrix of 90 (as ffprobe gives it) is turned a quarter anticlockwise to show it,
    // EXIF orientation 6 a quarter clockwise.
    if (r.rotation_deg == 270 || r.exif_orientation == 6) f = ",transpose=cclock";
    if (r.rotation_deg == 90 || r.exif_orientation == 8) f = ",transpose=clock";
    if (r.sar != "1:1") {
        std::string sar = r.sar;
        sar[sar.find(':')] = '/';
        f += ",scale=" + std::to_string(r.stored_width) + ":" + std::to_string(r.stored_height) + ",setsar=" + sar;
    }
    return f;
}

std::string uprightSource(const MatrixRow& r) {
    // testsrc2 makes even sizes only: an odd one is cut from the next even size up.
    const int even_width = (r.display_width + 1) / 2 * 2, even_height = (r.display_height + 1) / 2 * 2;
    const std::string size = std::to_string(even_width) + "x" + std::to_string(even_height);
    // A recording of real fields is drawn at its field rate and woven, two moments a frame: the
    // NTSC title bottom first, the camcorder's 1080i top first.
    const bool ntsc_fields = r.name == "ntsc_dvd_vob", camcorder_fields = r.name == "avchd_h264_1080i";
    const bool fields = ntsc_fields || camcorder_fields;
    const std::string rate = r.kind == RowKind::picture ? std::string("1")
                             : fields                   ? (ntsc_fields ? "60000/1001" : number(2 * r.fps))
                                                        : number(r.fps);
    std::string src = "testsrc2=size=" + size + ":rate=" + rate;
    if (r.kind == RowKind::video) src += ":duration=" + number(r.duration_s);
    src = ringed(src, size, rate, r.display_height);
    if (fields) src += std::string(",interlace=scan=") + (ntsc_fields ? "bff" : "tff") + ":lowpass=off";
    if (isScreenRecording(r)) src += std::string(",select='") + kScreenRecordingTicks + "'";
    else if (picturesOf(r) == kPhoneVfr) src += std::string(",select='") + kPhoneVfrPictures + "'";
    else if (r.variable_rate) src += ",select='lt(t,1.5)+gte(t,4)'";
    if (even_width != r.display_width || even_height != r.display_height)
        src += ",format=rgb24,crop=" + std::to_string(r.display_width) + ":" + std::to_string(r.display_height) + ":0:0";
    return src;
}

std::string pictureSource(const MatrixRow& r) { return uprightSource(r) + toStored(r); }

// The ffmpeg runs that make the row into kOut.
std::vector<Args> stepsOf(const MatrixRow& r) {
    const Args head{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    if (r.name == kDvdRip) {
        // The title made as a .vob of the rip's length, then copied as rippers copy it.
        MatrixRow title = matrixRow("dvd_vob");
        title.duration_s = r.duration_s;
        title.frames = r.frames;
        std::vector<Args> steps = stepsOf(title);
        *std::find(steps.front().begin(), steps.front().end(), kOut) = kMid;
        Args copy = head;
        copy.insert(copy.end(), {"-fflags", "+genpts", "-f", "mpeg", "-i", kMid, "-map", "0", "-c", "copy", kOut});
        steps.push_back(copy);
        return steps;
    }
    if (const char* from = copiedFrom(r)) {
        // The MP4 made as its own row, then copied.
        std::vector<Args> steps = stepsOf(matrixRow(from));
        if (steps.size() != 1) throw std::logic_error(std::string("a copied row needs a row made in one run: ") + from);
        Args& made = steps.front();
        const auto out = std::find(made.begin(), made.end(), kOut);
        *out = kMid;
        made.insert(out, {"-f", "mp4"});
        Args copy = head;
        copy.insert(copy.end(), {"-i", kMid, "-map", "0", "-c", "copy", kOut});
        steps.push_back(copy);
        return steps;
    }
    MatrixRow before_trim = r;
    if (r.name == kept_by_users::kTrimmedPhoneClip || r.name == kept_by_users::kMidGroupClip)
        before_trim.duration_s = kept_by_users::kPhoneSourceS;
    if (std::vector<Args> kept = kept_by_users::stepsOf(r, head, sweep(before_trim.duration_s, r.sample_rate, false),
                                                        pictureSource(before_trim), kOut, kMid);
        !kept.empty())
        return kept;
    Args a = head;
    if (r.kind == RowKind::sound) {
        a.insert(a.end(), {"-f", "lavfi", "-i", sweep(r.duration_s, r.sample_rate, false), "-ac", "2"});
        if (r.extension == "mp3") a.insert(a.end(), {"-c:a", "libmp3lame", "-b:a", "64k"});
        a.push_back(kOut);
        return {a};
    }
    if (r.kind == RowKind::picture) {
        if (r.alpha) {
            const std::string size = std::to_string(r.display_width) + "x" + std::to_string(r.display_height);
            a.insert(a.end(), {"-f", "lavfi", "-i",
                               ringed("testsrc2=size=" + size + ":rate=1", size, "1", r.display_height) +
                                   ",format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':"
                                   "a='if(lt(hypot(X-W/2,Y-H/2),H/4+8),255,if(lt(X,W/2),0,128))'"});
        } else {
            a.insert(a.end(), {"-f", "lavfi", "-i", pictureSource(r)});
        }
        a.insert(a.end(), {"-frames:v", "1"});
        if (r.extension == "jpg") a.insert(a.end(), {"-q:v", "2"});
        a.push_back(kOut);
        return {a};
    }
    a.insert(a.end(), {"-f", "lavfi", "-i", pictureSource(r)});
    for (int i = 0; i < r.audio_streams; ++i)
        a.insert(a.end(), {"-f", "lavfi", "-i", sweep(r.duration_s, r.sample_rate, i == 1)});
    for (int i = 0; i <= r.audio_streams; ++i) a.insert(a.end(), {"-map", std::to_string(i)});
    if (r.variable_rate) a.insert(a.end(), {"-fps_mode", "vfr"});
    // MPEG-2 on one thread: its coder's pictures differ with its thread count (by default the
    // machine's processors), so a row made on two processors was another file than on eight.
    if (r.name == "h264_open_gop") {
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "medium", "-x264-params",
                           "open_gop=1:bframes=3:b-pyramid=normal:keyint=50:min-keyint=50:scenecut=0"});
    } else if (r.name == "hevc_main10") {
        a.insert(a.end(), {"-c:v", "libx265", "-preset", "fast", "-pix_fmt", "yuv420p10le", "-tag:v", "hvc1",
                           "-x265-params", "bframes=4:keyint=50:log-level=error"});
    } else if (r.name == "mjpeg") {
        a.insert(a.end(), {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-q:v", "3", "-c:a", "pcm_s16le"});
    } else if (r.extension == "MOD") {
        a.insert(a.end(), {"-c:v", "mpeg2video", "-threads", "1", "-b:v", "5M", "-bf", "2", "-g", "12", "-flags",
                           "+ildct+ilme", "-top", "1", "-c:a", "ac3", "-b:a", "192k", "-f", "vob"});
    } else if (r.extension == "vob") {
        a.insert(a.end(), {"-c:v", "mpeg2video", "-threads", "1", "-b:v", "5M", "-maxrate", "9M", "-bufsize", "1835008",
                           "-bf", "2", "-g", r.fps > 25 ? "15" : "12", "-flags", "+ildct+ilme", "-top",
                           r.name == "ntsc_dvd_vob" ? "0" : "1", "-c:a", "ac3", "-b:a", "192k", "-f", "vob"});
    } else if (r.name == "mpeg2_transport_stream") {
        a.insert(a.end(), {"-c:v", "mpeg2video", "-threads", "1", "-b:v", "5M", "-maxrate", "9M", "-bufsize", "1835008",
                           "-bf", "2", "-g", "12", "-flags", "+ildct+ilme", "-top", "1", "-c:a", "mp2", "-b:a", "192k",
                           "-f", "mpegts"});
    } else if (r.name == "avchd_h264_1080i") {
        // A camcorder's rate and groups; the field order as x264 takes it, from the pictures.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p", "-flags", "+ildct+ilme", "-top", "1",
                           "-x264-params", "keyint=12:min-keyint=12:scenecut=0:bframes=2:pic-struct=1", "-b:v", "12M",
                           "-maxrate", "15M", "-bufsize", "9M", "-c:a", "ac3", "-b:a", "256k", "-f", "mpegts",
                           "-mpegts_m2ts_mode", "1"});
    } else if (r.name == "mpegts_h264_aac") {
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-x264-params",
                           "keyint=12:min-keyint=12:scenecut=0:bframes=2", "-c:a", "aac", "-b:a", "128k", "-f", "mpegts"});
    } else if (r.stated_buffer_bits > 0) {
        // At a steady rate with a buffer the sequence header's 10-bit field holds, so that
        // rewriting that field alone states the small one. On one thread: the coder's pictures
        // differ with its thread count (by default the machine's processors), and with them
        // where the muxer's packets end.
        a.insert(a.end(), {"-c:v", "mpeg2video", "-threads", "1", "-b:v", "5M", "-maxrate", "5M", "-bufsize", "1835008",
                           "-bf", "2", "-g", "12", "-flags", "+ildct+ilme", "-top", "1", "-c:a", "ac3", "-b:a", "192k",
                           "-f", "vob"});
    } else {
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"});
        // FFmpeg's MP4 writer declares a held-picture recording with B-frames 0.13 s shorter than
        // its pictures last: the MP4 recording is coded without them (the Matroska one keeps them).
        if (isScreenRecording(r) && r.extension == "mp4") a.insert(a.end(), {"-bf", "0"});
    }
    if (r.extension == "flv") a.insert(a.end(), {"-c:a", "libmp3lame", "-b:a", "128k"});
    else if (r.extension == "ts" && r.name != "mpeg2_transport_stream" && r.name != "mpegts_h264_aac")
        a.insert(a.end(), {"-c:a", "mp2", "-b:a", "192k"});
    else if (r.extension != "MOD" && r.extension != "vob" && r.extension != "ts" && r.extension != "mts" &&
             r.stated_buffer_bits == 0 && r.name != "mjpeg")
        a.insert(a.end(), {"-c:a", "aac", "-b:a", "128k"});
    a.insert(a.end(), {"-ac", "2"});
    if (r.rotation_deg == 0) {
        a.push_back(kOut);
        return {a};
    }
    // ffmpeg writes a rotation tag only when it copies a stream.
    a.push_back(kMid);
    Args tag = head;
    tag.insert(tag.end(), {"-i", kMid, "-map", "0", "-c", "copy", "-metadata:s:v:0",
                           "rotate=" + std::to_string(r.rotation_deg), kOut});
    return {a, tag};
}

std::string recipeText(const std::vector<Args>& steps, const std::string& extra) {
    std::string text = extra;
    for (const Args& step : steps) text += "\n" + commandLine("ffmpeg", step);
    return text;
}

void run(const Args& args, const std::string& what) {
    std::string printed;
    if (runCommand(commandLine("ffmpeg", args), &printed) != 0)
        throw std::runtime_error("ffmpeg could not make " + what + ": " + printed);
}

Args substituted(Args step, const std::string& out, const std::string& mid) {
    for (std::string& a : step) {
        if (a == kOut) a = out;
        if (a == kMid) a = mid;
    }
    return step;
}

void makeRow(const MatrixRow& r, const std::vector<Args>& steps, const std::string& path) {
    const std::string mid = path + ".untagged." + r.extension;
    for (const Args& step : steps) run(substituted(step, path, mid), r.name + " (" + r.what + ")");
    QFile::remove(QString::fromStdString(mid));
    if (r.exif_orientation != 0) writeExifOrientation(path, r.exif_orientation);
    if (r.stated_buffer_bits > 0 && writeMpeg2StatedBuffer(path, r.stated_buffer_bits) == 0)
        throw std::runtime_error("no sequence header to state the buffer in: " + r.name);
}

// What a player shows, drawn by ffmpeg from the row's file: ffmpeg's own decode turns the
// picture by its rotation tag or EXIF orientation; the pixels are made square here. own_times:
// each picture at the time the file gives it, not on ffmpeg's default clock of a tick a frame
// from the file's start (which moves the FLV's pictures, 25 ms after its sound, 15 ms later).
Args referenceArgs(const MatrixRow& r, const std::string& file, bool own_times) {
    Args a{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", file};
    if (r.kind != RowKind::sound) {
        std::string f = "null";
        if (r.sar != "1:1")
            f += ",scale=" + std::to_string(r.display_width) + ":" + std::to_string(r.display_height) + ",setsar=1";
        a.insert(a.end(), {"-map", "0:V", "-vf", f});
        // A copied row's stated rate is an average: a tick of it would put two pictures on one.
        if (own_times || copiedFrom(r)) a.insert(a.end(), {"-enc_time_base:v", "-1"});
    }
    if (r.audio_streams > 0) a.insert(a.end(), {"-map", "0:a"});
    a.insert(a.end(), {"-c:v", "ffv1", "-c:a", "flac", "-fps_mode", "passthrough", kOut});
    return a;
}

std::mutex& makingLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

const std::vector<MatrixRow>& matrixRows() {
    static const std::vector<MatrixRow> rows = makeRows();
    return rows;
}

std::vector<std::string> matrixRowNames(std::vector<RowKind> kinds, const std::string& tool) {
    std::vector<std::string> names;
    for (const MatrixRow& r : matrixRows()) {
        const bool listed = r.tools.empty() || (!tool.empty() && std::find(r.tools.begin(), r.tools.end(), tool) != r.tools.end());
        for (RowKind k : kinds)
            if (listed && r.kind == k) names.push_back(r.name);
    }
    return names;
}

std::vector<std::string> everyMatrixRowName() {
    std::vector<std::string> names;
    for (const MatrixRow& r : matrixRows()) names.push_back(r.name);
    return names;
}

const MatrixRow& matrixRow(const std::string& name) {
    for (const MatrixRow& r : matrixRows())
        if (r.name == name) return r;
    throw std::invalid_argument("no media matrix row named " + name);
}

std::string matrixFile(const std::string& name) {
    const MatrixRow& r = matrixRow(name);
    const std::vector<Args> steps = stepsOf(r);
    const std::string recipe =
        recipeText(steps, "matrix row " + r.name + " exif " + std::to_string(r.exif_orientation) +
                              (r.stated_buffer_bits > 0 ? " stated buffer " + std::to_string(r.stated_buffer_bits) : ""));
    const std::lock_guard<std::mutex> hold(makingLock());
    return cachedFixture(recipe, r.extension, [&](const std::string& path) { makeRow(r, steps, path); });
}

std::string matrixDrawing(const std::string& name) { return uprightSource(matrixRow(name)); }

std::string matrixFileIn(const TempDir& dir, const std::string& name) {
    const std::string path = dir.file(name + "." + matrixRow(name).extension);
    copyCachedFixture(matrixFile(name), path);
    return path;
}

namespace {

std::string madeReference(const std::string& name, bool own_times) {
    const MatrixRow& r = matrixRow(name);
    const std::string file = matrixFile(name);
    const Args args = referenceArgs(r, file, own_times);
    const std::lock_guard<std::mutex> hold(makingLock());
    return cachedFixture(recipeText({args}, "matrix reference " + r.name), "mkv",
                         [&](const std::string& path) { run(substituted(args, path, ""), "the reference of " + name); });
}

}  // namespace

std::string matrixReference(const std::string& name) { return madeReference(name, false); }

std::string matrixReferenceOnItsTimes(const std::string& name) { return madeReference(name, true); }

}  // namespace kestrel::test
