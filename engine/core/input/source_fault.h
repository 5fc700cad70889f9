#pragma once
// What is wrong with a source file, asked where a run that read it wrote nothing or failed and
// the reason must name the file: it does not open, it ends before the packets its index
// describes, or its first picture (without pictures, its sound) cannot be decoded. A file that
// states a length and streams may still hold nothing a decoder takes.
#include <string>

#include "engine/core/result_code.h"

struct AVStream;

namespace kestrel::engine {

// OpenFailed, SourceCutShort or DecodeFailed; Ok when the file's first picture decodes.
ResultCode sourceFault(const std::string& path);

// Whether FFmpeg has a decoder for the stream's codec that refuses the stream's set-up (the
// header of an HEVC or H.264 stream with damaged bits): the file is at fault, not the
// installation. False where no decoder is there at all.
bool decoderRefusesSetUp(const AVStream* stream);

}  // namespace kestrel::engine
