#pragma once
// The engine jobs one export runs, in order, and how their progress shares the dialog's bar.
// A plain export is one convert phase. Removing the selected range converts the part before
// and the part after it into temporary files and joins them; an empty part is skipped, and a
// single remaining part is converted straight into the output.
//
// Where the temporaries can hold uncompressed sound beside any picture the output takes (MP4,
// QuickTime, program and transport stream outputs go through QuickTime, Matroska and WebM
// through Matroska), the parts end and begin on whole pictures and keep their sound uncompressed
// and without music, so the join lays them end to end at the sample and each part's sound stays
// under its own pictures; a last convert then copies the joined pictures into the output and
// codes the sound once, with the music laid over the output's own time line.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "session/edit/edit_bindings.h"
#include "session/edit/edit_state.h"

namespace kestrel::session {

struct ExportPhase {
    enum Kind { Convert, Join };
    // What a convert writes: the edited source, a part kept around a removed range (its sound
    // uncompressed and without music), or the joined parts finished into the output.
    enum Role { Edited, KeptPart, Finish };
    Kind kind = Convert;
    Role role = Edited;
    SourceCut cut;             // convert: the source range, none for the whole file
    QString input;             // finish: the joined parts; otherwise the source
    QString output;
    bool temporary = false;   // removed when the export ends, whatever the outcome
    QStringList joinInputs;   // join: the files joined, in order
};

// Where the temporaries of a remove export go. joined empty: the parts are joined straight into
// the output (their sound coded as the output's and the music mixed into each part).
struct RemovePaths {
    QString before, after, joined;
};

struct PhasePlan {
    bool ok = true;
    int code = 1;
    QString messageKey;
    std::vector<ExportPhase> phases;
};

// One convert of the state's trim range (the whole file when it has none) into output.
ExportPhase plainExportPhase(const EditState& state, const QString& output);

// The phases that keep what lies outside the state's trim range of a source lasting
// duration_us. A state without a range keeps the whole file; a range covering the whole file
// leaves nothing and fails with a message.
PhasePlan planRemovedRangeExport(const EditState& state, int64_t duration_us, const QString& output,
                                 const RemovePaths& paths);

// The container of a remove export's temporaries for an output of this extension: "mov" or
// "mkv" where the parts' sound is kept uncompressed (see above), empty for the output's own
// (AVI, FLV, WMV, ...).
QString keptPartExtension(const QString& outputExtension);

// The removed range [start_us, stop_us) of the source as the parts around it take it: each edge
// placed on the source's pictures as every range's is (range_edges.h), so each part's sound
// lasts as long as its pictures. As asked for a source that cannot be read.
std::pair<int64_t, int64_t> removedRangeOnPictures(const QString& sourcePath, int64_t start_us, int64_t stop_us);

// Duration of a media file in µs as the transcoding engine reads it; 0 when it cannot.
int64_t mediaDurationUs(const QString& path);

// Progress of the whole export when phase `index` of `count` is `fraction` done.
double overallProgress(size_t index, size_t count, double fraction);

// Removes the files that exist; failures are logged.
void removeFiles(const QStringList& paths);

}  // namespace kestrel::session
