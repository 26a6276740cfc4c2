#pragma once
// The cut-line template: the cut lines of a design as face paths with barycentric coordinates, one
// pattern-line record per cut-line segment and one record per surface spline, plus extension records
// and header values. Plain value classes; the stream form is positional, fixed four-letter markers
// between fixed value groups.
#include <cstdint>

#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseI;
class CStreamBaseO;

// One cut-line segment: "PLBG" ... "PLED".
struct CPtnLineInfo {
    cvector<int> m_StartLinks;      // records linked at the first end
    cvector<int> m_EndLinks;        // records linked at the last end
    cvector<int> m_OtherIds;
    cvector<Pnt3> m_Points;         // the face path: first end, inner points, last end
    cvector<Pnt3> m_Barys;          // each point in its face
    cvector<int> m_FaceIds;
    Pnt3 m_Normal;
    int m_Type = 0;
    int m_OttyValue = 0;            // the line's "OTTY" value
    int m_Id = 0;
    int m_FatherId = 0;             // the cut line the segment belongs to
    int m_Layer = 0;
    std::uint32_t m_Flags = 0;      // 2: the father line is a symmetry line
    std::uint32_t m_Extra = 0;

    static constexpr std::uint32_t kSymmetricFather = 2;

    bool Save(CStreamBaseO& os) const;
    // True when the end marker ends in 'D'; the markers before it are not compared.
    bool Load(CStreamBaseI& is);
};

// One surface spline: "SPBG" ... "SPED".
struct CGxSpRecord {
    cvector<int> m_LineIds;         // the cut lines the spline generated
    std::uint32_t m_Mode = 0;
    std::uint32_t m_Flags = 0;      // 1: a cutting-plane spline
    std::uint32_t m_Extra = 0;

    static constexpr std::uint32_t kCuttingPlane = 1;

    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
};

// "GLBG" ... "GLED".
struct CGxGlRecord {
    cvector<Pnt3> m_Points1;
    cvector<Pnt3> m_Points2;
    cvector<int> m_Ints;
    Pnt3 m_Point;
    int m_A = 0, m_B = 0, m_C = 0;
    std::uint32_t m_Value = 0;
    int m_D = 0, m_E = 0;
    double m_X = 0, m_Y = 0;

    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
};

// "RLBG" ... "RLED".
struct CGxRlRecord {
    CPtnLineInfo m_Line;
    int m_Ints[4] = {0, 0, 0, 0};

    bool Save(CStreamBaseO& os) const;
    bool Load(CStreamBaseI& is);
};

// "EXBG" ... "EXED".
struct CGxExRecord {
    CString m_Name;
    Pnt3 m_Point1, m_Point2;
    double m_Value = 0;
    cvector<CGxGlRecord> m_GlRecords;
    cvector<CGxRlRecord> m_RlRecords;
    bool m_Flag = false;
    int m_Int = 0;
    std::uint32_t m_Extra = 0;

    // False when a nested record's writer fails (writing stops there).
    bool Save(CStreamBaseO& os) const;
    // False at the first nested record that fails, or when the end marker does not end in 'D'.
    bool Load(CStreamBaseI& is);
};

class CGxTemplate {
public:
    CGxTemplate() = default;

    // Frees the three record lists.
    void ClearMessage();
    // Sizes the three record lists to 0, keeping their storage and the header values.
    void ResetMessage();

    // "MZPT" 0.001 "VRTN" ... "TPMN"; false when the stream fails.
    bool SaveGxTpMessage(CStreamBaseO& os) const;
    // version receives the value after the first marker. True only when "VRTN", "MN01", "MN02" and
    // "TPMN" are where they belong; a stream error or a count that cannot fit in what remains gives
    // false, the records read so far kept.
    bool LoadGxTpMessage(CStreamBaseI& is, float& version);

    cvector<CPtnLineInfo> m_Lines;
    cvector<CGxSpRecord> m_Splines;
    cvector<CGxExRecord> m_Extensions;
    int m_Header1 = 0;
    std::uint32_t m_Header2 = 0;
    int m_Header3 = 0, m_Header4 = 0, m_Header5 = 0;
    std::uint32_t m_Header6 = 0;
    bool m_HeaderFlag = true;
};

}  // namespace qorb
