// Undo and redo of every operation code but 2 (UndoCutlines.cpp): the snapshots go back into the
// design model and its pieces.
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/DocWindows.h"
#include "ui/doc/UndoChannels.h"
#include "ui/doc/UndoCutlines.h"
#include "ui/doc/UndoPatternTurn.h"

using qorb::CPattern;
using qorb::CToyMesh;
using qorb::cvector;
using qorb::Pnt3;
using qorb::ZModel;

namespace {

// Serves for distances between points and for angles in radians alike; both tests use <, so a
// difference of exactly 0.0001 counts as a change.
constexpr double kTolerance = 0.0001;

// The first piece of the model with each id, found through one map.
class PieceFinder {
public:
    // emplace keeps the first entry, so a later piece with the same id is not found. The pointers
    // are borrowed from the model: build the finder anew after pieces were inserted or taken out.
    explicit PieceFinder(ZModel& model) {
        for (int i = 0; i < model.GetUnwrappedMeshSize(); ++i)
            if (CToyMesh* m = model.GetUnwrappedMesh(i)) m_ById.emplace(m->m_MeshId, m);
    }
    // Null for an id the model does not hold at the moment; callers skip such a piece and go on
    // with the others.
    CToyMesh* Find(int id) const {
        auto it = m_ById.find(id);
        return it == m_ById.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<int, CToyMesh*> m_ById;
};

// Lists i (undo) or n + i (redo) of a slot go to the pieces with the i-th of the n ids; with firstOnly
// only the first id takes list 0 or 1. apply(piece, list) replaces the piece's lists; the pieces are
// collected in restored.
template <class Apply>
void RestorePerPiece(ZModel& model, const cvector<int>& ids, unsigned listCount, bool undo, bool firstOnly,
                     Apply apply, std::vector<CToyMesh*>* restored = nullptr) {
    // With ids {7, 9} and four lists, undo gives list 0 to piece 7 and list 1 to piece 9, and redo
    // gives them lists 2 and 3. With firstOnly just piece 7 is served, from list 0 or 1, however
    // many ids there are.
    const PieceFinder finder(model);
    const unsigned n = firstOnly ? (ids.empty() ? 0 : 1) : ids.size();
    for (unsigned i = 0; i < n; ++i) {
        const unsigned from = firstOnly ? (undo ? 0 : 1) : (undo ? i : ids.size() + i);
        CToyMesh* piece = finder.Find(ids[i]);
        // A missing piece or a slot with too few lists leaves that piece unchanged.
        if (!piece || from >= listCount) continue;
        apply(*piece, from);
        if (restored) restored->push_back(piece);
    }
}

// Each pattern of list whose pattern id is one of ids, found through one map.
template <class F>
void ForPatternsWithIds(cvector<CPattern>& list, const cvector<int>& ids, F f) {
    // Unlike PieceFinder this keeps every pattern with an id, as several may share one. The map
    // points into list, so f must not add or remove patterns. An id that stands twice in ids gets
    // f twice, which would double a move.
    std::unordered_map<int, std::vector<CPattern*>> byId;
    for (CPattern& p : list) byId[p.m_MeshId].push_back(&p);
    for (int id : ids) {
        auto it = byId.find(id);
        if (it == byId.end()) continue;
        for (CPattern* p : it->second) f(*p);
    }
}

// The turns of the pieces and patterns leave their texts where they are (only a drag turns those),
// so an undone or repeated turn takes the texts along itself.
void TurnTexts(cvector<qorb::C2DText>& texts, double angle, const Pnt3& c) {
    // The turn is given as a point one unit to the right of the centre and its image under the
    // angle, in radians. With centre (0, 0) and a quarter turn these are (1, 0) and (0, 1).
    for (qorb::C2DText& t : texts) t.Rotate(c + Pnt3(1, 0, 0), c + Pnt3(std::cos(angle), std::sin(angle), 0), c);
}

bool Near(const Pnt3& a, const Pnt3& b) { return (a - b).GetLength() < kTolerance; }

// The texture coordinates of a piece as points (s, t, 0), transformed about their mean.
Pnt3 MeanST(const CToyMesh& piece) {
    Pnt3 c;
    const unsigned n = piece.m_vertices.size();
    // Avoids a division by zero for a piece without vertices.
    if (n == 0) return c;
    for (const qorb::ZVert& v : piece.m_vertices) c = c + Pnt3(v.UV().x, v.UV().y, 0);
    return Pnt3(c.x / n, c.y / n, 0);
}
// Each coordinate keeps its mean and its distance from it is multiplied: with mean 0.5 and factor
// 2, 0.75 becomes 1.0. s is a factor on the present coordinates, not a target size.
void ScaleST(CToyMesh& piece, const Pnt3& s) {
    const Pnt3 c = MeanST(piece);
    for (qorb::ZVert& v : piece.m_vertices) {
        v.UV().x = c.x + s.x * (v.UV().x - c.x);
        v.UV().y = c.y + s.y * (v.UV().y - c.y);
    }
}
void TranslateST(CToyMesh& piece, const Pnt3& w) {
    for (qorb::ZVert& v : piece.m_vertices) {
        v.UV().x += w.x;
        v.UV().y += w.y;
    }
}
// A positive angle takes (1, 0) to (0, 1) after a quarter turn about a zero mean. The mean moves
// along with TranslateST, so a turn after a shift still goes about the piece's own centre.
void RotateST(CToyMesh& piece, double a) {
    const Pnt3 c = MeanST(piece);
    const double cs = std::cos(a), sn = std::sin(a);
    for (qorb::ZVert& v : piece.m_vertices) {
        // Both differences are taken before either coordinate is written, since each new value
        // needs both old ones.
        const double x = v.UV().x - c.x, y = v.UV().y - c.y;
        v.UV().x = c.x + cs * x - sn * y;
        v.UV().y = c.y + sn * x + cs * y;
    }
}

// File name and index are set before CalculateVertST, so that it runs with the restored texture in
// place.
void SetTexture(CToyMesh& piece, const CTexRecord& r, double texLength) {
    piece.SetTexFileName(r.fileName);
    piece.SetTexIdx(r.texture);
    piece.CalculateVertST(texLength);
}

// Sets the stored placement values and leaves the texture coordinates alone; ScaleST, TranslateST
// and RotateST change those.
void SetPlacement(CToyMesh& piece, const CTexRecord& r) {
    piece.m_TexScale = r.scale;
    piece.m_TexOffset = r.translation;
    piece.m_TexAngle = r.angle;
}

// The record holds full states, not differences, so undo and redo use the same code with a
// different record.
void RestoreModelShape(ZModel& model, const _CutlineSnapshot& r) {
    CToyMesh& mesh = model.m_Model;
    // Parts whose sizes do not fit the mesh are left as they are.
    const bool fits = r.vertices.size() == mesh.m_vertices.size();
    if (fits)
        for (unsigned i = 0; i < r.vertices.size(); ++i) mesh.m_vertices[i].Co3d() = r.vertices[i];
    mesh.MarkGeometryChanged();
    cvector<qorb::_TexPaintRecord>& paint = mesh.m_TexPaint.m_FaceRecords;
    // Both lists must match the face count, as they are copied index by index.
    if (r.facePaint.size() == mesh.m_faces.size() && paint.size() == mesh.m_faces.size())
        for (unsigned i = 0; i < paint.size(); ++i) paint[i] = r.facePaint[i];
    // Lists of another length are left alone, unless the step made its lines again: then they
    // go back whole, new or old ids and all.
    const bool whole = fits && r.linesRemade;
    if (whole || r.splines.size() == model.m_FitSplines.size()) model.m_FitSplines = r.splines;
    cvector<qorb::C3DLine>& lines = model.GetCutLine().clines;
    if (whole || r.lines.size() == lines.size()) lines = r.lines;
    // The line list may just have been replaced, so what the network derives from line ids has to
    // be refreshed.
    model.GetCutLine().MarkLineIdsChanged();
    // Comes after the vertices are back, because the normals depend on their positions.
    mesh.ComputeNormals(false, true);
}

void RestoreTextures(CWyDoc& doc, int code, ZModel& model, const cvector<CTexRecord>& records,
                     const cvector<int>& ids, bool undo) {
    const unsigned n = ids.size();
    // The records hold the n states before the edit and then the n states after it: for three ids,
    // records 0 to 2 and 3 to 5. A shorter list is not applied at all.
    if (records.size() < 2 * n) return;
    const double texLength = model.m_TexLength;
    const PieceFinder finder(model);
    bool toolbarShown = false;
    for (unsigned k = 0; k < n; ++k) {
        CToyMesh* piece = finder.Find(ids[k]);
        if (!piece) continue;
        const CTexRecord& before = records[k];
        const CTexRecord& after = records[n + k];
        if (code == 27 && undo) {
            SetTexture(*piece, before, texLength);
            // The three comparisons must come before SetPlacement, which overwrites the values
            // they read.
            const bool scaleDiffers = !Near(before.scale, piece->m_TexScale);
            const bool moveDiffers = !Near(before.translation, piece->m_TexOffset);
            const bool angleDiffers = !(std::fabs(before.angle - piece->m_TexAngle) < kTolerance);
            // Only the texture was changed here, and SetTexture has already put that back.
            if (!scaleDiffers && !moveDiffers && !angleDiffers) continue;
            piece->CalculateVertST(texLength);
            SetPlacement(*piece, before);
            if (scaleDiffers) ScaleST(*piece, before.scale);
            if (moveDiffers) TranslateST(*piece, before.translation);
            if (angleDiffers) RotateST(*piece, before.angle);
        } else if (code == 27) {
            // The toolbar is requested once per redo, and not at all when none of the pieces is
            // found.
            if (!toolbarShown) {
                doc.OnShowTexturetoolbar();
                toolbarShown = true;
            }
            SetTexture(*piece, after, texLength);
            if (!Near(after.scale, piece->m_TexScale) || !Near(after.translation, piece->m_TexOffset) ||
                !(std::fabs(after.angle - piece->m_TexAngle) < kTolerance))
                SetPlacement(*piece, after);
        } else {
            // Code 29 changed the placement relatively: undo applies from "after" back to "before",
            // redo the other way round.
            const CTexRecord& to = undo ? before : after;
            const CTexRecord& from = undo ? after : before;
            // A zero scale component has no ratio: that axis keeps its scale.
            auto ratio = [](double a, double b) { return b != 0 ? a / b : 1.0; };
            // For a scale of 2 before and 3 after the edit, undo applies 2/3 and redo 3/2 to the
            // coordinates as they are now.
            const Pnt3 scale(ratio(to.scale.x, from.scale.x), ratio(to.scale.y, from.scale.y),
                             ratio(to.scale.z, from.scale.z));
            Pnt3 d;
            // When the distance cannot be converted, the piece gets no shift but still its scale
            // and turn.
            if (!doc.ConvertXYDisToUVDis(piece, from.translation - to.translation, d)) d = Pnt3();
            // An angle of 0.2 before and 0.5 after gives -0.3 for undo and +0.3 for redo.
            const double turn = to.angle - from.angle;
            const bool scaleDiffers = !Near(scale, Pnt3(1, 1, 1));
            const bool moveDiffers = !Near(d, Pnt3());
            const bool turnDiffers = !(std::fabs(turn) < kTolerance);
            if (scaleDiffers) ScaleST(*piece, scale);
            if (moveDiffers) TranslateST(*piece, d);
            if (turnDiffers) RotateST(*piece, turn);
        }
    }
}

// Runs for the undo of 41 and the redo of 42. Afterwards the slot holds the meshes, which are no
// longer in the model and belong to the history.
void TakePiecesOut(CWyDoc& doc, undo::PiecesSlot& slot, bool undo) {
    ZModel& model = *doc.GetModel();
    if (undo) {
        // The selection is an index into the piece list, which is about to get shorter.
        model.SetSelUnwrappedMeshIdx(-1);
        model.ClearSelUnwrappedMeshIdxArr();
    }
    // The history keeps exactly the meshes it takes out of the model, found by id in one pass over
    // each list; the work slot at the end is never taken.
    auto takeOut = [](cvector<CToyMesh*>& list, cvector<CToyMesh*>& held) {
        std::unordered_map<int, std::vector<unsigned>> wanted;
        for (unsigned k = 0; k < held.size(); ++k) {
            // The held pointers are read just for their ids and then cleared. A mesh not found in
            // the model leaves a null entry, which PutPiecesBack skips and the history cannot
            // delete by mistake.
            if (held[k]) wanted[held[k]->m_MeshId].push_back(k);
            held[k] = nullptr;
        }
        if (list.empty()) return;
        unsigned kept = 0;
        // Closes the gaps in place and keeps the order. From {a, b, c, work slot} with b wanted, a
        // and c move together, held gets b, and the work slot follows as the third and last entry.
        for (unsigned i = 0; i + 1 < list.size(); ++i) {
            auto it = list[i] ? wanted.find(list[i]->m_MeshId) : wanted.end();
            if (it != wanted.end() && !it->second.empty()) {
                // When several held meshes share an id, their places are filled in order of
                // appearance, so a mesh is not put into two places.
                held[it->second.front()] = list[i];
                it->second.erase(it->second.begin());
                continue;
            }
            list[kept++] = list[i];
        }
        list[kept++] = list[list.size() - 1];
        list.resize(kept);
    };
    takeOut(*model.GetUnwrappedMeshVarray(), slot.pieces);
    takeOut(*model.GetRefinedMeshVarray(), slot.refined);
    // Counts how many patterns to drop per id. With two patterns of id 5 in the slot, the first
    // two with that id leave the model and a third one stays. The slot keeps its own copies for
    // putting them back.
    std::unordered_map<int, int> patterns;
    for (const CPattern& p : slot.patterns) ++patterns[p.m_MeshId];
    cvector<CPattern> kept;
    for (const CPattern& p : model.m_XPatterns) {
        auto it = patterns.find(p.m_MeshId);
        if (it != patterns.end() && it->second > 0) {
            --it->second;
            continue;
        }
        kept.push_back(p);
    }
    if (kept.size() != model.m_XPatterns.size()) model.m_XPatterns = std::move(kept);

    if (CDocWindows* w = doc.m_pWindows) {
        // The size includes the work slot, so n < 2 means that no piece is left to analyse.
        const int n = model.GetUnwrappedMeshSize();
        if (w->IsDeformColorShown() && n < 2) {
            w->SwitchAnalysisOff();
        } else if (w->IsDeformColorShown() && !w->IsColorScaleShown() && n > 1) {
            w->ShowColorScaleDlg();
            w->UpdateDeformColors();
        }
    }
    model.AdjustXPatPosition();
}

// The before half (undo) or the after half (redo) of the pattern states goes back into the pieces and
// refined meshes with their ids.
void RestorePatternTurns(ZModel& model, const cvector<_PatternTurnState>& turns, bool undo) {
    const unsigned half = turns.size() / 2;
    // An empty or odd list cannot be split into before and after and is ignored. Of four states,
    // undo uses 0 and 1, redo 2 and 3.
    if (half == 0 || turns.size() != 2 * half) return;
    // Pieces and refined meshes get separate maps because both kinds are looked up by mesh id, and
    // s.refined tells which one the state was taken from.
    std::unordered_map<int, CToyMesh*> pieces, refined;
    for (int i = 0; i < model.GetUnwrappedMeshSize(); ++i)
        if (CToyMesh* m = model.GetUnwrappedMesh(i)) pieces.emplace(m->m_MeshId, m);
    for (int i = 0; i < model.GetRefinedMeshSize(); ++i)
        if (CToyMesh* m = model.GetRefined3DMesh(i)) refined.emplace(m->m_MeshId, m);
    for (unsigned k = 0; k < half; ++k) {
        const _PatternTurnState& s = turns[undo ? k : half + k];
        const auto& byId = s.refined ? refined : pieces;
        auto it = byId.find(s.meshId);
        if (it != byId.end()) undo::PutPatternTurn(*it->second, s);
    }
}

// Keeps the pieces in rising id order in front of the work slot. With ids 2, 5, 9 and the work
// slot, id 7 gets index 2, id 1 index 0 and id 12 index 3. A null piece counts as id -1.
int PutBackIndex(ZModel& model, int id) {
    const int n = model.GetUnwrappedMeshSize();
    auto idAt = [&](int i) {
        const CToyMesh* m = model.GetUnwrappedMesh(i);
        return m ? m->m_MeshId : -1;
    };
    if (n <= 1 || id <= idAt(0)) return 0;
    for (int i = 0; i <= n - 2; ++i)
        if (idAt(i) < id && (i == n - 2 || idAt(i + 1) > id)) return i + 1;
    return n - 1;  // ids out of order: before the work slot
}

// Runs for the undo of 42 and the redo of 41, the reverse of TakePiecesOut.
void PutPiecesBack(CWyDoc& doc, undo::PiecesSlot& slot, bool undo) {
    ZModel& model = *doc.GetModel();
    if (undo) {
        model.SetSelUnwrappedMeshIdx(-1);
        model.ClearSelUnwrappedMeshIdxArr();
    }
    bool toolbarShown = false;
    for (unsigned k = 0; k < slot.pieces.size(); ++k) {
        CToyMesh* u = slot.pieces[k];
        if (!u) continue;
        CToyMesh* r = k < slot.refined.size() ? slot.refined[k] : nullptr;
        // Alone with the work slot the pattern goes to the end; otherwise all three share an index.
        const bool onlyWorkSlot = model.GetUnwrappedMeshSize() == 1;
        // The index is worked out anew for each piece, since the ones inserted before it have
        // already shifted the list.
        const int i = onlyWorkSlot ? 0 : PutBackIndex(model, u->m_MeshId);
        // From here on the model owns the mesh, although the slot keeps its pointer: TakePiecesOut
        // reads the id through it next time, and ReleaseStep forgets it without deleting.
        model.InsertOneUnwrappedMesh(i, u);
        if (r) {
            const int size = model.GetRefinedMeshSize();
            // The refined list may be shorter than the piece list, so the index is limited to its
            // end: index 3 in a list of 2 becomes 2.
            model.InsertOneRefinedMesh(i < size ? i : size, r);
        }
        if (k < slot.patterns.size()) {
            CPattern p = slot.patterns[k];
            if (onlyWorkSlot || i >= model.GetPatternCount())
                model.AddXPattern(p);
            else
                model.InsertOneXPattern(i, p);
        }
        if (undo && !toolbarShown && !u->GetTexFileName().empty()) {
            doc.OnShowTexturetoolbar();
            toolbarShown = true;
        }
    }
    // The size counts the work slot, so more than 2 means at least two real pieces.
    if (CDocWindows* w = doc.m_pWindows)
        if (w->IsDeformColorShown() && !w->IsColorScaleShown() && model.GetUnwrappedMeshSize() > 2) {
            w->ShowColorScaleDlg();
            w->UpdateDeformColors();
        }
    model.AdjustXPatPosition();
}

}  // namespace

// slot is the one saved in the step, so the result does not depend on the channel's current index.
// Most cases copy out of the slot, which leaves the snapshot ready for the next undo or redo.
void CUndoHistory::Restore(int code, int slot, bool undo) {
    using undo::Channel;
    ZModel& model = *m_pDoc->GetModel();
    Channels& ch = *m_pChannels;
    switch (undo::ChannelOf(code)) {
    case Channel::cutlines:
        ch.network.Restore(model, ch.cutlines.slots[slot], undo);
        break;
    case Channel::pieces:
        // True for the undo of an addition and for the redo of a removal, the two cases in which
        // pieces leave the model.
        if ((code == 41) == undo)
            TakePiecesOut(*m_pDoc, ch.pieces.slots[slot], undo);
        else
            PutPiecesBack(*m_pDoc, ch.pieces.slots[slot], undo);
        break;
    case Channel::notches3D: {
        const auto& lists = ch.notches3D.slots[slot];
        RestorePerPiece(model, ch.notches3D.ids[slot], lists.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_Notch3D = lists[i]; });
        break;
    }
    case Channel::arrows: {
        const undo::ArrowSlot& s = ch.arrows.slots[slot];
        RestorePerPiece(model, ch.arrows.ids[slot], s.arrows.size(), undo, true,
                        [&](CToyMesh& p, unsigned i) { p.m_Arrows = s.arrows[i]; });
        // The turns carry their own mesh ids and do not use the channel's id list. They are empty
        // except after code 11, and then nothing happens here.
        RestorePatternTurns(model, s.turns, undo);
        break;
    }
    case Channel::pencilLines: {
        const auto& lists = ch.pencilLines.slots[slot];
        RestorePerPiece(model, ch.pencilLines.ids[slot], lists.size(), undo, true,
                        [&](CToyMesh& p, unsigned i) { p.m_PencilLines = lists[i]; });
        break;
    }
    case Channel::marks: {
        const auto& lists = ch.marks.slots[slot];
        RestorePerPiece(model, ch.marks.ids[slot], lists.size(), undo, true,
                        [&](CToyMesh& p, unsigned i) { p.m_MarkPts = lists[i]; });
        break;
    }
    case Channel::grainLines: {
        const undo::GrainSlot& s = ch.grainLines.slots[slot];
        // Lines and points are paired by index, so only indexes present in both lists may be used.
        const unsigned count = s.lines.size() < s.points.size() ? s.lines.size() : s.points.size();
        RestorePerPiece(model, ch.grainLines.ids[slot], count, undo, false, [&](CToyMesh& p, unsigned i) {
            p.m_GLines2D = s.lines[i];
            p.m_GLine2DPts = s.points[i];
        });
        break;
    }
    case Channel::lines2D: {
        const undo::Lines2DSlot& s = ch.lines2D.slots[slot];
        const unsigned count = s.lines.size() < s.splines.size() ? s.lines.size() : s.splines.size();
        std::vector<CToyMesh*> restored;
        RestorePerPiece(
            model, ch.lines2D.ids[slot], count, undo, false,
            [&](CToyMesh& p, unsigned i) {
                p.m_LineArr = s.lines[i];
                p.m_SplineVarray = s.splines[i];
            },
            &restored);
        // The seam-allowance dialog goes when no restored piece keeps a seam allowance.
        CDocWindows* w = m_pDoc->m_pWindows;
        // Without windows there is no dialog to hide. The 42 here is compared with a tool mode,
        // not with an operation code.
        if (!w || w->GetPatToolMode() != 42) break;
        // One seam boundary on any restored piece is enough to keep the dialog. The return leaves
        // the whole method, which is harmless as nothing follows the switch.
        for (CToyMesh* p : restored)
            for (int j = 0; j < p->GetSplineSize(); ++j)
                if (p->IsSeamBoundarySpl(j)) return;
        w->HideSeamDialog();
        break;
    }
    case Channel::notches2D: {
        const auto& lists = ch.notches2D.slots[slot];
        RestorePerPiece(model, ch.notches2D.ids[slot], lists.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_Notch2D = lists[i]; });
        break;
    }
    case Channel::texts: {
        const auto& lists = ch.texts.slots[slot];
        RestorePerPiece(model, ch.texts.ids[slot], lists.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_Texts = lists[i]; });
        break;
    }
    case Channel::buttonHoles: {
        const auto& lists = ch.buttonHoles.slots[slot];
        RestorePerPiece(model, ch.buttonHoles.ids[slot], lists.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_ButtonHoles = lists[i]; });
        break;
    }
    case Channel::darts: {
        const auto& lists = ch.darts.slots[slot];
        RestorePerPiece(model, ch.darts.ids[slot], lists.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_Wrinkles = lists[i]; });
        break;
    }
    case Channel::pieceMove: {
        const undo::MoveSlot& m = ch.pieceMove.slots[slot];
        const qorb::cvector<int>& ids = ch.pieceMove.ids[slot];
        // Each piece has its own shift when the list is as long as the ids; otherwise all pieces
        // share the one move.
        const bool each = m.shifts.size() == ids.size();
        const PieceFinder finder(model);
        for (unsigned k = 0; k < ids.size(); ++k)
            if (CToyMesh* p = finder.Find(ids[k])) {
                const Pnt3 s = each ? m.shifts[k] : m.move;
                // Subtracting from a zero point gives the opposite vector, which takes the piece
                // back.
                p->Translate(undo ? Pnt3() - s : s);
                p->CreateDirOfArrow2D();
            }
        if (undo) {
            model.ClearSelUnwrappedMeshIdxArr();
            model.SetSelUnwrappedMeshIdx(-1);
        }
        break;
    }
    case Channel::pieceRotation: {
        const undo::RotationSlot& r = ch.pieceRotation.slots[slot];
        const PieceFinder finder(model);
        for (int id : ch.pieceRotation.ids[slot])
            if (CToyMesh* p = finder.Find(id)) {
                // The opposite angle about the same centre cancels the turn, so one stored angle
                // serves both directions.
                p->Rotate(undo ? -r.angle : r.angle, r.centre);
                TurnTexts(p->m_Texts, undo ? -r.angle : r.angle, r.centre);
            }
        break;
    }
    case Channel::chartMove:
    case Channel::layoutMove: {
        // The two channels share this case and differ in the pattern list and the ring; code 37 is
        // the one code of chartMove.
        const bool chart = code == 37;
        cvector<CPattern>& list = chart ? model.m_SmctPatterns : model.m_LayoutPatterns;
        auto& ring = chart ? ch.chartMove : ch.layoutMove;
        const Pnt3 d = undo ? Pnt3() - ring.slots[slot] : ring.slots[slot];
        // Deselects the whole list, not just the patterns that are moved back.
        if (undo)
            for (CPattern& p : list) p.SetSelectionStatus(false);
        ForPatternsWithIds(list, ring.ids[slot], [&](CPattern& p) { p.Translate(d); });
        break;
    }
    case Channel::chartRotation: {
        const undo::RotationSlot& r = ch.chartRotation.slots[slot];
        ForPatternsWithIds(model.m_SmctPatterns, ch.chartRotation.ids[slot],
                           [&](CPattern& p) {
                               p.Rotate(undo ? -r.angle : r.angle, r.centre);
                               TurnTexts(p.m_Texts, undo ? -r.angle : r.angle, r.centre);
                           });
        break;
    }
    case Channel::layoutRotation: {
        const undo::RotationSlot& r = ch.layoutRotation.slots[slot];
        ForPatternsWithIds(model.m_LayoutPatterns, ch.layoutRotation.ids[slot], [&](CPattern& p) {
            // The shift followed the turn, so undo must take it off first. With centre (0, 0), a
            // quarter turn and shift (5, 0), redo takes (1, 0) to (0, 1) and then (5, 1); undo
            // goes back through (0, 1) to (1, 0). Turning first would end elsewhere.
            if (undo) {
                p.Translate(Pnt3() - r.move);
                p.Rotate(-r.angle, r.centre);
                TurnTexts(p.m_Texts, -r.angle, r.centre);
            } else {
                p.Rotate(r.angle, r.centre);
                TurnTexts(p.m_Texts, r.angle, r.centre);
                p.Translate(r.move);
            }
        });
        break;
    }
    case Channel::faceFlags: {
        // A list that does not fit the mesh is not applied.
        const auto& lists = ch.faceFlags.slots[slot];
        // The slot holds two lists for the whole model, 0 from before the edit and 1 from after
        // it; there are no ids.
        const unsigned from = undo ? 0 : 1;
        cvector<qorb::ZFace>& faces = model.m_Model.m_faces;
        if (from >= lists.size() || lists[from].size() != faces.size()) break;
        for (unsigned i = 0; i < faces.size(); ++i) faces[i].GetVisible() = lists[from][i] != 0;
        break;
    }
    case Channel::modelShape: {
        const auto& records = ch.modelShape.slots[slot];
        const unsigned from = undo ? 0 : 1;
        if (from >= records.size()) break;
        RestoreModelShape(model, records[from]);
        // The line list may have been replaced by one of the same size in the same network.
        // CutlineRestore would not notice that by itself and would go on using old indexes.
        ch.network.Invalidate();
        break;
    }
    case Channel::textures:
        RestoreTextures(*m_pDoc, code, model, ch.textures.slots[slot], ch.textures.ids[slot], undo);
        break;
    case Channel::featureLines: {
        const auto& sets = ch.featureLines.slots[slot];
        RestorePerPiece(model, ch.featureLines.ids[slot], sets.size(), undo, false,
                        [&](CToyMesh& p, unsigned i) { p.m_FeaLinePts = sets[i]; });
        break;
    }
    case Channel::none: break;
    }
}

