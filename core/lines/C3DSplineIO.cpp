// The surface spline's records: the design-file form (no tags of its own, separators after every
// value), the older save form and the template forms (no separators in binary mode).
#include "core/lines/C3DSpline.h"

#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

#include <cmath>
#include <string>

namespace qorb {

namespace {

void ReadInts(TagReader& r, cvector<int>& out) {
    std::uint32_t n = r.count<unsigned>(4);
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) r.value(out[i]);
}

// Three doubles, each followed by its separator in the design-file form.
void ReadXyz(TagReader& r, cvector<Pnt3>& out) {
    std::uint32_t n = r.count<unsigned>(24, 3);
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        r.value(out[i].x);
        r.value(out[i].y);
        r.value(out[i].z);
    }
}

// The point form of the older records: three numbers in text mode, 24 raw bytes in binary mode.
void ReadPoints(TagReader& r, cvector<Pnt3>& out) {
    std::uint32_t n = r.count<unsigned>(24, 3);
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) r.stream() >> out[i];
}

void PutXyz(CStreamBaseO& out, const cvector<Pnt3>& pts) {
    out << pts.size() << "\n";
    for (const Pnt3& p : pts) out << p.x << " " << p.y << " " << p.z << "\n";
}

// The older forms write values back to back. That is their binary form; in a text stream a blank
// keeps each value a token of its own.
class Packed {
public:
    explicit Packed(CStreamBaseO& out) : m_out(out), m_text(out.ascii()) {}
    template <class T>
    Packed& operator<<(const T& v) {
        m_out << v;
        if (m_text) m_out << " ";
        return *this;
    }
    Packed& tag(const char* t) {
        m_out << t;
        return *this;
    }
    // After a base spline record, whose last value has no delimiter of its own.
    void gap() {
        if (m_text) m_out << " ";
    }
    Packed& ints(const cvector<int>& v) {
        *this << v.size();
        for (int x : v) *this << x;
        return *this;
    }
    Packed& points(const cvector<Pnt3>& v) {
        *this << v.size();
        for (const Pnt3& p : v) *this << p;
        return *this;
    }

private:
    CStreamBaseO& m_out;
    bool m_text;
};

// Version tests of the early design files: v counts as reaching x when within 0.0005 of it or above.
bool Reaches(float v, double x) { return std::abs(double(v) - x) < 0.0005 || double(v) - x > 0.0005; }

}  // namespace

bool C3DSpline::SaveV100(CStreamBaseO& out) const {
    CSpline::SaveV100(out);
    out << m_CtrlFaces.size() << "\n";
    for (int f : m_CtrlFaces) out << f << " ";
    out << "\n";
    out << m_ClineIds.size() << "\n";
    for (int id : m_ClineIds) out << id << " ";
    out << "\n";
    out << m_nLayer << "\n" << "\n";
    out << m_nId << "\n" << "\n";
    PutXyz(out, m_CtrlBary);
    out << m_bDart << "\n";
    out << m_bCuttingPlane << "\n";
    out << m_nDivCount << "\n";
    PutXyz(out, m_DivPts);
    return true;
}

bool C3DSpline::LoadWY(CStreamBaseI& in, float version, CString fileName, bool withSeparators) {
    if (!CSpline::LoadWY(in, version, fileName, withSeparators)) return false;
    TagReader r(in, withSeparators);
    ReadInts(r, m_CtrlFaces);
    r.separator();  // the closing "\n" of each list and the second "\n" after layer and id
    ReadInts(r, m_ClineIds);
    m_clineIdPositions.Touch();
    r.separator();
    r.value(m_nLayer);
    r.separator();
    r.value(m_nId);
    r.separator();
    ReadXyz(r, m_CtrlBary);
    r.value(m_bDart);
    r.value(m_bCuttingPlane);
    if (version >= 3.0f) {
        const int divisions = r.value<int>();
        // Dividing makes divisions - 1 points: a damaged count must not size that list.
        if (divisions > kMaxDivCount) {
            std::string m = "spline division count " + std::to_string(divisions) + " is out of range (damaged data)";
            in.throw_exception(m.c_str());
        }
        m_nDivCount = divisions;
        ReadXyz(r, m_DivPts);
    }
    return true;
}

bool C3DSpline::LoadV100(CStreamBaseI& in, float version, CString fileName) {
    if (!CSpline::LoadV100(in, version, fileName)) return false;
    TagReader r(in, false);
    ReadInts(r, m_CtrlFaces);
    ReadInts(r, m_ClineIds);
    m_clineIdPositions.Touch();
    r.value(m_nLayer);
    // Compared in the precision the version is stored in, so that 1.012 itself has the id.
    if (version >= 1.012f) r.value(m_nId);
    if (Reaches(version, 1.002)) {
        ReadXyz(r, m_CtrlBary);
        r.value(m_bDart);
    }
    if (Reaches(version, 1.01)) r.value(m_bCuttingPlane);
    return true;
}

bool C3DSpline::Save(CStreamBaseO& out) const {
    CSpline::Save(out);
    Packed p(out);
    p.gap();
    p.ints(m_CtrlFaces).ints(m_ClineIds) << m_nLayer;
    p.points(m_CtrlBary) << m_bDart;
    return true;
}

bool C3DSpline::Load(CStreamBaseI& in) {
    if (!CSpline::Load(in)) return false;
    TagReader r(in, false);
    ReadInts(r, m_CtrlFaces);
    ReadInts(r, m_ClineIds);
    m_clineIdPositions.Touch();
    r.value(m_nLayer);
    ReadPoints(r, m_CtrlBary);
    r.value(m_bDart);
    return true;
}

bool C3DSpline::SaveSplTp(CStreamBaseO& out) const {
    Packed p(out);
    p.tag("SPLN");
    CSpline::Save(out);
    p.gap();
    p.tag("FACE").ints(m_CtrlFaces);
    p.tag("LNID").ints(m_ClineIds);
    p.tag("LYID") << m_nLayer;
    p.tag("CUVW").points(m_CtrlBary);
    p.tag("DTFG") << m_bDart;
    p.tag("PCUT") << m_bCuttingPlane;
    p.tag("ENDL");
    return true;
}

bool C3DSpline::LoadSplTp(CStreamBaseI& in) {
    TagReader r(in, false);
    while (r.next("ENDL")) {
        if (r.is("SPLN")) {
            if (!CSpline::Load(in)) return false;
        } else if (r.is("FACE")) {
            ReadInts(r, m_CtrlFaces);
        } else if (r.is("LNID")) {
            ReadInts(r, m_ClineIds);
            m_clineIdPositions.Touch();
        } else if (r.is("LYID")) {
            r.value(m_nLayer);
        } else if (r.is("CUVW")) {
            ReadPoints(r, m_CtrlBary);
        } else if (r.is("DTFG")) {
            r.value(m_bDart);
        } else if (r.is("PCUT")) {
            r.value(m_bCuttingPlane);
        } else if (r.is("ENDL")) {
            break;
        }
        // any other four bytes: passed over, the next four are the next tag
    }
    return true;
}

bool C3DSpline::LoadForTp_B(CStreamBaseI& in) {
    if (!CSpline::Load(in)) return false;
    TagReader r(in, false);
    ReadInts(r, m_CtrlFaces);
    ReadInts(r, m_ClineIds);
    m_clineIdPositions.Touch();
    r.value(m_nLayer);
    return true;
}

}  // namespace qorb
