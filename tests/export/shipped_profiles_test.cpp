// Every profile shipped in the two trees parses, names encoders this FFmpeg has and a
// container that accepts them, and has its picture source.
#include "export/profiles/output_profile.h"
#include "export/profiles/profile_tree.h"

#include "tests/export/qt_print.h"

#include <QFileInfo>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace exportkit;

namespace shipped_profiles_test {

// The source folder is compiled in, so the test does not depend on the directory it runs from.
const QString kBundle = QStringLiteral(KESTREL_SOURCE_DIR "/Settings.bundle");

// Tries the name as an encoder's own name first, then as a codec name: the descriptor gives the
// codec's ID, and the ID gives an encoder for it. Null means this FFmpeg build has neither. The
// result is FFmpeg's static data and must not be freed.
const AVCodec* encoderFor(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    if (const AVCodec* codec = avcodec_find_encoder_by_name(utf8.constData())) return codec;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(utf8.constData());
    return descriptor ? avcodec_find_encoder(descriptor->id) : nullptr;
}

void checkCodec(const AVOutputFormat* muxer, const std::optional<QString>& codec, AVMediaType type) {
    // A failed ASSERT leaves only this function, so checkTree goes on to its next check.
    ASSERT_TRUE(codec.has_value());
    const AVCodec* encoder = encoderFor(*codec);
    ASSERT_NE(encoder, nullptr) << "no encoder for " << codec->toStdString();
    EXPECT_EQ(encoder->type, type);
    // Muxers that cannot answer the query take at least their default codecs.
    const int answer = avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL);
    // The query returns 1 for yes, 0 for no and AVERROR_PATCHWELCOME when the muxer cannot tell. A
    // 0 therefore passes only for a default codec.
    const bool isDefault = encoder->id == muxer->video_codec || encoder->id == muxer->audio_codec;
    EXPECT_TRUE(answer == 1 || isDefault || answer == AVERROR_PATCHWELCOME)
        << muxer->name << " does not take " << codec->toStdString();
}

void checkTree(const ProfileTree& tree, const QString& treeName) {
    const QStringList categories = tree.getFunctionList();
    ASSERT_EQ(categories, (QStringList{"Video", "Audio"}));
    EXPECT_FALSE(tree.profilePath("Video", "mkv(HEVC)").isEmpty()) << "the fallback profile is missing";
    // Counted before Keep Original is skipped, so the minimum at the end includes those entries.
    int profiles = 0;
    for (const QString& category : categories) {
        const QStringList names = tree.getFunctionItemChildList(category);
        // An empty list would skip the inner loop and pass without checking anything.
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            SCOPED_TRACE((treeName + "/" + category + "/" + name).toStdString());
            ++profiles;
            const QString svg = kBundle + "/icons/" + treeName + "/" + category + "/" + name + ".svg";
            EXPECT_TRUE(QFileInfo::exists(svg)) << "no picture source " << svg.toStdString();
            const OutputProfile profile = OutputProfile::read(tree.profilePath(category, name));
            // Keep Original names no container or codecs of its own; its picture has been checked
            // by this point.
            if (profile.isKeepOriginal()) continue;
            ASSERT_FALSE(profile.extName.isEmpty());
            // av_guess_format looks only at the name's ending, so no such file has to exist.
            const QByteArray probeName = ("x." + profile.extName).toUtf8();
            const AVOutputFormat* muxer = av_guess_format(nullptr, probeName.constData(), nullptr);
            ASSERT_NE(muxer, nullptr) << "no container for ." << profile.extName.toStdString();
            checkCodec(muxer, profile.acodec.selected, AVMEDIA_TYPE_AUDIO);
            // A missing value counts as 0 and fails the comparison.
            EXPECT_GT(profile.sampleRate.selected.value_or("0").toInt(), 0);
            EXPECT_TRUE(profile.sampleRate.items.contains(*profile.sampleRate.selected));
            // Audio profiles have no size, frame rate or video codec, so the checks below are for
            // video alone.
            if (category == kAudioCategory) continue;
            checkCodec(muxer, profile.vcodec.selected, AVMEDIA_TYPE_VIDEO);
            EXPECT_TRUE(profile.size.items.contains(profile.size.selected.value_or("")));
            EXPECT_TRUE(profile.size.selected.value_or("").contains('x'));
            // Read as a double because a frame rate may have a fraction, as 29.97 has.
            EXPECT_GT(profile.fps.selected.value_or("0").toDouble(), 0);
            EXPECT_GT(profile.bitrate.selected.value_or("0").toInt(), 0);
        }
    }
    EXPECT_GE(profiles, 17);
}

// The second argument is also the folder under icons that holds this tree's pictures.
TEST(ShippedProfiles, EditorTree) { checkTree(ProfileTree::editorTree(kBundle), "functionFolder"); }

TEST(ShippedProfiles, JoinerTree) { checkTree(ProfileTree::joinerTree(kBundle), "pf_join"); }

}  // namespace shipped_profiles_test
