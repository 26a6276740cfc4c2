#include "qorb/DxfOut.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "qorb/DiskText.h"

namespace qorb {

std::string CDxfOutPut::FormatReal(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) return "0.0000";
    std::string s(buf, r.ptr);
    if (s == "-0.0000") s.erase(0, 1);
    return s;
}

void CDxfOutPut::WriteLine(std::string_view s) {
    m_Data.append(s);
    const String& nl = DxfKeyword(kDxfNewline);
    m_Data.append(nl.c_str(), std::size_t(nl.len()));
}

void CDxfOutPut::RawGroup(int code, std::string_view value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", code);
    WriteLine(std::string_view(buf));
    WriteLine(value);
}

void CDxfOutPut::Put(DxfKey code, DxfKey value) {
    WriteLine(DxfKeyword(code));
    WriteLine(DxfKeyword(value));
}

void CDxfOutPut::Put(DxfKey code, std::string_view text) {
    // A line end or other control character inside a value would end the value line early and let
    // the rest be read as groups of its own.
    std::string bytes = ToDisk(text);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    WriteLine(DxfKeyword(code));
    WriteLine(std::string_view(bytes));
}

void CDxfOutPut::Put(DxfKey code, double value) {
    if (!std::isfinite(value)) {
        m_bGood = false;
        value = 0;
    }
    WriteLine(DxfKeyword(code));
    WriteLine(FormatReal(value));
}

void CDxfOutPut::Put(DxfKey code, int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    WriteLine(DxfKeyword(code));
    WriteLine(std::string_view(buf, std::size_t(r.ptr - buf)));
}

void CDxfOutPut::BeginSection(DxfKey name) {
    Put(kDxfCode0, kDxfSection);
    Put(kDxfCode2, name);
}

void CDxfOutPut::EndSection() { Put(kDxfCode0, kDxfEndSec); }

void CDxfOutPut::WriteHeader() {
    Put(kDxfCode0, kDxfSection);
    Put(kDxfCode2, std::string_view("HEADER"));
    RawGroup(9, "$ACADVER");
    RawGroup(1, "AC1009");
    RawGroup(9, "$DWGCODEPAGE");
    RawGroup(3, "ANSI_936");
    EndSection();
}

void CDxfOutPut::BeginBlock(std::string_view name, std::string_view layer, const Pnt3& base) {
    Put(kDxfCode0, kDxfBlock);
    Put(kDxfCode8, layer);
    Put(kDxfCode2, name);
    Put(kDxfCode70, 0);
    Put(kDxfCode10, base.x);
    Put(kDxfCode20, base.y);
}

void CDxfOutPut::EndBlock(std::string_view layer) {
    Put(kDxfCode0, kDxfEndBlk);
    Put(kDxfCode8, layer);
}

void CDxfOutPut::Polyline(std::string_view layer, const cvector<Pnt3>& pts, bool closed) {
    Put(kDxfCode0, kDxfPolyline);
    Put(kDxfCode8, layer);
    Put(kDxfCode66, 1);
    Put(kDxfCode10, 0.0);
    Put(kDxfCode20, 0.0);
    Put(kDxfCode70, closed ? 1 : 0);
    for (const Pnt3& p : pts) {
        Put(kDxfCode0, kDxfVertex);
        Put(kDxfCode8, layer);
        Put(kDxfCode10, p.x);
        Put(kDxfCode20, p.y);
    }
    Put(kDxfCode0, kDxfSeqEnd);
    Put(kDxfCode8, layer);
}

void CDxfOutPut::Line(std::string_view layer, const Pnt3& a, const Pnt3& b) {
    Put(kDxfCode0, kDxfLine);
    Put(kDxfCode8, layer);
    Put(kDxfCode10, a.x);
    Put(kDxfCode20, a.y);
    Put(kDxfCode11, b.x);
    Put(kDxfCode21, b.y);
}

void CDxfOutPut::Point(std::string_view layer, const Pnt3& p) {
    Put(kDxfCode0, kDxfPoint);
    Put(kDxfCode8, layer);
    Put(kDxfCode10, p.x);
    Put(kDxfCode20, p.y);
}

void CDxfOutPut::Text(std::string_view layer, const Pnt3& at, double height, std::string_view text, double angle) {
    Put(kDxfCode0, kDxfText);
    Put(kDxfCode8, layer);
    Put(kDxfCode10, at.x);
    Put(kDxfCode20, at.y);
    Put(kDxfCode40, height);
    Put(kDxfCode1, text);
    if (angle != 0) Put(kDxfCode50, angle);
    Put(kDxfCode7, std::string_view("STANDARD"));
}

void CDxfOutPut::Insert(std::string_view layer, std::string_view block, const Pnt3& at) {
    Put(kDxfCode0, kDxfInsert);
    Put(kDxfCode8, layer);
    Put(kDxfCode2, block);
    Put(kDxfCode10, at.x);
    Put(kDxfCode20, at.y);
}

void CDxfOutPut::EndOfFile() { Put(kDxfCode0, kDxfEof); }

void CDxfOutPut::Reset() {
    m_Data.clear();
    m_bGood = true;
}

}  // namespace qorb
