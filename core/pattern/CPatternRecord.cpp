// The pattern piece record: "BEGIN", tagged groups in any order, "ENDXP".
#include <cmath>
#include <string>

#include "core/pattern/CPattern.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

bool CPattern::Save(CStreamBaseO& os, C3DScene&) const { return Save(os); }

// Tags are five characters wide and followed by a blank, which is what the readers' TagReader with
// width 5 expects. Each list is written as its count and then its elements. Texts, marks, notches,
// arrows, pencil lines, wrinkles, selection, box and barycentric tables are not part of the
// record, so a pattern that is loaded keeps whatever it had there.
bool CPattern::Save(CStreamBaseO& os) const {
    os << "BEGIN" << "\n";
    os << "MSIDX " << m_MeshId << "\n";
    os << "BSPLN " << int(m_SplineVarray.size()) << "\n";
    for (const CSpline& s : m_SplineVarray) s.SaveV100(os);
    os << "BLINE " << int(m_LineArr.size()) << "\n";
    for (const CLineArray2D& l : m_LineArr) l.SaveV100(os);
    os << "SSPLN " << int(m_SeamBoundSpls.size()) << "\n";
    // The qualified call writes just the CSpline part of the element, so nothing that ExSpline
    // adds reaches the record.
    for (const ExSpline& s : m_SeamBoundSpls) s.CSpline::SaveV100(os);
    os << "SLINE " << int(m_SeamLines2D.size()) << "\n";
    for (const CLineArray2D& l : m_SeamLines2D) l.SaveV100(os);
    os << "ISSMB " << int(m_SplBoundFlags.size()) << "\n";
    // Each flag is followed by a blank, the last one too, so the line ends in a blank and a line
    // end. The text branch of LoadWY has to swallow both.
    for (bool f : m_SplBoundFlags) os << f << " ";
    os << "\n";
    os << "NUMLT " << m_LayoutNum << "\n";
    os << "ISLTD " << m_bLaidOut << "\n";
    // The mapping flag and the nine coordinates share one line: the last coordinate is followed by
    // the line end, the others by a blank.
    os << "LCTPT " << m_bLocMapped << " ";
    for (int i = 0; i < 3; ++i)
        os << m_LocPts[i].x << " " << m_LocPts[i].y << " " << m_LocPts[i].z << (i == 2 ? "\n" : " ");
    os << "LCTID " << m_LocFaceId << "\n";
    // The tag is padded to five characters, so two blanks stand before the count. The reader
    // compares with the padded form as well.
    os << "BTNH  " << int(m_ButtonHoles.size()) << "\n";
    for (const _ButtonHole& b : m_ButtonHoles) b.SaveV100(os);
    os << "ENDXP" << "\n";
    return true;
}

namespace {

// An element reader that gives up has met damage: the record fails with it.
void Need(TagReader& r, bool ok, const char* what) {
    if (!ok) {
        std::string m = std::string(what) + " after " + std::string(r.tag()) + " could not be read (damaged data)";
        r.stream().throw_exception(m.c_str());
    }
}

// The smallest element records: a spline or 2D line takes at least a few tags, a button hole more.
constexpr std::uint32_t kMinElementBytes = 8;

}  // namespace

// Reads tag by tag until ENDXP, so the order of the groups does not matter. Members are
// overwritten in place and nothing is reset first: a group absent from the record leaves its
// member as it was, and a failure part way leaves a mix of new and old values.
bool CPattern::LoadWY(CStreamBaseI& is, float version, CString name, bool binary) {
    TagReader r(is, binary, 5);
    try {
        while (r.next()) {
            if (r.is("BEGIN")) {
                r.end_line();
            } else if (r.is("MSIDX")) {
                r.blank();
                r.value(m_MeshId);
            } else if (r.is("NUMLT")) {
                r.blank();
                r.value(m_LayoutNum);
            } else if (r.is("LCTID")) {
                r.blank();
                r.value(m_LocFaceId);
                // -1 is the value of a fresh pattern and is accepted; anything lower fails the
                // record.
                if (m_LocFaceId < -1) is.throw_exception("reference face id below -1 (damaged data)");
            } else if (r.is("ISLTD")) {
                r.blank();
                r.value(m_bLaidOut);
            } else if (r.is("LCTPT")) {
                r.blank();
                r.value(m_bLocMapped);
                for (Pnt3& p : m_LocPts) {
                    r.value(p.x);
                    r.value(p.y);
                    r.value(p.z);
                }
                // Every point of the piece is re-placed from this triangle: one bad value spoils them all.
                for (const Pnt3& p : m_LocPts)
                    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                        is.throw_exception("reference triangle not finite (damaged data)");
            } else if (r.is("BSPLN")) {
                r.blank();
                // Resizing keeps elements that are already there, and the element reader then
                // reads over them.
                m_SplineVarray.resize(r.count<int>(kMinElementBytes));
                for (CSpline& s : m_SplineVarray) Need(r, s.LoadWY(is, version, name, binary), "a spline");
            } else if (r.is("SSPLN")) {
                r.blank();
                unsigned n = r.count<int>(kMinElementBytes);
                // Emptying the list first gives fresh elements. With a resize alone, what ExSpline
                // holds beyond its CSpline part could survive from an earlier load, because Save
                // does not write it.
                m_SeamBoundSpls.clear();
                m_SeamBoundSpls.resize(n);
                for (ExSpline& s : m_SeamBoundSpls) Need(r, s.LoadWY(is, version, name, binary), "a spline");
            } else if (r.is("BLINE") || r.is("SLINE")) {
                // Outline and seam lines have the same layout, so one branch serves both and the
                // tag picks the list to fill.
                cvector<CLineArray2D>& lines = r.is("BLINE") ? m_LineArr : m_SeamLines2D;
                r.blank();
                lines.resize(r.count<int>(kMinElementBytes));
                for (CLineArray2D& l : lines) Need(r, l.LoadWY(is, version, name, binary), "a 2D line");
            } else if (r.is("ISSMB")) {
                r.blank();
                unsigned n = r.count<int>(1);
                m_SplBoundFlags.resize(n);
                for (unsigned i = 0; i < n; ++i) m_SplBoundFlags[i] = r.value<bool>();
                if (binary) {
                    r.separator();
                } else {
                    // The blank after the last flag and the line end.
                    char c = 0;
                    // The bound of 2000 characters keeps a damaged record without a line end from
                    // being scanned to its end; a failed read stops the loop too.
                    for (int i = 0; i < 2000 && c != '\n'; ++i)
                        if (is.read(&c, 1) != 1) break;
                }
            } else if (r.is("BTNH ")) {
                r.blank();
                m_ButtonHoles.resize(r.count<int>(kMinElementBytes));
                for (_ButtonHole& b : m_ButtonHoles) Need(r, b.LoadWY(is, version, name, binary), "a button hole");
            } else if (r.is("ENDXP")) {
                // Taking the rest of the end tag's line leaves the stream at whatever follows the
                // record.
                r.end_line();
                return true;
            }
            // Any other five characters are passed over.
        }
    } catch (const IOException&) {
        return false;
    }
    // Cut short before its end tag: what was read stays, and the stream says the file is damaged.
    is.mark_damaged();
    return true;
}

// Works like LoadWY but reads in binary mode without a choice, hands its elements to their
// LoadV100 readers and knows fewer groups. Layout number, laid-out flag, reference triangle,
// reference face and button holes are not filled here and keep their values.
bool CPattern::LoadV100(CStreamBaseI& is, float version, CString name) {
    TagReader r(is, true, 5);
    try {
        while (r.next()) {
            if (r.is("BEGIN")) {
                r.end_line();
            } else if (r.is("MSIDX")) {
                r.blank();
                r.value(m_MeshId);
            } else if (r.is("BSPLN")) {
                r.blank();
                m_SplineVarray.resize(r.count<int>(kMinElementBytes));
                for (CSpline& s : m_SplineVarray) Need(r, s.LoadV100(is, version, name), "a spline");
            } else if (r.is("SSPLN")) {
                r.blank();
                unsigned n = r.count<int>(kMinElementBytes);
                // Fresh elements are needed here as well, since the qualified call below fills
                // just the CSpline part.
                m_SeamBoundSpls.clear();
                m_SeamBoundSpls.resize(n);
                for (ExSpline& s : m_SeamBoundSpls) Need(r, s.CSpline::LoadV100(is, version, name), "a spline");
            } else if (r.is("BLINE") || r.is("SLINE")) {
                cvector<CLineArray2D>& lines = r.is("BLINE") ? m_LineArr : m_SeamLines2D;
                r.blank();
                lines.resize(r.count<int>(kMinElementBytes));
                for (CLineArray2D& l : lines) Need(r, l.LoadV100(is, version, name), "a 2D line");
            } else if (r.is("ISSMB")) {
                r.blank();
                // Packed flags: one byte each, no separator between them.
                unsigned n = r.count<int>(1, 0);
                m_SplBoundFlags.resize(n);
                // The older form packs the flags without separators; one character follows the last.
                for (unsigned i = 0; i < n; ++i) {
                    // Starting from false gives the flag a defined value even if the read leaves
                    // it untouched.
                    bool f = false;
                    is >> f;
                    m_SplBoundFlags[i] = f;
                }
                r.separator();
            } else if (r.is("ENDXP")) {
                r.end_line();
                return true;
            }
        }
    } catch (const IOException&) {
        return false;
    }
    is.mark_damaged();
    return true;
}

}  // namespace qorb
