#pragma once
// Paths and the program's folders.
//
// Paths are split at '/' and at '\' alike: much of the code builds and cuts paths the Windows way.
// Read-only data is looked up beside the program, then in the installed data folder. Everything the
// program writes lives in per-user folders (XDG), or all under $CORVANE_HOME when that is set:
//   configuration  $CORVANE_HOME/config  or  $XDG_CONFIG_HOME/Corvane  (~/.config/Corvane)
//   cache          $CORVANE_HOME/cache   or  $XDG_CACHE_HOME/Corvane   (~/.cache/Corvane)
//   runtime        $CORVANE_HOME/run     or  $XDG_RUNTIME_DIR/Corvane  (else the cache folder)
//   state          $CORVANE_HOME/state   or  $XDG_STATE_HOME/Corvane   (~/.local/state/Corvane)
// A folder is created (mode 0700) by the call that asks for it, never merely by loading the library.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The part after the last separator ("a\b/c.txt" -> "c.txt").
std::string PathFileName(std::string_view path);
// The file name without its extension ("c.tar.gz" -> "c.tar").
std::string PathFileTitle(std::string_view path);
// The file name from its last dot on ("c.TXT" -> ".TXT"); empty when the name has no dot.
std::string PathExtension(std::string_view path);
// PathExtension in ASCII lower case (".txt").
std::string PathLowerExtension(std::string_view path);
// The text before the last separator, without it ("a\b/c.txt" -> "a\b"); empty when there is none.
// A path directly under the root keeps the root ("/c.txt" -> "/").
std::string PathFolder(std::string_view path);
// folder + '/' + name; no separator is doubled, and an empty folder gives the name alone.
std::string PathJoin(std::string_view folder, std::string_view name);
// The path with every '\' turned into '/', for handing to the file system.
std::string NativePath(std::string_view path);

// The running program's file (from /proc/self/exe) and its folder.
std::string ProgramPath();
std::string ProgramDir();

// Where read-only data is looked for, in order: the program's folder, its parent (the original kept
// "Data" beside the program's folder), the data folder of the prefix the program is installed in
// (<prefix>/share/corvane for <prefix>/bin), then the system's data folder.
std::vector<std::string> DataDirs();
// The first existing DataDirs()/relative; empty when none exists. `relative` may use either separator.
std::string FindDataPath(std::string_view relative);

// Per-user folders (see above); each is created when asked for.
std::string ConfigDir();   // "Wy.ini", "Registry.ini"
std::string CacheDir();
std::string RuntimeDir();  // lock files of the running programs
std::string StateDir();    // the log

// The user's documents folder, where file dialogs start when no design names a folder: XDG's
// documents folder ($XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR line of user-dirs.dirs in the
// configuration home) when it exists, else the home folder. Never created; CORVANE_HOME plays no part.
std::string DocumentsDir();

// This running program's private work folder: a folder named "~Temp" inside a folder of the cache
// that only this process uses (mode 0700, unique per process). Made on first call; removed with its
// contents when the program ends normally or RemoveWorkDir is called. Empty when it cannot be made.
std::string WorkDir();
void RemoveWorkDir();

// Creates the folder and its missing parents (new ones with mode 0700); true when it exists after.
bool MakeDirs(const std::string& path);

} // namespace platform
