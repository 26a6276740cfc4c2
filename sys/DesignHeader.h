#pragma once
// The plain header lines of a design file: the version pre-scan, the compression rule and the full
// header read. Lines are read as the file stores them (GB18030); texts come back as UTF-8.
#include <cstdio>
#include <optional>
#include <string>

namespace hemrin {

// The value of the first "VER" line, 0 when there is none. Stops after the line that follows "LED".
float ScanDesignVersion(FILE* file);

// 1.1 and everything above are compressed; 1.0, 0 and a missing version are plain.
bool IsCompressedVersion(float version);

struct DesignHeader {
    bool hasName = false;  // a "NAM" line was present
    std::optional<int> ascii;
    std::optional<float> version;
    // BSN, STN, BDN, SNN, CMN, DSN, PTN, DAT, CPN, in that order; absent keys stay empty.
    std::optional<std::string> info[9];
};

// The key of each design information text, in the order of DesignHeader::info.
extern const char* const kDesignInfoKeys[9];

// Reads header lines up to (and one line past) "LED" or the end of the file.
DesignHeader ReadDesignHeader(FILE* file);

// A header value as it may be written: line breaks become blanks, so a value can never end the
// header or start a line of its own.
std::string SingleLineValue(const std::string& text);

} // namespace hemrin
