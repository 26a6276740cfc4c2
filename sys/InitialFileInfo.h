#pragma once
// CInitialFileInfo: the configuration store, an INI-like text file ("Wy.ini") of sections and keys.
//
// The file lives in the per-user configuration folder (platform::ConfigDir(), which honours
// CORVANE_HOME). On disk it is GB18030 with CRLF line ends; in memory every text is UTF-8.
//
// Nothing touches the disk at construction, so linking the library writes no file: the first call of
// any operation (or an explicit Initialize()) finds the folder, reads the file and applies the default
// configuration (new-file set when there is no file, otherwise only the missing keys).
//
// A file that was edited by hand keeps every line: lines the store cannot read as a section or key line
// (a section line without "]", stray text, comments behind the last key) are kept as they stand and
// written back in place. Keys, sections and values that would not read back the same (a line break, a
// "[" in a value, blanks that the reader trims) are refused. The file is replaced through a temporary
// file and a rename; when it cannot be written, the change stays in memory (later calls keep it and do
// not reread the older file) and the operation returns false.
#include "platform/CString.h"

#include <string>
#include <vector>

class CInitialFileInfo {
public:
    enum CommentChar { CommentHash = '#', CommentSemicolon = ';' };

    // One line of the file: a section line (empty key) or a key line.
    struct Record {
        CString commentText;  // the comment lines before this line, each ended by "\r\n"
        char marker = ' ';    // ' ' active, '#' or ';' commented out
        CString section;
        CString key;
        CString value;
    };

    explicit CInitialFileInfo(const char* fileName);
    CInitialFileInfo(const CInitialFileInfo& other) = default;
    CInitialFileInfo& operator=(const CInitialFileInfo& other) = default;
    virtual ~CInitialFileInfo();

    // Reads the file and applies the defaults, once; later calls do nothing. False when the defaults
    // could not be written (they are in memory then) or an existing file could not be read.
    bool Initialize();

    bool Create();
    CString Content();
    std::vector<Record> GetSection(CString section);
    std::vector<Record> GetRecord(CString key, CString section);
    CString GetValue(CString key, CString section);
    bool RecordExists(CString key, CString section);
    bool SectionExists(CString section);
    bool SetValue(CString key, CString value, CString section);
    bool RenameSection(CString oldName, CString newName);
    bool CommentRecord(CommentChar marker, CString key, CString section);
    bool UnCommentRecord(CString key, CString section);
    bool CommentSection(char marker, CString section);
    bool UnCommentSection(CString section);
    bool DeleteRecord(CString key, CString section);
    bool DeleteSection(CString section);
    bool SetSectionComments(CString comment, CString section);
    bool SetRecordComments(CString comment, CString key, CString section);
    bool Sort(bool descending);
    bool AddSection(CString section);
    std::vector<CString> GetSectionNames();

    // The full path of the file (known after the first use).
    const CString& GetFilePath();

private:
    bool Load();
    bool Save();
    std::vector<Record> GetSections();

    void EnsureInitialized();
    bool ApplyDefaults(bool loaded);
    void LoadIfEmpty();
    int FindKey(const std::string& key, const std::string& section) const;
    bool Modified();  // writes after a change, remembering a failed write

    CString filePath;
    CString fileText;
    std::vector<Record> records;

    std::string fileName;
    std::string trailingText;   // unreadable or comment lines behind the last record, kept verbatim
    bool initialized = false;
    bool initOk = true;
    bool unsaved = false;       // the records hold a change that is not on disk
    bool protectFile = false;   // an existing file could not be read or decoded: never overwrite it
};

// The system's one store, on "Wy.ini".
extern CInitialFileInfo _WYConfigure;
