/*
 * Three independent helpers: a reader and writer for a two-section name list, a folder listing,
 * and a parser that turns one OBJ face line into triangles. The reader and writer share the marker
 * words, which is why the writer refuses names that the reader would take for a marker. The face
 * parser collects distinct indices in per-thread scratch buffers, reset on each call, and touches
 * the caller's triangles only once the whole line has been accepted.
 */
#include "core/mesh/NameLists.h"

#include "platform/FileFind.h"
#include "platform/TextEncoding.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {
const char kCategoryMarker[] = "CATEGORYLIST";
const char kPartMarker[] = "PARTLIST";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
} // namespace

bool GetCategoryAndPartName(const char* path, qorb::cvector<CString>& categories, qorb::cvector<CString>& parts) {
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::string bytes;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
    // The file was written in text mode on the original platform: CR LF stands for one line feed.
    std::string text;
    text.reserve(bytes.size());
    // Only a CR directly before an LF is dropped; a lone CR stays part of the name.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];

    categories.clear();
    parts.clear();
    enum { None, Categories, Parts } section = None;
    // The reader takes at most 199 bytes at a time, as its 200-byte buffer did.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        // A 250-byte line with its LF comes out as pieces of 199 and 52 bytes, each tested for a
        // marker and otherwise stored as its own entry.
        if (end - pos > 199) end = pos + 199;
        std::string_view piece(text.data() + pos, end - pos);
        pos = end;
        // Markers match by prefix, so the line feed still on the piece does not matter.
        if (StartsWith(piece, kCategoryMarker)) {
            section = Categories;
            continue;
        }
        if (StartsWith(piece, kPartMarker)) {
            section = Parts;
            continue;
        }
        // Text ahead of the first marker belongs to no list and is ignored.
        if (section == None) continue;
        // Inside a section a blank line is kept as an empty name.
        if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
        CString name(platform::FromGB18030(piece));
        (section == Categories ? categories : parts).push_back(name);
    }
    return true;
}

namespace {
// The marker test is by prefix because the reader's is: a part called "PARTLIST2" would switch
// sections instead of being read as a name.
bool WritableName(const CString& name) {
    std::string_view s = name.view();
    return s.find('\n') == std::string_view::npos && s.find('\r') == std::string_view::npos &&
           !StartsWith(s, kCategoryMarker) && !StartsWith(s, kPartMarker);
}
} // namespace

bool UpdateCategoryAndPartName(const char* path, const qorb::cvector<CString>& categories,
                               const qorb::cvector<CString>& parts) {
    if (!path) return false;
    // Both lists are checked before any file is created, so a refused name leaves the disk as it
    // was.
    for (const CString& n : categories)
        if (!WritableName(n)) return false;
    for (const CString& n : parts)
        if (!WritableName(n)) return false;
    std::string out;
    auto line = [&](std::string_view s) {
        out += platform::ToGB18030(s);
        out += "\r\n";
    };
    line(kCategoryMarker);
    for (const CString& n : categories) line(n.view());
    line(kPartMarker);
    for (const CString& n : parts) line(n.view());

    // The temporary file sits beside the target so that rename stays within one file system, and
    // the process id keeps two writing processes from sharing it.
    std::string tmp = std::string(path) + ".tmp" + std::to_string(::getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first in the expression so that it runs even after a failed write; its result
    // counts because buffered bytes may only reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

void GetSubFolder(CString folder, qorb::cvector<CString>& subfolders, qorb::cvector<CString>& pictures) {
    subfolders.clear();
    pictures.clear();
    CString pattern = folder;
    // An empty folder gets no slash, which leaves the bare pattern "*.*".
    if (!pattern.IsEmpty() && pattern[pattern.GetLength() - 1] != '/' && pattern[pattern.GetLength() - 1] != '\\')
        pattern += "/";
    pattern += "*.*";
    CFileFind ff;
    BOOL more = ff.FindFile(pattern);
    while (more) {
        // The result tells whether another entry follows the one just fetched, so the last entry
        // is still handled in the round where more turns false.
        more = ff.FindNextFile();
        if (ff.IsDots()) continue;
        CString name = ff.GetFileName();
        if (ff.IsDirectory()) {
            if (name.Compare(".svn") != 0) subfolders.push_back(name);
            continue;
        }
        // The last dot decides: "a.b.PNG" has the extension ".png" once lowered, and the name is
        // stored in its own case.
        int dot = name.ReverseFind('.');
        if (dot < 0) continue;
        CString ext = name.Mid(dot);
        ext.MakeLower();
        if (ext.Compare(".png") == 0) pictures.push_back(name);
    }
}

namespace {
// Exactly enough for "-2147483648", the longest 32-bit index.
constexpr size_t kMaxToken = 11;  // the original's 12-byte token buffer

// The leading integer of a token, as C atoi reads it, range-checked. False with a reason otherwise.
bool ParseIndex(const std::string& token, long& value, std::string& why) {
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // refuse a good index.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(token.c_str(), &end, 10);
    if (end == token.c_str()) {
        why = "index \"" + token + "\" is not a number";
        return false;
    }
    // Where long has 64 bits, a token such as 99999999999 converts without ERANGE, so the int
    // bounds are tested as well.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        why = "index \"" + token + "\" does not fit in 32 bits";
        return false;
    }
    return true;
}
} // namespace

int GetFaceNumber(const char* line, qorb::cvector<qorb::IntVec3>& tris, int vertexCount, std::string* error) {
    std::string why;
    auto refuse = [&](std::string reason) {
        if (error) *error = std::move(reason);
        return 0;
    };
    // An emptied error lets the caller tell a line with too few indices from a refused one, as
    // both return 0.
    if (error) error->clear();
    if (!line || !*line) return 0;
    // One scratch list for the calls, as the OBJ import parses a million lines: no allocation per
    // line. Repeats are found by a scan while the line is short, by a set for long polygons.
    thread_local std::vector<int> indices;
    thread_local std::unordered_set<int> seen;
    thread_local std::string buf;
    indices.clear();
    // The set must start empty, since firstTime takes an empty set as the sign that it still has
    // to be seeded. Replacing it also gives up the buckets of a long polygon.
    if (!seen.empty()) seen = std::unordered_set<int>();
    constexpr std::size_t kScanLimit = 16;
    auto firstTime = [&](int v) {
        if (indices.size() < kScanLimit) {
            for (int x : indices)
                if (x == v) return false;
            return true;
        }
        // The first call with 16 indices stored copies them into the set; from then on each new
        // index is inserted here and appended by take, which keeps the two in step.
        if (seen.empty()) seen.insert(indices.begin(), indices.end());
        return seen.insert(v).second;
    };
    auto take = [&](const std::string& token) -> bool {
        if (token.size() > kMaxToken) {
            why = "index token \"" + token.substr(0, 16) + "...\" is longer than 11 characters";
            return false;
        }
        long value = 0;
        if (!ParseIndex(token, value, why)) return false;
        if (value == 0) {
            why = "index 0 (indices count from 1)";
            return false;
        }
        if (value < 0) {
            if (vertexCount == INT_MAX) {
                why = "relative index " + token + " without a vertex count";
                return false;
            }
            // With 8 vertices read, -1 becomes 8 and -8 becomes 1, while -9 becomes 0 and is
            // refused.
            value = long(vertexCount) + value + 1;  // -1 is the last vertex read so far
            if (value < 1) {
                why = "relative index " + token + " before the first vertex";
                return false;
            }
        } else if (value > vertexCount) {
            why = "index " + token + " beyond the " + std::to_string(vertexCount) + " vertices read";
            return false;
        }
        if (firstTime(int(value))) indices.push_back(int(value));
        return true;
    };
    // A blank opens a token; a blank or slash closes it, and after a slash everything up to the
    // next blank is skipped. "f 1/7 2/8 3/9" thus yields 1, 2, 3.
    bool inToken = false, skipGroup = false;
    buf.clear();
    // Starting at line + 1 steps over the leading letter and relies on the empty-line test above.
    for (const char* p = line + 1; *p && *p != '\n'; ++p) {
        const char ch = *p;
        const bool sep = ch == ' ' || ch == '\t';
        if (skipGroup) {  // the texture and normal indices after a slash
            if (!sep) continue;
            skipGroup = false;
        }
        if (!inToken) {
            if (sep) {
                inToken = true;
                buf.clear();
            }
            continue;
        }
        if (sep || ch == '/') {
            if (buf.empty()) continue;  // repeated separators
            if (!take(buf)) return refuse(why);
            buf.clear();
            inToken = false;
            if (ch == '/') skipGroup = true;
            else inToken = true;  // the closing blank opens the next token
            continue;
        }
        if (ch == '\r') continue;  // the CR of a CR LF line end
        buf += ch;
        if (buf.size() > kMaxToken) {
            // At 12 characters take can only refuse, so an overlong token ends the parse at once
            // with its reason set.
            if (!take(buf)) return refuse(why);
        }
    }
    // The last token has no separator after it. When it is the only one it is left unparsed, as it
    // could not form a triangle.
    if (inToken && !buf.empty() && !indices.empty())
        if (!take(buf)) return refuse(why);
    const int k = int(indices.size());
    if (k <= 2) return 0;
    tris.resize(unsigned(k - 2));
    // Indices 1 2 3 4 become (1, 2, 3) and (1, 3, 4).
    for (int i = 0; i + 2 < k; ++i) tris[i] = qorb::IntVec3(indices[0], indices[size_t(i) + 1], indices[size_t(i) + 2]);
    return k - 2;
}

int GetFaceNumber(const char* line, qorb::cvector<qorb::IntVec3>& tris) {
    // INT_MAX stands for an unknown vertex count: no 32-bit index exceeds it, and take refuses
    // relative indices when it sees it.
    return GetFaceNumber(line, tris, INT_MAX, nullptr);
}
