#pragma once
#include <string>

namespace kestrel::engine {

// A folder holding only a link to font_file, named as the file, for the subtitles filter's
// fontsdir: libass reads every file of the folder it is given into memory each time a graph is
// built, and a system font folder holds tens of megabytes. The folder lies in a private folder of
// the user's under the temporary folder, one a font path, and is made once and then reused.
// The font's own folder when the link cannot be made (slower, the same picture).
std::string singleFontFolder(const std::string& font_file);

// The same under base instead of the user's private folder; base is made if missing and refused
// unless it is a directory of this user's, not a link, closed to group and others.
std::string singleFontFolderIn(const std::string& base, const std::string& font_file);

}  // namespace kestrel::engine
