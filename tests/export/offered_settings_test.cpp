// Every setting the shipped profiles' dialogs offer is one the coder takes: for each channel
// count and sample rate picked in the dialog's pop-ups, the bit rates offered are exactly those
// the audio coder opens with; every offered frame size, frame rate and bit rate opens the video
// coder, each rate as the tool's own path hands it to the coder (the joiner's: its window's
// settings planned by the join engine). A bit rate the coder refuses once the channels or the rate change gives way to the
// nearest one it takes, shown in its pop-up and stored.
#include "engine/core/join/join_plan.h"
#include "engine/core/output/audio_coder_check.h"
#include "engine/core/output/codec_choice.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/core/timing/frame_rate.h"
#include "export/profiles/output_profile.h"
#include "export/profiles/profile_choice.h"
#include "export/profiles/profile_tree.h"
#include "export/profiles/target_properties.h"
#include "export/settings/setting_menus.h"
#include "export/ui/setting_window_controller.h"
#include "platform/user_defaults.h"
#include "services/language.h"
#include "session/export/join/join_output_settings.h"

#include "tests/export/qt_print.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

using namespace exportkit;
using settings::Setting;
namespace kt = kestrel::test;
namespace ke = kestrel::engine;

namespace offered_settings_test {

const QString kBundle = QStringLiteral(KESTREL_SOURCE_DIR "/Settings.bundle");

void clearDefaults() {
    auto& defaults = platform::UserDefaults::standard();
    for (const QString& key : defaults.allKeys()) defaults.removeObjectForKey(key);
}

QString keepOriginalTitle() { return services::localized(QStringLiteral("Keep_OriginalStringValue")); }

// The rows of a pop-up a person can pick as a value: not Keep Original, not Custom.
QList<int> valueRows(const QComboBox* popUp) {
    QList<int> rows;
    for (int i = 0; i < popUp->count(); ++i)
        if (popUp->itemText(i) != keepOriginalTitle() && popUp->itemText(i) != kCustomValue) rows.append(i);
    return rows;
}

// A row picked as a person picks it; the row already shown is left as it is.
bool pick(QComboBox* popUp, int row) { return popUp->currentIndex() == row || kt::chooseInList(popUp, row); }

// Opened here with plain libavcodec, as the writers open it but without their fall-back to a
// rate the coder takes: the answer is the coder's alone.
bool audioCoderOpens(const QString& codecName, int channels, int sampleRate, int kbps) {
    const AVCodec* codec = ke::findEncoderByName(codecName.toStdString(), AVMEDIA_TYPE_AUDIO);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = ke::chooseSampleRate(codec, sampleRate);
    ctx->sample_fmt = static_cast<AVSampleFormat>(ke::chooseSampleFormat(codec, AV_SAMPLE_FMT_FLTP));
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->time_base = AVRational{1, ctx->sample_rate};
    ctx->bit_rate = int64_t{kbps} * 1000;
    const bool opened = avcodec_open2(ctx, codec, nullptr) >= 0;
    avcodec_free_context(&ctx);
    return opened;
}

bool videoCoderOpens(const QString& codecName, int width, int height, AVRational rate, int kbps) {
    const AVCodec* codec = ke::findEncoderByName(codecName.toStdString(), AVMEDIA_TYPE_VIDEO);
    if (!codec) return false;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = width;
    ctx->height = height;
    ctx->pix_fmt = static_cast<AVPixelFormat>(ke::choosePixelFormat(codec, AV_PIX_FMT_YUV420P));
    ctx->framerate = rate;
    ctx->time_base = av_inv_q(ctx->framerate);
    ctx->bit_rate = int64_t{kbps} * 1000;
    ctx->thread_count = 1;  // what the coder refuses does not depend on its threads; opens faster
    // Without x265's pool of worker threads, which it starts and stops at every open: what it
    // refuses does not depend on them either.
    if (QLatin1String(codec->name) == QLatin1String("libx265"))
        av_opt_set(ctx->priv_data, "x265-params", "log-level=none:pools=none:frame-threads=1", 0);
    const bool opened = avcodec_open2(ctx, codec, nullptr) >= 0;
    avcodec_free_context(&ctx);
    return opened;
}

struct DialogInUse {
    DialogInUse(const QString& pfPath, bool joiner, bool audioProfile) {
        dialog.setJoinner(joiner);
        dialog.setFileType(audioProfile ? 2 : 1);
        dialog.setPfPath(pfPath);
        dialog.displayViewChildes();
        dialog.show();
        kt::activate(&dialog);
        QApplication::processEvents();
        // The profile's own values, as the format bar stores them when the profile is clicked.
        kt::click(dialog.defaultBtn);
    }
    ~DialogInUse() { dialog.hide(); }
    QComboBox* popUp(Setting setting) const { return dialog.popUp(setting); }
    SettingWindowController dialog;
};

// The rate the joiner codes at for the rate row picked in its dialog: what the dialog stored,
// made into the joiner's output settings as its window makes them, and planned by the join
// engine over a clip.
AVRational joinedRate(const SettingWindowController& dialog, const QString& pfPath, const std::string& clip,
                      const kt::TempDir& dir) {
    ProfileChoice choice;
    choice.loadStored(dialog.keys());
    // The container, which the format bar stores when its profile is clicked.
    if (!choice.extName) choice.extName = OutputProfile::read(pfPath).extName;
    const kestrel::session::JoinOutputSettings out = kestrel::session::joinOutputSettings(choice, nullptr, nullptr);
    ke::JoinSettings settings;
    settings.output_path = dir.file("joined." + out.extension.toStdString());
    settings.video_codec = out.vcodec.toStdString();
    settings.fps = out.fps.value();
    ke::JoinClip one;
    one.path = clip;
    settings.clips.push_back(one);
    ke::JoinPlan plan;
    std::string error;
    if (ke::makeJoinPlan(settings, &plan, &error) != ke::ResultCode::Ok) {
        ADD_FAILURE() << error;
        return AVRational{0, 1};
    }
    return plan.frame_rate;
}

class OfferedSettings : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { clearDefaults(); }
    void TearDown() override { clearDefaults(); }
    ProfileTree tree() const {
        return GetParam() ? ProfileTree::joinerTree(kBundle) : ProfileTree::editorTree(kBundle);
    }
};

TEST_P(OfferedSettings, EveryAudioCombinationOfferedIsOneTheCoderTakes) {
    const ProfileTree profiles = tree();
    // Profiles with the same lists offer the same combinations: each set is checked once.
    std::set<std::tuple<QStringList, QStringList, QStringList, QStringList>> checked;
    int combinations = 0;
    for (const QString& category : profiles.getFunctionList()) {
        for (const QString& name : profiles.getFunctionItemChildList(category)) {
            if (name == kKeepOriginalProfile) continue;
            SCOPED_TRACE((category + "/" + name).toStdString());
            clearDefaults();
            DialogInUse in(profiles.profilePath(category, name), GetParam(), category == QStringLiteral("Audio"));
            QComboBox* codec = in.popUp(Setting::AudioCodec);
            QComboBox* channels = in.popUp(Setting::Channels);
            QComboBox* rates = in.popUp(Setting::SampleRate);
            QComboBox* bitrates = in.popUp(Setting::AudioBitrate);
            ASSERT_TRUE(codec && channels && rates && bitrates);
            const settings::ProfileOptions listed = settings::readProfileOptions(profiles.profilePath(category, name));
            const QStringList listedBitrates = listed.items[static_cast<size_t>(Setting::AudioBitrate)];
            QStringList channelTitles, rateTitles;
            for (int row : valueRows(channels)) channelTitles.append(channels->itemText(row));
            for (int row : valueRows(rates)) rateTitles.append(rates->itemText(row));
            if (!checked.insert({QStringList{codec->currentText()}, channelTitles, rateTitles, listedBitrates}).second) continue;

            for (int channelRow : valueRows(channels)) {
                ASSERT_TRUE(pick(channels, channelRow));
                for (int rateRow : valueRows(rates)) {
                    ASSERT_TRUE(pick(rates, rateRow));
                    const int channelCount = leadingInt(channels->currentText());
                    const int rate = leadingInt(rates->currentText());
                    SCOPED_TRACE(QStringLiteral("%1 channels, %2 Hz").arg(channelCount).arg(rate).toStdString());
                    QStringList offered, taken;
                    for (int row : valueRows(bitrates)) offered.append(QString::number(leadingInt(bitrates->itemText(row))));
                    // Offered where the coder opens with it and a file written with it carries it
                    // (the rates the coders write are tabled in audio_bit_rates_reached_test.cpp).
                    for (const QString& item : listedBitrates)
                        if (audioCoderOpens(codec->currentText(), channelCount, rate, leadingInt(item)) &&
                            ke::audioCoderReaches(codec->currentText().toStdString(), channelCount, rate,
                                                  int64_t{leadingInt(item)} * 1000))
                            taken.append(QString::number(leadingInt(item)));
                    if (listedBitrates.isEmpty()) {
                        // A lossless coder has no bit rate to choose: it takes the channels and rate.
                        EXPECT_TRUE(audioCoderOpens(codec->currentText(), channelCount, rate, 0));
                        ++combinations;
                        continue;
                    }
                    ASSERT_FALSE(taken.isEmpty()) << "the coder takes none of the listed bit rates";
                    EXPECT_EQ(offered, taken);
                    // What the pop-up shows is what is stored, and the coder takes it.
                    const QString stored = platform::UserDefaults::standard().stringForKey(
                        settings::keyOf(Setting::AudioBitrate, in.dialog.keys()));
                    if (bitrates->currentText() != keepOriginalTitle()) {
                        EXPECT_EQ(leadingInt(stored), leadingInt(bitrates->currentText()));
                        EXPECT_TRUE(taken.contains(QString::number(leadingInt(bitrates->currentText()))))
                            << bitrates->currentText().toStdString();
                    }
                    combinations += static_cast<int>(listedBitrates.size());
                }
            }
        }
    }
    EXPECT_GT(combinations, 56);
}

// Every frame size, frame rate and bit rate each video profile of both trees offers, a case per
// coder (the 1080p and 720p frames of VP9, the dearest to open, each a case of their own, the
// 1080p one in two: its rates, and its other bit rates). The
// external coders (x264, x265, libvpx) refuse by size and rate, never by a bit rate of the
// lists, and opening one at 1080p costs up to a tenth of a second: each of their sizes is
// opened at every rate and every bit rate, not at every pair of them.
struct CoderCase {
    const char* name;
    const char* coder;  // as the profiles list it
    int min_height = 0, max_height = 1 << 20;  // the frame sizes of this case
    size_t least = 0;  // distinct combinations the shipped profiles offer, at least
    // An external coder's combinations: its rates at the bit rate shown, its other bit rates at
    // the rate shown, or both.
    enum class Sweep { Both, Rates, OtherBitRates } sweep = Sweep::Both;
};

void PrintTo(const CoderCase& c, std::ostream* out) { *out << c.name; }

const CoderCase kCoderCases[] = {
    {"H264", "h264", 0, 1 << 20, 100},     {"HEVC", "hevc", 0, 1 << 20, 80},
    {"VP9_to_480", "vp9", 0, 480, 50},     {"VP9_720", "vp9", 720, 720, 12},
    {"VP9_1080_rates", "vp9", 1080, 1080, 6, CoderCase::Sweep::Rates},
    {"VP9_1080_bit_rates", "vp9", 1080, 1080, 6, CoderCase::Sweep::OtherBitRates},
    {"MPEG4", "mpeg4", 0, 1 << 20, 300},
    {"FLV", "flv", 0, 1 << 20, 300},       {"WMV2", "wmv2", 0, 1 << 20, 300},
    {"MPEG2", "mpeg2video", 0, 1 << 20, 150},
};

// The video coders a profile lists.
QStringList listedCoders(const QString& pfPath) {
    return settings::readProfileOptions(pfPath).items[static_cast<size_t>(Setting::VideoCodec)];
}

class OfferedVideoSettings : public ::testing::TestWithParam<CoderCase> {
protected:
    void SetUp() override { clearDefaults(); }
    void TearDown() override { clearDefaults(); }
};

TEST_P(OfferedVideoSettings, EveryVideoCombinationOfferedOpensTheCoder) {
    const CoderCase& c = GetParam();
    kt::TempDir dir;
    const std::string clip = dir.file("clip.mp4");
    std::set<std::tuple<QString, int, int, int, int, int>> checked;  // codec, size, rate, bit rate
    for (const bool joiner : {false, true}) {
        const ProfileTree profiles = joiner ? ProfileTree::joinerTree(kBundle) : ProfileTree::editorTree(kBundle);
        int offered = 0;  // by this tree, each checked or found checked
        for (const QString& name : profiles.getFunctionItemChildList(QStringLiteral("Video"))) {
            if (name == kKeepOriginalProfile) continue;
            if (!listedCoders(profiles.profilePath(QStringLiteral("Video"), name)).contains(QLatin1String(c.coder))) continue;
            SCOPED_TRACE(name.toStdString());
            if (joiner && !QFileInfo::exists(QString::fromStdString(clip)))
                kt::makeMedia(clip, kt::FixtureSpec{.duration_s = 1, .width = 160, .height = 120, .audio_streams = 0});
            DialogInUse in(profiles.profilePath(QStringLiteral("Video"), name), joiner, false);
            const QString codec = in.popUp(Setting::VideoCodec)->currentText();
            ASSERT_EQ(codec, QLatin1String(c.coder));
            const QComboBox* sizes = in.popUp(Setting::FrameSize);
            const QComboBox* rates = in.popUp(Setting::FrameRate);
            const QComboBox* bitrates = in.popUp(Setting::VideoBitrate);
            const AVCodec* coder = ke::findEncoderByName(codec.toStdString(), AVMEDIA_TYPE_VIDEO);
            ASSERT_NE(coder, nullptr) << codec.toStdString();
            const bool external = QString::fromLatin1(coder->name).startsWith(QStringLiteral("lib"));
            ASSERT_TRUE(external || c.sweep == CoderCase::Sweep::Both);
            ASSERT_FALSE(valueRows(sizes).isEmpty());
            const double shownRate = leadingDouble(rates->currentText());
            const int shownBitrate = leadingInt(bitrates->currentText());
            // Each rate as the tool hands it to the coder: the editor's convert turns the number
            // into a rational (frame_rate.h); the joiner's rows are picked in its dialog and go
            // through its window's settings and the join plan.
            std::map<int, AVRational> coded;
            for (int rateRow : valueRows(rates)) {
                if (!joiner) {
                    coded[rateRow] = ke::frameRateFromDouble(leadingDouble(rates->itemText(rateRow)));
                    continue;
                }
                ASSERT_TRUE(pick(in.popUp(Setting::FrameRate), rateRow));
                coded[rateRow] = joinedRate(in.dialog, profiles.profilePath(QStringLiteral("Video"), name), clip, dir);
                // The rate a file of the editor's states for the same row, so both tools write one.
                EXPECT_EQ(av_cmp_q(coded[rateRow], ke::frameRateFromDouble(leadingDouble(rates->itemText(rateRow)))), 0)
                    << rates->itemText(rateRow).toStdString() << " planned as " << coded[rateRow].num << "/"
                    << coded[rateRow].den;
            }
            for (int sizeRow : valueRows(sizes)) {
                const QStringList sides = sizes->itemText(sizeRow).split(QLatin1Char('x'));
                ASSERT_EQ(sides.size(), 2) << sizes->itemText(sizeRow).toStdString();
                const int width = leadingInt(sides[0]), height = leadingInt(sides[1]);
                if (height < c.min_height || height > c.max_height) continue;
                for (int rateRow : valueRows(rates)) {
                    const double fps = leadingDouble(rates->itemText(rateRow));
                    for (int bitrateRow : valueRows(bitrates)) {
                        const int kbps = leadingInt(bitrates->itemText(bitrateRow));
                        if (external && fps != shownRate && kbps != shownBitrate) continue;
                        if (c.sweep == CoderCase::Sweep::Rates && kbps != shownBitrate) continue;
                        if (c.sweep == CoderCase::Sweep::OtherBitRates && kbps == shownBitrate) continue;
                        const AVRational rate = coded[rateRow];
                        ++offered;
                        if (!checked.insert({codec, width, height, rate.num, rate.den, kbps}).second) continue;
                        EXPECT_TRUE(videoCoderOpens(codec, width, height, rate, kbps))
                            << (joiner ? "joiner: " : "editor: ") << codec.toStdString() << " " << width << "x" << height
                            << " at " << fps << " fps (" << rate.num << "/" << rate.den << "), " << kbps
                            << " kbps";
                    }
                }
            }
        }
        // Both trees offer every coder of the table.
        EXPECT_GT(offered, 0) << (joiner ? "the joiner's" : "the editor's") << " profiles offer no " << c.name;
    }
    EXPECT_GE(checked.size(), c.least);
}

INSTANTIATE_TEST_SUITE_P(Coders, OfferedVideoSettings, ::testing::ValuesIn(kCoderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every video coder a profile of either tree lists, at every frame size it lists, has a case
// of the table above: a coder or size added to the profiles is opened too.
TEST(OfferedVideoSettingsCases, EveryListedCoderAndSizeHasACase) {
    for (const bool joiner : {false, true}) {
        const ProfileTree profiles = joiner ? ProfileTree::joinerTree(kBundle) : ProfileTree::editorTree(kBundle);
        for (const QString& name : profiles.getFunctionItemChildList(QStringLiteral("Video"))) {
            if (name == kKeepOriginalProfile) continue;
            SCOPED_TRACE(name.toStdString());
            const settings::ProfileOptions listed = settings::readProfileOptions(profiles.profilePath(QStringLiteral("Video"), name));
            for (const QString& coder : listed.items[static_cast<size_t>(Setting::VideoCodec)])
                for (const QString& size : listed.items[static_cast<size_t>(Setting::FrameSize)]) {
                    const QStringList sides = size.split(QLatin1Char('x'));
                    ASSERT_EQ(sides.size(), 2) << size.toStdString();
                    const int height = leadingInt(sides[1]);
                    // A case of both sweeps, or one case of each.
                    int sweeps = 0;
                    for (const CoderCase& c : kCoderCases)
                        if (coder == QLatin1String(c.coder) && height >= c.min_height && height <= c.max_height)
                            sweeps += c.sweep == CoderCase::Sweep::Both ? 2 : 1;
                    EXPECT_EQ(sweeps, 2) << coder.toStdString() << " at " << size.toStdString();
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, OfferedSettings, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Joiner" : "Editor"; });

// OGG at its default 160 kbps: mono at 22050 Hz is more than Vorbis codes, so picking them
// brings the bit rate down to the nearest it takes (64 kbps, the only listed one under its 96),
// shown and stored; picking stereo at 44100 again offers every listed rate.
TEST(OfferedSettingsClamp, MonoAt22050BringsTheOggBitRateToOneVorbisTakes) {
    clearDefaults();
    const ProfileTree profiles = ProfileTree::editorTree(kBundle);
    DialogInUse in(profiles.profilePath(QStringLiteral("Audio"), QStringLiteral("OGG")), false, true);
    std::vector<int> flags;
    in.dialog.setSelectSettingCallbackBlock([&](int flag) { flags.push_back(flag); });
    QComboBox* channels = in.popUp(Setting::Channels);
    QComboBox* rates = in.popUp(Setting::SampleRate);
    QComboBox* bitrates = in.popUp(Setting::AudioBitrate);
    ASSERT_EQ(bitrates->currentText(), "160 kbps");
    ASSERT_TRUE(kt::chooseInList(channels, channels->findText("1")));
    ASSERT_TRUE(kt::chooseInList(rates, rates->findText("22050 hz")));
    EXPECT_EQ(bitrates->currentText(), "64 kbps");
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(ChoiceKeys::editor().abitrate), "64");
    EXPECT_EQ(bitrates->findText("96 kbps"), -1);
    // Mono at 44100 Hz takes 160 kbps; at 22050 it does not.
    EXPECT_EQ(flags, (std::vector<int>{kSettingChannels, kSettingSampleRate, kSettingAudioBitrate}));

    ASSERT_TRUE(kt::chooseInList(channels, channels->findText("2(Stereo)")));
    ASSERT_TRUE(kt::chooseInList(rates, rates->findText("44100 hz")));
    EXPECT_NE(bitrates->findText("320 kbps"), -1);
    EXPECT_EQ(bitrates->currentText(), "64 kbps");  // a rate the coder takes stays as chosen
    clearDefaults();
}

// The bit rates offered follow the channels and sample rate picked in the dialog's own menus:
// only those a file written with them carries. MP3 at 11025 Hz writes no more than 64 kbit/s
// and at 22050 no more than 160; AAC at 22050 Hz stops near 100 kbit/s a channel, at 32000 near
// 145; Layer II's single channel stops at 192.
struct OfferedAfterPicking {
    const char* profile;
    const char* channels;
    const char* rate;
    QStringList offered;
};

TEST(OfferedSettingsFollowThePicks, TheBitRatesOfferedChangeWithTheChannelsAndSampleRate) {
    clearDefaults();
    const ProfileTree profiles = ProfileTree::editorTree(kBundle);
    const OfferedAfterPicking steps[] = {
        {"FLV", "1", "11025 hz", {"64"}},
        {"FLV", "2(Stereo)", "11025 hz", {"64"}},
        {"FLV", "2(Stereo)", "22050 hz", {"64", "96", "128", "160"}},
        {"FLV", "1", "44100 hz", {"64", "96", "128", "160", "192", "256", "320"}},
        {"MP4", "2(Stereo)", "22050 hz", {"64", "96", "128", "160", "192"}},
        {"MP4", "1", "32000 hz", {"64", "96", "128"}},
        {"MP4", "2(Stereo)", "48000 hz", {"64", "96", "128", "160", "192", "256", "320"}},
        {"MPEG-2", "1", "48000 hz", {"128", "160", "192"}},
        {"MPEG-2", "2(Stereo)", "48000 hz", {"128", "160", "192", "224", "256", "320", "384"}},
    };
    std::unique_ptr<DialogInUse> in;
    QString open;
    for (const OfferedAfterPicking& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1, %2 channels, %3").arg(step.profile, step.channels, step.rate).toStdString());
        if (open != step.profile) {
            in.reset();
            clearDefaults();
            in = std::make_unique<DialogInUse>(profiles.profilePath(QStringLiteral("Video"), step.profile), false, false);
            open = step.profile;
        }
        QComboBox* channels = in->popUp(Setting::Channels);
        QComboBox* rates = in->popUp(Setting::SampleRate);
        QComboBox* bitrates = in->popUp(Setting::AudioBitrate);
        ASSERT_TRUE(channels && rates && bitrates);
        ASSERT_TRUE(pick(channels, channels->findText(step.channels)));
        ASSERT_TRUE(pick(rates, rates->findText(step.rate)));
        QStringList offered;
        for (int row : valueRows(bitrates)) offered.append(QString::number(leadingInt(bitrates->itemText(row))));
        EXPECT_EQ(offered, step.offered);
        // The rate shown is one of them, and stored as shown.
        EXPECT_TRUE(step.offered.contains(QString::number(leadingInt(bitrates->currentText()))))
            << bitrates->currentText().toStdString();
        EXPECT_EQ(leadingInt(platform::UserDefaults::standard().stringForKey(ChoiceKeys::editor().abitrate)),
                  leadingInt(bitrates->currentText()));
    }
    in.reset();
    clearDefaults();
}

// Channels left at "Keep original" with no clip to tell the count (a dialog opened with no clip
// loaded): the bit rates offered are those every count the menu offers is written at, the
// fewest channels deciding (AAC at 22050 Hz: mono reaches 96 kbit/s, stereo 192).
TEST(OfferedSettingsFollowThePicks, KeepOriginalChannelsOfAnUnknownSourceOfferWhatOneChannelTakes) {
    clearDefaults();
    const ProfileTree profiles = ProfileTree::editorTree(kBundle);
    DialogInUse in(profiles.profilePath(QStringLiteral("Audio"), QStringLiteral("M4A")), false, true);
    QComboBox* channels = in.popUp(Setting::Channels);
    QComboBox* rates = in.popUp(Setting::SampleRate);
    QComboBox* bitrates = in.popUp(Setting::AudioBitrate);
    const auto offered = [&] {
        QStringList items;
        for (int row : valueRows(bitrates)) items.append(bitrates->itemText(row));
        return items;
    };
    ASSERT_TRUE(pick(rates, rates->findText("22050 hz")));
    ASSERT_TRUE(pick(channels, channels->findText("2(Stereo)")));
    const QStringList stereo = offered();
    const int keep = channels->findText(keepOriginalTitle());
    ASSERT_GE(keep, 0);
    ASSERT_TRUE(pick(channels, keep));
    const QStringList kept = offered();
    ASSERT_TRUE(pick(channels, channels->findText("1")));
    const QStringList mono = offered();
    EXPECT_NE(mono, stereo);
    EXPECT_EQ(kept, mono);
    clearDefaults();
}

}  // namespace offered_settings_test
