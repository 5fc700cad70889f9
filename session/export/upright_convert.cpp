#include "session/export/upright_convert.h"

#include <vector>

#include "engine/mediacore/media_core.h"

namespace kestrel::session {

int keepSourceUpright(void* convert_handle) {
    int32_t count = 0;
    int32_t rc = apiMediaConvertGetVideoStreamInfo(convert_handle, &count, nullptr);
    if (rc < 1 || count <= 0) return rc < 1 ? rc : 1;  // sound only: nothing to turn
    std::vector<MediaVideoInfo> videos(static_cast<size_t>(count));
    rc = apiMediaConvertGetVideoStreamInfo(convert_handle, &count, videos.data());
    if (rc < 1) return rc;
    return apiMediaConvertSetRotateAngle(convert_handle, videos.front().rotation);
}

}  // namespace kestrel::session
