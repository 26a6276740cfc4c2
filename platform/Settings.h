#pragma once
// The settings store that stands in for the registry: the file "Registry.ini" in the configuration
// folder (Paths.h). A section is a key path exactly as the code names it, hive included
// ("HKEY_CLASSES_ROOT\WYFile\DefaultIcon"); an entry is a value name and its text. As in the
// registry, key paths and value names are compared without regard to ASCII case and keep the case of
// their first writing. The empty value name (a key's default value) is written "@".
//
// The file is UTF-8. '%', control characters, and in value names '=' and a leading '@', '[', ';' or
// '#', are written as %XX so that every text reads back unchanged. Lines the reader does not
// understand are kept as they are and written back, so a damaged or hand-edited file loses nothing.
// A save writes a complete new file beside the old one and renames it over it.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class SettingsFile {
public:
    explicit SettingsFile(std::string path);

    // Reads the file. A missing file reads as empty. False when the file exists but cannot be read
    // (or is implausibly large); the store then refuses to save, so that the file is left alone.
    bool Load();
    // The same, also handing out the bytes it read (empty for a missing file).
    bool Load(std::string* readBytes);
    // Writes the whole store; false when the file cannot be written (the old file is then unchanged).
    bool Save();

    std::optional<std::string> Get(std::string_view key, std::string_view name) const;
    void Set(std::string_view key, std::string_view name, std::string_view value);
    // True when the value (or the key with all its values) existed.
    bool Remove(std::string_view key, std::string_view name);
    bool RemoveKey(std::string_view key);
    std::vector<std::string> Names(std::string_view key) const;

    const std::string& Path() const { return m_path; }
    bool IsReadable() const { return m_readable; }

private:
    struct Line {
        bool raw = false;   // kept as read: comments, blank and malformed lines
        std::string text;   // the raw line
        std::string name;
        std::string value;
    };
    struct Section {
        bool hasHeader = true;  // false for the lines before the first section
        std::string key;
        std::vector<Line> lines;
        // Folded value name -> its first line, so that large files load and look up in linear time.
        std::unordered_map<std::string, std::size_t> names;
        void IndexLine(std::size_t i);
        void Reindex();
        const Line* Find(std::string_view name) const;
    };
    Section* FindSection(std::string_view key);
    const Section* FindSection(std::string_view key) const;
    Section& AddSection(std::string key);
    void ReindexSections();

    std::string m_path;
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::size_t> m_index;  // folded key path -> section
    bool m_readable = true;
};

// The full path of "Registry.ini" (its folder is created).
std::string RegistryFilePath();

// Registry.ini is read again only when it changed on disk (its identity, size or time differs from
// the last read or write); a set or delete writes it at once.
std::optional<std::string> RegistryGet(std::string_view key, std::string_view name);
bool RegistrySet(std::string_view key, std::string_view name, std::string_view value);
bool RegistryDelete(std::string_view key, std::string_view name);

// The application profile (CWinApp's GetProfileString and the like): values under
// "HKEY_CURRENT_USER\Software\<registry key>\<application>\<section>". Until SetRegistryKey is
// called, the registry key is empty and the application name "Corvane".
void SetRegistryKey(const char* company);
void SetProfileAppName(const char* application);
std::string ProfileKey(const char* section);

CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
// The stored value when it is a whole decimal number that fits, else the default.
UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
// A null value removes the entry; a null entry removes the section.
BOOL WriteProfileString(const char* section, const char* entry, const char* value);
BOOL WriteProfileInt(const char* section, const char* entry, int value);

} // namespace platform
