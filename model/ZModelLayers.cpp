// Layers and the selection that follows them, the pattern pieces and their row, the layout sheet, the
// extents of the model and of pieces, the texture scale and the curvature of the model.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/ZModel.h"

namespace qorb {

namespace {

// The name a layer gets when nothing names it ("瞾E%d" is what the files of this system carry).
String DefaultLayerName(int i) {
    // The number is the layer's zero-based index, as AddLayer passes it: a fourth layer gets the
    // number 3.
    char buf[32];
    std::snprintf(buf, sizeof buf, "瞾E%d", i);
    return String(buf);
}

}  // namespace

// ---- layers ----

void ZModel::SetIsLayerShowArray(const cvector<bool>* show) {
    // A null list changes nothing. Otherwise the flags are replaced whole, and the length of the
    // new list becomes the range that the show and hide calls accept. The selection is filtered
    // again because visibility may have changed.
    if (!show) return;
    m_LayerShow = *show;
    ModifyPickFlagOfHiddenLayer();
}

bool ZModel::IsLayerShow(int layer) const {
    // Id -1 is the feature line, which has its own flag outside the list. Other ids without an
    // entry read as hidden.
    if (layer == -1) return m_bShowFeatureLine;
    if (layer < -1 || layer >= int(m_LayerShow.size())) return false;
    return m_LayerShow[layer];
}

void ZModel::SetLayerShow(int layer) {
    if (layer < 0 || layer >= int(m_LayerShow.size())) return;
    // Showing a layer can bring selected pieces back: the refilter reads the remembered selection,
    // not the visible one.
    m_LayerShow[layer] = true;
    ModifyPickFlagOfHiddenLayer();
}

void ZModel::SetLayerHide(int layer) {
    if (layer < 0 || layer >= int(m_LayerShow.size())) return;
    m_LayerShow[layer] = false;
    ModifyPickFlagOfHiddenLayer();
}

void ZModel::HideOtherLayers() {
    // The flags must be saved before the loop clears them, since ResetLayersState copies them
    // back. With flags 1,1,0 and current layer 0 the saved list is 1,1,0 and the live one becomes
    // 1,0,0. The current layer keeps its flag, so a hidden current layer is not turned on. A
    // second call in a row saves the already reduced flags.
    m_LayerShowSaved = m_LayerShow;
    for (int i = 0; i < int(m_LayerShow.size()); ++i)
        if (i != m_CurLayerId) m_LayerShow[i] = false;
    ModifyPickFlagOfHiddenLayer();
}

void ZModel::ResetLayersState() {
    // Only the saved flags come back: a layer added since keeps its flag, and with nothing saved the
    // layers stay as they are (the show list never gets shorter than the layers).
    const int n = std::min(int(m_LayerShow.size()), int(m_LayerShowSaved.size()));
    for (int i = 0; i < n; ++i) m_LayerShow[i] = m_LayerShowSaved[i];
}

void ZModel::SetLayersColorVarray(const cvector<unsigned long>* colors) {
    if (colors) m_LayerColors = *colors;
}

unsigned long ZModel::GetLayerColor(int layer) const {
    // An unknown layer yields 0, which a caller cannot tell from a stored colour of 0.
    if (layer < 0 || layer >= int(m_LayerColors.size())) return 0;
    return m_LayerColors[layer];
}

void ZModel::SetLayerColor(int layer, unsigned long color) {
    if (layer < 0 || layer >= int(m_LayerColors.size())) return;
    m_LayerColors[layer] = color;
}

void ZModel::SetLayerLineType(int i, String name) {
    if (i < 0 || i >= int(m_LineTypes.size())) return;
    m_LineTypes[i] = std::move(name);
}

void ZModel::AddLayer() {
    // Taken before the push, so that it is the index of the new layer. Flag, colour and name are
    // appended together to keep one entry per layer in the three lists.
    const int index = int(m_LayerShow.size());
    m_LayerShow.push_back(true);
    m_LayerColors.push_back(0xFFFF00ul);
    m_LayerNames.push_back(DefaultLayerName(index));
    m_LayersCount = int(m_LayerShow.size());
    ModifyPickFlagOfHiddenLayer();
}

bool ZModel::IsAllMeshesHidden() const {
    // Null entries are skipped, so a model without pieces counts as all hidden. The last entry of
    // the list is examined too, unlike in the loops that stop at the size minus one.
    for (const CToyMesh* m : m_UnwrappedMeshes)
        if (m && IsLayerShow(m->GetUnwrappedMeshLayerId())) return false;
    return true;
}

void ZModel::ModifyPickFlagOfHiddenLayer() {
    // Both results are rebuilt from what was remembered (m_SelMeshIdxArrAll and m_SelMeshIdxSet),
    // not from the current visible selection. That is what lets a selection survive hiding: with
    // pieces 2 and 5 remembered and the layer of 5 hidden, the visible list is 2, and showing the
    // layer again gives 2 and 5.
    const int n = GetUnwrappedMeshSize();
    auto shown = [&](int v, bool& valid) {
        valid = v >= 0 && v < n && m_UnwrappedMeshes[v];
        return valid && IsLayerShow(m_UnwrappedMeshes[v]->GetUnwrappedMeshLayerId());
    };
    m_SelMeshIdxArr.clear();
    for (int v : m_SelMeshIdxArrAll) {
        bool valid;
        if (shown(v, valid)) m_SelMeshIdxArr.push_back(v);
    }
    bool valid;
    const bool on = shown(m_SelMeshIdxSet, valid);
    // When the remembered index names no piece, for instance -1, m_SelMeshIdx is left as it is.
    if (valid) m_SelMeshIdx = on ? m_SelMeshIdxSet : -1;
}

// ---- selection ----

void ZModel::AddSelUnwrappedMeshIdx(int i) {
    m_SelMeshIdxArr.push_back(i);
    m_SelMeshIdxArrAll = m_SelMeshIdxArr;
}

bool ZModel::DelSelUnwrappedMeshIdx(int i) {
    for (int k = 0; k < int(m_SelMeshIdxArr.size()); ++k) {
        if (m_SelMeshIdxArr[k] != i) continue;
        m_SelMeshIdxArr.erase(m_SelMeshIdxArr.begin() + k);
        if (k < int(m_SelMeshIdxArrAll.size())) m_SelMeshIdxArrAll.erase(m_SelMeshIdxArrAll.begin() + k);
        return true;
    }
    return false;
}

void ZModel::ClearSelUnwrappedMeshIdxArr() {
    m_SelMeshIdxArr.clear();
    // The remembered list and index must go too, or the next change of layer visibility would
    // restore the selection.
    m_SelMeshIdxArrAll.clear();
    m_SelMeshIdxSet = -1;
}

// ---- pattern pieces ----

CPattern* ZModel::GetPatternFromMeshID(int id) {
    // The result points into m_XPatterns, so do not keep it across calls that add, remove or
    // rebuild patterns. The first pattern with the id wins.
    for (CPattern& p : m_XPatterns)
        if (p.m_MeshId == id) return &p;
    return nullptr;
}

CToyMesh* ZModel::GetZMeshFromPatternID(int id) {
    for (CToyMesh* m : m_UnwrappedMeshes)
        if (m && m->m_MeshId == id) return m;
    return nullptr;
}

int ZModel::GetPickedPatternCount() const {
    int n = 0;
    for (const CPattern& p : m_XPatterns)
        if (p.m_bSelected) ++n;
    return n;
}

void ZModel::AddXPattern(CPattern& pattern) {
    m_XPatterns.push_back(pattern);
}

void ZModel::InsertOneXPattern(int i, CPattern& pattern) {
    // An index equal to the count is accepted and appends. The row is not rearranged here.
    if (i < 0 || i > GetPatternCount()) return;
    m_XPatterns.insert(m_XPatterns.begin() + i, pattern);
}

void ZModel::DelXPattern(int i) {
    if (i < 0 || i >= GetPatternCount()) return;
    m_XPatterns.erase(m_XPatterns.begin() + i);
}

void ZModel::AddXPatternFromZMesh(CToyMesh* mesh) {
    if (!mesh) return;
    CPattern p;
    p.GetPatternFromZMesh(mesh);
    m_XPatterns.push_back(p);
    // The whole row is laid out again, so existing patterns may move as well.
    AdjustXPatPosition();
}

void ZModel::UpdateXPattern(int i, CToyMesh* mesh, bool arrange) {
    if (!mesh || i < 0 || i >= GetPatternCount()) return;
    CPattern p;
    p.GetPatternFromZMesh(mesh);
    m_XPatterns[i].Clear();
    m_XPatterns[i] = p;
    // Computed on the stored pattern, after the assignment has replaced its contents.
    m_XPatterns[i].Calculate2DBaryCoordinate();
    if (arrange) AdjustXPatPosition();
}

bool ZModel::DeleteXPattern(int) {
    // The index is ignored: the list is rebuilt from the pieces, leaving out null entries and the
    // last entry of m_UnwrappedMeshes. The result is false in every case.
    m_XPatterns.clear();
    const int pieces = GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < pieces; ++i) {
        if (!m_UnwrappedMeshes[i]) continue;
        CPattern p;
        p.GetPatternFromZMesh(m_UnwrappedMeshes[i]);
        m_XPatterns.push_back(p);
    }
    return false;
}

void ZModel::AdjustXPatPosition() {
    for (CPattern& p : m_XPatterns) {
        // Clearing the flag first makes CalBox work from the present geometry instead of an
        // earlier box.
        p.m_bBoxValid = false;
        p.CalBox();
    }
    // Centres each pattern on y = 0: extents of 10 and 30 give a shift of -20.
    for (CPattern& p : m_XPatterns) p.Translate(Pnt3(0, -0.5 * (p.m_Box[1] + p.m_Box[3]), 0));
    double x = 0;
    for (CPattern& p : m_XPatterns) {
        p.Translate(Pnt3(x - p.m_Box[0], 0, 0));
        // A gap of 10 separates neighbours. Widths of 40 and 30 put the first pattern at 0 to 40
        // and the second at 50 to 80.
        x += (p.m_Box[2] - p.m_Box[0]) + 10;
    }
}

// ---- layout sheet ----

void ZModel::InitLayout(double s) {
    // The first call copies every pattern and sets up the sheet; later calls append what is new,
    // so pieces already placed keep their positions. Layout index i stands for pattern i, which is
    // why appending starts at the old size.
    if (!m_bLayoutInitialized) {
        m_LayoutPatterns.clear();
        m_LayoutPatterns.resize(m_XPatterns.size());
        for (unsigned i = 0; i < m_XPatterns.size(); ++i) {
            const CPattern& from = m_XPatterns[i];
            CPattern& to = m_LayoutPatterns[i];
            to.m_MeshId = from.m_MeshId;
            to.m_LineArr = from.m_LineArr;
            to.m_SplineVarray = from.m_SplineVarray;
            to.m_LocFaceId = from.m_LocFaceId;
            for (int k = 0; k < 3; ++k) to.m_LocPts[k] = from.m_LocPts[k];
            to.m_bLocMapped = from.m_bLocMapped;
            to.m_bSelected = false;
            to.m_bLaidOut = false;
        }
        const double w = m_SheetWidth;
        // Corners run top right, top left, bottom left, bottom right. Points 4 and 5 are the line
        // marking the used length; it starts at x = 0 and CreatePL moves it to the right end of
        // the placed pieces.
        m_SheetFrame[0] = Pnt3(10000 * s, w * s, 0);
        m_SheetFrame[1] = Pnt3(0, w * s, 0);
        m_SheetFrame[2] = Pnt3(0, 0, 0);
        m_SheetFrame[3] = Pnt3(10000 * s, 0, 0);
        m_SheetFrame[4] = Pnt3(0, w * s, 0);
        m_SheetFrame[5] = Pnt3(0, 0, 0);
    } else {
        for (unsigned i = m_LayoutPatterns.size(); i < m_XPatterns.size(); ++i) {
            CPattern p;
            p.m_MeshId = m_XPatterns[i].m_MeshId;
            p.m_SplineVarray = m_XPatterns[i].m_SplineVarray;
            p.m_LineArr = m_XPatterns[i].m_LineArr;
            p.m_bSelected = false;
            p.m_bLaidOut = false;
            m_LayoutPatterns.push_back(p);
        }
    }
    m_bLayoutInitialized = true;
}

// ---- extents ----

void ZModel::GetBoxOfModel() {
    if (m_Model.GetVSize() > 0 && !m_bModelBoxValid) {
        Pnt3 hi, lo;
        m_Model.GetRect3D(hi, lo);
        // Mind the order: high z, low z, low x, high x, high y, low y.
        m_ModelBox[0] = hi.z;
        m_ModelBox[1] = lo.z;
        m_ModelBox[2] = lo.x;
        m_ModelBox[3] = hi.x;
        m_ModelBox[4] = hi.y;
        m_ModelBox[5] = lo.y;
    }
    m_bModelBoxValid = true;
}

namespace {

// Starts inverted, so the first point taken sets all four sides. Start must exceed the coordinates
// in size: with 10000, points lying wholly beyond x = 10000 would leave lo_x at 10000. With
// nothing taken, rect() gives left 10000, top -10000, right -10000, bottom 10000. Conversion to
// int cuts towards zero, so -3.7 becomes -3.
struct Extent {
    double lo_x, lo_y, hi_x, hi_y;
    explicit Extent(double start) : lo_x(start), lo_y(start), hi_x(-start), hi_y(-start) {}
    void take(const Pnt3& p) {
        lo_x = std::min(lo_x, p.x);
        lo_y = std::min(lo_y, p.y);
        hi_x = std::max(hi_x, p.x);
        hi_y = std::max(hi_y, p.y);
    }
    void take(const CToyMesh& m) {
        for (const CSpline& s : m.m_SplineVarray)
            for (const Pnt3& p : s.GetCtrlPointArr()) take(p);
    }
    // Left the smallest x, top the largest y, right the largest x, bottom the smallest y.
    CRect rect() const { return CRect(int(lo_x), int(hi_y), int(hi_x), int(lo_y)); }
};

}  // namespace

CRect ZModel::GetUnwrappedMeshBoxRect(int i) {
    Extent e(10000);
    if (const CToyMesh* m = GetUnwrappedMesh(i)) e.take(*m);
    return e.rect();
}

CRect ZModel::GetOtherMeshBoxRect(int i) {
    Extent e(1000000);
    const int pieces = GetUnwrappedMeshSize() - 1;
    for (int j = 0; j < pieces; ++j) {
        CToyMesh* m = m_UnwrappedMeshes[j];
        if (j == i || !m) continue;
        // IsOnBoundary below depends on these flags, so they are set on demand.
        if (!m->IsBoundaryFlagSet()) m->SetBoundaryFlag(0, 0, 0);
        for (const ZVert& v : m->m_vertices)
            if (v.IsOnBoundary()) e.take(v.Co2d());
        e.take(*m);
    }
    return e.rect();
}

// ---- texture scale ----

void ZModel::CalTextureLength(double mode) {
    if (m_Model.GetESize() == 0) {
        // The calculated flag stays unset here, so the length is worked out again once the model
        // has edges.
        m_TexLength = 1.0;
        return;
    }
    if (mode > 0) {
        Pnt3 hi, lo;
        m_Model.GetRect3D(hi, lo);
        // A fifth of the box diagonal: a box of 30 by 40 by 0 has a diagonal of 50 and gives 10.
        m_TexLength = 0.2 * (hi - lo).GetLength();
    } else {
        double sum = 0;
        const int nv = m_Model.GetVSize();
        for (const ZEdge& e : m_Model.m_edges) {
            const int a = e.GetIndex(0), b = e.GetIndex(1);
            if (a < 0 || b < 0 || a >= nv || b >= nv) continue;
            sum += (m_Model.GetV(a).Co3d() - m_Model.GetV(b).Co3d()).GetLength();
        }
        // Five times the mean edge length: edges of 2, 3 and 4 give 15. Edges skipped for a bad
        // index still count in the divisor.
        m_TexLength = 5.0 * sum / m_Model.GetESize();
    }
    m_bTexLengthCalculated = true;
}

void ZModel::SetTextureOnOriginalModel(double mode) {
    // The mode matters just for the first calculation; afterwards the stored length stands.
    if (!m_bTexLengthCalculated) CalTextureLength(mode);
    const int modelVerts = m_Model.GetVSize();
    const int pieces = GetUnwrappedMeshSize() - 1;
    for (int k = 0; k < pieces; ++k) {
        const CToyMesh* m = m_UnwrappedMeshes[k];
        // m_Ntoo gives the model vertex for each piece vertex. A piece whose map is shorter than
        // its vertex list is left out entirely.
        if (!m || m->GetVSize() == 0 || int(m->m_Ntoo.size()) < m->GetVSize()) continue;
        for (int j = 0; j < m->GetVSize(); ++j) {
            const int target = m->m_Ntoo[j];
            // A damaged map must not reach outside the model mesh.
            if (target < 0 || target >= modelVerts) continue;
            // Where several piece vertices map to one model vertex, as along a seam, the last one
            // written wins.
            m_Model.GetV(target).UV() = m->GetV(j).UV();
        }
    }
}

// ---- curvature ----

void ZModel::ComputeCurvatureOn3DModel() {
    m_Model.InitiateCurvature(false);
    m_Model.VertColorCalBeforUnwrapping();
    m_bCurvatureComputed = true;
}

void ZModel::InitiateCurvature() {
    // Must come first, as the loop below reads the values it leaves in the vertices.
    m_Model.ComputeVertexCurvature();
    const int n = m_Model.GetVSize();
    m_Curvatures.resize(unsigned(n));
    for (int i = 0; i < n; ++i) m_Curvatures[i] = m_Model.GetV(i).GetCurvature();
    // An empty model keeps the earlier minimum and maximum.
    if (n == 0) return;
    // Seeding from a real value, not from 0, keeps the range right when all curvatures have one
    // sign.
    m_CurvatureMin = m_CurvatureMax = m_Curvatures[0];
    for (double c : m_Curvatures) {
        m_CurvatureMin = std::min(m_CurvatureMin, c);
        m_CurvatureMax = std::max(m_CurvatureMax, c);
    }
}

}  // namespace qorb
