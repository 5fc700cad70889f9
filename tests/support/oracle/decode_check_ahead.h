#pragma once
// The decode check's run started early by a check that decodes the file anyway.
#include <string>

namespace kestrel::test {

// The check's run for a file whose check is likely to follow, from a check that decodes the file
// anyway (the frame mapping of an output): a clean run leaves its answers kept (the verdict, the
// sound, the thumbnails) for the checks that follow while the file stays unchanged; any other
// end leaves nothing, and each check runs its own decode as before.
void decodeCheckAhead(const std::string& path);

}  // namespace kestrel::test
