// The value sliders: the volume slider in both orientations and the splitter's progress slider.
// Press, drag and release reports, knob placing for owner values, the disabled state and the
// parts' frames after a resize.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "tests/support/user_input.h"
#include "widgets/rd_progress_slider.h"
#include "widgets/slider_geometry.h"
#include "widgets/view_frame.h"
#include "widgets/volume_progress_slider.h"

using namespace kestrel::widgets;
using kestrel::test::sendMove;
using kestrel::test::sendPress;
using kestrel::test::sendRelease;

namespace sliders_test {

// One delegate call: which callback came, as a short word, and the value it carried. Both
// recorders store this shape, so one helper can read the order of calls for either slider class.
struct Report {
    std::string kind;
    float value;
};

// Puts all three callbacks into one list in the order they arrive, so a test can check the order
// between them as well as their number. The sender is ignored, so a recorder should serve one
// slider at a time or the reports of two would mix.
class VolumeRecorder : public VolumeProgressSliderDelegate {
public:
    std::vector<Report> reports;
    void actionMouseUpForProgressSliderBlock(VolumeProgressSlider*, float p) override { reports.push_back({"up", p}); }
    void actionMouseDownForProgressSliderBlock(VolumeProgressSlider*, float p) override {
        reports.push_back({"down", p});
    }
    void actionProgressForProgressSliderBlock(VolumeProgressSlider*, float p) override {
        reports.push_back({"value", p});
    }
};

// The same log for the splitter's slider. It has to be a second class because the callbacks take
// another slider type and belong to another delegate interface.
class ProgressRecorder : public RDProgressSliderDelegate {
public:
    std::vector<Report> reports;
    void actionMouseUpForProgressSliderBlock(RDProgressSlider*, float p) override { reports.push_back({"up", p}); }
    void actionMouseDownForProgressSliderBlock(RDProgressSlider*, float p) override { reports.push_back({"down", p}); }
    void actionProgressForProgressSliderBlock(RDProgressSlider*, float p) override { reports.push_back({"value", p}); }
};

// Drops the values and keeps the order, so a whole gesture can be compared with one list before
// single reports are read by index.
std::vector<std::string> kinds(const std::vector<Report>& reports) {
    std::vector<std::string> out;
    for (const Report& r : reports) out.push_back(r.kind);
    return out;
}

// GoogleTest builds a new fixture for each test, so the report lists start empty. The sliders are
// locals of the test body with host as their parent: they are destroyed before the fixture's
// members, which takes them off host's child list, so host does not delete them a second time.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override { host.resize(400, 400); }
    QWidget host;
    VolumeRecorder volume;
    ProgressRecorder progress;
};

TEST_F(SliderTest, HorizontalVolumeSliderReportsPressDragAndReleaseInOrder) {
    VolumeProgressSlider slider(QRectF(0, 0, 200, 20), &host, Construction::FromInterfaceFile);
    slider.setDelegate(&volume);
    // The bar is 4 thick and centred across the slider: (20 - 4) / 2 = 8.
    EXPECT_EQ(viewFrame(slider.progressBackView()), QRectF(0, 8, 200, 4));
    EXPECT_EQ(slider.progressBackView()->imageName(), "ZantImage/Reverse/imgBack.bmp");
    slider.setProgress(0.25f);
    // Knob centre to the pointer, within half a knob of each end: 110 -> knob 100 of 180.
    sendPress(&slider, {110, 10});
    // Both moves lie outside the 200 wide slider. The knob stops at 180 and then at 0, so the
    // values are exactly 1 and 0.
    sendMove(&slider, {500, 10});
    sendMove(&slider, {-50, 10});
    sendRelease(&slider, {-50, 10});
    // The press gives "down" and then a first "value", each move gives one more, and the release
    // adds just "up". This is an ASSERT because the lines below index the list.
    ASSERT_EQ(kinds(volume.reports), (std::vector<std::string>{"down", "value", "value", "value", "up"}));
    EXPECT_EQ(volume.reports[0].value, 0.25f) << "the press reports the value from before it";
    EXPECT_FLOAT_EQ(volume.reports[1].value, 100.0f / 180.0f);
    EXPECT_EQ(volume.reports[2].value, 1.0f);
    EXPECT_EQ(volume.reports[3].value, 0.0f);
    EXPECT_EQ(volume.reports[4].value, 0.0f);
    EXPECT_EQ(slider.progress(), 0.0f);
}

TEST_F(SliderTest, VerticalVolumeSliderRunsUpwardsAndASquareOneIsVertical) {
    VolumeProgressSlider slider(QRectF(0, 0, 20, 200), &host);
    slider.setDelegate(&volume);
    EXPECT_EQ(viewFrame(slider.progressBackView()), QRectF(8, 0, 4, 200));
    // The knob is a square as wide as the slider. At value 0 its y is 0 although it sits at the
    // bottom, so these frames count y upwards, while the pointer positions below count it
    // downwards.
    EXPECT_EQ(viewFrame(slider.tickMarkView()), QRectF(0, 0, 20, 20));
    // The top of the widget is value 1, the bottom 0; the fill grows up to the knob's centre.
    sendPress(&slider, {10, 0});
    EXPECT_EQ(volume.reports.back().value, 1.0f);
    // The knob's travel is 200 - 20 = 180, and the fill ends at the knob's centre: 180 + 10 = 190.
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).y(), 180);
    EXPECT_DOUBLE_EQ(viewFrame(slider.progressTintView()).height(), 190);
    sendMove(&slider, {10, 110});
    // Pointer y 110 is 200 - 110 = 90 above the bottom. Less half a knob that is 80 of the 180 the
    // knob can travel.
    EXPECT_FLOAT_EQ(volume.reports.back().value, 80.0f / 180.0f);
    sendMove(&slider, {10, 200});
    EXPECT_EQ(volume.reports.back().value, 0.0f);
    sendRelease(&slider, {10, 200});

    VolumeProgressSlider square(QRectF(0, 0, 30, 30), &host);
    // With equal sides the bar runs the full height, (30 - 4) / 2 = 13 from the left. The knob
    // fills the whole slider, so it has no room to move.
    EXPECT_EQ(viewFrame(square.progressBackView()), QRectF(13, 0, 4, 30));
    EXPECT_EQ(viewFrame(square.tickMarkView()), QRectF(0, 0, 30, 30));
}

TEST_F(SliderTest, OwnerValuesPlaceTheKnobWithinTheBarAndAreStoredUnchanged) {
    VolumeProgressSlider slider(QRectF(0, 0, 200, 20), &host);
    slider.setDelegate(&volume);
    slider.setProgress(0.5f);
    // 0.5 of the 180 travel is 90, and the fill adds half a knob: 90 + 10 = 100.
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 90);
    EXPECT_DOUBLE_EQ(viewFrame(slider.progressTintView()).width(), 100);
    slider.setProgress(1.5f);
    // The stored value and the drawn one part here: 1.5 is kept, while the knob stops at the end
    // of its travel, 200 - 20 = 180.
    EXPECT_EQ(slider.progress(), 1.5f);
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 180);
    slider.setProgress(-0.5f);
    EXPECT_EQ(slider.progress(), -0.5f);
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 0);
    // Values set by the owner are not reported back, so an owner may call setProgress from its own
    // callback without a loop.
    EXPECT_TRUE(volume.reports.empty());
    // Re-centring ignores the value; the next placing follows it again.
    slider.setTickrefresh(true);
    // (200 - 20) / 2 = 90, although the stored value is still -0.5 and would put the knob at 0.
    EXPECT_EQ(viewFrame(slider.tickMarkView()).topLeft(), QPointF(90, 0));
    slider.setProgress(1.0f);
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 180);
}

TEST_F(SliderTest, DisabledSlidersNeitherMoveNorReport) {
    VolumeProgressSlider slider(QRectF(0, 0, 200, 20), &host);
    slider.setDelegate(&volume);
    RDProgressSlider splitter(QRectF(0, 50, 300, 20), &host);
    splitter.setDelegate(&progress);
    slider.setDisable(true);
    splitter.setDisable(true);
    // The list needs one element type, hence the casts. On the volume slider, if enabled, x 100
    // would give (100 - 10) / 180 = 0.5, so the zeros below show that the press was ignored.
    for (QWidget* w : {static_cast<QWidget*>(&slider), static_cast<QWidget*>(&splitter)}) {
        sendPress(w, {100, 10});
        sendMove(w, {150, 10});
        sendRelease(w, {150, 10});
    }
    EXPECT_TRUE(volume.reports.empty());
    EXPECT_TRUE(progress.reports.empty());
    EXPECT_EQ(slider.progress(), 0.0f);
    EXPECT_EQ(splitter.progress(), 0.0f);
}

TEST_F(SliderTest, AClickMovesTheKnobWhateverTheDelegateImplements) {
    VolumeProgressSlider slider(QRectF(0, 0, 200, 20), &host);
    // No delegate is set, so the slider has to store the value by itself: 190 - 10 = 180 of 180.
    sendPress(&slider, {190, 10});
    sendRelease(&slider, {190, 10});
    EXPECT_EQ(slider.progress(), 1.0f);
}

TEST_F(SliderTest, ProgressSliderDragsAndFollowsItsSizeByItsMasks) {
    RDProgressSlider slider(QRectF(0, 0, 300, 20), &host);
    slider.setDelegate(&progress);
    EXPECT_EQ(viewFrame(slider.progressBackView()), QRectF(0, 6, 300, 8));
    EXPECT_EQ(slider.progressBackView()->imageName(), "ZantImage/Split/pbBottom.bmp");
    slider.setProgress(0.5f);
    // Fill to the knob's left edge plus half the slider's height.
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 140);
    EXPECT_DOUBLE_EQ(viewFrame(slider.progressTintView()).width(), 150);
    sendPress(&slider, {1000, 10});
    sendRelease(&slider, {1000, 10});
    // No move was sent: the press alone takes the knob to the pointer and reports the new value
    // between "down" and "up".
    ASSERT_EQ(kinds(progress.reports), (std::vector<std::string>{"down", "value", "up"}));
    EXPECT_EQ(progress.reports[0].value, 0.5f);
    EXPECT_EQ(progress.reports[1].value, 1.0f);

    slider.setFrame(QRectF(0, 0, 600, 20));
    EXPECT_EQ(viewFrame(slider.progressBackView()), QRectF(0, 6, 600, 8));
    // At value 1 the knob was at 280 and the fill 290 wide. The 300 added to the width go to the
    // knob's left margin and to the fill's length, so both still show value 1.
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).x(), 580);
    EXPECT_DOUBLE_EQ(viewFrame(slider.progressTintView()).width(), 590);
}

TEST_F(SliderTest, LoadedProgressSliderKeepsItsKnobSizeWhenResized) {
    RDProgressSlider slider(QRectF(0, 0, 300, 20), &host, Construction::FromInterfaceFile);
    EXPECT_EQ(slider.progressBackView()->imageName(), "Cut/imgBack.bmp");
    slider.setFrame(QRectF(0, 0, 300, 40));
    // The bar keeps its share of the height: 6, 8 and 6 of 20 become 12, 16 and 12 of 40.
    EXPECT_EQ(viewFrame(slider.progressBackView()), QRectF(0, 12, 300, 16));
    EXPECT_EQ(viewFrame(slider.tickMarkView()).size(), QSizeF(20, 20));
    // Both margins were empty, so the change is shared equally: the knob stays centred.
    EXPECT_DOUBLE_EQ(viewFrame(slider.tickMarkView()).y(), 10);
}

TEST_F(SliderTest, ATallProgressSliderStillDragsHorizontallyWithoutDividingByZero) {
    // Unlike the volume slider, this one does not turn vertical when it is taller than wide. A
    // knob sized by the height of 100 has no travel in a width of 20, so the value must come out
    // as 0.
    RDProgressSlider slider(QRectF(0, 0, 20, 100), &host);
    slider.setDelegate(&progress);
    sendPress(&slider, {10, 50});
    sendMove(&slider, {15, 10});
    sendRelease(&slider, {15, 10});
    for (const Report& r : progress.reports) EXPECT_EQ(r.value, 0.0f) << r.kind;
}

// Tests the arithmetic without a widget. The offset is the pointer less half a knob, kept between
// the track's start and its end less one knob; the value is the distance from the start over the
// travel. On the track from 30 with length 140, pointer 999 stops at 30 + 140 - 20 = 150, and (150
// - 30) / 120 = 1.
TEST(SliderGeometry, KnobDragTable) {
    struct Case {
        double pointer, trackStart, trackLength, knob;
        double knobOffset;
        float value;
    } cases[] = {
        {110, 0, 200, 20, 100, 100.0f / 180.0f},
        {-5, 0, 200, 20, 0, 0.0f},
        {999, 0, 200, 20, 180, 1.0f},
        // A track that starts inside the slider: the knob stays on the track, values in [0, 1].
        {0, 30, 140, 20, 30, 0.0f},
        {999, 30, 140, 20, 150, 1.0f},
        // No room to move: value 0.
        {50, 0, 20, 20, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const slider::KnobDrag drag = slider::dragKnob(c.pointer, c.trackStart, c.trackLength, c.knob);
        EXPECT_DOUBLE_EQ(drag.knobOffset, c.knobOffset) << c.pointer;
        EXPECT_FLOAT_EQ(drag.value, c.value) << c.pointer;
        // The fill is measured from the slider's origin, not from the track's start: with the knob
        // at offset 30 it is 30 + 10 = 40 long.
        EXPECT_DOUBLE_EQ(drag.fillLength, c.knobOffset + c.knob / 2);
    }
    // A NaN fails each comparison, so ordinary clamping to a range can let it through; the knob
    // must still get a usable position.
    EXPECT_EQ(slider::knobOffsetForValue(std::nanf(""), 200, 20), 0);
}

}  // namespace
