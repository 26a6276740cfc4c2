#pragma once
// Opening a file the user picked, for reading, only when it is a regular file. A named pipe would block
// the open until some writer comes, and a device such as /dev/zero never ends; neither is a document.
#include <cstdio>
#include <string>

namespace platform {

// The file opened for reading ("rb"), or null when it cannot be opened or is not a regular file
// (errno then says EISDIR for a folder and EINVAL for a pipe, a device or a socket). Never blocks.
std::FILE* OpenRegularFile(const std::string& path);

// Whether path names a regular file (after following links).
bool IsRegularFile(const std::string& path);

} // namespace platform
