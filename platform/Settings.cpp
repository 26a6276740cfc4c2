/*
 * Reads and writes a text file of sections and name=value lines, and serves values from one parsed
 * copy shared by the whole process. SettingsFile keeps the lines in file order, with hash indexes
 * of folded names that must follow each change of position, and writes itself back through a
 * temporary file. The Registry functions lock that shared copy, let CurrentRegistry compare file
 * stamps to decide whether to parse again, and save right after a change. The profile functions
 * first build a key under a lock of their own and then take the same route. A SettingsFile has to
 * be loaded before it is saved, or the save writes just what was set in memory.
 */
#include "platform/Settings.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// A settings file larger than this is not ours; it is left alone rather than read.
constexpr std::size_t kMaxFileSize = 16u << 20;

// Key paths and value names fold ASCII case only, as EqualNoCase compares them.
std::string Fold(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Has to agree with Fold: lookups go through folded index keys, while Remove and RemoveKey compare
// with this. If the two differed, an entry could be found but not removed.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void AppendEscaped(std::string& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

std::string Encode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        // '%' is escaped too, or Decode would take ordinary text for an escape: "5%41" is written
        // "5%2541" and comes back as "5%41".
        if (c == '%' || c < 0x20 || c == 0x7F) AppendEscaped(out, c);
        else out += char(c);
    }
    return out;
}

std::string EncodeName(std::string_view s) {
    // The bare "@" is taken by the empty name, so a name that really is "@" is written "%40"; Load
    // looks for the bare form before it decodes.
    if (s.empty()) return "@";
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Load judges a line by its first character, so these four matter just there: ";a" becomes
        // "%3Ba", while "a;b" stays. '=' is escaped anywhere because Load splits at the first one.
        bool leading = i == 0 && (c == '@' || c == '[' || c == ';' || c == '#');
        if (leading || c == '=' || c == '%' || c < 0x20 || c == 0x7F) AppendEscaped(out, c);
        else out += char(c);
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A '%' without two hex digits after it stays a '%' (a hand-edited file).
std::string Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            // With the loop's own step this passes all three characters, so a decoded '%' is not
            // read again: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A file that does not exist counts as success with missing set, and data is then left untouched;
// any other failure to open gives false.
bool ReadWhole(const std::string& path, std::string& data, bool& missing) {
    missing = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        return missing;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxFileSize;
    data.clear();
    char buf[65536];
    while (ok) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        data.append(buf, std::size_t(n));
        // The file may grow after fstat, so the limit is checked again on what was really read.
        if (data.size() > kMaxFileSize) ok = false;
    }
    close(fd);
    return ok;
}

// write may take fewer bytes than it was given, so the loop goes on from what is done. A result of
// 0 counts as failure, or the loop might not end.
bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

struct Profile {
    std::mutex mutex;
    std::string company;
    std::string application = "Corvane";
};

Profile& TheProfile() {
    static Profile p;
    return p;
}

} // namespace

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {}

void SettingsFile::Section::IndexLine(std::size_t i) {
    // try_emplace keeps the first of several equal names: with "Size=1" and then "size=2" Get
    // returns 1, and the second line stays in the file. Raw lines are left out, as their empty
    // name would pass for the default value.
    if (!lines[i].raw) names.try_emplace(Fold(lines[i].name), i);
}

void SettingsFile::Section::Reindex() {
    names.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) IndexLine(i);
}

const SettingsFile::Line* SettingsFile::Section::Find(std::string_view name) const {
    auto it = names.find(Fold(name));
    return it == names.end() ? nullptr : &lines[it->second];
}

// The pointer goes stale when m_sections grows or shrinks. The lines before the first header are
// not indexed, so no key finds them.
SettingsFile::Section* SettingsFile::FindSection(std::string_view key) {
    auto it = m_index.find(Fold(key));
    return it == m_index.end() ? nullptr : &m_sections[it->second];
}

SettingsFile::Section& SettingsFile::AddSection(std::string key) {
    // Done before the push, while size() is still the new section's position and key has not been
    // moved from. The caller must have found no such section.
    m_index.try_emplace(Fold(key), m_sections.size());
    m_sections.push_back(Section{true, std::move(key), {}, {}});
    return m_sections.back();
}

void SettingsFile::ReindexSections() {
    m_index.clear();
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].hasHeader) m_index.try_emplace(Fold(m_sections[i].key), i);
}

const SettingsFile::Section* SettingsFile::FindSection(std::string_view key) const {
    return const_cast<SettingsFile*>(this)->FindSection(key);
}

bool SettingsFile::Load() { return Load(nullptr); }

bool SettingsFile::Load(std::string* readBytes) {
    m_sections.clear();
    m_index.clear();
    std::string data;
    bool missing = false;
    m_readable = ReadWhole(m_path, data, missing);
    if (readBytes) *readBytes = m_readable && !missing ? data : std::string();
    if (!m_readable || missing) return m_readable;

    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        std::string_view line(data.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        // The last bracket, because Encode leaves ']' alone: "[a]b]" is the key "a]b".
        std::size_t close = line.rfind(']');
        if (!line.empty() && line.front() == '[' && close != std::string_view::npos && close > 0) {
            std::string key = Decode(line.substr(1, close - 1));
            // A repeated section joins the first one of that name.
            current = FindSection(key);
            if (!current) current = &AddSection(std::move(key));
            continue;
        }
        Line l;
        // The first '=' splits the line, so "a=b=c" is the value "b=c" under "a".
        std::size_t eq = line.find('=');
        bool comment = line.empty() || line.front() == ';' || line.front() == '#';
        if (current && !comment && eq != std::string_view::npos && eq > 0) {
            std::string_view name = line.substr(0, eq);
            l.name = name == "@" ? std::string() : Decode(name);
            l.value = Decode(line.substr(eq + 1));
        } else {
            l.raw = true;
            // Further carriage returns would be a line end the next save writes and the next read
            // takes off: the file would change with every save.
            while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            l.text = std::string(line);
        }
        if (!current) {
            // Before the first section: only the preamble exists so far.
            if (m_sections.empty()) m_sections.push_back(Section{false, {}, {}, {}});
            m_sections.front().lines.push_back(std::move(l));
        } else {
            current->lines.push_back(std::move(l));
            current->IndexLine(current->lines.size() - 1);
        }
    }
    return true;
}

bool SettingsFile::Save() {
    if (!m_readable) return false;
    std::string out;
    for (const Section& s : m_sections) {
        if (s.hasHeader) {
            // Blank lines already read are raw lines and written back, so one is added just where
            // none stands; otherwise each save would lengthen the file.
            if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") != 0) out += '\n';
            out += '[';
            out += Encode(s.key);
            out += "]\n";
        }
        for (const Line& l : s.lines) {
            if (l.raw) {
                out += l.text;
            } else {
                out += EncodeName(l.name);
                out += '=';
                out += Encode(l.value);
            }
            out += '\n';
        }
    }

    std::string folder = PathFolder(m_path);
    if (!folder.empty()) MakeDirs(folder);
    // In the same folder, since rename cannot move a file across file systems.
    std::string temp = m_path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    // The data must be on disk before the rename, or a crash could leave the real name on an
    // incomplete file.
    bool ok = WriteAll(fd, out) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even after a failed write.
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), m_path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

std::optional<std::string> SettingsFile::Get(std::string_view key, std::string_view name) const {
    if (const Section* s = FindSection(key))
        if (const Line* l = s->Find(name)) return l->value;
    return std::nullopt;
}

void SettingsFile::Set(std::string_view key, std::string_view name, std::string_view value) {
    Section* s = FindSection(key);
    if (!s) s = &AddSection(std::string(key));
    if (const Line* found = s->Find(name)) {
        const_cast<Line*>(found)->value = std::string(value);
        return;
    }
    Line l;
    l.name = std::string(name);
    l.value = std::string(value);
    s->lines.push_back(std::move(l));
    s->IndexLine(s->lines.size() - 1);
}

bool SettingsFile::Remove(std::string_view key, std::string_view name) {
    Section* s = FindSection(key);
    if (!s) return false;
    bool found = false;
    // Takes out every duplicate, not just the indexed first one, whose removal would otherwise
    // uncover the next. Raw lines are skipped because their empty name would match the default
    // value.
    std::erase_if(s->lines, [&](const Line& l) {
        bool hit = !l.raw && EqualNoCase(l.name, name);
        found = found || hit;
        return hit;
    });
    if (found) s->Reindex();
    return found;
}

bool SettingsFile::RemoveKey(std::string_view key) {
    std::size_t before = m_sections.size();
    // Comments inside the section go with it. Keys below it stay: removing "A" leaves "A\B".
    std::erase_if(m_sections, [&](const Section& s) { return s.hasHeader && EqualNoCase(s.key, key); });
    if (m_sections.size() == before) return false;
    ReindexSections();
    return true;
}

std::vector<std::string> SettingsFile::Names(std::string_view key) const {
    std::vector<std::string> names;
    if (const Section* s = FindSection(key))
        for (const Line& l : s->lines)
            if (!l.raw) names.push_back(l.name);
    return names;
}

std::string RegistryFilePath() { return PathJoin(ConfigDir(), "Registry.ini"); }

namespace {

// What tells one state of a file on disk from another.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    // A save by rename usually brings a new inode, so a replaced file shows even with equal size
    // and time.
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
    s.ctimeNs = (long long)st.st_ctim.tv_sec * 1000000000ll + st.st_ctim.tv_nsec;
    return s;
}

// A file changed within the last few milliseconds may change again without its time moving (file
// times advance by the kernel's tick): a store read from it is not trusted beyond that read.
long long RealTimeNs() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return (long long)now.tv_sec * 1000000000ll + now.tv_nsec;
}

// readStartNs: when the read began (a change during a long read has the same tick as the read).
bool SettledBefore(const FileStamp& s, long long readStartNs) {
    if (!s.exists) return true;
    // The margin is 50 ms: a file changed at 1000 ms counts as settled for a read begun at 1060 ms
    // but not at 1040. A file time in the future gives a negative difference and is not settled.
    return readStartNs - std::max(s.mtimeNs, s.ctimeNs) > 50000000ll;
}

// Registry.ini as last read or written, kept while the file on disk is the same.
struct RegistryCache {
    std::mutex mutex;
    std::string path;
    FileStamp stamp;
    bool trusted = false;  // the stamp tells this state of the file from any later one
    std::string bytes;     // what was read, to tell an untrusted stamp's file apart cheaply
    std::optional<SettingsFile> file;
    bool loaded = false;  // the last Load succeeded
};

RegistryCache& TheRegistry() {
    static RegistryCache c;
    return c;
}

// The store for the current Registry.ini, read again only when the file changed. Caller holds the lock.
SettingsFile& CurrentRegistry(RegistryCache& c, bool& readable) {
    std::string path = RegistryFilePath();
    // Taken before the read and stored after it, so that a change during the read makes the next
    // stamp differ.
    FileStamp now = StampOf(path);
    bool same = c.file && c.path == path && c.stamp == now;
    if (same && !c.trusted) {
        // Changed just before it was read: its bytes tell whether it changed again since.
        std::string bytes;
        bool missing = false;
        // A match keeps the parsed store but does not make it trusted, so the next call compares
        // again.
        same = c.loaded && ReadWhole(path, bytes, missing) && !missing && now.exists && bytes == c.bytes;
    }
    if (!same) {
        long long start = RealTimeNs();
        c.path = path;
        c.file.emplace(path);
        c.loaded = c.file->Load(&c.bytes);
        c.stamp = now;
        // A file that changed while it was read, or just before, is checked again next time.
        c.trusted = StampOf(path) == now && SettledBefore(now, start);
    }
    readable = c.loaded;
    return *c.file;
}

bool SaveRegistry(RegistryCache& c, SettingsFile& f) {
    bool ok = f.Save();
    if (ok) {
        c.stamp = StampOf(c.path);  // a new file (renamed over the old one): its own identity
        // bytes is not refreshed here; it is compared only while trusted is false.
        c.trusted = true;
    } else {
        c.file.reset();  // the store no longer matches the file: read it again
    }
    return ok;
}

} // namespace

std::optional<std::string> RegistryGet(std::string_view key, std::string_view name) {
    RegistryCache& c = TheRegistry();
    std::lock_guard<std::mutex> lock(c.mutex);
    bool readable = false;
    // An unreadable file leaves an empty store, so it gives nullopt just like a missing value.
    return CurrentRegistry(c, readable).Get(key, name);
}

bool RegistrySet(std::string_view key, std::string_view name, std::string_view value) {
    RegistryCache& c = TheRegistry();
    // Held over read, change and save, so that another thread's set cannot fall between them and
    // be lost.
    std::lock_guard<std::mutex> lock(c.mutex);
    bool readable = false;
    SettingsFile& f = CurrentRegistry(c, readable);
    if (!readable) return false;
    f.Set(key, name, value);
    return SaveRegistry(c, f);
}

bool RegistryDelete(std::string_view key, std::string_view name) {
    RegistryCache& c = TheRegistry();
    std::lock_guard<std::mutex> lock(c.mutex);
    bool readable = false;
    SettingsFile& f = CurrentRegistry(c, readable);
    if (!readable || !f.Remove(key, name)) return false;
    return SaveRegistry(c, f);
}

void SetRegistryKey(const char* company) {
    Profile& p = TheProfile();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.company = company ? company : "";
}

void SetProfileAppName(const char* application) {
    Profile& p = TheProfile();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.application = application ? application : "";
}

// Empty parts are left out together with their backslash: company "C", application "A" and section
// "S" give "HKEY_CURRENT_USER\Software\C\A\S", and without a company
// "HKEY_CURRENT_USER\Software\A\S".
std::string ProfileKey(const char* section) {
    Profile& p = TheProfile();
    std::lock_guard<std::mutex> lock(p.mutex);
    std::string key = "HKEY_CURRENT_USER\\Software";
    if (!p.company.empty()) key += "\\" + p.company;
    if (!p.application.empty()) key += "\\" + p.application;
    if (section && *section) key += std::string("\\") + section;
    return key;
}

CString GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    std::optional<std::string> v = RegistryGet(ProfileKey(section), entry ? entry : "");
    // A stored empty text is returned as such; the default is for a missing entry.
    if (v) return CString(*v);
    return CString(defaultValue ? defaultValue : "");
}

UINT GetProfileInt(const char* section, const char* entry, int defaultValue) {
    std::optional<std::string> v = RegistryGet(ProfileKey(section), entry ? entry : "");
    if (!v || v->empty()) return UINT(defaultValue);
    long long n = 0;
    const char* first = v->data();
    const char* last = first + v->size();
    auto [ptr, ec] = std::from_chars(first, last, n);
    // The whole text must be used up, so "12px" gives the default. The range takes in both signed
    // and unsigned ints: "-5" returns 4294967291, which is -5 again as an int.
    if (ec != std::errc() || ptr != last || n < INT_MIN || n > UINT_MAX) return UINT(defaultValue);
    return UINT(n);
}

BOOL WriteProfileString(const char* section, const char* entry, const char* value) {
    // Built before the cache lock is taken, so the two mutexes are not held together.
    std::string key = ProfileKey(section);
    RegistryCache& c = TheRegistry();
    std::lock_guard<std::mutex> lock(c.mutex);
    bool readable = false;
    SettingsFile& f = CurrentRegistry(c, readable);
    if (!readable) return FALSE;
    if (!entry) f.RemoveKey(key);
    else if (!value) f.Remove(key, entry);
    else f.Set(key, entry, value);
    // Removing something absent is no failure: the result tells whether the save worked.
    return SaveRegistry(c, f) ? TRUE : FALSE;
}

BOOL WriteProfileInt(const char* section, const char* entry, int value) {
    // Passed on, a null entry would remove the whole section.
    if (!entry) return FALSE;
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

} // namespace platform
