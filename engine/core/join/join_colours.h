#pragma once
// The colours a join that codes its pictures again writes, and how each clip's pictures are
// brought into them. Coded as its first clip (JoinPlan::video_coding.keeps_colours), the join
// keeps that clip's colours, HDR ones too: a clip of other colours (an SDR clip beside an HDR
// lead, HLG beside PQ) is mapped into them, SDR white at the HDR reference white of 203 cd/m2
// (ITU-R BT.2408), so it shows as it did beside the lead's pictures; an HDR clip beside an SDR
// lead is made SDR. Otherwise the join is BT.709 SDR wherever a clip is HDR: such a clip's
// pictures are made SDR (sdr_from_hdr.h). SDR pictures of another matrix than the join's (an SD
// clip in an HD join, an HD one in an SD join; each read as a player reads it) are converted
// into it, and the join states the matrix it holds.
#include <cstddef>
#include <string>

#include "engine/core/join/join_plan.h"

namespace kestrel::engine {

// The colours the join states: the lead's where kept, BT.709 SDR where an HDR clip is made SDR;
// otherwise the matrix a player reads the joined size with, in limited range.
SourceColours joinColours(const JoinPlan& plan);
// Whether the join states colours (joinColours): wherever it has pictures.
bool joinStatesColours(const JoinPlan& plan);

// libavfilter text, ending in ',', that takes clip i's pictures into the join's colours in
// `pixel_format`; empty where they are already in them.
std::string joinColourChain(const JoinPlan& plan, size_t clip, const std::string& pixel_format);

}  // namespace kestrel::engine
