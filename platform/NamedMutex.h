#pragma once
// A named mutex between running programs of one user, for the single-instance check: a lock file in
// the runtime folder, locked for as long as the object lives. Only the first holder owns it; a later
// program sees that it already exists. The lock ends with the process, however it ends.
#include <string>

namespace platform {

class NamedMutex {
public:
    // The name is used as a file name; separators and other unsafe characters become '_'.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another program (or another NamedMutex of this one) holds the name.
    bool AlreadyExists() const { return m_exists; }
    bool IsOwner() const { return m_fd >= 0; }
    const std::string& LockPath() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_exists = false;
};

} // namespace platform
