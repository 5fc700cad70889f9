// The media matrix and the oracle checks made for it: each row is what it says it is and its
// reference shows it as a player does; the shape, length and sound-piece checks pass a faithful
// file and name the fault of a bad one.
#include "tests/oracle/oracle_media.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/ffprobe.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/oracle/exif_orientation.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrel::test {
namespace {

// The first ten frames of a 25 fps file: a turn, a squeeze or a flip shows in every frame.
constexpr double kTenFrames_s = 0.38;

FrameSource opening(const FrameSource& file) {
    FrameSource s = file;
    s.duration_s = kTenFrames_s;
    return s;
}

class MatrixRowTest : public ::testing::TestWithParam<std::string> {};

// The row's file holds what its description says, and what its reference shows is the row's
// display: upright, square pixels, the declared length.
TEST_P(MatrixRowTest, FileIsWhatTheRowSaysAndTheReferenceIsWhatAPlayerShows) {
    const MatrixRow& row = matrixRow(GetParam());
    const std::string file = matrixFile(row.name);
    const ProbedMedia probed = ffprobe(file, true);
    ASSERT_TRUE(probed.ok) << probed.error;
    EXPECT_EQ(probed.countOf("audio"), row.audio_streams);
    // A head a decoder cannot read is what the row stands for; what it shows is judged below.
    if (!row.undecodable_head) {
        EXPECT_TRUE(decodesCleanly(file));
    }
    if (row.kind != RowKind::sound) {
        const DisplayedShape shape = displayedShape(file);
        EXPECT_EQ(shape.stored_width, row.stored_width);
        EXPECT_EQ(shape.stored_height, row.stored_height);
        EXPECT_EQ(shape.rotation_deg, row.rotation_deg);
        EXPECT_EQ(shape.exif_orientation, row.exif_orientation);
        EXPECT_NEAR(shape.ratio(), double(row.display_width) / row.display_height, 0.005) << shape.describe();
        EXPECT_EQ(probed.firstOf("video")->frames, row.frames);
        const DisplayedShape shown = displayedShape(matrixReference(row.name));
        EXPECT_EQ(shown.stored_width, row.display_width);
        EXPECT_EQ(shown.stored_height, row.display_height);
        EXPECT_TRUE(keepsDisplayShape(file, matrixReference(row.name)));
    }
    // A copy stating the average as every picture's length ends its last picture that long after
    // it starts, past what the file declares: as users have such a file.
    if (row.kind != RowKind::picture && !row.states_average) {
        EXPECT_TRUE(declaredLengthIsDecoded(file));
    }
    if (row.audio_streams > 0) {
        const SoundLevels sound = soundLevels(file);
        EXPECT_TRUE(soundThroughout(sound, 0.1, row.duration_s - 0.2)) << sound.describe();
    }
    if (row.stated_buffer_bits > 0) {
        std::string printed;
        ASSERT_EQ(runCommand(commandLine("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries",
                                                     "stream_side_data=buffer_size", "-of", "csv=p=0", file}),
                             &printed),
                  0);
        EXPECT_EQ(std::stoi(printed), row.stated_buffer_bits) << printed;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MatrixRowTest, ::testing::ValuesIn(everyMatrixRowName()),
                         [](const auto& info) { return info.param; });

// Each turned or anamorphic row's reference against the same picture drawn upright: the turn
// of a rotation tag or an EXIF orientation goes the way a player turns it, and the pixels are
// square, so the ring drawn round is round in the reference.
TEST(MediaMatrix, TurnedAndAnamorphicRowsShowTheSamePictureUpright) {
    TempDir dir;
    for (const std::string name : {"rotated_90", "rotated_270", "jpeg_exif_6", "jpeg_exif_8", "anamorphic_pal",
                                   "mpeg2_program_stream"}) {
        SCOPED_TRACE(name);
        const std::string drawn = makeReference(dir, name, {"-f", "lavfi", "-i", matrixDrawing(name), "-frames:v",
                                                                std::to_string(matrixRow(name).frames)});
        EXPECT_TRUE(framesMatch(matrixReference(name), drawn, {28, 0.85}));
        // Half a turn apart fails: the comparison tells the ways round apart.
        FrameSource half_turned = opening(drawn);
        half_turned.filter = "hflip,vflip";
        EXPECT_FALSE(framesMatch(opening(matrixReference(name)), half_turned, {28, 0.85}));
    }
}

TEST(DisplayShape, FaithfulOutputsPassAndSqueezedTurnedOrFlippedOnesAreNamed) {
    TempDir dir;
    const std::string pal = matrixFile("anamorphic_pal");
    const std::string pal_ref = matrixReference("anamorphic_pal");
    // Faithful: the anamorphic clip's first ten frames re-encoded to square pixels at its shown size.
    const std::string square = dir.file("square.mp4");
    runFfmpeg({"-i", pal, "-vf", "scale=1048:576,setsar=1", "-frames:v", "10", "-c:v", "libx264", "-preset",
            "ultrafast", "-crf", "12", "-an", square});
    EXPECT_TRUE(keepsDisplayShape(square, opening(pal_ref)));
    EXPECT_TRUE(keepsDisplayShape(opening(pal), opening(pal_ref)));

    // The sample aspect ratio dropped: the circle becomes an upright oval.
    const std::string squeezed = dir.file("squeezed.mp4");
    runFfmpeg({"-i", pal, "-vf", "setsar=1", "-frames:v", "10", "-c:v", "libx264", "-preset", "ultrafast", "-crf", "12",
            "-an", squeezed});
    const ShapeCheck sq = compareDisplayShape(squeezed, opening(pal_ref));
    EXPECT_FALSE(sq.ok());
    EXPECT_NEAR(sq.ratioError(), 1 - 720.0 / 1048, 0.01);
    EXPECT_NE(sq.describe().find("shown shape 1.250 against 1.819"), std::string::npos) << sq.describe();

    // A portrait clip written sideways: the rotation tag lost.
    const std::string sideways = dir.file("sideways.mp4");
    runFfmpeg({"-i", matrixFile("rotated_90"), "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=0", sideways});
    const ShapeCheck sw = compareDisplayShape(opening(sideways), opening(matrixReference("rotated_90")));
    EXPECT_FALSE(sw.ok());
    EXPECT_NE(sw.describe().find("shown shape 1.333 against 0.750"), std::string::npos) << sw.describe();

    // The right shape upside down: the ratio holds, the frames do not.
    const std::string flipped = dir.file("flipped.mkv");
    runFfmpeg({"-i", matrixReference("rotated_90"), "-vf", "hflip,vflip", "-frames:v", "10", "-c:v", "ffv1", flipped});
    const ShapeCheck fl = compareDisplayShape(flipped, opening(matrixReference("rotated_90")));
    EXPECT_FALSE(fl.ok());
    EXPECT_LE(fl.ratioError(), 0.001);
    EXPECT_FALSE(fl.frames.ok()) << fl.describe();

    // A photo whose EXIF orientation was dropped shows on its side.
    const std::string photo = matrixFileIn(dir, "jpeg_exif_6");
    EXPECT_TRUE(keepsDisplayShape(photo, matrixReference("jpeg_exif_6")));
    const std::string unturned = dir.file("unturned.jpg");
    runFfmpeg({"-noautorotate", "-i", photo, "-q:v", "2", unturned});
    ASSERT_EQ(readExifOrientation(unturned), 0);
    EXPECT_FALSE(keepsDisplayShape(unturned, matrixReference("jpeg_exif_6")));
}

TEST(DeclaredLength, AFileThatHoldsLessThanItDeclaresIsNamed) {
    TempDir dir;
    EXPECT_TRUE(declaredLengthIsDecoded(matrixFile("sweep_flac")));
    EXPECT_TRUE(declaredLengthIsDecoded(matrixFile("h264_open_gop")));

    // 8 s of FLAC cut short: its header still says 8 s.
    const std::string whole = dir.file("whole.flac");
    runFfmpeg({"-f", "lavfi", "-i", "aevalsrc=exprs='0.4*sin(2*PI*(100+300*t)*t)':s=44100:d=8", "-ac", "2", whole});
    const std::string cut = dir.file("cut.flac");
    const long size = long(ffprobe(whole).size_bytes);
    truncateCopy(whole, cut, size * 48 / 100);
    const LengthCheck c = checkDeclaredLength(cut);
    EXPECT_FALSE(c.ok());
    EXPECT_NEAR(c.declared_s, 8.0, 0.01);
    EXPECT_GT(c.decodedS(), 3.0);
    EXPECT_LT(c.decodedS(), 5.0);
    EXPECT_NE(c.describe().find("declares 8.000 s but decodes"), std::string::npos) << c.describe();
}

TEST(SoundPieces, PiecesThatMeetPassAndAGapOrAnOverlapIsNamedInMilliseconds) {
    TempDir dir;
    const std::string source = matrixFile("sweep_wav");
    const auto piece = [&](const std::string& name, double from_s, double to_s) {
        const std::string path = dir.file(name + ".wav");
        runFfmpeg({"-i", source, "-af", "atrim=start=" + std::to_string(from_s) + ":end=" + std::to_string(to_s), path});
        return path;
    };
    const std::string a = piece("a", 0, 2), b = piece("b", 2, 4.5), c = piece("c", 4.5, 6);
    const SoundPieces meeting = locateSoundPieces({a, b, c}, source, 1);
    EXPECT_TRUE(piecesFollowEachOther(meeting));
    ASSERT_EQ(meeting.pieces.size(), 3u);
    EXPECT_NEAR(meeting.pieces[1].start_ms, 2000, 0.5);
    EXPECT_NEAR(meeting.pieces[2].end_ms, 6000, 0.5);

    const std::string gap = piece("gap", 2.05, 4.5), overlap = piece("overlap", 4.47, 6);
    const SoundPieces apart = locateSoundPieces({a, gap}, source, 1);
    EXPECT_FALSE(apart.ok());
    EXPECT_NE(apart.describe().find("a gap of 50.0 ms"), std::string::npos) << apart.describe();
    const SoundPieces over = locateSoundPieces({b, overlap}, source, 1);
    EXPECT_FALSE(over.ok());
    EXPECT_NE(over.describe().find("an overlap of 30.0 ms"), std::string::npos) << over.describe();

    // An MP3 of the sweep is found where it lies too, encoder and all.
    const SoundPieces mp3 = locateSoundPieces({matrixFile("sweep_mp3")}, source, 1);
    EXPECT_TRUE(mp3.ok()) << mp3.describe();
    EXPECT_NEAR(mp3.pieces[0].start_ms, 0, 2) << mp3.describe();
}

}  // namespace
}  // namespace kestrel::test
