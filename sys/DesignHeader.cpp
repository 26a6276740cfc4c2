/*
 * Reads the plain key lines that stand ahead of a design file's data. A quick scan looks for the
 * version, from which the compression rule is decided, and a full read collects the header texts
 * and converts them to UTF-8. Both start at the FILE's current position and leave it behind the
 * lines they consumed, so a second pass needs a rewind first.
 */
#include "sys/DesignHeader.h"

#include <cstring>

#include "platform/TextEncoding.h"

namespace hemrin {

const char* const kDesignInfoKeys[9] = {"BSN", "STN", "BDN", "SNN", "CMN", "DSN", "PTN", "DAT", "CPN"};

namespace {

// Compares the prefix alone, so "VERSION 2" counts as a "VER" line as well.
bool StartsWith(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

// "%s %f" / "%s %d" with a word of at most 99 characters.
std::optional<float> ParseFloat(const char* line) {
    char word[100];
    float v = 0;
    if (std::sscanf(line, "%99s %f", word, &v) == 2) return v;
    return std::nullopt;
}

std::optional<int> ParseInt(const char* line) {
    char word[100];
    int v = 0;
    if (std::sscanf(line, "%99s %d", word, &v) == 2) return v;
    return std::nullopt;
}

// Everything after the first blank (the whole line without one), trailing white space removed.
std::string TextValue(const char* line) {
    const char* blank = std::strchr(line, ' ');
    std::string value = blank ? std::string(blank + 1) : std::string(line);
    // Trimming before the conversion cannot cut a character in half, because no later byte of a
    // GB18030 character is a blank, tab or line break.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' ||
                              value.back() == '\n'))
        value.pop_back();
    return platform::FromGB18030(value);
}

} // namespace

float ScanDesignVersion(FILE* file) {
    char line[200];
    float version = 0;
    bool sawEnd = false;
    while (std::fgets(line, sizeof line, file)) {
        if (StartsWith(line, "VER")) {
            // A line without a number leaves the version at 0, and the scan goes on to the next
            // one.
            if (auto v = ParseFloat(line)) version = *v;
        }
        if (version > 0 || sawEnd) break;
        if (StartsWith(line, "LED")) sawEnd = true;
    }
    return version;
}

bool IsCompressedVersion(float version) {
    // 1.1 has no exact float: widened to double it is about 1.10000002, which the tolerance of
    // 0.0005 accepts as equal. 1.0 is 0.1 too low and fails both tests.
    double v = version;
    return (v - 1.1 < 0.0005 && v - 1.1 > -0.0005) || v - 1.1 > 0.0005;
}

DesignHeader ReadDesignHeader(FILE* file) {
    DesignHeader header;
    char line[1032];
    bool sawEnd = false;
    while (std::fgets(line, sizeof line, file)) {
        if (sawEnd) break;
        if (StartsWith(line, "LED")) {
            sawEnd = true;
            continue;
        }
        if (StartsWith(line, "ASCI")) {
            if (auto v = ParseInt(line)) header.ascii = *v;
            continue;
        }
        if (StartsWith(line, "VER")) {
            if (auto v = ParseFloat(line)) header.version = *v;
            continue;
        }
        if (StartsWith(line, "NAM")) {
            header.hasName = true;
            continue;
        }
        for (int i = 0; i < 9; ++i) {
            if (StartsWith(line, kDesignInfoKeys[i])) {
                // When a key occurs twice, the later line wins.
                header.info[i] = TextValue(line);
                break;
            }
        }
        // EXM, EXG, EXP, G2P, M2G and every other line are read and dropped.
    }
    return header;
}

std::string SingleLineValue(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

} // namespace hemrin
