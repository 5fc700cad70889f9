// A join's timing over every order of the rates clips come at, nothing coded: every clip's
// moments a second shown (rates a thousandth apart counted as one), interlaced clips' fields
// kept where the output codes fields, the lead's own coding wherever it shows every clip's
// moments, and no moment running back.
#include "engine/core/join/join_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace join_timing_test {
namespace {

namespace engine = kestrel::engine;

using engine::ClipTiming;
using engine::FieldCoding;
using engine::JoinTiming;
using engine::JoinTimingAsk;

struct NamedTiming {
    const char* name;
    ClipTiming timing;
};

const std::vector<NamedTiming>& allTimings() {
    static const std::vector<NamedTiming> all = {
        {"23.976p", {{24000, 1001}, FieldCoding::Progressive}}, {"25p", {{25, 1}, FieldCoding::Progressive}},
        {"29.97p", {{30000, 1001}, FieldCoding::Progressive}},  {"30p", {{30, 1}, FieldCoding::Progressive}},
        {"50p", {{50, 1}, FieldCoding::Progressive}},           {"59.94p", {{60000, 1001}, FieldCoding::Progressive}},
        {"60p", {{60, 1}, FieldCoding::Progressive}},           {"25i_tff", {{25, 1}, FieldCoding::TopFirst}},
        {"25i_bff", {{25, 1}, FieldCoding::BottomFirst}},       {"29.97i_tff", {{30000, 1001}, FieldCoding::TopFirst}},
        {"29.97i_bff", {{30000, 1001}, FieldCoding::BottomFirst}},
    };
    return all;
}

// Whether `shown` moments a second show every one of `moments` a second: rates a thousandth
// apart (30 and 29.97) are one rate to a viewer.
bool holds(AVRational shown, AVRational moments) { return av_q2d(shown) >= av_q2d(moments) * 0.998; }

// The outputs a join can be coded into: as the lead (Keep Original) in a codec that codes
// fields (H.264, MPEG-2, whose header states only the rates of its table) or in one that cannot
// keep them; or in a codec asked, which codes the pictures its own way.
struct Output {
    const char* name;
    AVCodecID codec;
    bool coded_as_the_lead;
    bool fields_can_be_kept;
};
constexpr Output kOutputs[] = {
    {"h264_as_the_lead", AV_CODEC_ID_H264, true, true},
    {"mpeg2_as_the_lead", AV_CODEC_ID_MPEG2VIDEO, true, true},
    {"hevc_no_fields", AV_CODEC_ID_HEVC, true, false},
    {"h264_asked", AV_CODEC_ID_H264, false, false},
};

std::string describe(const std::vector<size_t>& order, const Output& output, const JoinTiming& timing) {
    std::string text = output.name + std::string(":");
    for (size_t i : order) text += std::string(" ") + allTimings()[i].name;
    text += " -> " + std::to_string(timing.frame_rate.num) + "/" + std::to_string(timing.frame_rate.den) +
            (timing.coding == FieldCoding::Progressive ? "p" : timing.coding == FieldCoding::TopFirst ? "i tff" : "i bff");
    return text;
}

// The lead's own coding: its fields where the output can keep them, else its pictures whole,
// one a field where it is interlaced.
JoinTiming leadsOwn(const ClipTiming& lead, const Output& output) {
    JoinTiming own;
    own.frame_rate = lead.interlaced() && !output.fields_can_be_kept ? av_mul_q(lead.rate, AVRational{2, 1}) : lead.rate;
    own.coding = output.fields_can_be_kept ? lead.coding : FieldCoding::Progressive;
    return own;
}

// Every rule over one order of clips, the first one the lead. Returns the faults found.
int judge(const std::vector<size_t>& order, const Output& output) {
    JoinTimingAsk ask;
    for (size_t i : order) ask.clips.push_back(allTimings()[i].timing);
    ask.lead = 0;
    ask.coded_as_the_lead = output.coded_as_the_lead;
    ask.fields_can_be_kept = output.fields_can_be_kept;
    ask.codec = output.codec;
    const JoinTiming timing = engine::chooseJoinTiming(ask);
    const std::string what = describe(order, output, timing);
    int faults = 0;
    auto fault = [&](bool ok, const std::string& why) {
        if (ok) return;
        ++faults;
        ADD_FAILURE() << what << ": " << why;
    };
    if (timing.picture_a_field.size() != ask.clips.size() || timing.fields_as_stored.size() != ask.clips.size()) {
        ADD_FAILURE() << what << ": a choice for each clip";
        return 1;
    }
    if (!output.coded_as_the_lead) {
        // Whole pictures at the highest frame rate, an interlaced clip's one a field only where
        // that rate is above its frames'.
        AVRational highest = ask.clips[0].rate;
        for (const ClipTiming& clip : ask.clips)
            if (av_cmp_q(clip.rate, highest) > 0) highest = clip.rate;
        fault(!timing.interlaced() && av_cmp_q(timing.frame_rate, highest) == 0, "not the highest frame rate, whole");
        for (size_t k = 0; k < ask.clips.size(); ++k)
            fault(timing.picture_a_field[k] == (ask.clips[k].interlaced() && !holds(ask.clips[k].rate, timing.frame_rate)),
                  std::string(allTimings()[order[k]].name) + " made whole otherwise than its rate asks");
        return faults;
    }
    bool any_interlaced = false, all_held_by_the_lead = true;
    const JoinTiming own = leadsOwn(ask.clips[0], output);
    for (size_t k = 0; k < ask.clips.size(); ++k) {
        const ClipTiming& clip = ask.clips[k];
        const std::string name = allTimings()[order[k]].name;
        any_interlaced = any_interlaced || clip.interlaced();
        all_held_by_the_lead = all_held_by_the_lead && holds(own.momentsRate(), clip.momentsRate());
        // No clip shows more moments a second than the output.
        fault(holds(timing.momentsRate(), clip.momentsRate()), name + " shows more moments than the output");
        // Fields passed as stored only in the output's order at the output's rate; any other way
        // a field would show a moment before the one shown before it.
        if (timing.fields_as_stored[k])
            fault(timing.interlaced() && clip.coding == timing.coding && av_cmp_q(clip.rate, timing.frame_rate) == 0,
                  name + "'s fields passed as stored in another order or at another rate");
        // An interlaced clip's fields kept: as stored, or each field's moment its own picture
        // (woven into the output's fields, or whole pictures at a rate that shows them all), in
        // order. A progressive clip has none to make whole.
        if (clip.interlaced())
            fault(timing.fields_as_stored[k] || timing.picture_a_field[k], name + "'s fields made whole one a frame");
        else
            fault(!timing.picture_a_field[k] && !timing.fields_as_stored[k], name + " is progressive");
    }
    // Fields only where a clip has them, in a codec that keeps them.
    if (timing.interlaced()) fault(any_interlaced && output.fields_can_be_kept, "coded as fields that no clip has");
    // The lead's coding where it shows every clip's moments.
    if (all_held_by_the_lead)
        fault(timing.coding == own.coding && av_cmp_q(timing.frame_rate, own.frame_rate) == 0, "the lead's own coding left");
    return faults;
}

TEST(JoinTiming, EveryOrderedPairAndTripleShowsEveryMomentInOrder) {
    const size_t n = allTimings().size();
    for (const Output& output : kOutputs) {
        int faults = 0;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < n; ++b) {
                faults += judge({a, b}, output);
                for (size_t c = 0; c < n; ++c) faults += judge({a, b, c}, output);
                if (faults > 20) FAIL() << "more than 20 faults";
            }
    }
}

// The orders seen losing moments, as the rules above choose them: the lead's rate coded as
// fields where that shows every clip, its own fields where they do.
TEST(JoinTiming, OrdersThatLostMomentsKeepTheLeadsRate) {
    const ClipTiming p30{{30, 1}, FieldCoding::Progressive}, p2997{{30000, 1001}, FieldCoding::Progressive};
    const ClipTiming p50{{50, 1}, FieldCoding::Progressive};
    const ClipTiming camcorder{{25, 1}, FieldCoding::TopFirst}, broadcast{{30000, 1001}, FieldCoding::TopFirst};
    const struct {
        const char* what;
        std::vector<ClipTiming> clips;
        AVCodecID codec;
        AVRational rate;
        FieldCoding coding;
    } cases[] = {
        {"30p phone, 1080i50 camcorder", {p30, camcorder}, AV_CODEC_ID_H264, {30, 1}, FieldCoding::TopFirst},
        {"29.97p phone, 1080i50 camcorder", {p2997, camcorder}, AV_CODEC_ID_H264, {30000, 1001}, FieldCoding::TopFirst},
        {"29.97p, 30p, 59.94i", {p2997, p30, broadcast}, AV_CODEC_ID_H264, {30000, 1001}, FieldCoding::TopFirst},
        {"29.97p, 59.94i, 30p", {p2997, broadcast, p30}, AV_CODEC_ID_H264, {30000, 1001}, FieldCoding::TopFirst},
        {"NTSC DVD title, 720p50", {broadcast, p50}, AV_CODEC_ID_MPEG2VIDEO, {30000, 1001}, FieldCoding::TopFirst},
    };
    for (const auto& c : cases) {
        JoinTimingAsk ask;
        ask.clips = c.clips;
        ask.coded_as_the_lead = true;
        ask.fields_can_be_kept = true;
        ask.codec = c.codec;
        const JoinTiming timing = engine::chooseJoinTiming(ask);
        EXPECT_EQ(av_cmp_q(timing.frame_rate, c.rate), 0) << c.what << ": " << timing.frame_rate.num << "/" << timing.frame_rate.den;
        EXPECT_EQ(timing.coding, c.coding) << c.what;
        for (size_t k = 0; k < c.clips.size(); ++k)
            if (c.clips[k].interlaced()) {
                EXPECT_TRUE(timing.picture_a_field[k] || timing.fields_as_stored[k]) << c.what;
            }
    }
}

}  // namespace
}  // namespace join_timing_test
