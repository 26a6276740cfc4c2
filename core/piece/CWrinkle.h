#pragma once
// One knife pleat or dart laid across a flattened piece: two anchors on the piece's 2D lines, the fold
// lines between them (count and spacing at each anchor), widths, and what the pleat insertion makes.
#include "platform/CString.h"
#include "qorb/Pnt.h"
#include "qorb/Spline.h"
#include "qorb/cvector.h"

namespace qorb {

class CStreamBaseO;
class CStreamBaseI;

// The pleat tools name these fields differently: m_WrinkleType = kind, m_CenterA / m_CenterB =
// firstAnchor / secondAnchor, m_LineIdA / m_LineIdB = firstLine / secondLine, m_AcrossTo /
// m_AcrossFrom = point3 / point4 (the across direction runs from point4 to point3), m_FoldCount =
// foldCount, m_SpacingA / m_SpacingB = firstSpacing / secondSpacing, m_DepthA / m_DepthB = width1 /
// width2, m_AnchorsA / m_AnchorsB = firstEnds / secondEnds, m_FoldLinesA / m_FoldLinesB =
// firstResults / secondResults, m_bCreated = inserted, m_FixedPart = insertionValue.
class CWrinkle {
public:
    CWrinkle() = default;
    CWrinkle(const CWrinkle&) = default;
    CWrinkle& operator=(const CWrinkle&) = default;
    virtual ~CWrinkle() = default;

    // Empties the fold-line ends and the result points and clears the insertion flag.
    void Clear();
    // Rebuilds the fold lines from the anchors, the count and the spacings: parallel, centred on the
    // anchor line, from the left of (second anchor -> first anchor) to its right. A count of zero or
    // below gives none, one above kMaxFoldCount gives kMaxFoldCount.
    void UpdateParaLine();
    // The most fold lines the knife-pleat dialog accepts; UpdateParaLine builds no more than that.
    static constexpr int kMaxFoldCount = 50;

    // "WBGN " and fixed-order values, then "WEND" "\n". The reader passes over anything before
    // "WBGN"; it fails only when a spline cannot be read; the end of the stream ends it with success.
    // A fold count above kMaxFoldCount is damaged data (IOException), as are the checked counts.
    bool SaveV100(CStreamBaseO& os) const;
    bool LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators);

    int kind = 1;
    Pnt3 point0;
    Pnt3 firstAnchor;
    Pnt3 secondAnchor;
    int firstLine = -1;   // the piece's 2D line holding the first anchor
    int secondLine = -1;
    Pnt3 point3;
    Pnt3 point4;
    int foldCount = 5;
    double firstSpacing = 10.0;
    double secondSpacing = 10.0;
    double width1 = 20.0;
    double width2 = 20.0;
    double value3 = 0;
    double value4 = 0;
    cvector<Pnt3> firstEnds;   // first end of each fold line
    cvector<Pnt3> secondEnds;  // second end of each fold line
    cvector<Pnt3> firstResults;
    cvector<Pnt3> secondResults;
    bool inserted = false;
    int insertionValue = 0;
    cvector<CSpline> splines;
    // Picked in the 2D view; not stored.
    bool selected = false;
};

}  // namespace qorb
