/*
 * Turns an edit of one or more pieces into a single undo step by copying whole lists before the
 * change and again when the step commits. The caller changes the pieces directly between Stage and
 * Commit, so a channel must be staged before its first change. ForEachList is the one table that
 * ties a channel to its lists, and staging, recording and restoring all go through it and so reach
 * the same lists. Pieces are kept as ids and looked up anew for each operation, which lets a step
 * notice that one has gone.
 */
#include "ui/view2d/PatEditStep.h"

#include "core/piece/CToyMesh.h"
#include "model/ZModel.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view2d/PatternRefresh.h"

using qorb::CToyMesh;
using qorb::cvector;

namespace {

// One list of a piece (or the feature-line set) and the staging list of the document that the
// history takes it from.
template <class M>
struct ListOf {
    // Pointers to members rather than to lists, so one entry serves each piece of the step and the
    // document's staging struct alike.
    M CToyMesh::*member;
    cvector<M> _PendingUndo::*pending;
};

// Calls f(list) on each piece list of a channel (two for lines and grain lines).
template <class F>
void ForEachList(CPatEditStep::Channel c, F f) {
    using P = _PendingUndo;
    // The callback is instantiated once per list type, so it has to be a generic lambda. A channel
    // with two lists calls it twice under one code, which keeps lines with splines, and grain
    // lines with their points, in step.
    switch (c) {
    case CPatEditStep::kLines:
        f(ListOf<cvector<qorb::CLineArray2D>>{&CToyMesh::m_LineArr, &P::lines2D});
        f(ListOf<cvector<qorb::CSpline>>{&CToyMesh::m_SplineVarray, &P::splines2D});
        break;
    case CPatEditStep::kNotches3D: f(ListOf<cvector<qorb::CNotch3D>>{&CToyMesh::m_Notch3D, &P::notches3D}); break;
    case CPatEditStep::kNotches2D: f(ListOf<cvector<qorb::CNotch2D>>{&CToyMesh::m_Notch2D, &P::notches2D}); break;
    case CPatEditStep::kMarks: f(ListOf<cvector<qorb::CMarkPoint>>{&CToyMesh::m_MarkPts, &P::m_MarkBackups}); break;
    case CPatEditStep::kPencilLines:
        f(ListOf<cvector<qorb::CFreehandLine>>{&CToyMesh::m_PencilLines, &P::m_PencilBackups});
        break;
    case CPatEditStep::kGrainLines2D:
        f(ListOf<cvector<qorb::C3DLine>>{&CToyMesh::m_GLines2D, &P::grainLines});
        f(ListOf<cvector<qorb::Pnt3>>{&CToyMesh::m_GLine2DPts, &P::grainPoints});
        break;
    case CPatEditStep::kArrows: f(ListOf<cvector<qorb::CGline>>{&CToyMesh::m_Arrows, &P::arrows}); break;
    case CPatEditStep::kTexts: f(ListOf<cvector<qorb::C2DText>>{&CToyMesh::m_Texts, &P::texts}); break;
    case CPatEditStep::kButtonHoles:
        f(ListOf<cvector<qorb::_ButtonHole>>{&CToyMesh::m_ButtonHoles, &P::buttonHoles});
        break;
    case CPatEditStep::kWrinkles: f(ListOf<cvector<qorb::CWrinkle>>{&CToyMesh::m_Wrinkles, &P::wrinkles}); break;
    case CPatEditStep::kFeatureLines:
        f(ListOf<qorb::_FacePointInfo>{&CToyMesh::m_FeaLinePts, &P::featureLines});
        break;
    case CPatEditStep::kChannelCount: break;
    }
}

// The history restores these channels for the first piece of a step only.
bool IsOnePieceChannel(CPatEditStep::Channel c) {
    return c == CPatEditStep::kMarks || c == CPatEditStep::kPencilLines || c == CPatEditStep::kArrows;
}

} // namespace

// The before copies, per channel and list, one entry per piece.
struct CPatEditStep::Copies {
    // The outer index in each of these lists follows the step's ids: entry i is the copy from the
    // piece with m_Ids[i].
    cvector<cvector<qorb::CLineArray2D>> lines;
    cvector<cvector<qorb::CSpline>> splines;
    cvector<cvector<qorb::CNotch3D>> notches3D;
    cvector<cvector<qorb::CNotch2D>> notches2D;
    cvector<cvector<qorb::CMarkPoint>> marks;
    cvector<cvector<qorb::CFreehandLine>> pencil;
    cvector<cvector<qorb::C3DLine>> grain;
    cvector<cvector<qorb::Pnt3>> grainPoints;
    cvector<cvector<qorb::CGline>> arrows;
    cvector<cvector<qorb::C2DText>> texts;
    cvector<cvector<qorb::_ButtonHole>> holes;
    cvector<cvector<qorb::CWrinkle>> wrinkles;
    cvector<qorb::_FacePointInfo> featureLines;

    // The copy list that holds a piece list.
    cvector<qorb::_FacePointInfo>& Of(const ListOf<qorb::_FacePointInfo>&) { return featureLines; }
    template <class T>
    cvector<cvector<T>>& Of(const ListOf<cvector<T>>& l) {
        // The element type alone picks the copy list, so two piece lists of the same element type
        // would share one. A new type needs its own branch, since the final else compiles only for
        // CWrinkle.
        if constexpr (std::is_same_v<T, qorb::CLineArray2D>) return lines;
        else if constexpr (std::is_same_v<T, qorb::CSpline>) return splines;
        else if constexpr (std::is_same_v<T, qorb::CNotch3D>) return notches3D;
        else if constexpr (std::is_same_v<T, qorb::CNotch2D>) return notches2D;
        else if constexpr (std::is_same_v<T, qorb::CMarkPoint>) return marks;
        else if constexpr (std::is_same_v<T, qorb::CFreehandLine>) return pencil;
        else if constexpr (std::is_same_v<T, qorb::C3DLine>) return grain;
        else if constexpr (std::is_same_v<T, qorb::Pnt3>) return grainPoints;
        else if constexpr (std::is_same_v<T, qorb::CGline>) return arrows;
        else if constexpr (std::is_same_v<T, qorb::C2DText>) return texts;
        else if constexpr (std::is_same_v<T, qorb::_ButtonHole>) return holes;
        else return (void(l), wrinkles);
    }
};

CPatEditStep::CPatEditStep() : m_pCopies(std::make_unique<Copies>()) {}
// Defined here because unique_ptr needs the complete Copies type to delete it. Destroying an open
// step only drops the copies; it does not roll the pieces back.
CPatEditStep::~CPatEditStep() = default;

bool CPatEditStep::Begin(CWyDoc* doc, CModelEditEngine* engine, const cvector<int>& pieceIds,
                         CPatternRefresh* refresh) {
    if (IsOpen() || !doc || !engine || !doc->GetModel() || pieceIds.empty()) return false;
    // FindPieces reads both members, so they are set before the check. A set m_pDoc also means
    // open, hence the Discard when an id is not found.
    m_pDoc = doc;
    m_Ids = pieceIds;
    cvector<CToyMesh*> pieces;
    if (!FindPieces(pieces)) {
        Discard();
        return false;
    }
    m_pEngine = engine;
    m_pRefresh = refresh;
    doc->State().m_bMarksChanged = false;
    doc->State().m_bNotchesChanged = false;
    return true;
}

// An id without a piece still adds a null entry, so that pieces[i] keeps matching m_Ids[i] and the
// copies at i. With ids 4, 7, 9 and piece 7 gone, the result is {p4, null, p9} and false. Without
// a model the list is left as it was passed in.
bool CPatEditStep::FindPieces(cvector<CToyMesh*>& pieces) const {
    qorb::ZModel* model = m_pDoc ? m_pDoc->GetModel() : nullptr;
    if (!model) return false;
    pieces.clear();
    bool all = true;
    for (int id : m_Ids) {
        CToyMesh* p = nullptr;
        // The last entry is the empty work slot, never a piece of a step.
        for (int i = 0; i + 1 < model->GetUnwrappedMeshSize() && !p; ++i) {
            CToyMesh* m = model->GetUnwrappedMesh(i);
            if (m && m->m_MeshId == id) p = m;
        }
        all = all && p;
        pieces.push_back(p);
    }
    return all;
}

bool CPatEditStep::Stage(Channel channel, int code) {
    if (!IsOpen() || channel < 0 || channel >= kChannelCount) return false;
    if (IsOnePieceChannel(channel) && m_Ids.size() != 1) return false;
    // A repeated call also keeps the first code; the new one is ignored.
    if (m_Staged[channel]) return true;
    cvector<CToyMesh*> pieces;
    if (!FindPieces(pieces)) return false;
    ForEachList(channel, [&](auto list) {
        auto& copies = m_pCopies->Of(list);
        copies.clear();
        for (CToyMesh* p : pieces) copies.push_back(p->*list.member);
    });
    m_Staged[channel] = true;
    m_Codes[channel] = code;
    m_Order.push_back(channel);
    return true;
}

// Staging the 3D list first puts code 8 ahead of 53 in the recorded order. If only the 2D flag is
// set at Commit, the step carries 53 alone.
bool CPatEditStep::StageNotches() { return Stage(kNotches3D, 8) && Stage(kNotches2D, 53); }

bool CPatEditStep::Recorded(Channel c) const {
    if (!m_Staged[c]) return false;
    // The notch lists count only when an update of the step reported a change.
    if (c == kNotches3D) return m_pDoc->State().m_bMarksChanged;
    if (c == kNotches2D) return m_pDoc->State().m_bNotchesChanged;
    return true;
}

cvector<int> CPatEditStep::PendingCodes() const {
    cvector<int> codes;
    if (!IsOpen()) return codes;
    for (int c : m_Order)
        if (Recorded(Channel(c))) codes.push_back(m_Codes[c]);
    return codes;
}

bool CPatEditStep::Commit() {
    if (!IsOpen()) return false;
    cvector<CToyMesh*> pieces;
    if (!FindPieces(pieces)) {
        Rollback();
        return false;
    }
    const cvector<int> codes = PendingCodes();
    if (codes.empty()) {
        // Closes without restoring: whatever the pieces' lists hold now stays in them.
        Discard();
        return false;
    }
    _PendingUndo& pending = m_pDoc->State().m_Pending;
    for (int c : m_Order) {
        if (!Recorded(Channel(c))) continue;
        ForEachList(Channel(c), [&](auto list) {
            auto& staging = pending.*list.pending;
            // Copies no step took belong to no step: they would pair with this step's pieces.
            staging.clear();
            // All the before copies come first, then all the after copies, both in id order. For
            // pieces A and B the staging list becomes A before, B before, A after, B after.
            for (const auto& before : m_pCopies->Of(list)) staging.push_back(before);
            for (CToyMesh* p : pieces) staging.push_back(p->*list.member);
        });
    }
    // Recorded reads the document's live flag, so its answer is taken before the engine runs.
    const bool notches3D = Recorded(kNotches3D);
    const cvector<int> ids = m_Ids;
    const int recorded = codes.size() == 1 ? m_pEngine->RecordUndo(codes[0], &ids)
                                           : m_pEngine->RecordUndo(-1, &ids, &codes);
    // A history that took nothing leaves the copies behind: no later step may take them.
    for (int c : m_Order)
        ForEachList(Channel(c), [&](auto list) { (pending.*list.pending).clear(); });
    if (recorded && notches3D) m_pDoc->State().m_bMarksChanged = false;
    // This has to come before Discard, which clears both the refresh pointer and the ids.
    if (m_pRefresh) m_pRefresh->MarkChanged(m_Ids);
    Discard();
    return recorded != 0;
}

void CPatEditStep::Rollback() {
    if (!IsOpen()) return;
    cvector<CToyMesh*> pieces;
    FindPieces(pieces);
    for (int c : m_Order)
        ForEachList(Channel(c), [&](auto list) {
            const auto& copies = m_pCopies->Of(list);
            // A piece that has gone is a null entry and is skipped, while the others still get
            // their own copies back. The size check also covers a lookup that found no model and
            // returned no pieces.
            for (unsigned i = 0; i < pieces.size() && i < copies.size(); ++i)
                if (pieces[i]) pieces[i]->*list.member = copies[i];
        });
    m_pDoc->State().m_bMarksChanged = false;
    m_pDoc->State().m_bNotchesChanged = false;
    if (m_pRefresh) m_pRefresh->MarkChanged(m_Ids);
    Discard();
}

void CPatEditStep::Discard() {
    m_pDoc = nullptr;
    m_pEngine = nullptr;
    m_pRefresh = nullptr;
    m_Ids.clear();
    for (int c = 0; c < kChannelCount; ++c) {
        m_Staged[c] = false;
        m_Codes[c] = 0;
    }
    m_Order.clear();
    *m_pCopies = Copies();
}

// Besides the lists that Commit fills, this also checks the staged ids and the two piece lists,
// which no channel here writes to.
bool CPatEditStep::IsStagingEmpty(const _PendingUndo& p) {
    return p.lines2D.empty() && p.splines2D.empty() && p.notches3D.empty() && p.notches2D.empty() &&
           p.m_MarkBackups.empty() && p.m_PencilBackups.empty() && p.grainLines.empty() && p.grainPoints.empty() &&
           p.arrows.empty() && p.texts.empty() && p.buttonHoles.empty() && p.wrinkles.empty() &&
           p.featureLines.empty() && p.stagedIds.empty() && p.pieces.empty() && p.notchPieces.empty();
}
