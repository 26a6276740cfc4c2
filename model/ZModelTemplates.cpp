// Cut-line templates of the model: the cut lines and surface splines as face paths with barycentric
// coordinates and back, the check of the pieces before a template is made, and the texture
// coordinates of all pieces merged into one mesh.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/ZModel.h"

namespace qorb {

namespace {

bool ValidFace(const ZBaseMesh& mesh, int f) { return f >= 0 && f < mesh.GetFSize(); }

Pnt3 Bary(const ZBaseMesh& mesh, const Pnt3& p, int f) {
    double w[3] = {0, 0, 0};
    if (ValidFace(mesh, f)) mesh.Get3DBaryInfo(p, f, w[0], w[1], w[2]);
    return Pnt3(w[0], w[1], w[2]);
}

// Whether each face of the path shares an edge with the next (a face followed by itself counts).
bool FacesConnected(const ZBaseMesh& mesh, const cvector<int>& faces) {
    for (int i = 0; i + 1 < int(faces.size()); ++i) {
        if (faces[i] == faces[i + 1]) continue;
        if (!ValidFace(mesh, faces[i]) || !ValidFace(mesh, faces[i + 1])) return false;
        if (mesh.GetSharedEdgeOf2Faces(faces[i], faces[i + 1]) < 0) return false;
    }
    return true;
}

// A crossing of line at its end point on its end face with the line fatherId, unless one is there.
void AddEndCrossing(C3DLine& line, int fatherId) {
    const int n = int(std::min({line.interp.size(), line.interClineIds.size(), line.interpInFIds.size()}));
    for (int i = 0; i < n; ++i)
        if (line.interClineIds[i] == fatherId && line.interpInFIds[i] == line.cf[1] &&
            (line.interp[i] - line.cpt[1]).SquareMagnitude() < 1e-8)
            return;
    line.AddInterPt(line.cpt[1]);
    line.SetInterClineId(fatherId);
    line.Setinterpinfid(line.cf[1]);
}

bool HasCrossings(const C3DLine& l) { return !l.interp.empty() || !l.interClineIds.empty(); }

// Keeps the ends; what lay between them (and where it sat on the old mesh) goes.
void EmptyPath(C3DLine& l) {
    l.ipts.clear();
    l.ifs.clear();
    l.edges.clear();
    l.iptBary.clear();
    l.interpBary.clear();
    l.baryCenterCoors.clear();
    l.cptBary[0] = l.cptBary[1] = Pnt3();
}

void TakeInnerPath(C3DLine& to, const C3DLine& from) {
    to.ipts = from.ipts;
    to.ifs = from.ifs;
    to.edges = from.edges;
}

}  // namespace

bool ZModel::GetNewCutlinesForGxTemplate(CSeamLine& net) {
    net = CSeamLine();
    for (const C3DLine& line : m_CutLine.clines) {
        if (line.type == C3DLine::kCentral || line.type == C3DLine::kBaseFeature) continue;
        for (const _SubClineInfo& seg : line.subClines) {
            C3DLine l;
            l.cpt[0] = seg.cpt[0], l.cpt[1] = seg.cpt[1];
            l.cf[0] = seg.cf[0], l.cf[1] = seg.cf[1];
            l.ipts = seg.ipts;
            l.ifs = seg.ifs;
            l.edges = seg.edges;
            l.layer = seg.layer;
            l.type = seg.type;
            l.sourceType = seg.sourceType;
            l.fatherId = seg.fatherId;
            l.id = seg.id;
            const int father = m_CutLine.GetClineIdBySplId(seg.fatherId);
            if (father >= 0) l.norm = m_CutLine.GetCLine(unsigned(father)).norm;
            net.AddCLine(l);
        }
    }
    net.MakeLineLinks(true, false);
    net.RefineLinks();
    return true;
}

bool ZModel::EncodeGxTemplate(CGxTemplate& t) {
    CSeamLine net;
    GetNewCutlinesForGxTemplate(net);
    const int n = int(net.GetCLineSize());
    cvector<CPtnLineInfo> records(static_cast<unsigned>(n));
    auto links = [&](int end, int i) {
        cvector<int> out;
        if (end < 2 && i < int(net.cptLinks[end].size()))
            for (int k = 0; k < net.GetOneCLineLinkedCLinesCount(end, i); ++k)
                out.push_back(net.GetOneCLineLinkedCLineIdx(end, i, k));
        return out;
    };
    for (int i = 0; i < n; ++i) {
        const C3DLine& l = net.GetCLine(unsigned(i));
        CPtnLineInfo& r = records[i];
        r.m_StartLinks = links(0, i);
        r.m_EndLinks = links(1, i);
        r.m_Layer = l.layer;
        r.m_OttyValue = l.sourceType;
        r.m_Id = l.id;
        r.m_FatherId = l.fatherId;
        r.m_Type = l.type;
        const C3DLine* father = m_CutLine.GetCLineById(l.fatherId);
        if (father && father->symLine) r.m_Flags |= CPtnLineInfo::kSymmetricFather;
        r.m_Normal = l.norm;
        auto add = [&](const Pnt3& p, int f) {
            r.m_Points.push_back(p);
            r.m_FaceIds.push_back(f);
            r.m_Barys.push_back(Bary(m_Model, p, f));
        };
        add(l.cpt[0], l.cf[0]);
        for (int k = 0; k < int(l.ifs.size()) && k < int(l.ipts.size()); ++k) add(l.ipts[k], l.ifs[k]);
        if (l.ipts.size() > 0) add(l.ipts.back(), l.cf[1]);
        add(l.cpt[1], l.cf[1]);
    }
    cvector<CGxSpRecord> splines(static_cast<unsigned>(m_FitSplines.size()));
    for (int k = 0; k < int(m_FitSplines.size()); ++k) {
        const C3DSpline& s = m_FitSplines[k];
        for (int j = 0; j < s.GetCLineSize(); ++j) splines[k].m_LineIds.push_back(s.GetCLineId(j));
        splines[k].m_Mode = s.GetMode();
        if (s.IsCuttingPlaneMethod()) splines[k].m_Flags |= CGxSpRecord::kCuttingPlane;
    }
    t.m_Lines = std::move(records);
    t.m_Splines = std::move(splines);
    return true;
}

bool ZModel::DecodeGxTemplateOneCutline(CPtnLineInfo& r, C3DLine& line, CNewCline& seg) {
    const int k = int(std::min(r.m_FaceIds.size(), r.m_Barys.size()));
    // The encoding always gives the start and the end entry; a record without them names no path.
    if (k < 2) return false;
    for (int i = 0; i < k; ++i)
        if (!ValidFace(m_Model, r.m_FaceIds[i])) return false;
    line.layer = seg.layer = r.m_Layer;
    line.sourceType = seg.sourceType = r.m_OttyValue;
    line.type = seg.type = r.m_Type;
    line.id = seg.fatherId = r.m_FatherId;
    seg.id = r.m_Id;
    line.norm = r.m_Normal;
    if (r.m_Flags & CPtnLineInfo::kSymmetricFather) line.symLine = true;
    line.cf[0] = seg.cf[0] = r.m_FaceIds[0];
    line.cpt[0] = seg.cpt[0] = m_Model.GetVertexBy3DBaryInfo(r.m_FaceIds[0], r.m_Barys[0]);
    line.cf[1] = seg.cf[1] = r.m_FaceIds[k - 1];
    line.cpt[1] = seg.cpt[1] = m_Model.GetVertexBy3DBaryInfo(r.m_FaceIds[k - 1], r.m_Barys[k - 1]);
    for (int i = 1; i <= k - 2; ++i) {
        const int e = m_Model.GetSharedEdgeOf2Faces(r.m_FaceIds[i - 1], r.m_FaceIds[i]);
        if (e < 0) return false;
        line.Setedges(e);
        line.SetOneIF(r.m_FaceIds[i]);
        line.SetOneIPt(m_Model.GetVertexBy3DBaryInfo(r.m_FaceIds[i], r.m_Barys[i]));
    }
    if (line.ifs.size() > 0) line.ifs.pop_back();
    seg.ifs = line.ifs;
    seg.ipts = line.ipts;
    seg.edges = line.edges;
    line.subClines.push_back(seg);
    return true;
}

bool ZModel::DecodeGxTemplateOfCutlines(CGxTemplate& t) {
    // Built aside: a template that cannot be laid on this mesh leaves the lines and splines as they were.
    CSeamLine net = m_CutLine;
    net.Clear();
    const int n = int(t.m_Lines.size());
    cvector<bool> taken(static_cast<unsigned>(n), false);
    auto fatherOf = [&](int idx) { return idx >= 0 && idx < n ? t.m_Lines[idx].m_FatherId : INT32_MIN; };
    // Crossings at the end of line from the end links of record r, when they name a record of the
    // line's own father (not taken yet when onlyOpen).
    auto endCrossings = [&](C3DLine& line, const CPtnLineInfo& r, bool onlyOpen) {
        bool own = false;
        for (int j : r.m_EndLinks)
            if (fatherOf(j) == line.id && (!onlyOpen || (j >= 0 && j < n && !taken[j]))) own = true;
        if (!own) return;
        for (int j : r.m_EndLinks) {
            const int f = fatherOf(j);
            if (f != INT32_MIN && f != line.id) AddEndCrossing(line, f);
        }
    };
    int largest = -1;
    for (int i = 0; i < n; ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        CPtnLineInfo& R = t.m_Lines[i];
        largest = std::max(largest, R.m_FatherId);
        C3DLine L;
        CNewCline S;
        if (!DecodeGxTemplateOneCutline(R, L, S)) return false;
        endCrossings(L, R, false);
        int j = i + 1;
        for (; j < n && t.m_Lines[j].m_FatherId == R.m_FatherId; ++j) {
            taken[j] = true;
            C3DLine part;
            CNewCline seg;
            if (!DecodeGxTemplateOneCutline(t.m_Lines[j], part, seg)) return false;
            endCrossings(L, t.m_Lines[j], true);
            L.Merge2Clines(part, true, true);
            L.subClines.push_back(seg);
        }
        i = j - 1;
        net.AddCLine(L);
    }
    net.SetMaxId(largest + 1);

    cvector<C3DSpline> splines;
    for (int k = 0; k < int(t.m_Splines.size()); ++k) {
        const CGxSpRecord& r = t.m_Splines[k];
        C3DSpline s;
        s.SetID(k);
        s.SetClineIdOf3DSpline(r.m_LineIds);
        s.ChangeMode(r.m_Mode);
        if (r.m_Flags & CGxSpRecord::kCuttingPlane) s.SetCuttingPlaneMethod();
        const C3DLine* last = nullptr;
        for (int id : r.m_LineIds) {
            const int idx = net.GetClineIdBySplId(id);
            if (idx < 0) return false;
            last = &net.GetCLine(unsigned(idx));
            s.AddCtrlPt(last->cpt[0]);
            s.m_CtrlFaces.push_back(last->cf[0]);
            s.SetLayerIndex(last->layer);
            if (last->type == C3DLine::kDart) s.SetDartFlag(true);
        }
        if (r.m_Mode < 4 && last) {
            s.AddCtrlPt(last->cpt[1]);
            s.m_CtrlFaces.push_back(last->cf[1]);
        }
        splines.push_back(s);
    }
    m_CutLine = std::move(net);
    m_FitSplines = std::move(splines);
    CreateNewCline();
    return true;
}

void ZModel::RecreateLinesForTemplate(cvector<bool>& flags) {
    const int layer = m_CurLayerId;
    flags = cvector<bool>(m_CutLine.GetCLineSize(), false);
    CSeamLine copy = m_CutLine;

    // Spline lines: sampled again along their spline on the current mesh.
    for (C3DSpline& s : m_FitSplines) {
        if (s.GetLayerIndex() != layer || s.IsCuttingPlaneMethod()) continue;
        struct Emptied {
            int place;  // in the spline's line list, which is also the order of its generated lines
            unsigned index;
            C3DLine before;
        };
        std::vector<Emptied> emptied;
        for (int j = 0; j < s.GetCLineSize(); ++j) {
            const int idx = copy.GetClineIdBySplId(s.GetCLineId(j));
            if (idx < 0) continue;
            C3DLine& l = copy.GetCLine(unsigned(idx));
            if (HasCrossings(l)) continue;
            emptied.push_back({j, unsigned(idx), l});
            EmptyPath(l);
            l.layer = -1;  // out of the way of its own replacement's crossing search
        }
        if (emptied.empty()) continue;
        const int n = s.GetCtrlPtCount();
        cvector<C3DLine> fresh;
        const bool made = s.CreateCtrlFacesAndCtrlPtsOf3DSplClines(m_Model, 0, s.GetMode() < 4 ? n - 1 : 0) &&
                          s.GenerateClinesByCtrlPtsAndCtrlFaces2(m_Model, copy, fresh, s.IsDartSpl());
        for (const Emptied& e : emptied) {
            C3DLine& l = copy.GetCLine(e.index);
            bool replaced = false;
            if (made && e.place < int(fresh.size())) {
                C3DLine& g = fresh[e.place];
                g.id = copy.GetNewId();
                copy.ComputeInterPointsWith(g, &m_Model, true);
                if (HasCrossings(g)) {
                    copy.DeleteInterInfo(g.id);
                } else {
                    l.cpt[0] = g.cpt[0], l.cf[0] = g.cf[0];
                    l.cpt[1] = g.cpt[1], l.cf[1] = g.cf[1];
                    TakeInnerPath(l, g);
                    replaced = true;
                }
            }
            // A line that cannot be laid again keeps the path it had rather than none.
            if (!replaced) l = e.before;
            l.layer = layer;
        }
    }
    m_CutLine = std::move(copy);

    // Straight cutting lines and cut-line darts: cut again in the plane through their ends.
    for (unsigned i = 0; i < m_CutLine.GetCLineSize(); ++i) {
        const C3DLine old = m_CutLine.GetCLine(i);
        if (old.layer != layer || HasCrossings(old) || !(old.IsCuttingLine() || old.IsClineDart())) continue;
        const Pnt3 N = old.norm;
        if (!(N.GetLength() > 0.01)) continue;
        const Pnt3 d = old.cpt[0] - old.cpt[1];
        const Pnt3 a = d.Cross(N);
        if (a.SquareMagnitude() < 1e-8) continue;
        const Pnt3 along = a.Normalize();  // in the plane, across the chord
        const Pnt3 plane = along.Cross(d).Normalize();
        // Emptied, the old path neither meets the new cut nor counts as the same line.
        EmptyPath(m_CutLine.GetCLine(i));
        int endFace = old.cf[1];
        Pnt3 endPt = old.cpt[1];
        bool exists = false;
        const unsigned count = m_CutLine.GetCLineSize();
        // A view direction across the plane's normal makes the cut lie in exactly that plane.
        const bool made = m_CutLine.CreateStraightLine(along, &m_Model, old.cf[0], old.cpt[0], endFace, endPt,
                                                       old.cpt[1], plane, old.type, layer, exists);
        bool replaced = false;
        if (made && m_CutLine.GetCLineSize() == count + 1) {
            const C3DLine& cut = m_CutLine.GetCLine(count);
            // A cut that left the mesh before the old end would no longer join the line's neighbours.
            if (!HasCrossings(cut) && cut.cf[1] == old.cf[1]) {
                C3DLine& l = m_CutLine.GetCLine(i);
                TakeInnerPath(l, cut);
                l.layer = layer;
                replaced = true;
            }
            m_CutLine.DeleteCLine(count);  // its id leaves the other lines' crossings with it
        }
        if (!replaced) {
            m_CutLine.GetCLine(i) = old;
            m_CutLine.MarkLineIdsChanged();
        }
    }
}

int ZModel::CheckUnwrappedMeshValForTpl(cvector<int>& states) const {
    states.clear();
    std::unordered_set<int> ids;
    for (const C3DLine& l : m_CutLine.clines) ids.insert(l.id);
    if (m_UnwrappedMeshes.size() <= 1) return 1;
    int result = 1;
    for (int i = 0; i + 1 < int(m_UnwrappedMeshes.size()); ++i) {
        const CToyMesh* p = m_UnwrappedMeshes[i];
        int state = 1;
        if (!p || p->m_Ori3DCline.GetCLineSize() == 0) {
            state = 2;
        } else {
            for (const C3DLine& l : p->m_Ori3DCline.clines) {
                cvector<int> path;
                path.push_back(l.cf[0]);
                for (int f : l.ifs) path.push_back(f);
                path.push_back(l.cf[1]);
                if (!FacesConnected(m_Model, path)) state = 2;
            }
            if (state == 1)
                for (const C3DLine& l : p->m_3DCline.clines)
                    if (!ids.count(l.fatherId)) state = 0;
        }
        states.push_back(state);
        if (state != 1) result = state;
    }
    return result;
}

bool ZModel::MergeUnwrappedMeshUV(CToyMesh& out, double size) {
    if (m_UnwrappedMeshes.size() < 2) return false;
    out.clear();
    double offset = 0;
    for (const CToyMesh* src : m_UnwrappedMeshes) {
        if (!src || src->GetVSize() == 0) continue;
        CToyMesh copy = *src;
        if (!m_bTexLengthCalculated) CalTextureLength(size);
        if (!copy.m_bHasTexCoord) copy.CalculateVertST(m_TexLength);
        double lo = 1000000, hi = -1000000, mean = 0;
        for (const ZVert& v : copy.m_vertices) {
            lo = std::min(lo, v.UV().x), hi = std::max(hi, v.UV().x);
            mean += v.UV().y;
        }
        mean /= copy.GetVSize();
        for (ZVert& v : copy.m_vertices) v.UV() = Pnt2(v.UV().x + offset, v.UV().y - mean);
        offset += (hi - lo) + 0.1;
        out.AddMesh(copy);
    }
    return true;
}

}  // namespace qorb
