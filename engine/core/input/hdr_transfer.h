#pragma once
// Whether a picture's transfer is one of high dynamic range (PQ of HDR10, HLG), which an SDR
// output or a screen shows pale and grey unless its light is mapped into SDR's range first.
extern "C" {
#include <libavutil/pixfmt.h>
}

namespace kestrel::engine {

inline bool isHdrTransfer(int transfer) {
    return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

}  // namespace kestrel::engine
