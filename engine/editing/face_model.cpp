#include "engine/editing/face_model.h"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/serialize.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace kestrel::editing {

namespace {

// Which version of a file a model was read from: its size and when it was last written.
struct FileStamp {
    std::uintmax_t bytes = 0;
    std::filesystem::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

// A regular file's stamp; none for anything else (a pipe is read afresh each time).
std::optional<FileStamp> stampOf(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
    FileStamp stamp;
    stamp.bytes = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    stamp.written = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return stamp;
}

struct ModelState {
    std::mutex mutex;
    std::shared_ptr<const dlib::shape_predictor> model;
    std::string path;
    int loads = 0;
    // The last model read, kept after its last release: a window opened again (the face beauty
    // window, by a person who closes and reopens it) takes it without reading the file again.
    std::shared_ptr<const dlib::shape_predictor> kept;
    std::string keptPath;
    FileStamp keptStamp;
};
ModelState& state() {
    static ModelState s;
    return s;
}

}  // namespace

bool loadFaceModel(const std::string& path) {
    ModelState& s = state();
    const std::optional<FileStamp> stamp = stampOf(path);
    {
        std::lock_guard lock(s.mutex);
        if (s.model && s.path == path) {
            ++s.loads;
            return true;
        }
        if (!s.model && s.kept && stamp && s.keptPath == path && s.keptStamp == *stamp) {
            s.model = s.kept;
            s.path = path;
            s.loads = 1;
            return true;
        }
    }
    // Read without holding the lock: a read takes most of a second (and a file that is a pipe
    // blocks until written), and a release or a picture asking for the model must not wait for it.
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) return false;
    auto model = std::make_shared<dlib::shape_predictor>();
    try {
        dlib::deserialize(*model, in);
    } catch (const std::exception&) {
        return false;
    }
    if (model->num_parts() != 68) return false;
    std::lock_guard lock(s.mutex);
    if (stamp) {
        s.kept = model;
        s.keptPath = path;
        s.keptStamp = *stamp;
    }
    if (s.model && s.path == path) {
        ++s.loads;  // another load of the same file finished first
        return true;
    }
    s.model = std::move(model);
    s.path = path;
    s.loads = 1;
    return true;
}

void releaseFaceModel() {
    ModelState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.loads > 0 && --s.loads == 0) {
        s.model.reset();
        s.path.clear();
    }
}

std::shared_ptr<const dlib::shape_predictor> landmarkModel() {
    ModelState& s = state();
    std::lock_guard lock(s.mutex);
    return s.model;
}

}  // namespace kestrel::editing
