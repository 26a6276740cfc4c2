// The 2D engine's piece picks and the length label of a line being drawn. The picks are OpenGL
// selection passes through the view; each draws only what its piece box, its grids and the boxes of
// its items find under the pick square, which gives the hits of a pass over everything.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/view2d/PatEditEngine.h"
#include "ui/view2d/PatItemShapes.h"
#include "ui/view2d/PatNotchShape.h"
#include "ui/view2d/PatView.h"

namespace {

constexpr double kPointPickSize = 0.001;

// The line width of the items a pick by items draws.
constexpr double kItemLineWidth = 1.0;

} // namespace

bool CPatEditEngine::Pickable(const qorb::CToyMesh& piece) const {
    const qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    return model && piece.m_bVisible && !piece.m_bFrozen && model->IsLayerShow(piece.GetUnwrappedMeshLayerId());
}

bool CPatEditEngine::PickSquare(CPoint point, double size, double extra, CPiecePickIndex::Box& sq) const {
    if (!m_pView || !m_pView->GetGL().Initialized()) return false;
    Cgl& gl = m_pView->GetGL();
    gl.BeginScene();
    m_pView->SetProjection();
    const qorb::Pnt3 c = gl.Conv2Dto3D(point.x, point.y, qorb::Pnt3(0, 0, 0));
    gl.EndScene();
    const int w = gl.Width();
    const double perPixel = w > 0 ? 2 * m_pView->GetViewSize() / w : 0;
    if (!(perPixel > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    // Half the square's diagonal reaches its corners; a pixel more for rounding.
    const double half = ((m_pView->PickRegionSize(size) + extra) * 0.75 + 1.0) * perPixel;
    sq = {c.x - half, c.y - half, c.x + half, c.y + half};
    return true;
}

bool CPatEditEngine::CollectFacesForPick(const qorb::CToyMesh& piece, const CPiecePickIndex::Box& sq) {
    const size_t start = m_Candidates.size();
    if (m_bPickCull) {
        m_PickIndex.FacesIn(piece, sq, m_Candidates);
    } else {
        for (int f = 0; f < piece.GetFSize(); ++f) m_Candidates.push_back(f);
    }
    return m_Candidates.size() > start;
}

void CPatEditEngine::DrawPickVertices(unsigned mode, const unsigned* names, int perName) {
    const GLsizei count = GLsizei(m_PickVertices.size() / 3);
    if (count == 0) return;
    // The pointer is the array itself: no buffer object is bound here (the 3D view's buffer draws
    // unbind theirs).
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, m_PickVertices.data());
    if (!names) {
        glDrawArrays(mode, 0, count);
    } else {
        for (GLsizei first = 0; first < count; first += perName) {
            glLoadName(names[first / perName]);
            glDrawArrays(mode, first, perName);
        }
    }
    glPopClientAttrib();
}

void CPatEditEngine::DrawFacesForPick(const qorb::CToyMesh& piece, size_t begin, size_t end, bool nameFaces) {
    const int nv = piece.GetVSize();
    m_PickVertices.clear();
    m_PickNames.clear();
    for (size_t k = begin; k < end; ++k) {
        const int f = m_Candidates[k];
        const qorb::ZFace& face = piece.GetF(f);
        const int a = face.GetIndex(0), b = face.GetIndex(1), c = face.GetIndex(2);
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        for (int v : {a, b, c}) {
            const qorb::Pnt3& p = piece.GetV(v).Co2d();
            m_PickVertices.insert(m_PickVertices.end(), {p.x, p.y, 0.0});
        }
        m_PickNames.push_back(GLuint(f));
    }
    DrawPickVertices(GL_TRIANGLES, nameFaces ? m_PickNames.data() : nullptr, 3);
}

int CPatEditEngine::PickPiece(CPoint point, bool byItems) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    if (byItems) {
        const int r = PickPieceByItems(point);
        if (r != -1) return r;
    }
    const int count = model->GetUnwrappedMeshSize() - 1;
    CPiecePickIndex::Box sq;
    const bool culled = PickSquare(point, kPointPickSize, 0, sq);
    if (!culled && m_bPickCull) return -1;  // no view context: nothing on the screen to hit
    // The current piece first: a click on it keeps it, whatever lies over it.
    const int cur = model->GetSelUnwrappedMeshIdx();
    if (cur >= 0 && cur < count) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(cur);
        m_Candidates.clear();
        if (piece && Pickable(*piece) && CollectFacesForPick(*piece, sq)) {
            m_pView->BeginPicking(point, kPointPickSize);
            DrawFacesForPick(*piece, 0, m_Candidates.size(), false);
            if (m_pView->EndPicking_Plane() != -1) return cur;
        }
    }
    // The faces each piece may show under the point; a pass only when there are some.
    m_Candidates.clear();
    m_Spans.clear();
    for (int i = 0; i < count; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        const size_t start = m_Candidates.size();
        if (piece && Pickable(*piece) && CollectFacesForPick(*piece, sq)) m_Spans.push_back({i, start});
    }
    if (!m_Spans.empty()) {
        m_pView->BeginPicking(point, kPointPickSize);
        for (size_t k = 0; k < m_Spans.size(); ++k) {
            const size_t end = k + 1 < m_Spans.size() ? m_Spans[k + 1].second : m_Candidates.size();
            glLoadName(GLuint(m_Spans[k].first));
            DrawFacesForPick(*model->GetUnwrappedMesh(m_Spans[k].first), m_Spans[k].second, end, false);
        }
        const int hit = m_pView->EndPicking_Plane();
        if (hit >= 0 && hit < count) return hit;
    }
    // A piece whose triangles do not cover its outline (or has none) is found by its lines.
    qorb::Pnt3 p((sq.x0 + sq.x1) / 2, (sq.y0 + sq.y1) / 2, 0);
    for (int i = 0; i < count; ++i) {
        const qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (piece && piece->m_bShow && Pickable(*piece) && piece->IsPointInside2D(p)) return i;
    }
    return -1;
}

namespace {

using Box = CPiecePickIndex::Box;

enum ItemKind { kFeatureSegment, kPencilLine, kPointSymbol, kNotch3D, kNotch2D, kPleatFold, kGrainLine2D, kButtonHoles };

// The height the view draws the notches at, and their line width.
constexpr double kNotchZ = 15.0;
constexpr double kNotchLineWidth = 2.0;
// The grain-arrow style with heads at both ends.
constexpr int kBothHeads = 2;

Box Grown(Box b, double margin) { return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin}; }

Box BoxOfPoints(const qorb::cvector<qorb::Pnt3>& pts) {
    Box b;
    for (const qorb::Pnt3& p : pts) {
        if (b.Empty()) b = {p.x, p.y, p.x, p.y};
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Every hole of the row is the first moved by a whole number of steps: the first and the last span it.
Box ButtonHolesBox(const qorb::_ButtonHole& h) {
    const int n = h.DrawnCount();
    if (n < 1) return {};
    qorb::Pnt3 P[6];
    h.FirstHolePoints(P);
    qorb::cvector<qorb::Pnt3> ends;
    for (const qorb::Pnt3& p : P) {
        ends.push_back(p);
        ends.push_back(p + h.step * double(n - 1));
    }
    return BoxOfPoints(ends);
}

} // namespace

double CPatEditEngine::ItemLineWidth() const {
    return std::max({kItemLineWidth, kNotchLineWidth, m_pView->grainLineWidth, m_pView->featureLineWidth,
                     m_pView->freehandLineWidth});
}

void CPatEditEngine::CollectItemsForPick(qorb::CToyMesh& piece, const Box& sq) {
    const bool all = !m_bPickCull;
    auto take = [&](const Box& b, int kind, int index, int part = 0) {
        if (all || b.Meets(sq)) m_Items.push_back({kind, index, part});
    };
    const double mark = m_pView->GetPointSize();
    if (m_pView->showFeatureLines && piece.m_bShow) {
        piece.Compute2DPtsOfFeaLine();
        const qorb::cvector<qorb::Pnt3>& f = piece.m_FeaLinePts.pts2D;
        for (size_t k = 0; k + 1 < f.size(); k += 2)
            take(Box::Of(f[k].x, f[k].y, f[k + 1].x, f[k + 1].y), kFeatureSegment, int(k / 2));
    }
    for (size_t k = 0; k < piece.m_PencilLines.size(); ++k)
        if (piece.m_PencilLines[k].pts2D.size() >= 2) take(BoxOfPoints(piece.m_PencilLines[k].pts2D), kPencilLine, int(k));
    for (size_t k = 0; k < piece.m_MarkPts.size(); ++k) {
        const qorb::CMarkPoint& m = piece.m_MarkPts[k];
        if (!m.show2D) continue;
        const double r = std::fabs(m.size);
        take({m.basePt2D.x - r, m.basePt2D.y - r, m.basePt2D.x + r, m.basePt2D.y + r}, kPointSymbol, int(k));
    }
    for (size_t k = 0; k < piece.m_Notch3D.size(); ++k) {
        const qorb::CNotch3D& n = piece.m_Notch3D[k];
        if (IsNotch3DOnPiece(n, piece)) take(NotchShapeBox(n.pts2D, n.length, mark), kNotch3D, int(k));
    }
    for (size_t k = 0; k < piece.m_Notch2D.size(); ++k) {
        const qorb::CNotch2D& n = piece.m_Notch2D[k];
        if (IsNotch2DOnPiece(n, piece)) take(NotchShapeBox(n.pts, n.length, mark), kNotch2D, int(k));
    }
    for (size_t w = 0; w < piece.m_Wrinkles.size(); ++w) {
        const qorb::CWrinkle& pleat = piece.m_Wrinkles[w];
        // A record read from a file may hold lists of different lengths: only paired points make folds.
        const size_t n = std::min(pleat.firstEnds.size(), pleat.secondEnds.size());
        for (size_t j = 0; j < n; ++j) {
            const qorb::Pnt3 &a = pleat.firstEnds[j], &b = pleat.secondEnds[j];
            take(Box::Of(a.x, a.y, b.x, b.y), kPleatFold, int(w), int(j));
        }
    }
    for (size_t k = 0; k < piece.m_GLines2D.size(); ++k) {
        const qorb::C3DLine& g = piece.m_GLines2D[k];
        const Box b = Box::Of(g.cpt[0].x, g.cpt[0].y, g.cpt[1].x, g.cpt[1].y);
        take(Grown(b, std::fabs(piece.m_ArrowLen)), kGrainLine2D, int(k));
    }
    for (size_t k = 0; k < piece.m_ButtonHoles.size(); ++k)
        if (piece.m_ButtonHoles[k].kind == 1) take(ButtonHolesBox(piece.m_ButtonHoles[k]), kButtonHoles, int(k));
}

void CPatEditEngine::DrawItemsForPick(qorb::CToyMesh& piece, size_t begin, size_t end) {
    const double mark = m_pView->GetPointSize();
    for (size_t i = begin; i < end; ++i) {
        const PickItem& it = m_Items[i];
        switch (it.kind) {
        case kFeatureSegment: {
            const qorb::Pnt3 &a = piece.m_FeaLinePts.pts2D[2 * size_t(it.index)], &b = piece.m_FeaLinePts.pts2D[2 * size_t(it.index) + 1];
            glLineWidth(GLfloat(m_pView->featureLineWidth));
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, a.z + 2.0);
            glVertex3d(b.x, b.y, b.z + 2.0);
            glEnd();
            break;
        }
        case kPencilLine:
            glLineWidth(GLfloat(m_pView->freehandLineWidth));
            glBegin(GL_LINE_STRIP);
            for (const qorb::Pnt3& p : piece.m_PencilLines[size_t(it.index)].pts2D) glVertex3d(p.x, p.y, 0.1);
            glEnd();
            break;
        case kPointSymbol: m_pView->ShowZPoint(piece.m_MarkPts[size_t(it.index)], piece); break;
        case kNotch3D: m_pView->ShowOneNotch(piece.m_Notch3D[size_t(it.index)], &piece); break;
        case kNotch2D: {
            const qorb::CNotch2D& n = piece.m_Notch2D[size_t(it.index)];
            glLineWidth(GLfloat(kNotchLineWidth));
            DrawNotchOctagon(n.pts[0], mark, it.index == m_pView->sel2DNotch, kNotchZ);
            DrawNotchShape(n.shape, n.length, n.pts, kNotchZ);
            break;
        }
        case kPleatFold: {
            const qorb::CWrinkle& pleat = piece.m_Wrinkles[size_t(it.index)];
            const qorb::Pnt3 &a = pleat.firstEnds[size_t(it.part)], &b = pleat.secondEnds[size_t(it.part)];
            glLineWidth(GLfloat(kItemLineWidth));
            glBegin(GL_LINES);
            glVertex3d(a.x, a.y, 0);
            glVertex3d(b.x, b.y, 0);
            glEnd();
            break;
        }
        case kGrainLine2D: {
            const qorb::C3DLine& g = piece.m_GLines2D[size_t(it.index)];
            glLineWidth(GLfloat(m_pView->grainLineWidth));
            DrawGrainArrow(g.cpt[0], g.cpt[1], piece.m_ArrowLen, piece.m_GrainMode == kBothHeads);
            break;
        }
        case kButtonHoles:
            glLineWidth(GLfloat(kItemLineWidth));
            DrawButtonHoleRow(piece.m_ButtonHoles[size_t(it.index)]);
            break;
        default: break;
        }
    }
}

int CPatEditEngine::PickPieceByItems(CPoint point) {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model || !m_pView) return -1;
    CPiecePickIndex::Box sq;
    if (!PickSquare(point, m_dPickSize, ItemLineWidth(), sq)) return -1;
    const qorb::Pnt3 p((sq.x0 + sq.x1) / 2, (sq.y0 + sq.y1) / 2, 0);
    const int count = model->GetUnwrappedMeshSize() - 1;
    for (int i = 0; i < count; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || piece->m_bFrozen) continue;
        for (qorb::C2DText& t : piece->m_Texts)
            if (t.IsSelected(p)) return i;
    }
    // Only what meets the square can be hit: the segments of the lines that each piece's line grid
    // finds, the items whose boxes meet it. The pass names only the pieces with some.
    m_ItemSegments.clear();
    m_Items.clear();
    m_Spans.clear();
    m_ItemStarts.clear();
    for (int i = 0; i < count; ++i) {
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(i);
        if (!piece || !piece->m_bVisible || piece->m_bFrozen || !model->IsLayerShow(piece->GetUnwrappedMeshLayerId()))
            continue;
        const size_t start = m_ItemSegments.size(), items = m_Items.size();
        if (m_pView->showSplines) {
            if (m_bPickCull) {
                m_PickIndex.LineSegmentsIn(*piece, sq, m_ItemSegments);
            } else {
                // Read through the const piece: a writable access would move the lines' stamp.
                for (const qorb::CLineArray2D& line : std::as_const(*piece).GetLineArr())
                    for (const qorb::Pnt4& s : line.segments) m_ItemSegments.push_back(s);
            }
        }
        CollectItemsForPick(*piece, sq);
        if (m_ItemSegments.size() > start || m_Items.size() > items) {
            m_Spans.push_back({i, start});
            m_ItemStarts.push_back(items);
        }
    }
    if (m_Spans.empty()) return -1;
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    m_pView->BeginPicking(point, m_dPickSize);
    for (size_t k = 0; k < m_Spans.size(); ++k) {
        const bool last = k + 1 == m_Spans.size();
        const size_t end = last ? m_ItemSegments.size() : m_Spans[k + 1].second;
        qorb::CToyMesh* piece = model->GetUnwrappedMesh(m_Spans[k].first);
        glLoadName(GLuint(m_Spans[k].first));
        glLineWidth(GLfloat(kItemLineWidth));
        m_PickVertices.clear();
        for (size_t j = m_Spans[k].second; j < end; ++j) {
            const qorb::Pnt4& s = m_ItemSegments[j];
            m_PickVertices.insert(m_PickVertices.end(), {s.x, s.y, 0.0, s.z, s.w, 0.0});
        }
        DrawPickVertices(GL_LINES, nullptr, 0);
        DrawItemsForPick(*piece, m_ItemStarts[k], last ? m_Items.size() : m_ItemStarts[k + 1]);
    }
    const int hit = m_pView->EndPicking_Plane();
    glLineWidth(width);
    return hit >= 0 && hit < count ? hit : -1;
}

int CPatEditEngine::PickPieceFace(CPoint point, qorb::CToyMesh* piece) {
    if (!piece || !m_pDoc || !m_pView || !m_pDoc->IsLayerShow(piece->GetUnwrappedMeshLayerId())) return -1;
    CPiecePickIndex::Box sq;
    if (!PickSquare(point, kPointPickSize, 0, sq) && m_bPickCull) return -1;
    m_Candidates.clear();
    if (!CollectFacesForPick(*piece, sq)) return -1;
    m_pView->BeginPicking(point, kPointPickSize);
    DrawFacesForPick(*piece, 0, m_Candidates.size(), true);
    const int hit = m_pView->EndPicking_Plane();
    return hit >= 0 && hit < piece->GetFSize() ? hit : -1;
}

bool CPatEditEngine::GetLineLengthInfo(const qorb::cvector<qorb::Pnt4>& segments, _LineLengthInfo& info) {
    double length = 0, ySum = 0;
    for (const qorb::Pnt4& s : segments) {
        length += std::hypot(s.z - s.x, s.w - s.y);
        ySum += s.y + s.w;
        info.segments.push_back(s);
    }
    double factor = 1.0;
    int precision = 0;
    if (m_pDoc) {
        const DocState& st = m_pDoc->State();
        const double scale = m_pDoc->GetMeshScale();
        factor = st.m_LengthFactor * st.m_UnitFactor / (scale > 0 ? scale : 1.0);
        precision = m_pDoc->precision;
    }
    char text[64] = "";
    if (precision >= 1 && precision <= 4) std::snprintf(text, sizeof text, "%.*f ", precision, length * factor);
    info.text = text;
    const double y = segments.empty() ? 0 : ySum / (2.0 * double(segments.size()));
    // A run that no segment crosses at that height (all level) keeps its first point's x.
    double x = segments.empty() ? 0 : segments[0].x;
    for (const qorb::Pnt4& s : segments) {
        const double lo = std::min(s.y, s.w), hi = std::max(s.y, s.w);
        if (y < lo || y >= hi) {
            if (!(y == lo && lo == hi)) continue;
        }
        if (std::fabs(s.w - s.y) < 0.0001) x = std::min(s.x, s.z);
        else if (std::fabs(s.z - s.x) < 0.0001) x = s.x;
        else x = s.x + (y - s.y) * (s.z - s.x) / (s.w - s.y);
        break;
    }
    double edge = 0;
    if (qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr) {
        qorb::CToyMesh& mesh = model->Get3DMesh();
        edge = mesh.GetAverageLengthOfEdges();
        if (!(edge > 0)) edge = mesh.ComputeAverageEdgeLength();
    }
    info.position = qorb::Pnt3(x + edge / 10, y, 0);
    return true;
}
