/*
 * Computes the parallel fold lines of a pleat and stores or reads the whole record as tagged text.
 * The fold lines derive from the anchors, count and spacings, so they must be rebuilt after one of
 * these changes; loading takes them from the stream instead. Saving and loading go through the
 * same fields in the same order, with helpers for the paired point lists, and a change to one side
 * needs the same change on the other.
 */
#include "core/piece/CWrinkle.h"

#include "core/piece/RecordIO.h"

#include <algorithm>
#include <string>

namespace qorb {

using namespace piecerec;

void CWrinkle::Clear() {
    firstEnds.clear();
    secondEnds.clear();
    firstResults.clear();
    secondResults.clear();
    inserted = false;
}

void CWrinkle::UpdateParaLine() {
    // Only the local count is clamped; foldCount itself keeps the value it was given.
    const unsigned n = unsigned(std::clamp(foldCount, 0, kMaxFoldCount));
    firstEnds.clear();
    secondEnds.clear();
    firstEnds.resize(n);
    secondEnds.resize(n);
    const Pnt3 u = (firstAnchor - secondAnchor).Normalize();
    // The direction between the anchors turned 90 degrees to the left in the plane: (0, 1) becomes
    // (-1, 0).
    const Pnt3 perp(-u.y, u.x, 0);
    for (unsigned i = 0; i < n; ++i) {
        // Spreads the lines evenly about the anchors: five lines give k = 2, 1, 0, -1, -2, so a
        // spacing of 10 puts them at 20, 10, 0, -10, -20. With four lines k runs from 1.5 to -1.5
        // and none passes through the anchor.
        const double k = (double(n) - 1) / 2 - i;
        firstEnds[i] = firstAnchor + perp * (k * firstSpacing);
        secondEnds[i] = secondAnchor + perp * (k * secondSpacing);
    }
}

namespace {

// count n, then both points of each pair; a pair list that is short on its second side (never made
// so by this record) gets zero points there, so the reader stays in step.
void PutPairs(CStreamBaseO& os, const cvector<Pnt3>& a, const cvector<Pnt3>& b) {
    os << int(a.size()) << "\n";
    for (unsigned i = 0; i < a.size(); ++i) {
        PutPoint(os, a[i]);
        PutPoint(os, i < b.size() ? b[i] : Pnt3());
    }
}

// One count serves both lists, so they have equal length after loading.
void ReadPairs(TagReader& r, cvector<Pnt3>& a, cvector<Pnt3>& b) {
    const unsigned n = r.count<int>(48, 6);
    a.resize(n);
    b.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        a[i] = GetPoint(r);
        b[i] = GetPoint(r);
    }
}

}  // namespace

bool CWrinkle::SaveV100(CStreamBaseO& os) const {
    os << "WBGN " << kind << "\n";
    PutPoint(os, point0);
    PutPoint(os, firstAnchor);
    PutPoint(os, secondAnchor);
    os << firstLine << "\n" << secondLine << "\n";
    PutPoint(os, point3);
    PutPoint(os, point4);
    os << foldCount << "\n";
    for (double v : {firstSpacing, secondSpacing, width1, width2, value3, value4}) os << v << "\n";
    PutPairs(os, firstEnds, secondEnds);
    PutPairs(os, firstResults, secondResults);
    os << int(splines.size()) << "\n";
    for (const CSpline& s : splines) s.SaveV100(os);
    os << inserted << "\n" << insertionValue << "\n";
    os << "WEND" << "\n";
    return true;
}

bool CWrinkle::LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators) {
    TagReader r(is, withSeparators);
    for (;;) {
        bool more = r.next("WEND");
        // The tag is tested before the end of the stream, so a WEND that is the last thing in the
        // stream still closes the record.
        if (r.is("WEND")) {
            if (more) r.end_line();
            return true;
        }
        if (!more) return true;
        if (!r.is("WBGN")) continue;  // passed over 4 bytes at a time
        r.blank();
        r.value(kind);
        point0 = GetPoint(r);
        firstAnchor = GetPoint(r);
        secondAnchor = GetPoint(r);
        r.value(firstLine);
        r.value(secondLine);
        point3 = GetPoint(r);
        point4 = GetPoint(r);
        r.value(foldCount);
        // Checked before the lists are read, so a damaged record stops here by exception. Zero and
        // negative counts pass, as UpdateParaLine builds no lines for them.
        if (foldCount > kMaxFoldCount) {
            std::string m = "pleat fold count " + std::to_string(foldCount) + " is out of range (damaged data)";
            is.throw_exception(m.c_str());
        }
        for (double* v : {&firstSpacing, &secondSpacing, &width1, &width2, &value3, &value4}) r.value(*v);
        ReadPairs(r, firstEnds, secondEnds);
        ReadPairs(r, firstResults, secondResults);
        splines.resize(r.count<int>(4));
        // Each spline reads itself in place; if one fails, the fields read so far stay changed.
        for (CSpline& s : splines)
            if (!s.LoadWY(is, version, name, withSeparators)) return false;
        r.value(inserted);
        r.value(insertionValue);
    }
}

}  // namespace qorb
