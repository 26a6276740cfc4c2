// Cut-line templates: the positional stream form, its markers and damaged records.
#include "core/pattern/CGxTemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qorb/Stream.h"

using namespace qorb;

namespace {

// Saves cut-line templates to a memory stream, compares the raw bytes with hand-built ones and
// loads them back. Line() and Filled() supply the populated template, and Raw() spells out single
// values. The second test edits a saved stream to separate damage that costs one record from
// damage that fails the whole load.
std::string Bytes(const CmemStream& m) { return std::string(reinterpret_cast<const char*>(m.data()), m.size()); }

// The argument's type sets the width, so a literal must match the stored field: Raw(0) gives four
// bytes, Raw(0.0) eight. Raw(0.001) without the f would no longer match the version.
template <class T>
std::string Raw(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Several values derive from id, so records within one template differ and a mix-up shows: Line(1)
// gets father id 41.
CPtnLineInfo Line(int id) {
    CPtnLineInfo l;
    l.m_StartLinks.push_back(id + 1);
    l.m_EndLinks.push_back(id + 2);
    l.m_Points.push_back(Pnt3(id, 1, 2));
    l.m_Points.push_back(Pnt3(id, 3, 4));
    l.m_Barys.push_back(Pnt3(0.5, 0.25, 0.25));
    l.m_Barys.push_back(Pnt3(1, 0, 0));
    l.m_FaceIds.push_back(7);
    l.m_FaceIds.push_back(8);
    l.m_Normal = Pnt3(0, 1, 0);
    l.m_Type = 1;
    l.m_OttyValue = 3;
    l.m_Id = id;
    l.m_FatherId = 40 + id;
    l.m_Layer = 2;
    l.m_Flags = CPtnLineInfo::kSymmetricFather;
    l.m_Extra = 99;
    return l;
}

CGxTemplate Filled() {
    CGxTemplate t;
    t.m_Lines.push_back(Line(0));
    t.m_Lines.push_back(Line(1));
    CGxSpRecord s;
    s.m_LineIds.push_back(40);
    s.m_Mode = 4;
    s.m_Flags = CGxSpRecord::kCuttingPlane;
    t.m_Splines.push_back(s);
    CGxExRecord e;
    e.m_Name = "袖口";
    e.m_Value = 2.5;
    CGxGlRecord g;
    g.m_Points1.push_back(Pnt3(1, 2, 3));
    g.m_Value = 17;
    g.m_Y = -1.5;
    e.m_GlRecords.push_back(g);
    CGxRlRecord r;
    r.m_Line = Line(5);
    r.m_Ints[3] = 8;
    e.m_RlRecords.push_back(r);
    t.m_Extensions.push_back(e);
    t.m_Extensions.push_back(CGxExRecord());  // empty name
    t.m_Header1 = 1;
    t.m_Header2 = 2;
    t.m_Header5 = 5;
    t.m_Header6 = 6;
    // The opposite of what an empty template holds, so a load that skipped the flag would be
    // noticed.
    t.m_HeaderFlag = false;
    return t;
}

}  // namespace

TEST(CutlineTemplate, EmptyTemplateBytesAndRoundTrip) {
    CGxTemplate t;
    CmemStream m;
    ASSERT_TRUE(t.SaveGxTpMessage(m));
    const std::string expected = "MZPT" + Raw(0.001f) + "VRTN" + Raw(0) + Raw(0) + Raw(0) + "MN01" + Raw(0) +
                                 Raw(0u) + Raw(0) + Raw(0) + Raw(0) + std::string(1, '\1') + "MN02" + Raw(0u) +
                                 "TPMN";
    EXPECT_EQ(Bytes(m), expected);
    // Loading into a populated template shows that old lines and header values are replaced, not
    // merged.
    CGxTemplate r = Filled();
    float version = 0;
    ASSERT_TRUE(r.LoadGxTpMessage(m, version));
    EXPECT_FLOAT_EQ(version, 0.001f);
    EXPECT_EQ(r.m_Lines.size(), 0u);
    EXPECT_EQ(r.m_Header1, 0);
    EXPECT_TRUE(r.m_HeaderFlag);

    // a filled one reads back to the same bytes; an empty extension name is its length 0 alone
    const CGxTemplate f = Filled();
    CmemStream a;
    ASSERT_TRUE(f.SaveGxTpMessage(a));
    EXPECT_NE(Bytes(a).find("EXBG" + Raw(0) + Raw(0.0)), std::string::npos);
    CGxTemplate back;
    ASSERT_TRUE(back.LoadGxTpMessage(a, version));
    ASSERT_EQ(back.m_Lines.size(), 2u);
    EXPECT_EQ(back.m_Lines[1].m_FatherId, 41);
    ASSERT_EQ(back.m_Extensions.size(), 2u);
    EXPECT_EQ(std::string(back.m_Extensions[0].m_Name.GetString()), "袖口");
    EXPECT_EQ(back.m_Extensions[0].m_RlRecords[0].m_Line.m_Id, 5);
    CmemStream b;
    back.SaveGxTpMessage(b);
    // Equal bytes cover each stored field at once; a member that is never written would go
    // unnoticed here.
    EXPECT_EQ(Bytes(b), Bytes(a));

    // after ResetMessage: zero counts, the old header values
    CGxTemplate reset = Filled();
    reset.ResetMessage();
    CmemStream z;
    reset.SaveGxTpMessage(z);
    // The first marker and the version take bytes 0 to 7; the next 16 are VRTN and three four-byte
    // counts.
    EXPECT_EQ(Bytes(z).substr(8, 16), "VRTN" + Raw(0) + Raw(0) + Raw(0));
    EXPECT_NE(Bytes(z).find("MN01" + Raw(1) + Raw(2u)), std::string::npos);
}

TEST(CutlineTemplate, DamagedRecordsAndMarkers) {
    const CGxTemplate f = Filled();
    CmemStream a;
    f.SaveGxTpMessage(a);
    std::string bytes = Bytes(a);
    // the first line's end marker no longer ends in 'D': that record fails, the next still reads
    const size_t at = bytes.find("PLED");
    bytes[at + 3] = 'X';
    CmemStream d;
    d.write(bytes.data(), unsigned(bytes.size()));
    CPtnLineInfo one;
    CmemStream lone;
    // Copies one record alone, from its start marker through the four bytes of the altered end
    // marker.
    lone.write(bytes.data() + bytes.find("PLBG"), unsigned(at + 4 - bytes.find("PLBG")));
    EXPECT_FALSE(one.Load(lone));
    CGxTemplate r;
    float version = 0;
    // The refused record keeps its place in the list, so the size stays 2 and the second line is
    // still at index 1.
    EXPECT_TRUE(r.LoadGxTpMessage(d, version));
    ASSERT_EQ(r.m_Lines.size(), 2u);
    EXPECT_EQ(r.m_Lines[1].m_Id, 1);
    EXPECT_EQ(r.m_Splines.size(), 1u);

    // a wrong fixed marker, a cut-short stream and a count beyond the bytes left fail
    std::string wrong = Bytes(a);
    wrong.replace(wrong.find("MN02"), 4, "MN03");
    std::string cut = Bytes(a).substr(0, Bytes(a).size() - 6);
    std::string huge = "MZPT" + Raw(0.001f) + "VRTN" + Raw(50000000);
    for (const std::string& s : {wrong, cut, huge}) {
        CmemStream m;
        m.write(s.data(), unsigned(s.size()));
        CGxTemplate t;
        // The length identifies the failing case: full size, six bytes less, or 16 for the huge
        // count.
        EXPECT_FALSE(t.LoadGxTpMessage(m, version)) << s.size();
    }
}
