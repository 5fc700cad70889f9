/*
 * Picks the matrix for a picture's YUV: a stated one stands, and the size decides only for SDR YUV
 * of known size that states none.
 */
#include "engine/core/input/shown_matrix.h"

#include "engine/core/input/hdr_transfer.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace kestrel::engine {

bool isHighDefinition(int width, int height) { return width >= 1280 || height > 576; }

int matrixAsShown(int stated, int pixel_format, int transfer, int width, int height) {
    if (stated >= 0 && stated != AVCOL_SPC_UNSPECIFIED && stated != AVCOL_SPC_RESERVED) return stated;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixel_format));
    // Grey formats have fewer than three components, so no matrix is chosen for them either.
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) || d->nb_components < 3) return stated;
    if (isHdrTransfer(transfer) || width <= 0 || height <= 0) return stated;
    return isHighDefinition(width, height) ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

}  // namespace kestrel::engine
