// Every input that ever crashed or hung a reader, replayed through the fuzzing entries: the
// files kept under fuzz/regressions/, and inputs made here that are too large to keep.
#include "fuzz/fuzz_entries.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <functional>
#include <ostream>
#include <string>

namespace {

using Entry = std::function<int(const uint8_t*, size_t)>;

// Passes the bytes with their length, since they may contain zeros and need no terminator. A crash
// or a hang shows up in the test run itself; the callers check that the result is 0.
int replay(const Entry& entry, const QByteArray& bytes) {
    return entry(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// An unreadable file gives an empty array, so callers have to check for that themselves.
QByteArray fileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cues are numbered from 1 and share the same one-second span, so a reader has to cope with all of
// them overlapping.
QByteArray manyCues(int count) {
    QByteArray srt;
    for (int i = 0; i < count; ++i) srt += QByteArray::number(i + 1) + "\n00:00:00,000 --> 00:00:01,000\nx\n\n";
    return srt;
}

TEST(FuzzRegressions, KeptInputsReplayWithoutCrashOrHang) {
    const struct { const char* folder; Entry entry; } targets[] = {
        {"probe", kestrel::fuzz::probeAndDecode},
        {"subtitle", kestrel::fuzz::readSubtitle},
        {"ini", kestrel::fuzz::readProfile},
        {"strings", kestrel::fuzz::readStrings},
    };
    for (const auto& target : targets) {
        const QDir folder(QStringLiteral(KESTREL_SOURCE_DIR "/fuzz/regressions/") + target.folder);
        // A folder that does not exist lists no files, so its target passes without replaying
        // anything.
        for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
            // Hidden files are not test inputs.
            if (name.startsWith('.')) continue;
            SCOPED_TRACE(folder.filePath(name).toStdString());
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(replay(target.entry, file.readAll()), 0);
        }
    }
}

// A clip of half a second, made once a process, and what a case makes of it.
const QByteArray& smallClip() {
    // Declared before bytes, whose initializer writes the clip into this folder. Both are static,
    // so the clip is made on the first call only and the returned reference stays valid.
    static kestrel::test::TempDir dir;
    static const QByteArray bytes = [] {
        kestrel::test::FixtureSpec spec;
        spec.duration_s = 0.5;
        kestrel::test::makeMedia(dir.file("clip.mp4"), spec);
        return fileBytes(dir.file("clip.mp4"));
    }();
    return bytes;
}

// The bytes are read before the local folder goes away, so nothing on disk has to outlive the
// call.
QByteArray smallPhoto() {
    kestrel::test::TempDir dir;
    kestrel::test::makePicture(dir.file("photo.jpg"), 64, 48);
    return fileBytes(dir.file("photo.jpg"));
}

struct StalledInput {
    const char* name;
    Entry entry;
    // A function rather than the bytes themselves, so a large input is built only when its case
    // runs and not while the table is set up at program start.
    std::function<QByteArray()> bytes;
};

// The case's name where gtest names its parameter.
void PrintTo(const StalledInput& input, std::ostream* os) { *os << input.name; }

// The large inputs are generated here: the profile, for instance, is two million lines of 4 bytes,
// about 8 MB.
const StalledInput kStalledInputs[] = {
    {"SubtitleLineOf6MB", kestrel::fuzz::readSubtitle,
     [] { return "1\n00:00:00,000 --> 00:00:01,000\n" + QByteArray(6 * 1024 * 1024, 'x') + "\n"; }},
    {"SubtitleOf200000Cues", kestrel::fuzz::readSubtitle, [] { return manyCues(200000); }},
    {"ProfileOfTwoMillionLines", kestrel::fuzz::readProfile,
     [] { return QByteArray("[Main]\n") + QByteArray("k=v\n").repeated(2000000); }},
    {"OnePacketPhoto", kestrel::fuzz::probeAndDecode, smallPhoto},
    {"MediaFileCutAfterItsHeader", kestrel::fuzz::probeAndDecode, [] { return smallClip().left(700); }},
    {"MediaFileWithItsMiddleZeroed", kestrel::fuzz::probeAndDecode,
     [] {
         const QByteArray& clip = smallClip();
         // Keeps the outer thirds and blanks the middle one. With 1000 bytes that is 333 kept, 333
         // zeros and the 334 from offset 666 on, so later data stays at its offset.
         return clip.left(clip.size() / 3) + QByteArray(clip.size() / 3, '\0') + clip.mid(2 * clip.size() / 3);
     }},
    {"EmptyFile", kestrel::fuzz::probeAndDecode, [] { return QByteArray(); }},
    {"StringsWithoutAClosingQuote", kestrel::fuzz::readStrings, [] { return QByteArray("\"key\" = \"value;\n\"k"); }},
};

// Inputs that once stalled the readers: each its own case, so each runs short on its own.
class InputsThatOnceStalled : public ::testing::TestWithParam<StalledInput> {};

TEST_P(InputsThatOnceStalled, TheReadersReplayThemWithoutCrashOrHang) {
    const StalledInput& c = GetParam();
    const QByteArray bytes = c.bytes();
    // Without this check, a fixture that failed to be written would be replayed as an empty input
    // and pass. Only EmptyFile is meant to be empty.
    if (std::string(c.name) != "EmptyFile") { ASSERT_FALSE(bytes.isEmpty()) << "the input was not made"; }
    EXPECT_EQ(replay(c.entry, bytes), 0);
}

// The case names become test names, so they must be unique and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(FuzzRegressions, InputsThatOnceStalled, ::testing::ValuesIn(kStalledInputs),
                         [](const ::testing::TestParamInfo<StalledInput>& info) { return std::string(info.param.name); });

}  // namespace
