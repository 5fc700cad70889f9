#pragma once
#include <string>
#include <vector>

namespace kestrel::test {

// Describes a media file to generate with the ffmpeg command line from its lavfi test sources.
struct FixtureSpec {
    double duration_s = 2.0;
    int width = 320;                  // 0: no video stream
    int height = 240;
    std::string frame_rate = "25";    // a rational text, e.g. "30000/1001"
    int gop = 0;                      // key frame interval in frames; 0 lets the encoder choose
    std::string video_codec = "libx264";
    std::string pixel_format = "yuv420p";
    int audio_streams = 1;            // each a sine tone of its own pitch
    int sample_rate = 44100;
    int channels = 2;
    std::string audio_codec = "aac";
    int rotation_deg = 0;             // display rotation tag written into the container
    std::string sar;                  // e.g. "4:3" for non-square pixels; empty for square
    std::string video_source = "testsrc2";  // any lavfi picture source, options allowed ("color=c=red")
    std::vector<std::string> extra_args;    // appended before the output path
};

// Generates the file at path (its container comes from the extension). Throws on failure,
// with the ffmpeg output in the message.
void makeMedia(const std::string& path, const FixtureSpec& spec = {});

// A still picture (png, jpg, bmp) of the given size from the test pattern source.
void makePicture(const std::string& path, int width, int height, const std::string& source = "testsrc2");
// Puts an EXIF block holding only the Orientation tag (1..8) right after a JPEG's start marker,
// as a phone writes a photo stored turned. Throws when the file is not a JPEG.
void tagJpegOrientation(const std::string& path, int orientation);

// A copy of the JPEG intact whose start-of-scan header names two components where its length
// is for three: the damage a photo found broken showed ("decode_sos: invalid len"), which
// FFmpeg's lenient decoder shows as a flat green picture. Throws when intact has no scan header
// of three components.
void makeScanDamagedJpeg(const std::string& intact, const std::string& path);
// A copy of a baseline JPEG whose frame header says its scan is arithmetic-coded: libjpeg (a
// viewer, Qt) still shows a picture of it, FFmpeg decodes none.
void makeArithmeticHeaderJpeg(const std::string& intact, const std::string& path);

// Writes bytes to a file as they are: for empty, truncated and random-byte inputs.
void writeBytes(const std::string& path, const std::string& bytes);
// A file's bytes as they are; empty when it cannot be read.
std::string readBytes(const std::string& path);

// A file whose first bytes are a FLAC file's over the rest of a Matroska video's: it opens as
// 8 s of FLAC sound and not one packet of it can be read.
void makeFlacHeadOverMatroska(const std::string& path);

// A 10 s MP4 with sound whose index is written first, cut off at 45 % of its bytes: the index
// is whole and describes packets the file no longer holds (its data stops at about 4.5 s).
void makeCutOffAfterIndex(const std::string& path);
// The same 10 s MP4, whole, with every byte of its media data zeroed under its intact index.
void makeZeroedMediaData(const std::string& path);
// A 4 s MP4 whose decoding-times box is garbled (its size reads 1, its entry count 9): it states
// its length and streams and decodes to nothing.
void makeGarbledTimesMp4(const std::string& path);
// An HEVC Matroska file's first 512 bytes over an H.264 Matroska file's: it states 6 s of HEVC
// and decodes to nothing.
void makeSwappedHeaderMatroska(const std::string& path);
// A 6 s H.264 Matroska file with sound whose bytes after its first 20 KB (its header and first
// pictures) are zeros, as a recording whose space was taken but never written: it states 6 s,
// its first pictures decode, and nothing after them can be read.
void makeZeroedTailMatroska(const std::string& path);
// An HEVC Matroska file whose stream header (the decoder's set-up in its CodecPrivate) has a
// NAL unit's length damaged: every packet is there, and FFmpeg's HEVC decoder refuses to open.
void makeDamagedHevcHeaderMatroska(const std::string& path);

// A copy at path of a file stored in tests/data: media no packaged coder writes (tests/README.md
// says which and why). Throws when it is missing.
void copyStoredFixture(const std::string& name, const std::string& path);
// A 6 s MP4 with its index at the end, cut off at 60 % of its bytes: it has no index.
void makeCutOffWithoutIndex(const std::string& path);
// A 6 s fragmented MP4 cut off at half its bytes.
void makeFragmentedCutOff(const std::string& path);
// A PNG's head over an MP3: a picture stream of no stated length that decodes to nothing.
void makePictureHeadOverMp3(const std::string& path);
// An AVI's head over an MP3: it states a fraction of a second and decodes to nothing.
void makeAviHeadOverMp3(const std::string& path);

// The first n bytes of an existing file copied to another path.
void truncateCopy(const std::string& from, const std::string& to, long n);

// The file a shell command line writes to the path appended to it, made once a run through the
// fixture cache (the command is the recipe, so it must name no file of the test's own) and copied
// to path; the cached file takes path's extension. Throws with what the command printed.
void makeByCommand(const std::string& command, const std::string& path);

// Runs a command line through the shell; returns its exit code and fills output (stdout+stderr).
int runCommand(const std::string& command, std::string* output = nullptr);

}  // namespace kestrel::test
