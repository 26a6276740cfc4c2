#include "core/piece/Annotations.h"

#include <cmath>

#include "core/mesh/ZBaseMesh.h"
#include "core/piece/RecordIO.h"

namespace qorb {

using namespace piecerec;

// ---------------------------------------------------------------------------------------------------
// Mark

void CMarkPoint::RepairOlderMark() {
    if (kind != 1) return;
    const Pnt3& b = ctrlBary[7];
    if (std::fabs(b.x + b.y + b.z - 1.0) > 0.1) {
        ctrlPts[7] = ctrlPts[4];
        ctrlPts[5] = ctrlPts[2];
        ctrlBary[7] = ctrlBary[4];
        ctrlBary[5] = ctrlBary[2];
    }
}

bool CMarkPoint::SaveV100(CStreamBaseO& os) const {
    os << "TYPE " << kind << "\n";
    os << "SIZE " << size << "\n";
    os << "CTLP ";
    for (const Pnt3& p : ctrlPts) PutPoint(os, p);
    os << "CBAR ";
    for (const Pnt3& p : ctrlBary) PutPoint(os, p);
    os << "FCID " << face << "\n";
    os << "BARY ";
    PutPoint(os, bary);
    os << "BSPT ";
    PutPoint(os, basePt2D);
    os << "FG2D " << show2D << "\n";
    os << "FG3D " << show3D << "\n";
    os << "EEND" << "\n";
    return true;
}

bool CMarkPoint::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    TagReader r(is, withSeparators);
    for (;;) {
        if (!r.next("EEND")) {
            // "EEND" as the last 4 bytes still ends a whole record.
            if (!r.is("EEND")) return false;
            RepairOlderMark();
            return true;
        }
        if (r.is("EEND")) {
            RepairOlderMark();
            r.end_line();
            return true;
        }
        static const char* const kTags[] = {"TYPE", "SIZE", "CTLP", "CBAR", "FCID", "BARY", "BSPT", "FG2D", "FG3D"};
        bool known = false;
        for (const char* t : kTags) known = known || r.is(t);
        if (!known) return false;
        r.blank();
        if (r.is("TYPE")) {
            r.value(kind);
        } else if (r.is("SIZE")) {
            r.value(size);
        } else if (r.is("CTLP")) {
            for (Pnt3& p : ctrlPts) p = GetPoint(r);
        } else if (r.is("CBAR")) {
            for (Pnt3& p : ctrlBary) p = GetPoint(r);
        } else if (r.is("FCID")) {
            face = CheckedId(r, r.value<int>());
        } else if (r.is("BARY")) {
            bary = GetPoint(r);
        } else if (r.is("BSPT")) {
            basePt2D = GetPoint(r);
        } else if (r.is("FG2D")) {
            r.value(show2D);
        } else {
            r.value(show3D);
        }
    }
}

bool CMarkPoint::Save(CStreamBaseO& os) const {
    os << "TYPE" << kind << "SIZE" << size << "CTLP";
    for (const Pnt3& p : ctrlPts) os << p;
    os << "CBAR";
    for (const Pnt3& p : ctrlBary) os << p;
    os << "FCID" << face << "BARY" << bary << "FG2D" << show2D << "FG3D" << show3D << "EEND";
    return true;
}

bool CMarkPoint::Load(CStreamBaseI& is) {
    if (is.eof()) return false;
    TagReader r(is, false);
    for (;;) {
        bool more = r.next("EEND");
        if (r.is("EEND")) {
            RepairOlderMark();
            return true;
        }
        if (!more) return false;
        if (r.is("TYPE")) {
            r.value(kind);
        } else if (r.is("SIZE")) {
            r.value(size);
        } else if (r.is("CTLP")) {
            for (Pnt3& p : ctrlPts) r.value(p);
        } else if (r.is("CBAR")) {
            for (Pnt3& p : ctrlBary) r.value(p);
        } else if (r.is("FCID")) {
            face = CheckedId(r, r.value<int>());
        } else if (r.is("BARY")) {
            r.value(bary);
        } else if (r.is("FG2D")) {
            r.value(show2D);
        } else if (r.is("FG3D")) {
            r.value(show3D);
        } else {
            return false;
        }
    }
}

bool CMarkPoint::CheckMeshIds(const ZBaseMesh& mesh) const { return face >= -1 && face < mesh.GetFSize(); }

// ---------------------------------------------------------------------------------------------------
// 2D notch

bool CNotch2D::SaveV100(CStreamBaseO& os) const {
    os << "2DNH " << shape << " " << length << " " << lineIndex << " " << lineParam << " " << firstId << " "
       << secondId << " ";
    for (const Pnt3& p : pts) PutPoint(os, p);
    os << "ENDN" << "\n";
    return true;
}

bool CNotch2D::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    TagReader r(is, withSeparators);
    while (r.next("ENDN")) {
        if (r.is("2DNH")) {
            r.blank();
            r.value(shape);
            r.value(length);
            lineIndex = CheckedId(r, r.value<int>());
            r.value(lineParam);
            r.value(firstId);
            r.value(secondId);
            for (Pnt3& p : pts) p = GetPoint(r);
        } else if (r.is("ENDN")) {
            r.end_line();
            break;
        }
        // any other 4 bytes: the next 4 are the next tag
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Button holes

bool _ButtonHole::SaveV100(CStreamBaseO& os) const {
    os << "HOLE " << kind << " ";
    PutPoint(os, step);
    PutPoint(os, position);
    os << holeLength << " " << holeOffset << " " << value3 << " " << value4 << " " << holeWidth << " " << value6
       << " " << count << " " << value7 << " " << angle << "\n";
    os << "END!" << "\n";
    return true;
}

bool _ButtonHole::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    TagReader r(is, withSeparators);
    while (r.next("END!")) {
        if (r.is("HOLE")) {
            r.separator();  // the blank after the tag, one byte like a raw read
            r.value(kind);
            step = GetPoint(r);
            position = GetPoint(r);
            r.value(holeLength);
            r.value(holeOffset);
            r.value(value3);
            r.value(value4);
            r.value(holeWidth);
            r.value(value6);
            r.value(count);
            r.value(value7);
            r.value(angle);
        } else if (r.is("END!")) {
            r.end_line();
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// 3D notch

bool CNotch3D::SaveV100(CStreamBaseO& os) const {
    os << "FIDS " << faces[0] << " " << faces[1] << " " << faces[2] << "\n";
    os << "UVWS ";
    for (const Pnt3& p : uvw) PutPoint(os, p);
    os << "BARY ";
    for (const Pnt3& p : bary) PutPoint(os, p);
    os << "VT2D ";
    for (const Pnt3& p : pts2D) PutPoint(os, p);
    os << "CLID " << clineId << "\n";
    os << "ID2D " << id2D << "\n";
    os << "RATO " << ratio << "\n";
    os << "MKID " << markId << "\n";
    os << "GPID " << groupId << "\n";
    os << "TYPE " << shape << "\n";
    os << "LINE " << int(lines.size()) << "\n";
    for (const C3DLine& l : lines) l.SaveV100(os);
    os << "END!" << "\n";
    return true;
}

bool CNotch3D::Save(CStreamBaseO& os) const {
    os << "FIDS" << faces[0] << faces[1] << faces[2];
    os << "UVWS" << uvw[0] << uvw[1] << uvw[2];
    os << "BARY" << bary[0] << bary[1] << bary[2];
    os << "VT2D" << pts2D[0] << pts2D[1] << pts2D[2];
    os << "CLID" << clineId << "ID2D" << id2D << "RATO" << ratio << "MKID" << markId << "TYPE" << shape;
    os << "LINE" << int(lines.size());
    for (const C3DLine& l : lines) l.Save(os);
    os << "END!";
    return true;
}

// form 0: design form with the flag's separators; 1: design form read directly (LoadV100); 2: older.
bool CNotch3D::Read(CStreamBaseI& is, float version, CString name, bool withSeparators, int form) {
    TagReader r(is, form == 0 && withSeparators);
    auto point3 = [&](Pnt3* p) {
        for (int i = 0; i < 3; ++i) {
            if (form == 2)
                r.value(p[i]);
            else
                p[i] = GetPoint(r);
        }
    };
    for (;;) {
        bool more = r.next("END!");
        if (r.is("END!")) {
            if (more && form != 2) r.end_line();
            return true;
        }
        if (!more) return true;
        if (r.is("FIDS")) {
            r.blank();
            for (int& f : faces) f = CheckedId(r, r.value<int>());
        } else if (r.is("UVWS")) {
            r.blank();
            point3(uvw);
        } else if (r.is("BARY")) {
            r.blank();
            point3(bary);
        } else if (r.is("VT2D")) {
            r.blank();
            point3(pts2D);
        } else if (r.is("CLID")) {
            r.blank();
            r.value(clineId);
        } else if (r.is("ID2D")) {
            r.blank();
            r.value(id2D);
        } else if (r.is("RATO")) {
            r.blank();
            r.value(ratio);
        } else if (r.is("MKID")) {
            r.blank();
            r.value(markId);
        } else if (r.is("GPID")) {
            r.blank();
            r.value(groupId);
        } else if (r.is("TYPE")) {
            r.blank();
            r.value(shape);
        } else if (r.is("LINE")) {
            r.blank();
            lines.resize(r.count<int>(4));
            for (C3DLine& l : lines) {
                if (form == 0)
                    l.LoadWY(is, version, name, withSeparators);
                else if (form == 1)
                    l.LoadV100(is, version, name);
                else
                    l.Load(is);
            }
        }
        // any other 4 bytes: the next 4 are the next tag
    }
}

bool CNotch3D::LoadWY(CStreamBaseI& is, float version, CString name, bool withSeparators) {
    return Read(is, version, name, withSeparators, 0);
}

bool CNotch3D::LoadV100(CStreamBaseI& is, float version, CString name) { return Read(is, version, name, false, 1); }

bool CNotch3D::Load(CStreamBaseI& is) { return Read(is, 0.0f, CString(), false, 2); }

bool CNotch3D::CheckMeshIds(const ZBaseMesh& mesh) const {
    for (int f : faces)
        if (f < -1 || f >= mesh.GetFSize()) return false;
    for (const C3DLine& l : lines)
        if (!l.CheckMeshIds(mesh)) return false;
    return true;
}

}  // namespace qorb

namespace qorb {

void _ButtonHole::FirstHolePoints(Pnt3 P[6]) const {
    const Pnt3& C = position;
    const double len = holeLength, off = holeOffset, half = holeWidth / 2.0;
    P[0] = Pnt3(C.x - off, C.y, C.z);
    P[1] = Pnt3(C.x + len - off, C.y, C.z);
    P[2] = Pnt3(C.x - off, C.y + half, C.z);
    P[3] = Pnt3(C.x - off, C.y - half, C.z);
    P[4] = Pnt3(C.x + len - off, C.y + half, C.z);
    P[5] = Pnt3(C.x + len - off, C.y - half, C.z);
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (int k = 0; k < 6; ++k) {
        const double x = P[k].x - C.x, y = P[k].y - C.y;
        P[k] = Pnt3(C.x + c * x - s * y, C.y + s * x + c * y, C.z);
    }
}

}  // namespace qorb
