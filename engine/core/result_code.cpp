/*
 * Gives each result code a short fixed text and sorts FFmpeg write errors into a full disk or any
 * other write fault.
 */
#include "engine/core/result_code.h"

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace kestrel::engine {

const char* resultCodeName(ResultCode code) {
    switch (code) {
    case ResultCode::Ok: return "ok";
    case ResultCode::Stopped: return "stopped";
    case ResultCode::EmptyRange: return "empty range";
    case ResultCode::OpenFailed: return "open failed";
    case ResultCode::NoStream: return "no stream";
    case ResultCode::EncoderMissing: return "encoder missing";
    case ResultCode::WriteFailed: return "write failed";
    case ResultCode::BadArgument: return "bad argument";
    case ResultCode::OutputExists: return "output exists";
    case ResultCode::DecodeFailed: return "decode failed";
    case ResultCode::FilterFailed: return "filter failed";
    case ResultCode::EncodeFailed: return "encode failed";
    case ResultCode::DiskFull: return "disk full";
    case ResultCode::SourceCutShort: return "source cut short";
    }
    // Reached by a number cast to ResultCode that no case names, such as -12, so the caller never
    // gets null.
    return "unknown";
}

// Expects the negative AVERROR form: AVERROR(ENOSPC) gives DiskFull, while AVERROR(EIO) or a plain
// positive ENOSPC gives WriteFailed.
ResultCode writeFailure(int averror) {
    // A file past the size allowed fails as a full disk does: the cure is the same.
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EFBIG) || averror == AVERROR(EDQUOT)) return ResultCode::DiskFull;
    return ResultCode::WriteFailed;
}

}  // namespace kestrel::engine
