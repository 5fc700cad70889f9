// A phone's HDR clip (PQ or HLG) is shown as BT.709 SDR wherever a picture is made that is not
// coded as the source: the editor's H.264 profile with a caption, the preview, the thumbnail,
// the editing engine's still and preview, face beauty, the 3D converter, a collage (an HDR cell beside an
// SDR one), the GIF, the pictures of a range and the reverse into MP4. Each is judged as an SDR player shows it (the
// red, green and blue columns saturated, the white one white); a video file is also 8 bits and
// states BT.709, so a player that reads the description shows it the same. An SDR source's
// colours, too, come out of the editing engine as a player shows them, and out of the editor's
// tiles whose formats state no colours (AVI, FLV, WMV) at a size a player reads another matrix at.
#include "engine/editing/preview_view.h"
#include "engine/editing/rdve.h"
#include "engine/mediacore/media_core.h"
#include "engine/player/DIVuverIzizud.h"
#include "services/language.h"
#include "session/edit/collage_composition.h"
#include "session/edit/edit_bindings.h"
#include "session/export/collage/collage_export_job.h"
#include "session/export/gif/gif_export_job.h"
#include "session/export/gif/gif_picture_sequence_job.h"
#include "session/export/reverse/reverse_job.h"
#include "session/export/single_clip/single_clip_export.h"
#include "session/jobs/engine_handles.h"
#include "session/jobs/engine_outcome.h"
#include "session/media/media_probe.h"
#include "session/media/media_thumbnails.h"
#include "session/media/upright_photo.h"
#include "tests/support/ffprobe.h"
#include "tests/support/hdr_media.h"
#include "tests/support/job_run.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_oracle.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"
#include "tests/support/shown_colours.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace hdr_shown_as_sdr_test {
namespace {

namespace kt = kestrel::test;
namespace ks = kestrel::session;

// What the tools that make a new video make of the clip: a few pictures are enough.
constexpr int64_t kMadeUs = 400'000;

// How far a column of a picture made of the clip may read from the clip's own mapping
// (hdrClipShownAsSdr): the coding and conversions of each path, up to 5 levels. The other HDR
// transfer's curve moves the white and the red 35 levels and more.
constexpr double kMappedLevels = 6;
// The previews map through a colour table (sdr_table.h): its lattice reads HLG's blue 9 levels
// off in the red.
constexpr double kMappedByTableLevels = 12;

// One picture of what a path made, and where in it the four columns stand.
struct Made {
    std::string file;
    double at_s = 0.2;
    std::vector<std::string> crops = {""};  // each part holding the clip's columns (a 3D picture's eyes)
    std::vector<std::string> beside_crops;  // each part holding another clip's (a collage's SDR cell)
    double mapped_levels = kMappedLevels;
    bool video = false;                     // a video file: 8 bits and BT.709 stated
    std::string error;
    std::string beside_clip;  // the clip in beside_crops
    bool live_preview = false;  // shown in real time: libswscale's quick path to RGB
};

Made livePreview(const std::string& file) {
    Made made{file, 0, {""}, {}, kMappedByTableLevels};
    made.live_preview = true;
    return made;
}

// The same columns as the HDR clips, coded as SDR (BT.709, 8 bits): a collage's other cell.
std::string sdrColumnsClip() {
    const std::string recipe =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i "
        "\"color=c=0xBF0000:s=160x360:r=25:d=2[r];color=c=0x00BF00:s=160x360:r=25:d=2[g];"
        "color=c=0x0000BF:s=160x360:r=25:d=2[b];color=c=white:s=160x360:r=25:d=2[w];[r][g][b][w]hstack=4,"
        "format=yuv420p\" -c:v libx264 -preset ultrafast -color_primaries bt709 -color_trc bt709 -colorspace bt709";
    return kt::cachedFixture(recipe, "mp4", [&](const std::string& into) {
        std::string output;
        if (kt::runCommand(recipe + " " + kt::shellQuoted(into), &output) != 0)
            throw std::runtime_error("cannot make the SDR columns: " + output);
    });
}

std::string savedPicture(const QImage& image, const std::string& path) {
    if (image.isNull() || !image.save(QString::fromStdString(path))) return {};
    return path;
}

std::string captionFile(const kt::TempDir& dir) {
    const QString path = QString::fromStdString(dir.file("caption.srt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("caption file");
    // Low in the picture, under the columns' centres.
    file.write("1\n00:00:00,000 --> 00:00:02,000\nHDR\n\n");
    return path.toStdString();
}

// The editor's export of the clip with a caption, in the codec chosen (empty: Keep Original).
Made editorWithCaption(const std::string& clip, const kt::TempDir& dir, const QString& vcodec) {
    Made made{dir.file("editor.mp4")};
    made.video = true;
    const kestrel::model::SimpleDataPtr source = ks::probeMediaFile(QString::fromStdString(clip), {});
    if (!source) return {.error = "probe"};
    ks::EditState state;
    state.subtitle.subtitlePath = QString::fromStdString(captionFile(dir));
    state.subtitle.fontColor = QColor(Qt::yellow);
    ks::ConvertHandle job = ks::ConvertHandle::create();
    ks::OutputChoice choice;
    choice.vcodec = vcodec;
    if (!job || !ks::accepted(apiMediaConvertSetInputMedia(job.get(), clip.c_str()))) return {.error = "input"};
    if (!ks::configureConvert(job.get(), state, *source, choice, std::nullopt).ok) return {.error = "configure"};
    if (!ks::accepted(apiMediaConvertSetOutputPath(job.get(), made.file.c_str()))) return {.error = "output"};
    if (!ks::accepted(apiMediaConvertStart(job.get()))) return {.error = "convert"};
    return made;
}

Made editorMp4WithCaption(const std::string& clip, const kt::TempDir& dir) {
    return editorWithCaption(clip, dir, QStringLiteral("h264"));
}

Made editorPreview(const std::string& clip, const kt::TempDir& dir) {
    auto player = kestrel::player::DIVuverIzizud::initWithString(clip, QRectF(0, 0, 640, 360));
    if (!player) return {.error = "player"};
    player->seekTime(platform::MediaTime::fromSeconds(0.5));
    int32_t w = player->frameWidth(), h = player->frameHeight();
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    if (w <= 0 || h <= 0 || player->Snapshot(&w, &h, image.bits()) != 1) return {.error = "snapshot"};
    return livePreview(savedPicture(image, dir.file("preview.png")));
}

Made thumbnail(const std::string& clip, const kt::TempDir& dir) {
    return {savedPicture(ks::firstVideoFrame(QString::fromStdString(clip), 640), dir.file("thumbnail.png")), 0};
}

// The still the editing engine shows of a file (the GIF maker's and collage's pictures, the
// tools' previews draw through the same renderer).
Made editingStill(const std::string& clip, const kt::TempDir& dir) {
    return {savedPicture(ks::uprightPhoto(QString::fromStdString(clip), 640), dir.file("still.png")), 0};
}

// The editing engine's live preview (the beauty, 3D and collage windows show theirs so).
Made editingPreview(const std::string& clip, const kt::TempDir& dir) {
    void* video = rdVEVirtualVideoCreate();
    rdVESetFrameSize(video, 640, 360);
    void* scene = rdVECreateScene(0, 1'000'000);
    if (!rdVESceneAddMedia(scene, clip.c_str()) || rdVEAddScene(video, scene) != 1 || rdVEPreviewInit(video) != 1 ||
        rdVEPreviewSeek(video, 500'000) != 1) {
        rdVEVirtualVideoDestory(video);
        return {.error = "editing preview"};
    }
    auto* view = qobject_cast<kestrel::editing::PreviewView*>(static_cast<QWidget*>(rdVEGetPreview(video)));
    QImage shown;
    if (view && kt::waitUntil([&] { return !view->picture().isNull(); }, 30000)) shown = view->picture();
    rdVEVirtualVideoDestory(video);
    return livePreview(savedPicture(shown, dir.file("editing_preview.png")));
}

ks::SingleClipExport singleClip(const std::string& clip, const std::string& out) {
    ks::SingleClipExport settings;
    settings.input = QString::fromStdString(clip);
    settings.output = QString::fromStdString(out);
    settings.end_us = kMadeUs;
    settings.source_width = 640;
    settings.source_height = 360;
    return settings;
}

Made runSingleClip(const ks::SingleClipExport& settings) {
    ks::SingleClipExportJob job(settings);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "single clip export " + std::to_string(result.code)};
    return {settings.output.toStdString()};
}

Made faceBeauty(const std::string& clip, const kt::TempDir& dir) {
    ks::SingleClipExport settings = singleClip(clip, dir.file("beauty.mp4"));
    settings.beauty = {30, 0, 0, 0, 0};
    Made made = runSingleClip(settings);
    made.video = true;
    return made;
}

Made converter3d(const std::string& clip, const kt::TempDir& dir) {
    ks::SingleClipExport settings = singleClip(clip, dir.file("3d.mp4"));
    settings.filter_config = services::Language::pathWithfileName(QStringLiteral("3d/LeftRight/filter/config.json"));
    if (settings.filter_config.isEmpty()) return {.error = "no LeftRight mode"};
    Made made = runSingleClip(settings);
    made.video = true;
    made.crops = {"crop=iw/2:ih:0:0", "crop=iw/2:ih:iw/2:0"};
    return made;
}

ks::CollageCell cell(const std::string& path, double left, double right) {
    ks::CollageCell c;
    c.path = QString::fromStdString(path);
    c.isVideo = true;
    c.width = 640;
    c.height = 360;
    c.mediaDuration_us = 2'000'000;
    c.trimDuration_us = kMadeUs;
    c.show = {left, 0, right, 1};
    return c;
}

// The HDR clip's cell on the left, the SDR columns' on the right: both shown right.
Made collage(const std::string& clip, const kt::TempDir& dir) {
    ks::CollageSpec spec;
    spec.cells = {cell(clip, 0, 0.5), cell(sdrColumnsClip(), 0.5, 1)};
    const QString out = QString::fromStdString(dir.file("collage.mp4"));
    ks::CollageExportJob job(spec, ks::FrameSize{1280, 360}, out);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "collage export " + std::to_string(result.code)};
    Made made{out.toStdString()};
    made.video = true;
    made.crops = {"crop=iw/2:ih:0:0"};
    made.beside_crops = {"crop=iw/2:ih:iw/2:0"};
    return made;
}

Made gif(const std::string& clip, const kt::TempDir& dir) {
    ks::GifVideoRequest request;
    request.videoPath = QString::fromStdString(clip);
    request.end_us = 500'000;
    request.width = 640;
    request.height = 360;
    request.folder = QString::fromStdString(dir.path());
    request.baseName = QStringLiteral("hdr");
    ks::GifExportJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "GIF export " + std::to_string(result.code)};
    return {job.outputPath().toStdString(), 0};
}

Made pictures(const std::string& clip, const kt::TempDir& dir) {
    ks::PictureSequenceRequest request;
    request.videoPath = QString::fromStdString(clip);
    request.end_us = 300'000;
    request.width = 640;
    request.height = 360;
    request.folder = QString::fromStdString(dir.path());
    request.baseName = QStringLiteral("hdr");
    ks::PictureSequenceJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "pictures " + std::to_string(result.code)};
    const QStringList written = QDir(job.outputFolder()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (written.isEmpty()) return {.error = "no picture in " + job.outputFolder().toStdString()};
    return {(job.outputFolder() + QLatin1Char('/') + written.first()).toStdString(), 0};
}

Made reverse(const std::string& clip, const kt::TempDir& dir) {
    ks::ReverseRequest request;
    request.inputPath = QString::fromStdString(clip);
    request.outputPath = QString::fromStdString(dir.file("reversed.mp4"));
    request.end_us = kMadeUs;
    request.sound = ks::ReverseSound::Remove;
    ks::ReverseJob job(request);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "reverse " + std::to_string(result.code)};
    Made made{request.outputPath.toStdString()};
    made.video = true;
    return made;
}

struct PathCase {
    const char* name;
    Made (*make)(const std::string& clip, const kt::TempDir& dir);
};

const PathCase kPaths[] = {
    {"EditorMp4WithCaption", editorMp4WithCaption},
    {"EditorPreview", editorPreview},
    {"Thumbnail", thumbnail},
    {"EditingStill", editingStill},
    {"EditingPreview", editingPreview},
    {"FaceBeauty", faceBeauty},
    {"Converter3dLeftRight", converter3d},
    {"CollageBesideSdr", collage},
    {"Gif", gif},
    {"Pictures", pictures},
    {"ReverseMp4", reverse},
};

class HdrShownAsSdr : public ::testing::TestWithParam<std::tuple<PathCase, std::string>> {};

TEST_P(HdrShownAsSdr, ColumnsShowAsAnSdrPlayerShowsThem) {
    const auto& [path, clip_name] = GetParam();
    kt::TempDir dir;
    const std::string clip = kt::hdrClipIn(dir, clip_name);
    const Made made = path.make(clip, dir);
    ASSERT_TRUE(made.error.empty()) << made.error;
    ASSERT_FALSE(made.file.empty()) << "nothing made";
    // Mapped, and mapped by the clip's own curve: each column as the clip shown through an HDR
    // player's mapping written on the command line.
    const kt::ColumnLevels mapped = kt::hdrClipShownAsSdr(clip_name);
    for (const std::string& crop : made.crops) {
        const kt::PatchColours colours = kt::patchColours(made.file, made.at_s, crop);
        EXPECT_TRUE(kt::shownAsSdrRight(colours)) << made.file << " " << crop << ": " << colours.text();
        EXPECT_EQ(kt::columnsApart(kt::columnLevels(made.file, made.at_s, crop), mapped, made.mapped_levels), "")
            << made.file << " " << crop;
    }
    for (const std::string& crop : made.beside_crops) {
        const kt::PatchColours colours = kt::patchColours(made.file, made.at_s, crop);
        EXPECT_TRUE(kt::shownAsSdrRight(colours)) << made.file << " " << crop << ": " << colours.text();
    }
    if (made.video) {
        EXPECT_EQ(kt::streamField(made.file, "v", "pix_fmt"), "yuv420p");
        // Every video states the colours its pictures have: BT.709 SDR, never the source's HDR
        // transfer nor nothing (which a player reads by the picture's size).
        EXPECT_EQ(kt::streamField(made.file, "v", "color_transfer"), "bt709");
        EXPECT_EQ(kt::streamField(made.file, "v", "color_primaries"), "bt709");
        EXPECT_EQ(kt::streamField(made.file, "v", "color_space"), "bt709");
        EXPECT_EQ(kt::streamField(made.file, "v", "color_range"), "tv");
    }
}

INSTANTIATE_TEST_SUITE_P(PathsAndClips, HdrShownAsSdr,
                         ::testing::Combine(::testing::ValuesIn(kPaths), ::testing::ValuesIn(kt::hdrClipNames())),
                         [](const ::testing::TestParamInfo<HdrShownAsSdr::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
                         });

// Keep Original codes the clip again as it was (the caption drawn in): its 10 bits and its HDR
// transfer stay, not an SDR picture in a 10-bit file.
TEST(HdrKeptAsSource, KeepOriginalWithACaptionKeepsTheHdrColours) {
    kt::TempDir dir;
    const std::string clip = kt::hdrClipIn(dir, "hdr_pq");
    const Made made = editorWithCaption(clip, dir, QString());
    ASSERT_TRUE(made.error.empty()) << made.error;
    EXPECT_EQ(kt::streamField(made.file, "v", "pix_fmt"), "yuv420p10le");
    EXPECT_EQ(kt::streamField(made.file, "v", "color_transfer"), "smpte2084");
    // Its HDR10 values the clip's, and its columns as the clip's once an HDR player maps both.
    EXPECT_EQ(kt::hdrKeptFaults(made.file, "hdr_pq", kt::hdrClipToSdrFilter("hdr_pq")), "");
}

Made hdBeauty(const kt::TempDir& dir) {
    ks::SingleClipExport settings = singleClip(kt::columnsClip(1280, 720, "bt709"), dir.file("beauty_hd.mp4"));
    settings.source_width = 1280;
    settings.source_height = 720;
    settings.beauty = {30, 0, 0, 0, 0};
    settings.end_us = 200'000;  // a few HD pictures: each is searched for faces
    Made made = runSingleClip(settings);
    made.at_s = 0.1;
    return made;
}

// An SD cell coded in BT.601 beside an HD one in BT.709, in a picture a player takes for HD.
Made collageOfSdAndHd(const kt::TempDir& dir) {
    ks::CollageSpec spec;
    spec.cells = {cell(kt::columnsClip(640, 360, "smpte170m"), 0, 0.5), cell(kt::columnsClip(1280, 720, "bt709"), 0.5, 1)};
    spec.cells[1].width = 1280;
    spec.cells[1].height = 720;
    const QString out = QString::fromStdString(dir.file("collage_sd_hd.mp4"));
    ks::CollageExportJob job(spec, ks::FrameSize{1280, 360}, out);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "collage export " + std::to_string(result.code)};
    Made made{out.toStdString()};
    made.crops = {"crop=iw/2:ih:0:0", "crop=iw/2:ih:iw/2:0"};
    return made;
}

struct SdrCase {
    const char* name;
    Made (*make)(const kt::TempDir& dir);
};

const SdrCase kSdrCases[] = {
    {"BeautyOfHd", hdBeauty},
    {"CollageOfSdBesideHd", collageOfSdAndHd},
};

class SdrShownRight : public ::testing::TestWithParam<SdrCase> {};

// The editing engine makes its RGB pictures YUV with the matrix it states: a player that reads
// the description (or, without one, guesses by the size) shows the source's colours, within
// the few levels two codings lose (a matrix taken for another moves a primary 15 levels or more).
TEST_P(SdrShownRight, ColumnsKeepTheirColours) {
    kt::TempDir dir;
    const Made made = GetParam().make(dir);
    ASSERT_TRUE(made.error.empty()) << made.error;
    for (const std::string& crop : made.crops) {
        const kt::ShownColumns shown = kt::shownColumns(made.file, made.at_s, crop);
        ASSERT_TRUE(shown.read) << made.file;
        for (int column = 0; column < 4; ++column)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(shown.rgb[column][c], kt::kColumnsTruth[column][c], 8.0)
                    << crop << " column " << column << ": " << shown.text();
    }
}

INSTANTIATE_TEST_SUITE_P(EditingOutputs, SdrShownRight, ::testing::ValuesIn(kSdrCases),
                         [](const ::testing::TestParamInfo<SdrCase>& info) { return std::string(info.param.name); });

// A source that states no matrix is read as players read it (BT.709 for HD, BT.601 below) in
// every path that composes or resizes its pictures; one that states its matrix by it. Each
// output is judged as a player shows it (its stated matrix, else by its size), and a video
// output states the matrix it holds, whatever size it is.
struct MatrixSource {
    const char* name;
    int width, height;
    const char* matrix;  // the matrix its values are coded in
    bool stated;
};

const MatrixSource kMatrixSources[] = {
    {"UntaggedSd", 640, 360, "smpte170m", false},
    {"UntaggedHd", 1280, 720, "bt709", false},
    {"TaggedBt709Sd", 640, 360, "bt709", true},
};

Made beautyOf(const std::string& clip, int width, int height, const kt::TempDir& dir) {
    ks::SingleClipExport settings = singleClip(clip, dir.file("beauty.mp4"));
    settings.source_width = width;
    settings.source_height = height;
    settings.beauty = {30, 0, 0, 0, 0};
    settings.end_us = 200'000;  // each picture is searched for faces
    Made made = runSingleClip(settings);
    made.at_s = 0.1;
    made.video = true;
    return made;
}

Made converter3dOf(const std::string& clip, int width, int height, const kt::TempDir& dir) {
    ks::SingleClipExport settings = singleClip(clip, dir.file("3d.mp4"));
    settings.source_width = width;
    settings.source_height = height;
    settings.end_us = 200'000;
    settings.filter_config = services::Language::pathWithfileName(QStringLiteral("3d/LeftRight/filter/config.json"));
    if (settings.filter_config.isEmpty()) return {.error = "no LeftRight mode"};
    Made made = runSingleClip(settings);
    made.at_s = 0.1;
    made.video = true;
    made.crops = {"crop=iw/2:ih:0:0", "crop=iw/2:ih:iw/2:0"};
    return made;
}

// The clip's cell beside an SD cell in BT.601, in a picture a player takes for HD.
Made collageCellOf(const std::string& clip, int width, int height, const kt::TempDir& dir) {
    ks::CollageSpec spec;
    spec.cells = {cell(clip, 0, 0.5), cell(kt::columnsClip(640, 360, "smpte170m"), 0.5, 1)};
    spec.cells[0].width = width;
    spec.cells[0].height = height;
    spec.cells[0].trimDuration_us = 200'000;
    spec.cells[1].trimDuration_us = 200'000;
    const QString out = QString::fromStdString(dir.file("collage.mp4"));
    ks::CollageExportJob job(spec, ks::FrameSize{1280, 360}, out);
    const ks::JobResult result = kt::runToEnd(job);
    if (!result.done()) return {.error = "collage export " + std::to_string(result.code)};
    Made made{out.toStdString()};
    made.at_s = 0.1;
    made.video = true;
    made.crops = {"crop=iw/2:ih:0:0"};
    made.beside_crops = {"crop=iw/2:ih:iw/2:0"};
    made.beside_clip = spec.cells[1].path.toStdString();
    return made;
}

Made gifOf(const std::string& clip, int, int, const kt::TempDir& dir) { return gif(clip, dir); }
Made picturesOf(const std::string& clip, int, int, const kt::TempDir& dir) { return pictures(clip, dir); }
Made editingPreviewOf(const std::string& clip, int, int, const kt::TempDir& dir) { return editingPreview(clip, dir); }
Made editorPreviewOf(const std::string& clip, int, int, const kt::TempDir& dir) { return editorPreview(clip, dir); }

// The editor's H.264 export at the other size class: SD made 1280x720, HD made 640x360.
Made editorMp4OtherSizeOf(const std::string& clip, int width, int, const kt::TempDir& dir) {
    Made made{dir.file("editor.mp4"), 0.5};
    made.video = true;
    const kestrel::model::SimpleDataPtr source = ks::probeMediaFile(QString::fromStdString(clip), {});
    if (!source) return {.error = "probe"};
    ks::ConvertHandle job = ks::ConvertHandle::create();
    ks::OutputChoice choice;
    choice.vcodec = QStringLiteral("h264");
    choice.width = width >= 1280 ? 640 : 1280;
    choice.height = width >= 1280 ? 360 : 720;
    if (!job || !ks::accepted(apiMediaConvertSetInputMedia(job.get(), clip.c_str()))) return {.error = "input"};
    if (!ks::configureConvert(job.get(), ks::EditState{}, *source, choice, std::nullopt).ok) return {.error = "configure"};
    if (!ks::accepted(apiMediaConvertSetOutputPath(job.get(), made.file.c_str()))) return {.error = "output"};
    if (!ks::accepted(apiMediaConvertStart(job.get()))) return {.error = "convert"};
    if (kt::streamField(made.file, "v", "width") != std::to_string(choice.width)) return {.error = "not made at the size asked"};
    return made;
}

// The editor's AVI, FLV and WMV tiles at their own SD sizes, whose formats state no colours: a
// player reads their pictures as BT.601, so an HD or BT.709 source is written in it. The 4:3
// tiles hold the 16:9 columns letterboxed.
Made editorTileOf(const std::string& clip, const kt::TempDir& dir, const char* vcodec, int width, int height,
                  int kbps, const char* extension) {
    Made made{dir.file(std::string("editor.") + extension), 0.5};
    const kestrel::model::SimpleDataPtr source = ks::probeMediaFile(QString::fromStdString(clip), {});
    if (!source) return {.error = "probe"};
    ks::ConvertHandle job = ks::ConvertHandle::create();
    ks::OutputChoice choice;
    choice.vcodec = QString::fromLatin1(vcodec);
    choice.width = width;
    choice.height = height;
    choice.videoKbps = kbps;
    choice.fps = 25;
    if (!job || !ks::accepted(apiMediaConvertSetInputMedia(job.get(), clip.c_str()))) return {.error = "input"};
    if (!ks::configureConvert(job.get(), ks::EditState{}, *source, choice, std::nullopt).ok) return {.error = "configure"};
    if (!ks::accepted(apiMediaConvertSetOutputPath(job.get(), made.file.c_str()))) return {.error = "output"};
    if (!ks::accepted(apiMediaConvertStart(job.get()))) return {.error = "convert"};
    if (kt::streamField(made.file, "v", "width") != std::to_string(width)) return {.error = "not made at the tile's size"};
    made.crops = {"crop=iw:iw*9/16"};
    return made;
}

Made editorAviOf(const std::string& clip, int, int, const kt::TempDir& dir) {
    return editorTileOf(clip, dir, "mpeg4", 640, 480, 1500, "avi");
}
Made editorFlvOf(const std::string& clip, int, int, const kt::TempDir& dir) {
    return editorTileOf(clip, dir, "flv", 640, 360, 800, "flv");
}
Made editorWmvOf(const std::string& clip, int, int, const kt::TempDir& dir) {
    return editorTileOf(clip, dir, "wmv2", 640, 480, 1500, "wmv");
}

struct MatrixPath {
    const char* name;
    Made (*make)(const std::string& clip, int width, int height, const kt::TempDir& dir);
};

const MatrixPath kMatrixPaths[] = {
    {"Beauty", beautyOf},       {"Converter3d", converter3dOf},         {"CollageCell", collageCellOf},
    {"Gif", gifOf},             {"Pictures", picturesOf},   {"EditingPreview", editingPreviewOf},
    {"EditorMp4OtherSize", editorMp4OtherSizeOf}, {"EditorPreview", editorPreviewOf},
};

class MatrixAsPlayersRead : public ::testing::TestWithParam<std::tuple<MatrixSource, MatrixPath>> {};

// A flat column shows within a level of the source: the rounding of two exact conversions and
// of a JPEG's coding. Converted by libswscale's table path to packed RGB, a composed picture
// reads 2 or 3 levels dark; the real-time previews take that path for its speed.
constexpr double kShownLevels = 1.5;
constexpr double kShownByQuickPathLevels = 4;

void expectShownAs(const Made& made, const std::vector<std::string>& crops, const kt::ShownColumns& original) {
    const double levels = made.live_preview ? kShownByQuickPathLevels : kShownLevels;
    for (const std::string& crop : crops) {
        const kt::ShownColumns shown = kt::shownColumns(made.file, made.at_s, crop);
        ASSERT_TRUE(shown.read) << made.file;
        for (int column = 0; column < 4; ++column)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(shown.rgb[column][c], original.rgb[column][c], levels)
                    << crop << " column " << column << ": " << shown.text() << " against the source's " << original.text();
    }
}

TEST_P(MatrixAsPlayersRead, OutputShowsAsTheSourceShows) {
    const auto& [source, path] = GetParam();
    kt::TempDir dir;
    const std::string clip = kt::columnsClip(source.width, source.height, source.matrix, source.stated);
    // The source itself, as a player shows it, holds the columns.
    const kt::ShownColumns original = kt::shownColumns(clip, 0.1);
    ASSERT_TRUE(original.read) << clip;
    ASSERT_LE(original.furthestFromTruth(), 4.0) << original.text();
    const Made made = path.make(clip, source.width, source.height, dir);
    ASSERT_TRUE(made.error.empty()) << made.error;
    if (made.video) {
        const std::string stated = kt::streamField(made.file, "v", "color_space");
        EXPECT_TRUE(stated == "bt709" || stated == "smpte170m" || stated == "bt470bg") << "states " << stated;
    }
    expectShownAs(made, made.crops, original);
    if (!made.beside_clip.empty()) expectShownAs(made, made.beside_crops, kt::shownColumns(made.beside_clip, 0.1));
}

std::string matrixCaseName(const ::testing::TestParamInfo<std::tuple<MatrixSource, MatrixPath>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Paths, MatrixAsPlayersRead, ::testing::Combine(::testing::ValuesIn(kMatrixSources), ::testing::ValuesIn(kMatrixPaths)),
                         matrixCaseName);

// The tiles whose formats state no colours, from HD (a camera's untagged 720p, a 1080p that
// states BT.709) and from SD in either matrix.
const MatrixSource kSdTileSources[] = {
    kMatrixSources[0],
    kMatrixSources[1],
    kMatrixSources[2],
    {"TaggedBt709Hd", 1920, 1080, "bt709", true},
};

const MatrixPath kSdTilePaths[] = {
    {"EditorAvi", editorAviOf},
    {"EditorFlv", editorFlvOf},
    {"EditorWmv", editorWmvOf},
};

INSTANTIATE_TEST_SUITE_P(SdTiles, MatrixAsPlayersRead,
                         ::testing::Combine(::testing::ValuesIn(kSdTileSources), ::testing::ValuesIn(kSdTilePaths)),
                         matrixCaseName);

// HD bars, which state BT.709 or nothing, in the same tiles: every part of the picture, the edges
// between rows of other colours too, shows as the source's within the few levels the scaling
// and the tile's coding lose (read as BT.601, the bars' green shows 33 levels off).
class SdTileShowsHdBars : public ::testing::TestWithParam<std::tuple<bool, MatrixPath>> {};

constexpr double kBarsMeanLevels = 1.5;
constexpr double kBarsWorstLevels = 8;

TEST_P(SdTileShowsHdBars, AsTheSourceShows) {
    const auto& [stated, path] = GetParam();
    kt::TempDir dir;
    const std::string clip = kt::hdBarsClip(stated);
    const Made made = path.make(clip, 1920, 1080, dir);
    ASSERT_TRUE(made.error.empty()) << made.error;
    const kt::ShownDifference d = kt::shownDifference(clip, made.file, made.at_s, made.crops.front());
    ASSERT_TRUE(d.read) << made.file;
    EXPECT_LE(d.mean, kBarsMeanLevels) << "worst " << d.worst;
    EXPECT_LE(d.worst, kBarsWorstLevels) << "mean " << d.mean;
}

INSTANTIATE_TEST_SUITE_P(SdTiles, SdTileShowsHdBars, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kSdTilePaths)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, MatrixPath>>& info) {
                             return std::string(std::get<0>(info.param) ? "TaggedBt709" : "Untagged") + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace hdr_shown_as_sdr_test
