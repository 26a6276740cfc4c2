#pragma once
// Writing a file whole without ever leaving it half-written: the bytes go to a temporary file in the
// target's folder, which replaces the target by a rename only after every byte is on disk.
#include <string>
#include <string_view>

namespace hemrin {

// True when `path` now holds exactly `bytes`. On failure the previous file (if any) is untouched and
// no temporary file is left behind. An existing target keeps its permission bits.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// The whole file into `bytes`. Sets `missing` when the file does not exist (as opposed to a file that
// exists but cannot be read).
bool ReadFileContents(const std::string& path, std::string& bytes, bool& missing);

} // namespace hemrin
