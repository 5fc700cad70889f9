/*
 * Runs a conversion on copies of the settings and input path taken under the lock, so later
 * changes do not reach it. The pipeline writes to a temporary path, which is committed only after
 * a run that succeeded and was not stopped. Without an earlier successful setInput, run returns
 * OpenFailed.
 */
#include "engine/mediacore/convert_job.h"

#include "engine/core/output/output_file.h"
#include "engine/mediacore/convert_pipeline.h"

namespace kestrel::mediacore {

using namespace kestrel::engine;

bool ConvertJob::setInput(const std::string& path) {
    std::unique_ptr<MediaInput> input = MediaInput::open(path);
    if (!input) return false;
    std::lock_guard lock(settings_mutex_);
    // Reached only once the new file has opened, so a failed call leaves the previous input and
    // path in place.
    input_ = std::move(input);
    input_path_ = path;
    return true;
}

ResultCode ConvertJob::run() {
    ConvertSettings settings;
    std::string input_path;
    {
        std::lock_guard lock(settings_mutex_);
        settings = settings_;
        input_path = input_path_;
    }
    if (input_path.empty()) return ResultCode::OpenFailed;
    if (settings.output_path.empty()) return ResultCode::BadArgument;
    OutputFile output;
    ResultCode rc = output.prepare(settings.output_path);
    if (rc != ResultCode::Ok) return rc;
    {
        // The pipeline's files are closed when it goes, before the rename.
        ConvertPipeline pipeline(settings, [this] { return stopRequested(); }, [this](double f) { setProgress(f); });
        rc = pipeline.run(input_path, output.temporaryPath());
        // Copied whatever the result, so an earlier run's refusal does not linger.
        std::lock_guard lock(refusal_mutex_);
        refusal_ = pipeline.refusal();
    }
    if (rc != ResultCode::Ok) return rc;  // the temporary file goes with `output`
    if (stopRequested()) return ResultCode::Stopped;
    return output.commit();
}

}  // namespace kestrel::mediacore
