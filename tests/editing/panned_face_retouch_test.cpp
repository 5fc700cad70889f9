// Face slimming and eye enlarging on a slowly panned clip of dlib's example photo of three faces
// (two pixels a picture, made losslessly here), exported as the beauty tool exports: where the
// retouch changes each face (the centre of its difference from an export without retouch) follows
// the pan from one picture to the next, with no step. The faces used to be followed by their
// landmark fits alone, filtered: the retouch lagged behind the pan, lost the faces and jumped back
// where the detector found them again.
#include "engine/editing/face_model.h"
#include "engine/editing/rdve.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/decoded_frames.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace panned_face_retouch_test {

using namespace kestrel::editing;
using namespace kestrel::test;

namespace {

const QString kFaces = QStringLiteral("/usr/share/doc/libdlib19.1/examples/faces");
constexpr char kPhoto[] = "2008_002506.jpg";   // three faces of about 100 pixels
constexpr char kModel[] = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
constexpr int kW = 480, kH = 320;
constexpr int kFrames = 50;                     // 2 s at 25 pictures a second
constexpr int kPanPx = 2;                       // the picture's move to the left, pixels a picture
constexpr int kAtY = -40;                      // the photo's top on the picture; its left is at -k on picture k

struct Box {
    int left, top, width, height;
};

std::vector<Box> labelledBoxes() {
    QFile xml(kFaces + "/testing.xml");
    if (!xml.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(xml.readAll());
    const int at = text.indexOf(QStringLiteral("file='%1'").arg(kPhoto));
    if (at < 0) return {};
    const QString block = text.mid(at, text.indexOf("</image>", at) - at);
    std::vector<Box> boxes;
    static const QRegularExpression box("<box top='(\\d+)' left='(\\d+)' width='(\\d+)' height='(\\d+)'");
    for (auto it = box.globalMatch(block); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back(Box{m.captured(2).toInt(), m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return boxes;
}

int32_t exportClip(const std::string& clip, const std::string& out, int thin, int eye) {
    void* video = rdVEVirtualVideoCreate();
    EXPECT_EQ(rdVESetFrameSize(video, kW, kH), 1);
    const int64_t length_us = int64_t(kFrames) * 40000;
    void* scene = rdVECreateScene(0, length_us);
    void* media = rdVESceneAddMedia(scene, clip.c_str());
    EXPECT_NE(media, nullptr);
    rdVESetMediaTimeLine(media, 0, length_us);
    rdVESetMediaCutTime(media, 0, length_us);
    rdVESetMediaThinFaceIntensity(media, thin);
    rdVESetMediaBigEyeIntensity(media, eye);
    EXPECT_EQ(rdVEAddScene(video, scene), 1);
    EXPECT_EQ(rdVESetOutPath(video, out.c_str()), 1);
    EXPECT_EQ(rdVESetVideoCodec(video, "mp4"), 1);
    EXPECT_EQ(rdVESetFPS(video, 25.0f), 1);
    EXPECT_EQ(rdVESetVideoBitrate(video, 30000), 1);
    EXPECT_EQ(rdVEEditMediaInit(video), 1);
    const int32_t rc = rdVEEditMedia(video);
    rdVEVirtualVideoDestory(video);
    return rc;
}

struct Centre {
    double x = 0, y = 0, weight = 0;
};

// Where the retouch changed a face on one picture: the centre of the luma differences over a
// floor (the encoder's own noise), weighted by how far they pass it, inside the face's
// labelled box (where the warps lie; beyond it the next face's retouch would count).
Centre retouchCentre(const Picture& plain, const Picture& retouched, const Box& box, int offset_x, int offset_y) {
    constexpr int kNoise = 6;
    const int x0 = std::max(0, box.left + offset_x), x1 = std::min(kW, box.left + offset_x + box.width);
    const int y0 = std::max(0, box.top + offset_y), y1 = std::min(kH, box.top + offset_y + box.height);
    Centre c;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int d = std::abs(int(plain.plane(0)[y * kW + x]) - int(retouched.plane(0)[y * kW + x])) - kNoise;
            if (d <= 0) continue;
            c.x += double(d) * x, c.y += double(d) * y, c.weight += d;
        }
    if (c.weight > 0) c.x /= c.weight, c.y /= c.weight;
    return c;
}

struct Shape {
    const char* name;
    int thin, eye;
};

class PannedFaceRetouch : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        if (!QFile::exists(kFaces + "/" + kPhoto) || !QFile::exists(kModel))
            GTEST_SKIP() << "dlib's example faces or the landmark model are not installed";
        ASSERT_TRUE(loadFaceModel(kModel));
        model_ = true;
    }
    void TearDown() override {
        if (model_) releaseFaceModel();
    }
    bool model_ = false;
};

TEST_P(PannedFaceRetouch, FollowsThePanWithoutAStep) {
    const std::vector<Box> boxes = labelledBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    TempDir dir;
    const std::string clip = dir.path() + "/panned.mkv";
    std::ostringstream make;
    // The photo on a grey canvas wider than the picture, which a crop moving right a pixel a
    // picture looks at (in RGB: a crop of 4:2:0 pictures keeps to even columns).
    make << "ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i color=c=gray:s=" << kW + kPanPx * kFrames << "x" << kH
         << ":r=25:d=" << kFrames / 25.0 << " -i '" << (kFaces + "/" + kPhoto).toStdString()
         << "' -filter_complex '[0]format=rgb24[canvas];[canvas][1]overlay=x=0:y=" << kAtY << ":format=rgb,crop=" << kW << ":"
         << kH << ":" << kPanPx << "*n:0,format=yuv420p' -c:v libx264 -qp 0 -preset ultrafast '" << clip << "'";
    std::string printed;
    ASSERT_EQ(runCommand(make.str(), &printed), 0) << printed;

    const std::string plain = dir.path() + "/plain.mp4", retouched = dir.path() + "/retouched.mp4";
    ASSERT_EQ(exportClip(clip, plain, 0, 0), 1);
    ASSERT_EQ(exportClip(clip, retouched, GetParam().thin, GetParam().eye), 1);

    DecodedFrames plain_frames(plain, "gray"), retouched_frames(retouched, "gray");
    std::vector<std::vector<Centre>> centres;
    Picture a, b;
    while (plain_frames.next(a)) {
        ASSERT_TRUE(retouched_frames.next(b)) << "the retouched export ends at picture " << centres.size();
        ASSERT_EQ(a.width, kW);
        ASSERT_EQ(b.width, kW);
        const int k = int(centres.size());
        std::vector<Centre> faces;
        for (const Box& box : boxes) faces.push_back(retouchCentre(a, b, box, -kPanPx * k, kAtY));
        centres.push_back(faces);
    }
    ASSERT_EQ(centres.size(), size_t(kFrames)) << plain_frames.problem();

    double largest = 0;
    std::string where;
    for (int k = 1; k < kFrames; ++k)
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Centre &before = centres[k - 1][i], &after = centres[k][i];
            ASSERT_GT(centres[0][i].weight, 1000) << "face " << i << " not retouched on the first picture";
            // The retouch stays on the face as much as it was on the first picture.
            EXPECT_GT(after.weight, 0.6 * centres[0][i].weight) << "face " << i << " at picture " << k;
            // The picture moved kPanPx pixels left.
            const double step = std::hypot(after.x - before.x + kPanPx, after.y - before.y);
            if (step > largest) largest = step, where = "face " + std::to_string(i) + " at picture " + std::to_string(k);
        }
    RecordProperty("largest_step_px", std::to_string(largest));
    EXPECT_LE(largest, 1.5) << where;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PannedFaceRetouch,
                         ::testing::Values(Shape{"Slimming", 60, 0}, Shape{"EyeEnlarging", 0, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace panned_face_retouch_test
