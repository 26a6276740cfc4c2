// The direction arrow's record and its two written forms.
#include "core/lines/CGline.h"

#include <string>

#include "core/mesh/ZBaseMesh.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

void PutPoint(CStreamBaseO& os, const Pnt3& p) { os << p.x << " " << p.y << " " << p.z << "\n"; }

void PutIds(CStreamBaseO& os, const cvector<int>& v) {
    for (int x : v) os << x << " ";
}

Pnt3 GetPoint(TagReader& r) {
    Pnt3 p;
    r.value(p.x);
    r.value(p.y);
    r.value(p.z);
    return p;
}

int CheckedId(TagReader& r, int v) {
    if (v < -1) {
        std::string m = "id " + std::to_string(v) + " after " + std::string(r.tag()) + " (damaged data)";
        r.stream().throw_exception(m.c_str());
    }
    return v;
}

void ReadIds(TagReader& r, cvector<int>& out) {
    out.resize(r.count<int>(4));
    for (int& id : out) id = CheckedId(r, r.value<int>());
}

void ReadPoints(TagReader& r, cvector<Pnt3>& out) {
    out.resize(r.count<int>(24, 3));
    for (Pnt3& p : out) p = GetPoint(r);
}

// "FAR0".."FAR3" and the like: the index of the list, or -1.
int Indexed(const TagReader& r, const char* stem) {
    std::string_view t = r.tag();
    // The digit is looked at only after the stem has matched: "FAR2" gives 2, while "FAR7" gives
    // -1 and so ends as an unknown tag in Read.
    if (t.substr(0, 3) != stem || t[3] < '0' || t[3] > '3') return -1;
    return t[3] - '0';
}

bool IdsIn(const cvector<int>& ids, int size) {
    for (int id : ids)
        if (id < -1 || id >= size) return false;
    return true;
}

}  // namespace

// The constructor depends on this for the first values of the plain fields that have no
// initializer in the class, such as kind, branchLength and spareFlag, so a new field of that sort
// must be set here too. trunkMethod has its own initializer and is left alone: clearing an arrow
// built with method 0 keeps the 0.
void CGline::Clear() {
    for (int& f : endFaces) f = -1;
    branchLength = 10.0;
    for (int i = 0; i < 4; ++i) {
        partPts[i].clear();
        partFaces[i].clear();
    }
    seg2D.clear();
    boundVerts.clear();
    kind = kNone;
    headPlacement = 1;
    spareFlag = false;
    spareLineIds[0] = spareLineIds[1] = -1;
    spareFaceIds[0] = spareFaceIds[1] = -1;
    spareBary[0].Zero();
    spareBary[1].Zero();
}

// The blank after a tag is part of the form and has to agree with Read, which calls blank() for
// just the tags written with one. partEdges is left out, so edge ids do not survive a save and
// load.
bool CGline::SaveV100(CStreamBaseO& os) const {
    os << "ENDV ";
    for (const Pnt3& p : endPts) PutPoint(os, p);
    os << "ENDF ";
    for (int f : endFaces) os << f << " ";
    os << "LENG " << branchLength << "\n";
    os << "BARY ";
    PutPoint(os, endBary[0]);
    PutPoint(os, endBary[1]);
    for (int i = 0; i < 4; ++i) {
        os << ("FAR" + std::to_string(i)).c_str() << " " << partFaces[i].size() << "\n";
        PutIds(os, partFaces[i]);
    }
    for (int i = 0; i < 4; ++i) {
        os << ("VAR" + std::to_string(i)).c_str() << " " << partPts[i].size() << "\n";
        for (const Pnt3& p : partPts[i]) PutPoint(os, p);
    }
    for (int i = 0; i < 4; ++i) {
        os << ("BAR" + std::to_string(i)).c_str() << " " << partBary[i].size() << "\n";
        for (const Pnt3& p : partBary[i]) PutPoint(os, p);
    }
    os << "VT2D " << seg2D.size() << "\n";
    for (const Pnt3& p : seg2D) PutPoint(os, p);
    os << "BVID " << boundVerts.size() << "\n";
    PutIds(os, boundVerts);
    os << "TYPE " << kind << "\n";
    os << "CLID " << spareLineIds[0] << " " << spareLineIds[1] << "\n";
    os << "AFID " << spareFaceIds[0] << " " << spareFaceIds[1] << "\n";
    os << "AUVW ";
    for (const Pnt3& p : spareBary) os << p.x << " " << p.y << " " << p.z << " ";
    os << "FOMF " << spareFlag << "\n";
    os << "NORM ";
    PutPoint(os, planeNormal);
    // These two tags have no blank after them, and Read takes their values without calling
    // blank(). A blank added on one side only would put the reader out of step.
    os << "RDTP" << headPlacement << "\n";
    os << "DTPE" << trunkMethod << "\n";
    os << "AEND" << "\n";
    return true;
}

// Groups come in the order of SaveV100, but tags and values follow one another directly. "AEND"
// has no line end after it, which is why Load passes designForm as false: Read then leaves out
// end_line().
bool CGline::Save(CStreamBaseO& os) const {
    os << "ENDV";
    for (const Pnt3& p : endPts) os << p;
    os << "ENDF";
    for (int f : endFaces) os << f;
    os << "LENG" << branchLength;
    os << "BARY" << endBary[0] << endBary[1];
    for (int i = 0; i < 4; ++i) {
        os << ("FAR" + std::to_string(i)).c_str() << partFaces[i].size();
        for (int f : partFaces[i]) os << f;
    }
    for (int i = 0; i < 4; ++i) {
        os << ("VAR" + std::to_string(i)).c_str() << partPts[i].size();
        for (const Pnt3& p : partPts[i]) os << p;
    }
    for (int i = 0; i < 4; ++i) {
        os << ("BAR" + std::to_string(i)).c_str() << partBary[i].size();
        for (const Pnt3& p : partBary[i]) os << p;
    }
    os << "VT2D" << seg2D.size();
    for (const Pnt3& p : seg2D) os << p;
    os << "BVID" << boundVerts.size();
    for (int v : boundVerts) os << v;
    os << "TYPE" << kind;
    os << "CLID" << spareLineIds[0] << spareLineIds[1];
    os << "AFID" << spareFaceIds[0] << spareFaceIds[1];
    os << "AUVW" << spareBary[0] << spareBary[1];
    os << "FOMF" << spareFlag;
    os << "NORM" << planeNormal;
    os << "RDTP" << headPlacement << "DTPE" << trunkMethod << "AEND";
    return true;
}

// Shared by Read and LoadV100_single. partBary is not among these lists, so a "BAR" list absent
// from a record keeps what it held before.
void CGline::EmptyReadLists() {
    for (int i = 0; i < 4; ++i) {
        partPts[i].clear();
        partFaces[i].clear();
    }
    seg2D.clear();
    boundVerts.clear();
}

// The design form (designForm) takes the blank after most tags and the line end after "AEND"; the
// older form has neither. Without separators both read the values directly.
bool CGline::Read(CStreamBaseI& is, bool withSeparators, bool designForm) {
    EmptyReadLists();
    // A stream that is already used up holds no record: this fails before a tag is asked for and
    // marks the damage itself. The lists are empty by then.
    if (is.eof()) {
        is.mark_damaged();
        return false;
    }
    TagReader r(is, withSeparators && designForm);
    // Tags are taken in any order, and a repeated one overwrites its field. The loop returns only
    // at "AEND", at the end of the stream or at a tag it does not know.
    for (;;) {
        if (!r.next("AEND")) {
            // "AEND" as the last 4 bytes of the stream still ends a whole record.
            if (!r.is("AEND")) return false;
            // trunkMethod is not reset before reading, so the default of 1 applies only where
            // neither the record nor earlier use set it: an object that held 0 keeps 0 when "DTPE"
            // is absent.
            if (trunkMethod == -1) trunkMethod = 1;
            return true;
        }
        int i;
        if (r.is("RDTP")) {
            r.value(headPlacement);
        } else if (r.is("DTPE")) {
            r.value(trunkMethod);
        } else if (r.is("AEND")) {
            // Taking the line end as well leaves the stream at the start of whatever follows the
            // record.
            if (designForm) r.end_line();
            if (trunkMethod == -1) trunkMethod = 1;
            return true;
        } else if (r.is("ENDV")) {
            r.blank();
            for (Pnt3& p : endPts) p = GetPoint(r);
        } else if (r.is("ENDF")) {
            r.blank();
            for (int& f : endFaces) f = CheckedId(r, r.value<int>());
        } else if (r.is("LENG")) {
            r.blank();
            r.value(branchLength);
        } else if (r.is("BARY")) {
            r.blank();
            endBary[0] = GetPoint(r);
            endBary[1] = GetPoint(r);
        } else if ((i = Indexed(r, "FAR")) >= 0) {
            // i still holds the index found by the condition just tested; a -1 there sends the tag
            // on to the next branch.
            r.blank();
            ReadIds(r, partFaces[i]);
        } else if ((i = Indexed(r, "VAR")) >= 0) {
            r.blank();
            ReadPoints(r, partPts[i]);
        } else if ((i = Indexed(r, "BAR")) >= 0) {
            r.blank();
            ReadPoints(r, partBary[i]);
        } else if (r.is("VT2D")) {
            r.blank();
            ReadPoints(r, seg2D);
        } else if (r.is("BVID")) {
            r.blank();
            ReadIds(r, boundVerts);
        } else if (r.is("TYPE")) {
            r.blank();
            r.value(kind);
        } else if (r.is("CLID")) {
            r.blank();
            r.value(spareLineIds[0]);
            r.value(spareLineIds[1]);
        } else if (r.is("AFID")) {
            r.blank();
            r.value(spareFaceIds[0]);
            r.value(spareFaceIds[1]);
        } else if (r.is("AUVW")) {
            r.blank();
            spareBary[0] = GetPoint(r);
            spareBary[1] = GetPoint(r);
        } else if (r.is("FOMF")) {
            r.blank();
            r.value(spareFlag);
        } else if (r.is("NORM")) {
            r.blank();
            planeNormal = GetPoint(r);
        } else {
            return false;
        }
    }
}

bool CGline::LoadWY(CStreamBaseI& is, float version, CString, bool withSeparators) {
    // Refused before Read is entered, so in this case the lists are not emptied.
    if (version < 0) return false;
    return Read(is, withSeparators, true);
}

bool CGline::LoadV100(CStreamBaseI& is, float version, CString name) { return LoadWY(is, version, name, false); }

bool CGline::LoadV100_single(CStreamBaseI&, float version, CString) {
    if (version >= 0) EmptyReadLists();
    return false;
}

bool CGline::Load(CStreamBaseI& is) { return Read(is, false, false); }

// Part edges are checked too, although they are not saved, because the construction methods fill
// them. A newly constructed arrow passes for any mesh, as its end faces are -1 and its lists are
// empty.
bool CGline::CheckMeshIds(const ZBaseMesh& mesh) const {
    for (int f : endFaces)
        if (f < -1 || f >= mesh.GetFSize()) return false;
    for (int i = 0; i < 4; ++i)
        if (!IdsIn(partFaces[i], mesh.GetFSize()) || !IdsIn(partEdges[i], mesh.GetESize())) return false;
    return IdsIn(boundVerts, mesh.GetVSize());
}

}  // namespace qorb
