#include "ui/doc/CSaveDXF.h"

#include <cmath>
#include <ctime>

#include "core/pattern/CZMesh2DXF.h"
#include "core/pattern/CutLineNotch.h"
#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "sys/ReplaceFile.h"

namespace qorb {

namespace {

constexpr double kNotchAxis = 0.7;  // share of the notch's depth that its mark runs inward

bool Computed(const Pnt3& p) { return p.x > -9999 && std::isfinite(p.x) && std::isfinite(p.y); }

void ShowPieceFailure(const std::string& title) {
    platform::MessageBox(platform::TrArgs("无法保存DXF文件！纸样“%1”的边界不闭合或发生自相交，请修改后再输出。", title),
                         nullptr, MB_OK);
}

std::string Now(const char* fmt) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}

}  // namespace

std::string CSaveDXF::PieceTitle(const CToyMesh& piece, int index) {
    if (piece.m_PatternName.GetLength() > 0) return piece.m_PatternName.GetString();
    return platform::TrArgs("第%1块纸样", index + 1).str();
}

String CSaveDXF::PieceName(CToyMesh& piece) {
    if (piece.m_PatternName.GetLength() > 0) return String(piece.m_PatternName.GetString());
    for (C2DText& t : piece.m_Texts)
        if (t.GetString().GetLength() > 0) return String(t.GetString().GetString());
    return String();
}

void CSaveDXF::GetPieceAnnotations(CToyMesh& piece, DxfPieceLines& out) {
    out.name = PieceName(piece);
    out.quantity = piece.m_CutCount;
    out.sew.Clear();
    out.sewPts.clear();
    if (piece.HasSeamBoundary()) {
        // The cut line is the seam allowance; the loop of the other outline lines is the sew line.
        CPLines feature, inner;
        cvector<Pnt3> featurePts, innerPts;
        CZMesh2DXF conv(piece);
        conv.SetPtnLinePointer(out.sew, out.sewPts, feature, featurePts, inner, innerPts);
        if (!conv.ConvertBoundaryline2Plines(false, false)) {
            out.sew.Clear();
            out.sewPts.clear();
        }
    }
    auto facePoint = [&](int f, const Pnt3& w, Pnt3& p) {
        if (f < 0 || f >= piece.GetFSize()) return false;
        p = piece.GetVertexBy2DBaryInfo(f, w);
        p.z = 0;
        return Computed(p);
    };
    // The grain line: the shaft of the piece's first arrow (its first 2D segment), else its first
    // 2D arrow line.
    out.hasGrain = false;
    for (const CGline& a : piece.m_Arrows) {
        if (a.seg2D.size() < 2 || !Computed(a.seg2D[0]) || !Computed(a.seg2D[1])) continue;
        out.hasGrain = true;
        out.grain = {Pnt3(a.seg2D[0].x, a.seg2D[0].y, 0), Pnt3(a.seg2D[1].x, a.seg2D[1].y, 0)};
        break;
    }
    if (!out.hasGrain && !piece.m_GLines2D.empty()) {
        const C3DLine& g = piece.m_GLines2D[0];
        out.hasGrain = true;
        out.grain = {Pnt3(g.cpt[0].x, g.cpt[0].y, 0), Pnt3(g.cpt[1].x, g.cpt[1].y, 0)};
    }
    // With a seam allowance the notches are cut from the cut line (CutLineNotch.h); without one they
    // start on the outline where they sit.
    const bool seam = piece.HasSeamBoundary();
    const cvector<Pnt4> cut = seam ? CutLineSegments(piece) : cvector<Pnt4>();
    out.notches.clear();
    for (const CNotch3D& n : piece.m_Notch3D) {
        Pnt3 P[3];
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) ok = facePoint(n.faces[i], n.bary[i], P[i]);
        if (!ok) continue;
        const Pnt3 M = 0.5 * (P[1] + P[2]);
        const Pnt3 axis = kNotchAxis * (M - P[0]);
        CutSlit s;
        if (!seam) out.notches.push_back({P[0], P[0] + axis});
        else if (SlitFromCutLine(P[0], axis, axis.GetLength(), cut, s)) out.notches.push_back({s.from, s.to});
    }
    for (const CNotch2D& n : piece.m_Notch2D) {
        if (seam) {
            std::vector<CutSlit> slits;
            CutSlitsOf(n, cut, slits);
            for (const CutSlit& s : slits) out.notches.push_back({s.from, s.to});
            continue;
        }
        const Pnt3 base(0.5 * (n.pts[1].x + n.pts[2].x), 0.5 * (n.pts[1].y + n.pts[2].y), 0);
        const Pnt3 apex(n.pts[0].x, n.pts[0].y, 0);
        if ((apex - base).GetLength() > 0) out.notches.push_back({base, apex});
    }
    out.marks.clear();
    for (const CMarkPoint& m : piece.m_MarkPts) {
        Pnt3 p(m.basePt2D.x, m.basePt2D.y, 0);
        if (Computed(p) || facePoint(m.face, m.bary, p)) out.marks.push_back(p);
    }
    out.labels.clear();
    for (C2DText& t : piece.m_Texts) {
        const LOGFONTA& f = t.GetLogFont();
        out.labels.push_back({Pnt3(t.GetPos().x, t.GetPos().y, 0), std::fabs(double(f.lfHeight)) * 45.0 / 32.0,
                              t.GetAngle() * 180.0 / M_PI, String(t.GetString().GetString())});
    }
}

bool CSaveDXF::Save(ZModel& model, const std::string& path) {
    const bool basic = m_Flavour == "DXF-BASIC";
    if (!basic && m_Flavour != "DXF-AAMA") return false;
    if (!(m_MeshScale > 0) || !(m_Scale > 0) || !std::isfinite(m_MeshScale) || !std::isfinite(m_Scale)) return false;
    model.m_DxfFlavour = m_Flavour;
    model.m_DxfFlags = 63;
    // The pieces in the order of the model's result lists.
    cvector<int> ids;
    if (basic) {
        ids = model.m_SelMeshIdxArr;
    } else {
        for (int i = 0; i + 1 < model.GetUnwrappedMeshSize(); ++i) ids.push_back(i);
    }
    for (int id : ids)
        if (!model.GetUnwrappedMesh(id)) return false;
    const bool converted = model.ConvertSubmesh2Lines(true, true);
    const int n = int(ids.size());
    if (!converted) {
        // A converted piece always has outline points: the first entry without them failed.
        const int lists = std::min<int>(n, int(model.m_DxfBoundPts.size()));
        for (int k = 0; k < lists; ++k)
            if (model.m_DxfBoundPts[k].empty()) {
                ShowPieceFailure(PieceTitle(*model.GetUnwrappedMesh(ids[k]), ids[k]));
                return false;
            }
        return false;
    }
    if (n == 0 || int(model.m_DxfBoundLines.size()) < n || int(model.m_DxfBoundPts.size()) < n) return false;
    std::vector<DxfPieceLines> pieces(n);
    for (int k = 0; k < n; ++k) {
        DxfPieceLines& pc = pieces[k];
        pc.bound = model.m_DxfBoundLines[k];
        pc.boundPts = model.m_DxfBoundPts[k];
        if (k < int(model.m_DxfFeaLines.size()) && k < int(model.m_DxfFeaPts.size())) {
            pc.feature = model.m_DxfFeaLines[k];
            pc.featurePts = model.m_DxfFeaPts[k];
        }
        if (k < int(model.m_DxfInnerLines.size()) && k < int(model.m_DxfInnerPts.size())) {
            pc.inner = model.m_DxfInnerLines[k];
            pc.innerPts = model.m_DxfInnerPts[k];
        }
        if (!basic) GetPieceAnnotations(*model.GetUnwrappedMesh(ids[k]), pc);
        else pc.name = PieceName(*model.GetUnwrappedMesh(ids[k]));
    }
    DxfFileInfo info;
    info.styleName = m_StyleName;
    info.sampleSize = m_SampleSize;
    info.inch = m_Unit == 2;
    info.factor = m_Scale / m_MeshScale / (info.inch ? 25.4 : 1.0);
    info.date = Now("%Y-%m-%d");
    info.time = Now("%H:%M:%S");
    int failed = -1;
    const bool written = basic ? WriteBasicDxf(*this, info, pieces, failed) : WriteAamaDxf(*this, info, pieces, failed);
    if (!written) {
        if (failed >= 0 && failed < n) ShowPieceFailure(PieceTitle(*model.GetUnwrappedMesh(ids[failed]), ids[failed]));
        return false;
    }
    return hemrin::ReplaceFileContents(path, GetData());
}

}  // namespace qorb
