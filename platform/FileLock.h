#pragma once
// An open file with an advisory lock (flock) on it: how a design file is "held open, writing denied
// to others". The holder opens the file for reading with a shared lock: other readers may open it
// too, a writer is refused. A writer takes the exclusive lock, which refuses every other opener.
// Locks are advisory: they bind the programs that ask for them (ours), not every program.
#include <string>

namespace platform {

enum class LockMode {
    DenyWrite,  // read access, shared lock: refuses writers
    Exclusive,  // read and write access, exclusive lock: refuses everyone else
};

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Close(); }
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file and takes the lock without waiting. False, with Error() saying why, when the
    // file cannot be opened or another holder's lock is in the way. Exclusive mode creates a missing
    // file when `create` is set.
    bool Open(const std::string& path, LockMode mode, bool create = false);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }
    // True when the failed Open was refused by another holder's lock (not by a missing file).
    bool WasRefused() const { return m_refused; }

    // Whether a writer could lock the file now (no one holds it). A missing file is writable.
    static bool CanWrite(const std::string& path);

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_error;
    bool m_refused = false;
};

} // namespace platform
