/*
 * Keeps an INI file as an ordered list of records, each a section line or a key line together with
 * the comment lines that stood before it, so that writing the list back keeps order, comments and
 * commented-out entries. The file is read on first use and missing standard keys are added.
 * Lookups search the list in memory; edits change it and write the whole file through Modified,
 * and SetValue rereads the file beforehand. One flag bars writing over a file that could not be
 * read or decoded, another bars rereading over a change that could not be written.
 */
#include "sys/InitialFileInfo.h"

#include "platform/Paths.h"
#include "sys/DiskEncoding.h"
#include "sys/ReplaceFile.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// Construction stores just the name. The folder is looked up and the file read on the first call,
// so this global does not depend on the order in which other globals are built.
CInitialFileInfo _WYConfigure("Wy.ini");

namespace {

constexpr const char* kTrimSet = " \t\n\r";

// The result points into the caller's text, which must outlive it. As "\r" is in the set, lines
// ending in "\r\n" and in "\n" read alike.
std::string_view Trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(kTrimSet);
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(kTrimSet);
    return s.substr(b, e - b + 1);
}

bool IsMarker(char c) { return c == '#' || c == ';'; }

// A section name reads back the same unless it holds a line break or a bracket or "=".
bool ValidSectionName(std::string_view s) {
    return s.find_first_of("\r\n[]=") == std::string_view::npos && hemrin::IsCleanUtf8(s);
}

// Keys also lose blanks in front (the line is trimmed) and a leading "#" or ";" reads as a marker.
bool ValidKey(std::string_view s) {
    return !s.empty() && s.find_first_of("\r\n[]=") == std::string_view::npos && !IsMarker(s[0]) &&
           s[0] != ' ' && s[0] != '\t' && hemrin::IsCleanUtf8(s);
}

// Values: no line break, no "[" (the line would read as a section line), no blank at the end (trimmed).
bool ValidValue(std::string_view s) {
    if (s.find_first_of("\r\n[") != std::string_view::npos) return false;
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) return false;
    return hemrin::IsCleanUtf8(s);
}

using Record = CInitialFileInfo::Record;

// The reader. Lines that are neither comment, section nor key lines (a section line without "]", a line
// holding both "[" and "=", a key line without a key, stray text) are kept verbatim with the comments
// before the next record, so they are written back where they stood and change no section.
void ParseText(std::string_view text, std::vector<Record>& out, std::string& trailing) {
    // Comment lines gather here until the next record takes them along; `current` is the name from
    // the latest section line and stays empty for keys ahead of the first one.
    std::string pending;
    std::string current;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw = nl == std::string_view::npos ? text.substr(pos) : text.substr(pos, nl - pos);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;

        std::string_view line = Trim(raw);
        // Blank lines are dropped here and Save puts one before each section line, so they do not
        // pile up over repeated saves.
        if (line.empty()) continue;

        char marker = ' ';
        std::string_view body = line;
        if (IsMarker(line[0])) {
            // A marked line holding "[" or "=" may be a commented-out record and goes through the
            // same tests as an active one: "#Angle0=180" becomes key "Angle0" with marker "#",
            // while "# see below" stays a comment.
            if (line.find_first_of("[=") == std::string_view::npos) {
                pending.append(line);
                pending += "\r\n";
                continue;
            }
            marker = line[0];
            body = Trim(line.substr(1));
        }

        std::size_t bracket = body.find('[');
        std::size_t eq = body.find('=');
        Record r;
        r.marker = marker;
        if (!body.empty() && body[0] == '[' && eq == std::string_view::npos &&
            body.find(']') != std::string_view::npos) {
            std::size_t close = body.find(']');
            // For "[Light]" the bracket closes at index 6, so 5 characters from index 1 are the
            // name. Text behind the bracket joins it: "[Light] old" is read as section "Light
            // old".
            std::string name(body.substr(1, close - 1));
            name.append(body.substr(close + 1));
            // Done for a commented-out section line too, so the keys below it still belong to that
            // section and can be uncommented with it after a reload.
            current = name;
            r.section = CString(std::move(name));
        } else if (eq != std::string_view::npos && eq > 0 && (bracket == std::string_view::npos || eq < bracket)) {
            // The first "=" splits the line and must come before any "[": "a=b=c" gives key "a"
            // and value "b=c".
            r.section = CString(current);
            r.key = CString(std::string(body.substr(0, eq)));
            r.value = CString(std::string(body.substr(eq + 1)));
        } else {
            pending.append(line);
            pending += "\r\n";
            continue;
        }
        r.commentText = CString(std::move(pending));
        // A moved-from string has no guaranteed content, so it is emptied before it gathers
        // comments for the next record.
        pending.clear();
        out.push_back(std::move(r));
    }
    // Comment lines behind the last record have no record to travel with; Save writes them at the
    // end of the file.
    trailing = std::move(pending);
}

// Comment texts end every line with "\r\n", and must not hold a line that reads as a record.
bool NormalizeComment(std::string_view in, std::string& out) {
    out.clear();
    if (in.empty()) return true;
    if (!hemrin::IsCleanUtf8(in)) return false;
    std::size_t pos = 0;
    while (pos < in.size()) {
        std::size_t nl = in.find('\n', pos);
        std::string_view line = nl == std::string_view::npos ? in.substr(pos) : in.substr(pos, nl - pos);
        pos = nl == std::string_view::npos ? in.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.append(line);
        out += "\r\n";
    }
    // The reader itself is the test: if it finds a record in the finished text, the comment is
    // refused. "# see below" passes, but "# x0=5" does not, as it would come back as a
    // commented-out key.
    std::vector<Record> recs;
    std::string rest;
    ParseText(out, recs, rest);
    return recs.empty();
}

struct DefaultKey {
    const char* section;
    const char* key;
    const char* value;
};

// Not read by any part of the system.
constexpr const char* kMakerAddress = "https://www.corvane.example";

// New-file set in file order.
constexpr DefaultKey kNewFileSet[] = {
    {"CompanyName", "Name", kMakerAddress},
    {"ModelViewColor", "Background", "FFFFFF"},
    {"ModelViewColor", "BackgroundGrid", "C8C8C8"},
    {"ModelViewColor", "Model", "bfbfbf"},
    {"ModelViewColor", "ModelMesh", "000000"},
    {"ModelViewColor", "SelectedPatch", "ff00ff"},
    {"ModelViewColor", "3DPatch", "3affff"},
    {"ModelViewColor", "DrawLine", "2C0B5F0"},
    {"ModelViewColor", "ControlPoint", "0000FF"},
    {"PatViewColor", "Background", "FFFFFF"},
    {"PatViewColor", "BackgroundGrid", "C8C8C8"},
    {"PatViewColor", "Pattern", "0xE8E8E8"},
    {"PatViewColor", "BoundaryLine", "FF0000"},
    {"PatViewColor", "PatternCtrlPt", "1A4D7F"},
    {"DeformColor", "StretchColor", "ff0000"},
    {"DeformColor", "CompressColor", "0000ff"},
    {"Light", "LightNum", "1"},
    {"Light", "name0", "light0"},
    {"Light", "AmbiendColor0", "ABABAB"},
    {"Light", "DiffuseColor0", "FFFFFF"},
    {"Light", "SpecularColor0", "222222"},
    {"Light", "Enable0", "1"},
    {"Light", "Angle0", "180"},
    {"Light", "x0", "0"},
    {"Light", "y0", "0"},
    {"Light", "z0", "10000"},
};

// Keys added one by one to an existing file, in check order.
constexpr DefaultKey kMissingKeys[] = {
    {"CompanyName", "Name", kMakerAddress},
    {"ModelViewColor", "Background", "FFFFFF"},
    {"ModelViewColor", "BackgroundGrid", "C8C8C8"},
    {"ModelViewColor", "Model", "7FD8D8"},
    {"ModelViewColor", "ModelMesh", "000000"},
    {"ModelViewColor", "3DPatch", "7fffff"},
    {"ModelViewColor", "SelectedPatch", "Afffff"},
    {"ModelViewColor", "DrawLine", "2C0B5F0"},
    {"ModelViewColor", "ControlPoint", "0000FF"},
    {"PatViewColor", "Background", "FFFFFF"},
    {"PatViewColor", "BackgroundGrid", "C8C8C8"},
    {"PatViewColor", "Pattern", "E8E8E8"},
    {"PatViewColor", "BoundaryLine", "FF0000"},
    {"PatViewColor", "PatternCtrlPt", "1A4D7F"},
    {"DeformColor", "StretchColor", "ff0000"},
    {"DeformColor", "CompressColor", "0000ff"},
};

// Set as a whole when "Light" has no "LightNum".
constexpr DefaultKey kLightGroup[] = {
    {"Light", "LightNum", "1"},        {"Light", "z0", "10000"},          {"Light", "y0", "0"},
    {"Light", "x0", "0"},              {"Light", "Angle0", "180"},        {"Light", "Enable0", "1"},
    {"Light", "SpecularColor0", "222222"}, {"Light", "DiffuseColor0", "FFFFFF"},
    {"Light", "AmbiendColor0", "ABABAB"},  {"Light", "name0", "light0"},
};

} // namespace

CInitialFileInfo::CInitialFileInfo(const char* name) : fileName(name ? name : "") {}

CInitialFileInfo::~CInitialFileInfo() = default;

bool CInitialFileInfo::Initialize() {
    EnsureInitialized();
    return initOk;
}

const CString& CInitialFileInfo::GetFilePath() {
    EnsureInitialized();
    return filePath;
}

void CInitialFileInfo::EnsureInitialized() {
    if (initialized) return;
    // Set before the work starts, because ApplyDefaults calls SetValue and RecordExists, which
    // come back to this method and would otherwise recurse without end.
    initialized = true;
    std::string dir = platform::ConfigDir();
    // Without a folder or a name the path stays empty, and Save then refuses, so settings last
    // only as long as this object.
    if (!dir.empty() && !fileName.empty()) filePath = CString(platform::PathJoin(dir, fileName));
    bool loaded = Load();
    bool ok = ApplyDefaults(loaded);
    // A missing file is no failure in itself, since the defaults create it. False means that a
    // default was refused, the file is protected, or the last change did not reach the disk.
    initOk = ok && !protectFile && !unsaved;
}

bool CInitialFileInfo::ApplyDefaults(bool loaded) {
    bool ok = true;
    if (!loaded) {
        // This also runs when a file exists but cannot be read. Save then refuses, the first
        // SetValue sets `unsaved`, and the defaults build up in memory alone.
        records.clear();
        trailingText.clear();
        // SetValue appends a new section and puts a new key right behind its section line, so each
        // section's keys go in from the last to the first.
        std::size_t n = std::size(kNewFileSet);
        std::size_t i = 0;
        while (i < n) {
            std::size_t j = i;
            while (j < n && std::string_view(kNewFileSet[j].section) == kNewFileSet[i].section) ++j;
            // The test comes before the decrement, so the unsigned counter stops at i: for the
            // section at indexes 1 to 8, j is 9 and k runs from 8 down to 1. SetValue stands
            // before "&& ok" so that one failure does not skip the remaining keys.
            for (std::size_t k = j; k-- > i;)
                ok = SetValue(kNewFileSet[k].key, kNewFileSet[k].value, kNewFileSet[k].section) && ok;
            i = j;
        }
        return ok;
    }
    for (const DefaultKey& d : kMissingKeys)
        if (!RecordExists(d.key, d.section)) ok = SetValue(d.key, d.value, d.section) && ok;
    // "LightNum" stands for the whole group. Without it, existing keys such as "x0" are
    // overwritten by their defaults too; with it, gaps among the others are left alone.
    if (!RecordExists("LightNum", "Light"))
        for (const DefaultKey& d : kLightGroup) ok = SetValue(d.key, d.value, d.section) && ok;
    return ok;
}

// Replaces the list only once the bytes are read and decoded. On each false return the records in
// memory stay as they were, which SetValue relies on while the file does not exist yet.
bool CInitialFileInfo::Load() {
    std::string bytes;
    bool missing = false;
    if (!hemrin::ReadFileContents(filePath.str(), bytes, missing)) {
        // A file that is there but cannot be read must never be replaced by our own text.
        protectFile = !missing;
        return false;
    }
    // An empty file, or one of a single blank or line break, holds nothing: read as no file.
    if (bytes.size() < 2 && (bytes.empty() || Trim(bytes).empty())) {
        protectFile = false;
        fileText.Empty();
        return false;
    }
    std::string text;
    if (!hemrin::DiskToUtf8(bytes, text)) {
        // Text that decodes neither way would be lost by a rewrite, so Save is barred until a
        // later Load succeeds or finds the file missing or empty.
        protectFile = true;
        return false;
    }
    protectFile = false;
    records.clear();
    ParseText(text, records, trailingText);
    fileText = CString(std::move(text));
    return true;
}

bool CInitialFileInfo::Save() {
    if (protectFile || filePath.IsEmpty()) return false;
    std::string text;
    for (const Record& r : records) {
        if (r.key.IsEmpty()) {
            text += "\r\n";
            text += r.commentText.str();
            // An active record has a blank as its marker, so its line starts with one; the reader
            // trims it off again.
            text += r.marker;
            text += '[';
            text += r.section.str();
            text += "]\r\n";
        } else {
            text += r.commentText.str();
            text += r.marker;
            text += r.key.str();
            text += '=';
            text += r.value.str();
            text += "\r\n";
        }
    }
    text += trailingText;
    std::string bytes;
    // The conversion comes before the file is touched, so text that cannot be encoded leaves the
    // old file in place.
    if (!hemrin::Utf8ToDisk(text, bytes)) return false;
    if (!hemrin::ReplaceFileContents(filePath.str(), bytes)) return false;
    fileText = CString(std::move(text));
    return true;
}

// Each edit ends here. When the write fails the change stays in memory, `unsaved` keeps Load from
// discarding it, and the next edit writes the whole list again, this change included.
bool CInitialFileInfo::Modified() {
    bool ok = Save();
    unsaved = !ok;
    return ok;
}

void CInitialFileInfo::LoadIfEmpty() {
    EnsureInitialized();
    // A change that could not be written stays; the older file is not read over it.
    if (records.empty() && !unsaved) Load();
}

// Returns the index of the first match, good only until the list is next loaded or edited.
// Commented-out records match as well, which is why ApplyDefaults does not add a key again that
// has been disabled.
int CInitialFileInfo::FindKey(const std::string& key, const std::string& section) const {
    if (key.empty()) return -1;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!records[i].key.IsEmpty() && records[i].key.str() == key && records[i].section.str() == section)
            return int(i);
    return -1;
}

// Works on the list as it stands and does not load it, so the caller has to do that first, as Sort
// does.
std::vector<CInitialFileInfo::Record> CInitialFileInfo::GetSections() {
    std::vector<Record> out;
    for (const Record& r : records)
        if (r.key.IsEmpty()) out.push_back(r);
    return out;
}

bool CInitialFileInfo::Create() {
    // Comes first so that the path is known and the defaults are over and done with; otherwise the
    // next call would put them into the emptied file.
    EnsureInitialized();
    records.clear();
    trailingText.clear();
    return Modified();
}

// A view of the records rather than the bytes on disk: unlike Save it writes no blank line before
// a section and no blank for an active record.
CString CInitialFileInfo::Content() {
    LoadIfEmpty();
    std::string out;
    for (const Record& r : records) {
        out += r.commentText.str();
        if (r.marker != ' ') out += r.marker;
        if (r.key.IsEmpty()) {
            out += '[';
            out += r.section.str();
            out += ']';
        } else {
            out += r.key.str();
            out += '=';
            out += r.value.str();
        }
        out += "\r\n";
    }
    return CString(std::move(out));
}

std::vector<CInitialFileInfo::Record> CInitialFileInfo::GetSection(CString section) {
    LoadIfEmpty();
    std::vector<Record> out;
    for (const Record& r : records)
        if (!r.key.IsEmpty() && r.section == section) out.push_back(r);
    return out;
}

std::vector<CInitialFileInfo::Record> CInitialFileInfo::GetRecord(CString key, CString section) {
    LoadIfEmpty();
    std::vector<Record> out;
    int i = FindKey(key.str(), section.str());
    if (i >= 0) out.push_back(records[std::size_t(i)]);
    return out;
}

// An absent key and a key with an empty value both give an empty string; RecordExists tells them
// apart.
CString CInitialFileInfo::GetValue(CString key, CString section) {
    LoadIfEmpty();
    int i = FindKey(key.str(), section.str());
    return i >= 0 ? records[std::size_t(i)].value : CString();
}

bool CInitialFileInfo::RecordExists(CString key, CString section) {
    LoadIfEmpty();
    return FindKey(key.str(), section.str()) >= 0;
}

bool CInitialFileInfo::SectionExists(CString section) {
    LoadIfEmpty();
    // Key records count too, so keys ahead of the first section line make the section with the
    // empty name exist, although GetSectionNames does not list it.
    return std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.section == section; });
}

bool CInitialFileInfo::SetValue(CString key, CString value, CString section) {
    EnsureInitialized();
    // Checked before anything changes, so that the line written reads back as the same record. A
    // key "a=b" would return as key "a" with "b=" at the front of its value.
    if (!ValidKey(key.view()) || !ValidValue(value.view()) || !ValidSectionName(section.view())) return false;
    // Reread first, to see changes made from outside; but not over a change we could not write.
    if (!unsaved) Load();

    // Both searches must follow the Load above, which may replace the list and would leave an
    // earlier iterator or index pointing at nothing useful.
    auto named = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.section == section; });
    int found = FindKey(key.str(), section.str());
    Record k;
    k.section = section;
    k.key = key;
    k.value = value;
    if (named == records.end()) {
        Record s;
        s.section = section;
        records.push_back(std::move(s));
        records.push_back(std::move(k));
    } else if (found < 0) {
        // On disk a key belongs to the section line above it, so it has to go in there and not at
        // the end of the list. With "[Light]" and "x0" present, adding "y0" gives "[Light]", "y0",
        // "x0".
        records.insert(named + 1, std::move(k));
    } else {
        // Only the value changes; the record keeps its place, its comment and its marker, so a
        // commented-out key stays commented out.
        records[std::size_t(found)].value = value;
    }
    return Modified();
}

bool CInitialFileInfo::RenameSection(CString oldName, CString newName) {
    LoadIfEmpty();
    if (records.empty() || !ValidSectionName(newName.view())) return false;
    // Key records carry the section name themselves and must change along with the section line,
    // or lookups under the new name would miss them. Renaming to a name already in use leaves two
    // section lines of that name.
    for (Record& r : records)
        if (r.section == oldName) r.section = newName;
    return Modified();
}

bool CInitialFileInfo::CommentRecord(CommentChar marker, CString key, CString section) {
    LoadIfEmpty();
    int i = FindKey(key.str(), section.str());
    if (i < 0 || (marker != CommentHash && marker != CommentSemicolon)) return false;
    // The record stays in the list with its value, so UnCommentRecord can find it by the same key
    // and section.
    records[std::size_t(i)].marker = char(marker);
    return Modified();
}

bool CInitialFileInfo::UnCommentRecord(CString key, CString section) {
    LoadIfEmpty();
    int i = FindKey(key.str(), section.str());
    if (i < 0) return false;
    records[std::size_t(i)].marker = ' ';
    return Modified();
}

bool CInitialFileInfo::CommentSection(char marker, CString section) {
    LoadIfEmpty();
    // Any other character would not read back as a marker.
    if (records.empty() || !IsMarker(marker)) return false;
    // Marks the section line and its keys alike.
    for (Record& r : records)
        if (r.section == section) r.marker = marker;
    return Modified();
}

bool CInitialFileInfo::UnCommentSection(CString section) {
    LoadIfEmpty();
    if (records.empty()) return false;
    for (Record& r : records)
        if (r.section == section) r.marker = ' ';
    return Modified();
}

bool CInitialFileInfo::DeleteRecord(CString key, CString section) {
    LoadIfEmpty();
    int i = FindKey(key.str(), section.str());
    if (i < 0) return false;
    // The comment lines kept with the record go with it.
    records.erase(records.begin() + i);
    return Modified();
}

bool CInitialFileInfo::DeleteSection(CString section) {
    LoadIfEmpty();
    if (records.empty()) return false;
    std::erase_if(records, [&](const Record& r) { return r.section == section; });
    return Modified();
}

bool CInitialFileInfo::SetSectionComments(CString comment, CString section) {
    LoadIfEmpty();
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const Record& r) { return r.key.IsEmpty() && r.section == section; });
    std::string text;
    // An empty comment is accepted and removes the present one. The new text replaces whatever was
    // kept before the line, unreadable lines included.
    if (it == records.end() || !NormalizeComment(comment.view(), text)) return false;
    it->commentText = CString(std::move(text));
    return Modified();
}

bool CInitialFileInfo::SetRecordComments(CString comment, CString key, CString section) {
    LoadIfEmpty();
    int i = FindKey(key.str(), section.str());
    std::string text;
    if (i < 0 || !NormalizeComment(comment.view(), text)) return false;
    records[std::size_t(i)].commentText = CString(std::move(text));
    return Modified();
}

bool CInitialFileInfo::Sort(bool descending) {
    LoadIfEmpty();
    std::vector<Record> sections = GetSections();
    if (sections.empty()) return false;
    // Descending order swaps the operands instead of negating the result, since a negated "less"
    // is true for equal names and std::stable_sort does not allow that. Names compare by their
    // bytes, so "Light" sorts before "light".
    auto bySection = [descending](const Record& a, const Record& b) {
        return descending ? b.section.str() < a.section.str() : a.section.str() < b.section.str();
    };
    auto byKey = [descending](const Record& a, const Record& b) {
        return descending ? b.key.str() < a.key.str() : a.key.str() < b.key.str();
    };
    std::stable_sort(sections.begin(), sections.end(), bySection);

    // The key records of each section, in list order.
    std::unordered_map<std::string, std::vector<Record>> keysOf;
    // Tells which keys have a section line to be placed under; it is filled before the pass over
    // the records because a key's place in the result depends on it.
    std::unordered_set<std::string> named;
    for (const Record& s : sections) named.insert(s.section.str());
    std::vector<Record> sorted;
    sorted.reserve(records.size());
    for (const Record& r : records) {
        if (r.key.IsEmpty()) continue;
        // Keys without a section line (those before the first one) stay in front, so that they keep
        // their section when the file is read again.
        if (named.count(r.section.str())) keysOf[r.section.str()].push_back(r);
        else sorted.push_back(r);
    }
    std::stable_sort(sorted.begin(), sorted.end(), byKey);

    // A name that has two section lines gets its keys once, behind the first.
    for (const Record& s : sections) {
        sorted.push_back(s);
        auto it = keysOf.find(s.section.str());
        if (it == keysOf.end()) continue;
        std::stable_sort(it->second.begin(), it->second.end(), byKey);
        for (Record& k : it->second) sorted.push_back(std::move(k));
        // Once the keys are moved out the entry goes, so a second section line of the same name
        // finds none and no emptied records are added.
        keysOf.erase(it);
    }
    records = std::move(sorted);
    return Modified();
}

bool CInitialFileInfo::AddSection(CString section) {
    LoadIfEmpty();
    if (records.empty() || !ValidSectionName(section.view())) return false;
    // Appends a section line even if the name exists already. SetValue makes a missing section by
    // itself, so this is needed just for a section without keys.
    Record s;
    s.section = section;
    records.push_back(std::move(s));
    return Modified();
}

// Lists names in file order, with commented-out sections included and a name repeated for each
// section line that has it.
std::vector<CString> CInitialFileInfo::GetSectionNames() {
    LoadIfEmpty();
    std::vector<CString> out;
    for (const Record& r : records)
        if (r.key.IsEmpty()) out.push_back(r.section);
    return out;
}
