#include "ui/frame/DataLists.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "platform/TextEncoding.h"
#include "sys/ReplaceFile.h"

namespace {

// The separators of the material fields (those of the C library's white space).
bool IsFieldSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// The lines of a list in UTF-8 without their ends: LF, CRLF and a lone CR each end a line, a last
// line without an end counts, NUL bytes are dropped.
std::vector<std::string> Lines(std::string_view bytes) {
    std::string text = platform::FromGB18030(bytes);
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        } else if (c != '\0') {
            line += c;
            open = true;
        } else {
            open = true;
        }
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

bool ReadAll(const std::string& path, std::string& bytes) {
    bool missing = false;
    return !path.empty() && hemrin::ReadFileContents(path, bytes, missing);
}

} // namespace

int CMaterialList::Find(const CString& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].str() == name.str()) return int(i);
    return -1;
}

void CMaterialList::Clear() {
    names.clear();
    yValues.clear();
    xValues.clear();
}

CMaterialList ParseMaterialList(std::string_view bytes) {
    CMaterialList list;
    for (const std::string& line : Lines(bytes)) {
        std::string fields[3];
        int n = 0;
        std::size_t i = 0;
        while (n < 3) {
            while (i < line.size() && IsFieldSpace(line[i])) ++i;
            if (i == line.size()) break;
            const std::size_t start = i;
            while (i < line.size() && !IsFieldSpace(line[i])) ++i;
            fields[n++] = line.substr(start, i - start);
        }
        if (n == 0) continue;
        list.names.emplace_back(std::move(fields[0]));
        list.yValues.emplace_back(std::move(fields[1]));
        list.xValues.emplace_back(std::move(fields[2]));
    }
    return list;
}

std::vector<CString> ParsePieceNameList(std::string_view bytes) {
    std::vector<CString> names;
    for (std::string& line : Lines(bytes)) names.emplace_back(std::move(line));
    return names;
}

std::string FormatMaterialList(const CMaterialList& list) {
    std::string out;
    for (std::size_t i = 0; i < list.names.size(); ++i) {
        out += platform::ToGB18030(list.names[i].view());
        out += ' ';
        out += platform::ToGB18030(i < list.yValues.size() ? list.yValues[i].view() : std::string_view());
        out += ' ';
        out += platform::ToGB18030(i < list.xValues.size() ? list.xValues[i].view() : std::string_view());
        out += "\r\n";
    }
    return out;
}

CString MaterialNameForList(const CString& typed) {
    std::string s = typed.str();
    for (char& c : s)
        if (IsFieldSpace(c) || c == '\0') c = '_';
    return CString(std::move(s));
}

std::string DataListReadPath(const char* fileName) {
    const std::string own = DataListWritePath(fileName);
    std::error_code ec;
    if (std::filesystem::is_regular_file(own, ec)) return own;
    return platform::FindDataPath(platform::PathJoin("Data", fileName));
}

std::string DataListWritePath(const char* fileName) {
    return platform::PathJoin(platform::PathJoin(platform::ConfigDir(), "Data"), fileName);
}

bool ReadMaterialList(const std::string& path, CMaterialList& list) {
    list.Clear();
    std::string bytes;
    if (!ReadAll(path, bytes)) return false;
    list = ParseMaterialList(bytes);
    return true;
}

bool ReadPieceNameList(const std::string& path, std::vector<CString>& names) {
    names.clear();
    std::string bytes;
    if (!ReadAll(path, bytes)) return false;
    names = ParsePieceNameList(bytes);
    return true;
}

bool WriteMaterialList(const std::string& path, const CMaterialList& list) {
    return !path.empty() && hemrin::ReplaceFileContents(path, FormatMaterialList(list));
}
