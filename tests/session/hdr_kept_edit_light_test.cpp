// The editor's Keep Original of an HDR clip (PQ, HLG) with Sepia checked and a caption, set up as
// the editor sets up its export (configureConvert): the caption at the HDR reference white, the
// columns on an SDR screen as the editor's MP4 of the same edit shows them.
#include "engine/mediacore/media_core.h"
#include "session/edit/edit_bindings.h"
#include "session/edit/effect_catalogue.h"
#include "session/jobs/engine_handles.h"
#include "session/jobs/engine_outcome.h"
#include "session/media/media_probe.h"
#include "tests/support/ffprobe.h"
#include "tests/support/hdr_media.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <cmath>
#include <string>

namespace hdr_kept_edit_light_test {
namespace {

namespace kt = kestrel::test;
namespace ks = kestrel::session;

constexpr int32_t kSepia = 2;  // the effect list's Sepia

// The editor's export of the clip with Sepia and a caption (low, over the columns' lower part),
// in the codec chosen (empty: Keep Original); empty on failure.
std::string editorExport(const std::string& clip, const kt::TempDir& dir, const QString& vcodec, const std::string& name) {
    const std::string caption = dir.file("caption.srt");
    QFile file(QString::fromStdString(caption));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write("1\n00:00:00,000 --> 00:00:02,000\nDawn\n\n");
    file.close();
    const kestrel::model::SimpleDataPtr source = ks::probeMediaFile(QString::fromStdString(clip), {});
    if (!source) return {};
    ks::registerEditorEffects();
    ks::EditState state;
    state.effectIds = {kSepia};
    state.subtitle.subtitlePath = QString::fromStdString(caption);
    state.subtitle.fontColor = QColor(Qt::white);
    state.subtitle.fontSize = 48;
    ks::ConvertHandle job = ks::ConvertHandle::create();
    ks::OutputChoice choice;
    choice.vcodec = vcodec;
    const std::string output = dir.file(name);
    if (!job || !ks::accepted(apiMediaConvertSetInputMedia(job.get(), clip.c_str())) ||
        !ks::configureConvert(job.get(), state, *source, choice, std::nullopt).ok ||
        !ks::accepted(apiMediaConvertSetOutputPath(job.get(), output.c_str())) || !ks::accepted(apiMediaConvertStart(job.get())))
        return {};
    return output;
}

class HdrKeptEditorEdit : public ::testing::TestWithParam<std::string> {};

TEST_P(HdrKeptEditorEdit, SepiaAsTheMp4ShowsItAndTheCaptionAtReferenceWhite) {
    const std::string& name = GetParam();
    kt::TempDir dir;
    const std::string clip = kt::hdrClipIn(dir, name);
    const std::string kept = editorExport(clip, dir, QString(), "kept.mp4"), mp4 = editorExport(clip, dir, "h264", "mp4.mp4");
    ASSERT_FALSE(kept.empty());
    ASSERT_FALSE(mp4.empty());
    const std::string transfer = kt::hdrClipTransfer(name);
    ASSERT_EQ(kt::streamField(kept, "v", "color_transfer").substr(0, transfer.size()), transfer);
    const bool pq = transfer == "smpte2084";

    // The caption in the lower third, left of the white column (on the light's half-size grid).
    const kt::HdrLight light = kt::hdrLight(kept, 1.0, transfer);
    ASSERT_TRUE(light.read());
    // Nothing brighter than 1000 cd/m2 (HLG: its top), give or take the coding's ringing.
    EXPECT_LE(light.brightest(), pq ? 1150.0 : 1.0);
    const double caption = light.drawnLight(0, 120, 235, 60, pq ? 150.0 : 0.68);
    if (pq) {
        EXPECT_GT(caption, 160.0) << "cd/m2";
        EXPECT_LT(caption, 250.0) << "cd/m2";
    } else {
        EXPECT_GT(caption, 0.70);
        EXPECT_LT(caption, 0.80);
    }
    // The columns above the caption, Sepia'd, on an SDR screen.
    for (int column = 0; column < 4; ++column) {
        const kt::SdrMean shown = kt::sdrShownMean(kept, 1.0, column * 160 + 30, 60, 100, 120);
        const kt::SdrMean as_mp4 = kt::sdrShownMean(mp4, 1.0, column * 160 + 30, 60, 100, 120);
        ASSERT_TRUE(shown.read && as_mp4.read);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(shown.rgb[c], as_mp4.rgb[c], 8) << "column " << column << ": " << shown.text() << " (MP4 " << as_mp4.text() << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, HdrKeptEditorEdit, ::testing::ValuesIn(kt::hdrClipNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace hdr_kept_edit_light_test
