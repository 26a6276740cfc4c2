#pragma once
// Writing a file whole without ever leaving it half-written: the bytes go to a temporary file in the
// target's folder, which replaces the target by a rename only after every byte is on disk.
#include <string>
#include <string_view>

namespace hemrin {

// True when `path` now holds exactly `bytes`. On failure the previous file (if any) is untouched and
// no temporary file is left behind. A symbolic link keeps pointing where it did and the file it points
// to is written; an existing file keeps its permission bits and its group, a new one gets the mode
// the user's umask gives. A file the user may not write is refused (MayReplace), its reason in *reason.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

// Whether a save may replace the file `target` (the end of its links): true when it does not exist
// yet or the user may write it. The rename that replaces a file only needs the folder's permission, so
// without this a file the user may not write would be replaced all the same; an editor refuses it, and
// so do we, with the reason in *reason.
bool MayReplace(const std::string& target, std::string* reason = nullptr);

// Why a file operation failed with the system's error err, in the user's words: a file (or, with
// folder, a folder) the user may not write, a read-only file system, else the system's own text; empty
// for no error (0).
std::string RefusalReason(int err, bool folder = false);

// The file a save to `path` replaces: the end of a chain of symbolic links (which need not exist yet),
// else `path` itself.
std::string ReplaceTarget(const std::string& path);

// Gives the open temporary file `fd` what the file `target` it is to replace has: its permission bits
// and its group (the owner cannot be given away); for a new target the mode 0666 less the umask.
bool TakeTargetAttributes(int fd, const std::string& target);

// The whole file into `bytes`. Sets `missing` when the file does not exist (as opposed to a file that
// exists but cannot be read). Only a regular file is read: a pipe or a device is refused, never waited on.
bool ReadFileContents(const std::string& path, std::string& bytes, bool& missing);

} // namespace hemrin
