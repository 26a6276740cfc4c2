#include "platform/FileLock.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_error(std::move(other.m_error)),
      m_refused(other.m_refused) {
    other.m_fd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
        m_refused = other.m_refused;
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::Open(const std::string& path, LockMode mode, bool create) {
    Close();
    m_error.clear();
    m_refused = false;
    std::string native = NativePath(path);
    int flags = O_CLOEXEC | (mode == LockMode::Exclusive ? O_RDWR : O_RDONLY);
    if (mode == LockMode::Exclusive && create) flags |= O_CREAT;
    int fd = open(native.c_str(), flags, 0644);
    if (fd < 0) {
        m_error = "cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    int op = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = flock(fd, op);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_refused = errno == EWOULDBLOCK;
        m_error = m_refused ? "\"" + path + "\" is in use by another program"
                            : "cannot lock \"" + path + "\": " + std::strerror(errno);
        close(fd);
        return false;
    }
    m_fd = fd;
    m_path = native;
    return true;
}

void FileLock::Close() {
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
        m_fd = -1;
    }
    m_path.clear();
}

bool FileLock::CanWrite(const std::string& path) {
    int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

} // namespace platform
