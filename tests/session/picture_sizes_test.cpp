// Every tool that scales, pads, composes, converts colours or draws marks takes pictures of every
// size and shape users have: a camera's 720x405, a screen recording's 333x201 (VP9: H.264 takes
// no odd size), DVD titles at 720x480 with 32:27 and 8:9 pixels, HDV's 1440x1080 at 4:3, a
// phone's HLG and a browser's odd-sized PQ. One row a source through a path, each run as the
// tool's session job runs it: every output written, every picture there, and the source's
// colours as a player shows both (HDR sources as an HDR player maps them to SDR).
#include "tests/session/picture_sizes_helpers.h"

#include "services/language.h"
#include "session/edit/collage_composition.h"
#include "session/export/collage/collage_export_job.h"
#include "session/export/editor/export_job.h"
#include "session/export/gif/gif_export_job.h"
#include "session/export/gif/gif_picture_sequence_job.h"
#include "session/export/reverse/reverse_job.h"
#include "session/export/single_clip/single_clip_export.h"
#include "session/export/split/split_job.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/job_run.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace picture_sizes_test {
namespace {

namespace kt = kestrel::test;
namespace ks = kestrel::session;
using namespace picture_sizes;

// What a path made of the source, and where the source's picture stands in it.
struct Made {
    std::vector<std::string> files;  // the video, the GIF, each picture or each piece
    std::string error;
    int pictures = 0;                // how many the source's second must give
    double at_s = 0.5;
    std::string part;                // libavfilter text taking the source's picture out of the output
    bool fitted = true;              // the picture fitted into the output's frame, centred
    bool pictures_are_files = false; // one picture a file (JPEG)
    bool logo = false;               // the white logo drawn (logoMark)
    bool source_size = false;        // coded in the source's codec at its stored size and shape (keptLength)
};

// The stored size a source coded again in its own codec keeps: its own where the codec stores any
// size (VP9, MPEG-2), else the nearest even one (H.264 and HEVC at 4:2:0). Its pixel shape stays.
int keptLength(int length, Coding coding) {
    const bool even_only = coding == Coding::PhoneH264 || coding == Coding::PhoneHlg;
    return even_only ? length / 2 * 2 : length;
}

// A pixel shape as ffprobe states it ("119:111"), reduced; unstated is square.
std::string reducedShape(const std::string& stated) {
    int num = 0, den = 0;
    if (std::sscanf(stated.c_str(), "%d:%d", &num, &den) != 2 || num <= 0 || den <= 0) num = den = 1;
    const int common = std::gcd(num, den);
    return std::to_string(num / common) + ":" + std::to_string(den / common);
}

int pictureCount(double seconds, double fps) { return int(std::lround(seconds * fps)); }

// ---- The editor's tiles ----------------------------------------------------------------------

struct Tile {
    const char* vcodec;
    int width, height, kbps;
    const char *acodec, *extension;
};

constexpr Tile kMp4Tile{"h264", 640, 360, 2000, "aac", "mp4"};
constexpr Tile kAviTile{"mpeg4", 640, 480, 1500, "mp3", "avi"};
constexpr Tile kFlvTile{"flv", 640, 360, 800, "mp3", "flv"};

// A text mark low in the picture, below the band where the columns are read (the band's
// colours are the source's, whatever the marks drew).
kestrel::model::WaterParam textMark() {
    kestrel::model::WaterParam mark;
    mark.waterType = 4;
    mark.isCheck = true;
    mark.waterText = QStringLiteral("Kestrel");
    mark.waterFontName = QStringLiteral("DejaVu Sans");
    mark.waterFontSize = 20;
    mark.waterViewFrameWidth = 320;
    mark.waterFontColor = QColor(Qt::yellow);
    mark.waterPercentClipRect = QRectF(0.1, 0.02, 0.6, 0.15);  // fractions, bottom-left origin
    mark.startTime = 0;
    mark.duration = 1;
    return mark;
}

// A logo low on the right, beside the text: on the 333x201 sources its box has no whole chroma
// sample at its edge.
kestrel::model::WaterParam logoMark() {
    const std::string recipe =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i color=c=white:s=64x16:d=1 -frames:v 1 -f image2";
    kestrel::model::WaterParam mark;
    mark.waterType = 2;
    mark.isCheck = true;
    mark.waterImagePath = QString::fromStdString(kt::cachedFixture(recipe, "png", [&](const std::string& into) {
        std::string printed;
        if (kt::runCommand(recipe + " " + kt::shellQuoted(into), &printed) != 0)
            throw std::runtime_error("cannot make the logo: " + printed);
    }));
    mark.waterPercentClipRect = QRectF(0.6, 0.03, 0.297, 0.125);  // fractions, bottom-left origin (kLogoInside)
    mark.startTime = 0;
    mark.duration = 1;
    return mark;
}

// The inside of the logo in the picture.
constexpr const char* kLogoInside = "crop=iw*0.297-12:ih*0.125-8:iw*0.6+6:ih*0.845+4";

// The editor's export with both marks, in a tile (nullptr: Keep Original).
Made editorExport(const Source& s, const std::string& clip, const kt::TempDir& dir, const Tile* tile) {
    const kestrel::model::SimpleDataPtr record = ks::probeMediaFile(QString::fromStdString(clip), {});
    if (!record) return {.error = "probe"};
    ks::EditState edits;
    edits.watermarks = {textMark(), logoMark()};
    ks::OutputChoice choice;
    std::string output = dir.file(std::string("editor.") + extensionOf(s.coding));
    if (tile) {
        choice.vcodec = tile->vcodec;
        choice.width = tile->width;
        choice.height = tile->height;
        choice.videoKbps = tile->kbps;
        choice.fps = 25;
        choice.acodec = tile->acodec;
        choice.audioKbps = 128;
        choice.channels = 2;
        choice.sampleRate = 44100;
        output = dir.file(std::string("editor.") + tile->extension);
    }
    ks::ExportJob job(edits, *record, choice, QString::fromStdString(output));
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "editor export " + std::to_string(result.code) + " " + result.message.toStdString()};
    Made made{{output}};
    made.pictures = tile ? 25 : pictureCount(1.0, s.fps());
    made.logo = true;
    made.source_size = !tile;
    return made;
}

Made editorMp4(const Source& s, const std::string& clip, const kt::TempDir& dir) { return editorExport(s, clip, dir, &kMp4Tile); }
Made editorKept(const Source& s, const std::string& clip, const kt::TempDir& dir) { return editorExport(s, clip, dir, nullptr); }
Made editorAvi(const Source& s, const std::string& clip, const kt::TempDir& dir) { return editorExport(s, clip, dir, &kAviTile); }
Made editorFlv(const Source& s, const std::string& clip, const kt::TempDir& dir) { return editorExport(s, clip, dir, &kFlvTile); }

// ---- Face beauty and the 3D converter --------------------------------------------------------

Made singleClip(const Source& s, const std::string& clip, const kt::TempDir& dir, bool stereo) {
    ks::SingleClipExport settings;
    settings.input = QString::fromStdString(clip);
    settings.output = QString::fromStdString(dir.file(stereo ? "3d.mp4" : "beauty.mp4"));
    settings.end_us = 1'000'000;
    // As the windows give it: the picture as shown.
    settings.source_width = s.shownWidth();
    settings.source_height = s.height;
    if (stereo) {
        settings.filter_config = services::Language::pathWithfileName(QStringLiteral("3d/LeftRight/filter/config.json"));
        if (settings.filter_config.isEmpty()) return {.error = "no LeftRight mode"};
    } else {
        settings.beauty = {30, 20, 0, 0, 0};
    }
    ks::SingleClipExportJob job(settings);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "single clip export " + std::to_string(result.code)};
    Made made{{settings.output.toStdString()}};
    made.pictures = pictureCount(1.0, s.fps());
    if (stereo) {
        // The left eye: the whole picture squeezed into the left half.
        made.part = "crop=iw/2-8:ih-8:4:4";
        made.fitted = false;
    }
    return made;
}

Made faceBeauty(const Source& s, const std::string& clip, const kt::TempDir& dir) { return singleClip(s, clip, dir, false); }
Made converter3d(const Source& s, const std::string& clip, const kt::TempDir& dir) { return singleClip(s, clip, dir, true); }

// ---- The collage: the source in the left cell of two --------------------------------------

Made collage(const Source& s, const std::string& clip, const kt::TempDir& dir) {
    ks::CollageCell cell;
    cell.path = QString::fromStdString(clip);
    cell.isVideo = true;
    cell.width = s.width;
    cell.height = s.height;
    cell.mediaDuration_us = 1'000'000;
    cell.trimDuration_us = 1'000'000;
    cell.show = {0, 0, 0.5, 1};
    ks::CollageSpec layout;
    layout.cells = {cell};
    const QString out = QString::fromStdString(dir.file("collage.mp4"));
    ks::CollageExportJob job(layout, ks::FrameSize{640, 360}, out);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "collage export " + std::to_string(result.code)};
    Made made{{out.toStdString()}};
    made.pictures = 30;
    made.part = "crop=iw/2-8:ih-8:4:4";
    made.fitted = false;
    return made;
}

// ---- The GIF maker and video to pictures ------------------------------------------------------

Made gif(const Source& s, const std::string& clip, const kt::TempDir& dir) {
    ks::GifVideoRequest request;
    request.videoPath = QString::fromStdString(clip);
    request.end_us = 1'000'000;
    request.width = s.shownWidth();
    request.height = s.height;
    request.folder = QString::fromStdString(dir.path());
    request.baseName = QStringLiteral("sizes");
    ks::GifExportJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "GIF export " + std::to_string(result.code)};
    Made made{{job.outputPath().toStdString()}};
    made.pictures = 10;
    made.at_s = 0;
    return made;
}

Made pictures(const Source& s, const std::string& clip, const kt::TempDir& dir) {
    ks::PictureSequenceRequest request;
    request.videoPath = QString::fromStdString(clip);
    // Ten pictures, none at the range's end (a VP9 source's pictures start 7 ms after its sound).
    request.end_us = 950'000;
    request.width = s.shownWidth();
    request.height = s.height;
    request.folder = QString::fromStdString(dir.path());
    request.baseName = QStringLiteral("sizes");
    ks::PictureSequenceJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "pictures " + std::to_string(result.code)};
    Made made;
    for (const QString& name : QDir(job.outputFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        made.files.push_back((job.outputFolder() + QLatin1Char('/') + name).toStdString());
    made.pictures = 10;
    made.at_s = 0;
    made.pictures_are_files = true;
    return made;
}

// ---- Reverse and the splitter -------------------------------------------------------------

Made reverse(const Source& s, const std::string& clip, const kt::TempDir& dir, bool original) {
    ks::ReverseRequest request;
    request.inputPath = QString::fromStdString(clip);
    request.outputPath = QString::fromStdString(dir.file(std::string("reversed.") + (original ? extensionOf(s.coding) : "mp4")));
    request.end_us = 1'000'000;
    request.keepSourceCoding = original;
    ks::ReverseJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "reverse " + std::to_string(result.code)};
    Made made{{request.outputPath.toStdString()}};
    made.pictures = pictureCount(1.0, s.fps());
    made.source_size = original;
    return made;
}

Made reverseMp4(const Source& s, const std::string& clip, const kt::TempDir& dir) { return reverse(s, clip, dir, false); }
Made reverseOriginal(const Source& s, const std::string& clip, const kt::TempDir& dir) { return reverse(s, clip, dir, true); }

// Two pieces at the middle, both coded again; or by size (limit_bytes: pieces of at most that many
// bytes), the pieces copied where they can be.
Made splitPieces(const Source& s, const std::string& clip, const kt::TempDir& dir, int64_t limit_bytes) {
    ks::SplitPlan plan;
    plan.sourcePath = QString::fromStdString(clip);
    plan.endFractions = {0.5, 1.0};
    plan.pieceLimitBytes = limit_bytes;
    plan.folder = QString::fromStdString(dir.file("pieces"));
    plan.baseName = QStringLiteral("sizes-split");
    plan.extension = QString::fromLatin1(extensionOf(s.coding));
    plan.forceEncode = limit_bytes <= 0;
    ks::SplitJob job(plan);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "split " + std::to_string(result.code)};
    Made made;
    for (const QString& piece : job.pieces()) made.files.push_back(piece.toStdString());
    made.pictures = pictureCount(1.0, s.fps());
    // The first picture, unseeked: a program stream's muxer leaves most small pictures unstamped.
    made.at_s = 0;
    // Every piece one size and shape, the source's.
    made.source_size = true;
    return made;
}

Made split(const Source& s, const std::string& clip, const kt::TempDir& dir) { return splitPieces(s, clip, dir, 0); }
// Pieces of some two thirds of the source: the first copied up to a key picture, the rest coded.
Made splitBySize(const Source& s, const std::string& clip, const kt::TempDir& dir) {
    Made made = splitPieces(s, clip, dir, int64_t(QFileInfo(QString::fromStdString(clip)).size()) * 2 / 3);
    if (made.error.empty() && made.files.size() < 2) made.error = "one piece";
    return made;
}

// ---- The table ------------------------------------------------------------------------------

struct Row {
    const char* name;
    Source source;
    Made (*make)(const Source& s, const std::string& clip, const kt::TempDir& dir);
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

const Row kRows[] = {
    // The editor's MP4 tile at a size it offers (640x360: the fit is the same at 1280x720 for a
    // quarter of the work), each source fitted into it; HDR mapped to SDR.
    {"editor_mp4_camera_720x405", kCamera405, editorMp4},
    {"editor_mp4_screen_333x201", kScreen333, editorMp4},
    {"editor_mp4_ntsc_16_9", kNtscWide, editorMp4},
    {"editor_mp4_hdv", kHdv, editorMp4},
    {"editor_mp4_hlg", kHlg, editorMp4},
    {"editor_mp4_pq_333x201", kPq333, editorMp4},
    // Keep Original with a text mark: the source's own size, pixel shape and colours.
    {"editor_kept_camera_720x405", kCamera405, editorKept},
    {"editor_kept_screen_333x201", kScreen333, editorKept},
    {"editor_kept_ntsc_16_9", kNtscWide, editorKept},
    {"editor_kept_pq_333x201", kPq333, editorKept},
    {"editor_kept_screen_333x201_119_111", kScreen333Wide, editorKept},
    // The SD tiles.
    {"editor_avi_screen_333x201", kScreen333, editorAvi},
    {"editor_flv_ntsc_16_9", kNtscWide, editorFlv},
    // HD and HDR written at SD size, where a player reads BT.601.
    {"editor_avi_hdv", kHdv, editorAvi},
    {"editor_flv_hlg", kHlg, editorFlv},
    {"editor_avi_pq_333x201", kPq333, editorAvi},
    // The editing engine's tools: each picture drawn at the shown size, HDR mapped to SDR.
    {"beauty_screen_333x201", kScreen333, faceBeauty},
    {"beauty_ntsc_16_9", kNtscWide, faceBeauty},
    {"beauty_pq_333x201", kPq333, faceBeauty},
    {"3d_screen_333x201", kScreen333, converter3d},
    {"3d_ntsc_4_3", kNtscNarrow, converter3d},
    {"3d_pq_333x201", kPq333, converter3d},
    {"collage_ntsc_16_9", kNtscWide, collage},
    {"collage_pq_333x201", kPq333, collage},
    {"gif_screen_333x201", kScreen333, gif},
    {"gif_pq_333x201", kPq333, gif},
    {"pictures_ntsc_16_9", kNtscWide, pictures},
    {"pictures_pq_333x201", kPq333, pictures},
    {"reverse_mp4_screen_333x201", kScreen333, reverseMp4},
    {"reverse_mp4_hlg", kHlg, reverseMp4},
    {"reverse_mp4_pq_333x201", kPq333, reverseMp4},
    {"reverse_original_screen_333x201", kScreen333, reverseOriginal},
    {"reverse_original_pq_333x201", kPq333, reverseOriginal},
    {"reverse_original_screen_333x201_119_111", kScreen333Wide, reverseOriginal},
    // Pieces coded again in the source's codecs at its size.
    {"split_camera_720x405", kCamera405, split},
    {"split_pq_333x201", kPq333, split},
    {"split_screen_333x201_119_111", kScreen333Wide, split},
    {"split_by_size_screen_333x201", kScreen333, splitBySize},
};

// The band the columns are read in lies above the text mark.
constexpr const char* kAboveMark = "crop=iw:ih*3/5:0:0";

class PictureSizes : public ::testing::TestWithParam<Row> {};

TEST_P(PictureSizes, EveryOutputWholeInTheSourcesColours) {
    const Row& row = GetParam();
    kt::TempDir dir;
    const std::string clip = dir.file(std::string("source.") + extensionOf(row.source.coding));
    kt::copyCachedFixture(sourceFile(row.source), clip);
    const Made made = row.make(row.source, clip, dir);
    ASSERT_EQ(made.error, "");
    ASSERT_FALSE(made.files.empty()) << "nothing written";

    // Every picture: counted by the decoder, and each file decodes cleanly.
    long pictures = 0;
    for (const std::string& file : made.files) {
        EXPECT_TRUE(kt::decodesCleanly(file)) << file;
        const std::string extension = file.substr(file.rfind('.') + 1);
        // A program stream states no length of its own (join_picture_sizes_test.cpp).
        if (!made.pictures_are_files && extension != "gif" && extension != "vob" && extension != "mpg") {
            EXPECT_TRUE(kt::declaredLengthIsDecoded(file)) << file;
        }
        const kt::ProbedMedia probed = kt::ffprobe(file, true);
        const kt::ProbedStream* video = probed.firstOf("video");
        ASSERT_NE(video, nullptr) << file;
        pictures += made.pictures_are_files ? 1 : video->frames;
        if (made.source_size) {
            EXPECT_EQ(std::to_string(video->width) + "x" + std::to_string(video->height),
                      std::to_string(keptLength(row.source.width, row.source.coding)) + "x" +
                          std::to_string(keptLength(row.source.height, row.source.coding)))
                << file << ": the size stored";
            EXPECT_EQ(reducedShape(video->sar), reducedShape(std::to_string(row.source.sar_num) + ":" + std::to_string(row.source.sar_den)))
                << file << ": the pixel shape";
        }
    }
    EXPECT_EQ(pictures, made.pictures);

    // The colours, in the picture's place, above the mark.
    const std::string& file = made.files.front();
    std::string part = made.part;
    if (made.fitted) {
        part = fittedPart(file, row.source);
        // A part drawn in the wrong shape keeps its colours: only its edges show it.
        EXPECT_EQ(fittedBoxApart(file, made.at_s, row.source), "");
    }
    part = (part.empty() ? std::string() : part + ",") + kAboveMark;
    const Levels source = shownLevels(clip, 0.5, kAboveMark);
    const Levels shown = shownLevels(file, made.at_s, part);
    ASSERT_TRUE(source.read && shown.read) << file << " " << part;
    double shift = 0;
    for (int column = 0; column < 4; ++column)
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(shown.rgb[column][i], source.rgb[column][i], 8.0)
                << "column " << column << ": " << shown.text() << " against the source's " << source.text();
            shift += (shown.rgb[column][i] - source.rgb[column][i]) / 12;
        }
    EXPECT_NEAR(shift, 0.0, 1.5) << shown.text() << " against the source's " << source.text();

    // The logo white: SDR's white, or in a picture kept HDR the white of its columns (the
    // reference white they were drawn at).
    if (made.logo) {
        const std::string inside = (part.substr(0, part.rfind(kAboveMark)) + kLogoInside);
        const Levels logo = shownLevels(file, made.at_s, inside);
        ASSERT_TRUE(logo.read) << file << " " << inside;
        const bool kept_hdr = kt::streamField(file, "v", "color_transfer") == kt::streamField(clip, "v", "color_transfer") &&
                              row.source.hdr();
        for (int column = 0; column < 4; ++column)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(logo.rgb[column][i], kept_hdr ? source.rgb[3][i] : 255.0, 8.0) << "the logo: " << logo.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PictureSizes, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace picture_sizes_test
