#pragma once
// The two converts of a remove export that lays its sound on the output's time line
// (export_phases.h): a part kept around the removed range, and the joined parts finished into
// the output.
#include "session/edit/edit_bindings.h"
#include "session/edit/edit_state.h"
#include "session/export/output_choice.h"

namespace kestrel::session {

// A kept part: the picture as the output wants it (the edits and the choice's video), the
// video's own sound edited as asked but uncompressed and without music, so parts joined by
// copying meet at the sample.
ConvertSetup configureKeptPart(void* job, const EditState& state, const kestrel::model::SimpleData& source,
                               const OutputChoice& choice, const SourceCut& cut);

// The joined parts (the job's input) into the output: their pictures copied, their sound coded
// once in the chosen codec (Keep Original: the source's), with the music laid over the output's
// time line of outputSeconds.
ConvertSetup configureFinish(void* job, const EditState& state, const kestrel::model::SimpleData& source,
                             const OutputChoice& choice, double outputSeconds);

}  // namespace kestrel::session
