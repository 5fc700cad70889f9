#include "engine/core/join/join_timing.h"

#include "engine/core/output/output_coding.h"

namespace kestrel::engine {
namespace {

bool known(AVRational rate) { return rate.num > 0 && rate.den > 0; }

AVRational twice(AVRational rate) { return av_mul_q(rate, AVRational{2, 1}); }

// Whether an output of this timing shows every moment of every clip.
bool holdsEveryClip(const JoinTimingAsk& ask, const JoinTiming& timing) {
    for (const ClipTiming& clip : ask.clips)
        if (known(clip.rate) && !holdsMoments(timing.momentsRate(), clip.momentsRate())) return false;
    return true;
}

// The ways the output can be timed, the lead's own coding first: the lead's coding; a
// progressive lead's pictures coded as fields at its rate, each picture both fields of a frame,
// where interlaced clips beside it show twice as many moments; whole pictures at the rate of the
// clip that shows the most moments. A rate asked is every way's rate. Not coded as the lead: whole
// pictures at the highest frame rate.
std::vector<JoinTiming> waysToTime(const JoinTimingAsk& ask) {
    const ClipTiming& lead = ask.clips[ask.lead];
    const bool asked = known(ask.asked_rate);
    // A rate asked is written as asked (or refused by the coder); a rate the clips give is raised
    // to one the codec stores, no moment lost.
    auto at = [&](AVRational rate, FieldCoding coding) {
        JoinTiming timing;
        timing.frame_rate = asked ? ask.asked_rate : rateTheCodecStores(ask.codec, rate, lead.rate);
        timing.coding = coding;
        return timing;
    };
    std::vector<JoinTiming> ways;
    if (!ask.coded_as_the_lead) {
        AVRational highest{0, 1};
        for (const ClipTiming& clip : ask.clips)
            if (known(clip.rate) && (!known(highest) || av_cmp_q(clip.rate, highest) > 0)) highest = clip.rate;
        ways.push_back(at(highest, FieldCoding::Progressive));
        return ways;
    }
    // Fields kept as stored only at the lead's own rate: a frame repeated or left out for
    // another rate would show its first field after the second field before it.
    const bool lead_at_its_rate = !asked || av_cmp_q(ask.asked_rate, lead.rate) == 0;
    if (lead.interlaced() && ask.fields_can_be_kept && lead_at_its_rate) ways.push_back(at(lead.rate, lead.coding));
    else if (lead.interlaced()) ways.push_back(at(twice(lead.rate), FieldCoding::Progressive));  // one picture a field
    else ways.push_back(at(lead.rate, FieldCoding::Progressive));
    if (!lead.interlaced() && ask.fields_can_be_kept && lead_at_its_rate)
        for (const ClipTiming& clip : ask.clips)
            if (clip.interlaced()) {
                ways.push_back(at(lead.rate, clip.coding));
                break;
            }
    AVRational most{0, 1};
    for (const ClipTiming& clip : ask.clips)
        if (known(clip.rate) && (!known(most) || av_cmp_q(clip.momentsRate(), most) > 0)) most = clip.momentsRate();
    if (known(most)) ways.push_back(at(most, FieldCoding::Progressive));
    return ways;
}

}  // namespace

AVRational ClipTiming::momentsRate() const { return interlaced() ? twice(rate) : rate; }

AVRational JoinTiming::momentsRate() const { return interlaced() ? twice(frame_rate) : frame_rate; }

bool sameRateToAViewer(AVRational a, AVRational b) {
    if (!known(a) || !known(b)) return false;
    if (av_cmp_q(a, b) == 0) return true;
    const double ratio = av_q2d(a) / av_q2d(b);
    return ratio > 0.998 && ratio < 1.002;
}

bool holdsMoments(AVRational shown, AVRational moments) {
    return av_cmp_q(shown, moments) >= 0 || sameRateToAViewer(shown, moments);
}

JoinTiming chooseJoinTiming(const JoinTimingAsk& ask) {
    JoinTiming chosen;
    if (ask.lead >= ask.clips.size() || !known(ask.clips[ask.lead].rate)) {
        chosen.frame_rate = known(ask.asked_rate) ? ask.asked_rate : AVRational{25, 1};
    } else {
        // The first way that shows every clip's moments; where none does (a rate asked, or more
        // than the codec stores), the one that shows the most.
        const std::vector<JoinTiming> ways = waysToTime(ask);
        const JoinTiming* best = nullptr;
        for (const JoinTiming& way : ways) {
            if (holdsEveryClip(ask, way)) {
                best = &way;
                break;
            }
            if (!best || av_cmp_q(way.momentsRate(), best->momentsRate()) > 0) best = &way;
        }
        chosen = *best;
    }
    // Each interlaced clip: its fields as stored where they are the output's, in its order at its
    // rate; else made whole one picture a field wherever the output shows more than its frames
    // (woven into fields, or whole pictures at a higher rate), so each field's moment is its own
    // picture, in order.
    for (const ClipTiming& clip : ask.clips) {
        const bool as_stored = chosen.interlaced() && clip.coding == chosen.coding && av_cmp_q(clip.rate, chosen.frame_rate) == 0;
        const bool above_its_frames = av_cmp_q(chosen.frame_rate, clip.rate) > 0 && !sameRateToAViewer(chosen.frame_rate, clip.rate);
        chosen.fields_as_stored.push_back(as_stored);
        chosen.picture_a_field.push_back(clip.interlaced() && (chosen.interlaced() || above_its_frames));
    }
    return chosen;
}

}  // namespace kestrel::engine
