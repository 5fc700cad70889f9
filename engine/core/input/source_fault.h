#pragma once
// What is wrong with a source file, asked where a run that read it wrote nothing or failed and
// the reason must name the file: it does not open, it ends before the packets its index
// describes, or its first picture (without pictures, its sound) cannot be decoded. A file that
// states a length and streams may still hold nothing a decoder takes.
#include <string>

#include "engine/core/result_code.h"

namespace kestrel::engine {

// OpenFailed, SourceCutShort or DecodeFailed; Ok when the file's first picture decodes.
ResultCode sourceFault(const std::string& path);

}  // namespace kestrel::engine
