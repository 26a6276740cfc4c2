#include "sys/ReplaceFile.h"

#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/Resources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hemrin {

std::string ReplaceTarget(const std::string& path) {
    std::string p = path;
    // As many links as the kernel follows; a loop ends there and the rename then fails on it.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::string to(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), to.data(), to.size());
        if (n <= 0 || std::size_t(n) >= to.size()) break;
        to.resize(std::size_t(n));
        p = to.front() == '/' ? to : platform::PathJoin(platform::PathFolder(p), to);
    }
    return p;
}

bool TakeTargetAttributes(int fd, const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        // A group the user is not in cannot be given; the file then gets the user's, as any new file.
        if (::fchown(fd, uid_t(-1), st.st_gid) != 0 && errno != EPERM) return false;
        return ::fchmod(fd, st.st_mode & 07777) == 0;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
}

std::string RefusalReason(int err, bool folder) {
    if (err == 0) return std::string();
    if (err == EACCES || err == EPERM)
        return (folder ? platform::Tr("没有写入该文件夹的权限") : platform::Tr("没有写入该文件的权限")).str();
    if (err == EROFS) return platform::Tr("该文件在只读的文件系统上").str();
    return std::strerror(err);
}

bool MayReplace(const std::string& target, std::string* reason) {
    // The effective ids decide, as they decide an open for writing.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return true;
    if (reason) *reason = RefusalReason(errno);
    return false;
}

bool ReplaceFileContents(const std::string& requested, std::string_view bytes, std::string* reason) {
    if (requested.empty()) return false;
    const std::string path = ReplaceTarget(requested);
    if (!MayReplace(path, reason)) return false;
    std::string folder = platform::PathFolder(path);
    if (!folder.empty() && !platform::MakeDirs(folder)) return false;

    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return false;
    bool ok = true;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { ok = false; break; }
        p += n;
        left -= std::size_t(n);
    }
    // mkstemp makes the file 0600.
    if (ok) ok = TakeTargetAttributes(fd, path);
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

bool ReadFileContents(const std::string& path, std::string& bytes, bool& missing) {
    missing = false;
    bytes.clear();
    if (path.empty()) { missing = true; return false; }
    std::FILE* f = platform::OpenRegularFile(path);
    if (!f) {
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace hemrin
