#pragma once
// The shop's two plain-text lists behind the pattern dialogs: "namelist.txt" (one piece name a line)
// and "matlist.txt" (one material a line: its name and its shrinkage along Y and along X in percent,
// separated by blanks). On disk they are GB18030 with CRLF line ends (LF alone is read too); in
// memory UTF-8. Lines and fields of any length are read whole, and no entry keeps a line end.
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

// The material list as three parallel lists, one entry per material line, in file order.
struct CMaterialList {
    std::vector<CString> names, yValues, xValues;

    int Find(const CString& name) const;  // exact, case-sensitive; -1 when absent
    void Clear();
    std::size_t Size() const { return names.size(); }
};

// A material line is split at white space into its first three fields; missing fields are empty and
// fields past the third are ignored. Lines holding only white space are no material and are skipped.
CMaterialList ParseMaterialList(std::string_view bytes);
// Each line is a piece name, blanks included; its CR and LF are dropped.
std::vector<CString> ParsePieceNameList(std::string_view bytes);
// "name y x" and CRLF per entry, in GB18030.
std::string FormatMaterialList(const CMaterialList& list);

// A typed material name as the list stores it: every white-space character (the reader's field
// separators) becomes "_".
CString MaterialNameForList(const CString& typed);

// Where the lists are read from: the user's own copy (which the shrinkage dialog writes) when it
// exists, else the "Data" folder beside the program. Empty when neither exists.
std::string DataListReadPath(const char* fileName);
// Where the material list is written: the "Data" folder of the user's configuration folder.
std::string DataListWritePath(const char* fileName);

// False when the file cannot be read (the list is then empty).
bool ReadMaterialList(const std::string& path, CMaterialList& list);
bool ReadPieceNameList(const std::string& path, std::vector<CString>& names);
// Replaces the file whole; false (the old file untouched) when it cannot be written.
bool WriteMaterialList(const std::string& path, const CMaterialList& list);
