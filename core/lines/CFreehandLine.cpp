/*
 * Reads and writes a pencil line as tagged lists of points and ids, in a design form with blanks
 * and line ends and in an older form without them. The readers loop over tags, so the lists may
 * come in any order and a repeated tag replaces its list. They do not empty the lists first: a
 * list whose tag is missing keeps its earlier contents. While reading, ids are only held against
 * -1; whether they fit a mesh is a separate question for CheckMeshIds, which needs the mesh
 * itself.
 */
#include "core/lines/CFreehandLine.h"

#include <string>

#include "core/mesh/ZBaseMesh.h"
#include "qorb/Stream.h"
#include "qorb/TaggedRecord.h"

namespace qorb {

namespace {

void PutPoints(CStreamBaseO& os, const cvector<Pnt3>& v) {
    for (const Pnt3& p : v) os << p.x << " " << p.y << " " << p.z << "\n";
}

void PutIds(CStreamBaseO& os, const cvector<int>& v) {
    for (int x : v) os << x << " ";
}

// Ends a load at the first id below -1 and names the tag it followed, so the tag must still be the
// current one while ids are read. -2 raises; -1 and 0 pass.
int CheckedId(TagReader& r, int v) {
    if (v < -1) {
        std::string m = "id " + std::to_string(v) + " after " + std::string(r.tag()) + " (damaged data)";
        r.stream().throw_exception(m.c_str());
    }
    return v;
}

// Design form: count, then x y z per point (each value with its separator).
void ReadPoints(TagReader& r, cvector<Pnt3>& out) {
    std::uint32_t n = r.count<int>(24, 3);
    out.resize(n);
    for (Pnt3& p : out) {
        r.value(p.x);
        r.value(p.y);
        r.value(p.z);
    }
}

void ReadIds(TagReader& r, cvector<int>& out) {
    std::uint32_t n = r.count<int>(4);
    out.resize(n);
    for (int& id : out) id = CheckedId(r, r.value<int>());
}

// -1 stands for none.
bool IdsIn(const cvector<int>& ids, int size) {
    // With a size of 10, id 9 passes and id 10 fails; an empty list passes.
    for (int id : ids)
        if (id < -1 || id >= size) return false;
    return true;
}

}  // namespace

bool CFreehandLine::SaveV100(CStreamBaseO& os) const {
    os << "PS2D " << pts2D.size() << "\n";
    PutPoints(os, pts2D);
    os << "PS3D " << pts3D.size() << "\n";
    PutPoints(os, pts3D);
    os << "FCID " << faceIds.size() << "\n";
    PutIds(os, faceIds);
    os << "EGID " << edgeIds.size() << "\n";
    PutIds(os, edgeIds);
    os << "END!" << "\n";
    return true;
}

bool CFreehandLine::LoadWY(CStreamBaseI& is, float, CString, bool withSeparators) {
    TagReader r(is, withSeparators);
    for (;;) {
        if (!r.next("END!")) return true;  // the end of the stream ends the record
        if (r.is("PS2D") || r.is("PS3D")) {
            r.blank();
            // blank() leaves the current tag in place, so it can be asked again to pick the list.
            ReadPoints(r, r.is("PS2D") ? pts2D : pts3D);
        } else if (r.is("FCID") || r.is("EGID")) {
            r.blank();
            ReadIds(r, r.is("FCID") ? faceIds : edgeIds);
        } else if (r.is("END!")) {
            r.end_line();
            return true;
        } else {
            return false;
        }
    }
}

bool CFreehandLine::LoadV100(CStreamBaseI& is, float version, CString name) {
    return LoadWY(is, version, name, false);
}

bool CFreehandLine::LoadV100_single(CStreamBaseI&, float, CString) { return true; }

bool CFreehandLine::Save(CStreamBaseO& os) const {
    os << "PS2D" << pts2D.size();
    for (const Pnt3& p : pts2D) os << p;
    os << "PS3D" << pts3D.size();
    for (const Pnt3& p : pts3D) os << p;
    os << "FCID" << faceIds.size();
    for (int f : faceIds) os << f;
    os << "EGID" << edgeIds.size();
    for (int e : edgeIds) os << e;
    os << "END!";
    return true;
}

bool CFreehandLine::Load(CStreamBaseI& is) {
    TagReader r(is, false);
    auto points = [&](cvector<Pnt3>& out) {
        out.resize(r.count<int>(24));
        for (Pnt3& p : out) r.value(p);
    };
    for (;;) {
        if (!r.next("END!")) return true;
        if (r.is("PS2D")) {
            points(pts2D);
        } else if (r.is("PS3D")) {
            points(pts3D);
        } else if (r.is("FCID") || r.is("EGID")) {
            ReadIds(r, r.is("FCID") ? faceIds : edgeIds);
        } else {
            // Save puts no line end after "END!", so none is taken here. An unknown tag arrives
            // here too and gives false.
            return r.is("END!");
        }
    }
}

bool CFreehandLine::CheckMeshIds(const ZBaseMesh& mesh) const {
    return IdsIn(faceIds, mesh.GetFSize()) && IdsIn(edgeIds, mesh.GetESize());
}

}  // namespace qorb
