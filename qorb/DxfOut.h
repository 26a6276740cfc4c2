#pragma once
// The DXF writer of the base library: a text file of group-code and value lines (each on a line of
// its own, LF ends), built in memory so that a caller can put it on disk whole or not at all.
// Numbers are written fixed-point with four decimals and "." whatever the locale; texts go out in
// their disk bytes (GB18030), which the header's code page ANSI_936 announces to readers.
#include <string>
#include <string_view>

#include "qorb/DxfOutKeywords.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CDxfOutPut {
public:
    CDxfOutPut() = default;
    virtual ~CDxfOutPut() = default;

    // One group: the code line, then the value line.
    void Put(DxfKey code, DxfKey value);
    void Put(DxfKey code, std::string_view text);  // a UTF-8 text, written in its disk bytes
    void Put(DxfKey code, double value);
    void Put(DxfKey code, int value);

    void BeginSection(DxfKey name);
    void EndSection();
    // The HEADER section: drawing version AC1009 and code page ANSI_936.
    void WriteHeader();
    void BeginBlock(std::string_view name, std::string_view layer, const Pnt3& base);
    void EndBlock(std::string_view layer);
    // A polyline through pts (z dropped); closed sets flag 1.
    void Polyline(std::string_view layer, const cvector<Pnt3>& pts, bool closed);
    void Line(std::string_view layer, const Pnt3& a, const Pnt3& b);
    void Point(std::string_view layer, const Pnt3& p);
    // A text on the STANDARD style; angle in degrees.
    void Text(std::string_view layer, const Pnt3& at, double height, std::string_view text, double angle);
    void Insert(std::string_view layer, std::string_view block, const Pnt3& at);
    void EndOfFile();

    // False once a non-finite number was asked for (written as 0): the file must not be used.
    bool IsGood() const { return m_bGood; }
    const std::string& GetData() const { return m_Data; }
    void Reset();

    // The fixed-point form of a value as written ("-0.0000" becomes "0.0000").
    static std::string FormatReal(double value);

protected:
    void WriteLine(const String& s) { WriteLine(std::string_view(s.c_str(), std::size_t(s.len()))); }
    void WriteLine(std::string_view s);
    void RawGroup(int code, std::string_view value);  // a code outside the table (header variables)

private:
    std::string m_Data;
    bool m_bGood = true;
};

}  // namespace qorb
