#pragma once
// Sources as users have them, made at test time with the ffmpeg command line: each row names
// what it is and comes with a reference of what a player shows of it (ffmpeg's own decode,
// turned upright by its rotation tag or EXIF orientation and scaled to square pixels, as
// lossless FFV1 and FLAC in Matroska). Every picture shows the moving test pattern and a ring
// drawn round on the display, so a squeezed or turned output is caught; every sound is a
// frequency sweep, so a piece of it is found in the source by correlation.
//
// Rows are made once per run and shared through the fixture cache (recipe_cache.h): the paths
// returned lie in the cache and must not be changed; copy a row with matrixFileIn to get a file
// of the test's own.
#include <string>
#include <vector>

namespace kestrel::test {

class TempDir;

enum class RowKind { video, sound, picture };

struct MatrixRow {
    std::string name;          // "h264_open_gop", also a gtest parameter name
    std::string what;          // what it stands for, in a few words
    RowKind kind = RowKind::video;
    std::string extension;     // of the file, which the tools go by ("mp4", "MOD", "jpg")
    double duration_s = 0;     // 0 for a picture
    double fps = 0;            // the nominal frame rate; 0 for sound and pictures
    bool variable_rate = false;  // frame times are not evenly spaced (a hold)
    // States its average as its rate and as every picture's length (a copy into Matroska): its
    // last picture's stated length may run past the length the file declares.
    bool states_average = false;
    int frames = 0;            // video frames in the file (1 for a picture, 0 for sound)
    int stored_width = 0, stored_height = 0;    // coded size
    int display_width = 0, display_height = 0;  // what a player shows: upright, square pixels
    std::string sar = "1:1";   // sample aspect ratio as stored
    int rotation_deg = 0;      // display rotation as ffprobe reports it (the "rotate" tag ffmpeg writes)
    int exif_orientation = 0;  // JPEG EXIF orientation; 0: none
    bool alpha = false;
    int audio_streams = 0;
    int sample_rate = 0;
    bool interlaced = false;
    bool undecodable_head = false;  // its first packets need a picture the file does not hold
    int stated_buffer_bits = 0;  // MPEG-2: the VBV buffer its sequence headers state when not the encoder's own
    // The tools whose tests run over the row ("cutter", "splitter"); empty: every tool's.
    std::vector<std::string> tools;
};

// Every row, in a fixed order.
const std::vector<MatrixRow>& matrixRows();
// The names of the rows of these kinds that every tool's tests run over, and of those kept for
// `tool` (see MatrixRow::tools), for INSTANTIATE_TEST_SUITE_P.
std::vector<std::string> matrixRowNames(std::vector<RowKind> kinds = {RowKind::video, RowKind::sound, RowKind::picture},
                                        const std::string& tool = {});
// Every row's name, for the matrix's own checks.
std::vector<std::string> everyMatrixRowName();
// The row of this name; throws for an unknown name.
const MatrixRow& matrixRow(const std::string& name);

// The row's file in the cache, made on first use. Do not change it.
std::string matrixFile(const std::string& name);
// The row's file copied into the test's folder as dir/<name>.<extension>: a file of its own.
std::string matrixFileIn(const TempDir& dir, const std::string& name);
// What a player shows of the row: FFV1 (every frame as decoded, upright, square pixels) and
// FLAC (every audio stream) in Matroska, made on first use. Do not change it.
std::string matrixReference(const std::string& name);
// The same, each picture at the time the row's file gives it (matrixReference puts them on a
// clock of a tick a frame from the file's start, which moves a picture that starts between two
// ticks onto the nearer one): for taking a range of the row by time.
std::string matrixReferenceOnItsTimes(const std::string& name);

// The lavfi source that draws what the row shows, upright and of square pixels, before it is
// turned and squeezed into what the row stores: for checking the matrix itself.
std::string matrixDrawing(const std::string& name);

// The frequency sweep every row's sound carries: from 100 Hz to 4 kHz over the row's length,
// at this level (lavfi aevalsrc), so its pieces are found in the source by correlation.
constexpr double kSweepStartHz = 100, kSweepEndHz = 4000;

}  // namespace kestrel::test
