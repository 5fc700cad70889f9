/*
 * Plans an export as a list of phases and offers the helpers that feed such a plan; nothing here
 * starts a job. A removed range turns into the ranges kept around it, and two kept ranges need a
 * join, followed by a finishing convert when a joined temporary is named. The planner only copies
 * the paths it is given into the phases, so the temporaries and the source's duration must be
 * settled before it is called. The phases are listed in the order they depend on each other, each
 * later one reading what earlier ones wrote.
 */
#include "session/export/editor/export_phases.h"

#include "engine/core/input/media_input.h"
#include "engine/core/output/container_codecs.h"
#include "engine/core/output/program_stream_sound_times.h"
#include "engine/core/timing/range_edges.h"
#include "engine/mediacore/media_core.h"
#include "session/jobs/engine_handles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>

namespace kestrel::session {

ExportPhase plainExportPhase(const EditState& state, const QString& output) {
    ExportPhase phase;
    phase.output = output;
    // A stop of 0 means no range was set; the cut then stays unset and the whole file is
    // converted.
    if (state.trimStop_us != 0) phase.cut = std::make_pair(state.trimStart_us, state.trimStop_us);
    return phase;
}

PhasePlan planRemovedRangeExport(const EditState& state, int64_t duration_us, const QString& output,
                                 const RemovePaths& paths) {
    PhasePlan plan;
    const int64_t cutStart = state.trimStart_us;
    const int64_t cutStop = state.trimStop_us;
    // An untouched state (0 and 0) and a range whose stop lies before its start both end here.
    if (cutStop <= cutStart) {
        // Nothing selected, nothing removed.
        plan.phases.push_back(plainExportPhase(EditState{}, output));
        return plan;
    }
    // The second part ends at the source's end, so an unknown duration, which mediaDurationUs
    // reports as 0, cannot be planned.
    if (duration_us <= 0) {
        plan.ok = false;
        plan.code = -3;
        return plan;
    }
    std::vector<std::pair<int64_t, int64_t>> parts;
    // For a 10 s source, removing 3 s to 5 s keeps 0 to 3 s and 5 to 10 s, while removing 0 to 4 s
    // keeps only 4 to 10 s. A range starting past the end, say at 12 s, is held to the duration
    // here and adds no second part, so the whole file is kept.
    if (cutStart > 0) parts.emplace_back(0, std::min(cutStart, duration_us));
    if (cutStop < duration_us) parts.emplace_back(cutStop, duration_us);
    if (parts.empty()) {
        plan.ok = false;
        plan.code = 0;
        plan.messageKey = QStringLiteral("RemoveWholeVideoMessage");
        return plan;
    }
    // One part has nothing to be joined to: it keeps the Edited role and goes straight to the
    // output, and the temporary paths stay unused.
    if (parts.size() == 1) {
        ExportPhase only;
        only.cut = parts.front();
        only.output = output;
        plan.phases.push_back(only);
        return plan;
    }
    const QString temporaries[2] = {paths.before, paths.after};
    // A named joined file decides the whole shape of the plan: with it the parts are KeptPart and
    // a Finish follows, without it the join itself writes the output.
    const bool finished = !paths.joined.isEmpty();
    ExportPhase join;
    join.kind = ExportPhase::Join;
    join.output = finished ? paths.joined : output;
    join.temporary = finished;
    // Index 0 is the part before the removed range in both arrays, so the join receives its inputs
    // in the order of the source's time.
    for (size_t i = 0; i < 2; ++i) {
        ExportPhase part;
        part.role = finished ? ExportPhase::KeptPart : ExportPhase::Edited;
        part.cut = parts[i];
        part.output = temporaries[i];
        part.temporary = true;
        plan.phases.push_back(part);
        join.joinInputs.append(temporaries[i]);
    }
    plan.phases.push_back(join);
    if (finished) {
        ExportPhase finish;
        finish.role = ExportPhase::Finish;
        finish.input = paths.joined;
        finish.output = output;
        plan.phases.push_back(finish);
    }
    return plan;
}

QString keptPartExtension(const QString& outputExtension) {
    const QString extension = outputExtension.toLower();
    if (extension == QLatin1String("mp4") || extension == QLatin1String("m4v") || extension == QLatin1String("mov"))
        return QStringLiteral("mov");
    if (extension == QLatin1String("mkv") || extension == QLatin1String("webm")) return QStringLiteral("mkv");
    // Program and transport streams (.mpg, .vob, .ts, ...) by the container written for the name:
    // QuickTime holds the parts' pictures as they are (MPEG-2, H.264, HEVC) with their decoding
    // times, which these streams would not give back to a join as written.
    const AVOutputFormat* format = engine::outputFormatFor(("output." + extension).toStdString());
    if (format && (engine::writesProgramStream(format) || std::strcmp(format->name, "mpegts") == 0))
        return QStringLiteral("mov");
    return QString();
}

std::pair<int64_t, int64_t> removedRangeOnPictures(const QString& sourcePath, int64_t start_us, int64_t stop_us) {
    const std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(sourcePath.toStdString());
    // The caller gets a usable range either way.
    if (!input) return {start_us, stop_us};
    const int64_t before_end_us = engine::pictureEdgeUs(*input, start_us);
    const int64_t after_start_us = engine::pictureEdgeUs(*input, stop_us);
    return {before_end_us, after_start_us};
}

int64_t mediaDurationUs(const QString& path) {
    const ProbeHandle media = openProbe(path.toUtf8().constData());
    if (!media) return 0;
    // A negative duration is folded into 0, so callers have one value to test for an unreadable
    // length.
    const int64_t duration = MediaGetDuration(media.get());
    return duration > 0 ? duration : 0;
}

double overallProgress(size_t index, size_t count, double fraction) {
    if (count == 0) return 0;
    // Phases weigh the same however long they run: the second of four (index 1), half done, gives
    // (1 + 0.5) / 4 = 0.375.
    return (static_cast<double>(index) + fraction) / static_cast<double>(count);
}

void removeFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // Temporaries that were never written are passed over without a warning, so a list may
        // name files of phases that did not run.
        if (!QFileInfo::exists(path)) continue;
        if (!QFile::remove(path)) qWarning().noquote() << "cannot remove" << path;
    }
}

}  // namespace kestrel::session
