#pragma once
// CXMLConf: typed settings (flags, integers with a range, texts, floating-point numbers) in an XML file,
// described once by a table of CFGDEF entries and found by numeric id.
//
// The file lives in the per-user configuration folder (platform::ConfigDir()). It is UTF-8, as XML
// without an encoding declaration must be, with CRLF line ends; the document is kept in a pugixml
// document. An existing file is taken over only when it has as many elements as the table builds;
// otherwise the defaults stand and replace it at the next write.
#include "platform/CString.h"

#include <memory>

// One entry of a definition table; a table ends with an entry of type -1.
struct CFGDEF {
    int type;        // 0 section, 1 subsection, 2 subsubsection, 3 item group, 4 string, 5 number, 6 bool
    int id;
    int minOrCount;  // item group: the number of value entries that belong to it; number: its minimum
    int maxValue;    // number: its maximum
    int defValue;    // number or bool: the default
    const char* text;  // section, subsection, subsubsection, item group: the name; string: the default
};

class CXMLConf {
public:
    explicit CXMLConf(const char* fileName);
    CXMLConf(const CXMLConf& other);
    CXMLConf& operator=(const CXMLConf& other);
    // Writes the document once more (only when a table was applied).
    virtual ~CXMLConf();

    void SetFileName(const CString& path);
    const CString& GetFilePath() const { return filePath; }

    // Builds the defaults from the table, then takes over the values of the file.
    void MakeConfList(const CFGDEF* table);

    // 0 (0.0, an empty text) when no element of that kind has the id or its value does not read.
    int GetBool(int id);
    long GetNum(int id);
    CString GetString(int id);
    float GetFloatNum(int id);

    // Non-zero when the value was written into the document. SetString refuses text that XML cannot
    // hold (malformed UTF-8, control characters other than tab and line breaks).
    int SetBool(int id, int value);
    int SetNum(int id, long value);
    int SetString(int id, const CString& value);
    int SetFloatNum(int id, float value);  // "%f" form: 1.5 -> "1.500000"

    // Writes the document to the file (through a temporary file); false when it could not, or when no
    // table was applied yet (an empty document would destroy the file).
    bool Flush();

protected:
    void Initialize(const CFGDEF* table);
    int LoadFile();

private:
    struct Document;
    CString filePath;
    std::unique_ptr<Document> document;
    int initialized = 0;
};
