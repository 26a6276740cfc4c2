// The 2D view's unit conversion and value texts (PatMeasureUnits.h).
#include "ui/view2d/PatMeasureUnits.h"

#include "ui/doc/CWyDoc.h"

// Takes the document's factors and precision once, at construction, so an object kept across a
// settings change goes on using the old ones. The text methods print numbers as given: callers
// convert first, with Length, Area or Ruler.
CPatMeasureUnits::CPatMeasureUnits(const CWyDoc& doc)
    : CPatMeasureUnits(doc.State().m_LengthFactor, doc.State().m_UnitFactor, doc.GetMeshScale(), doc.GetUnitScale(),
                       doc.precision) {}

CString CPatMeasureUnits::Format(double value) const {
    CString text;
    switch (precision) {
    case 1: text.Format("%.1f ", value); break;
    case 2: text.Format("%.2f ", value); break;
    case 3: text.Format("%.3f ", value); break;
    case 4: text.Format("%.4f ", value); break;
    // Precision 0 also ends here, so it yields no text rather than a whole number.
    default: break;
    }
    return text;
}

// Unlike the other two, this text ends without a blank.
CString CPatMeasureUnits::FormatWithParen(double a, double b) const {
    CString text;
    switch (precision) {
    case 1: text.Format("%.1f (%.1f)", a, b); break;
    case 2: text.Format("%.2f (%.2f)", a, b); break;
    case 3: text.Format("%.3f (%.3f)", a, b); break;
    case 4: text.Format("%.4f (%.4f)", a, b); break;
    default: break;
    }
    return text;
}

CString CPatMeasureUnits::FormatPair(double a, double b) const {
    static constexpr const char* kSeparator = "/";
    CString text;
    switch (precision) {
    // The arguments must keep the order number, separator, number to match the format: 12.5 and 3
    // give "12.5/3.0 ".
    case 1: text.Format("%.1f%s%.1f ", a, kSeparator, b); break;
    case 2: text.Format("%.2f%s%.2f ", a, kSeparator, b); break;
    case 3: text.Format("%.3f%s%.3f ", a, kSeparator, b); break;
    case 4: text.Format("%.4f%s%.4f ", a, kSeparator, b); break;
    default: break;
    }
    return text;
}
