// The ring of steps: recording, the availability tests, stepping back and forth, reset and clearing.
// The restore of each code is in UndoRestore.cpp and UndoCutlines.cpp.
#include "ui/doc/UndoHistory.h"

#include <utility>

#include "core/piece/CToyMesh.h"
#include "ui/doc/CWyDoc.h"
#include "ui/doc/UndoChannels.h"

namespace undo {

// Each family of codes shares one channel, so 15, 16 and 17 all snapshot into marks. Codes that
// get Channel::none, 24 for example, can still be part of a step, but have no snapshot and no
// index to move.
Channel ChannelOf(int code) {
    switch (code) {
    case 2: return Channel::cutlines;
    case 41: case 42: return Channel::pieces;
    case 15: case 16: case 17: return Channel::marks;
    case 48: return Channel::faceFlags;
    case 49: return Channel::modelShape;
    case 9: case 10: case 11: return Channel::arrows;
    case 21: case 22: case 23: return Channel::grainLines;
    case 6: case 7: case 8: return Channel::notches3D;
    case 12: case 13: case 14: return Channel::pencilLines;
    case 44: case 45: case 46: return Channel::lines2D;
    case 51: case 52: case 53: return Channel::notches2D;
    case 54: case 55: case 56: return Channel::texts;
    case 57: case 58: case 59: return Channel::buttonHoles;
    case 60: case 61: case 62: return Channel::darts;
    case 34: return Channel::pieceMove;
    case 33: return Channel::pieceRotation;
    case 37: return Channel::chartMove;
    case 36: return Channel::chartRotation;
    case 40: return Channel::layoutMove;
    case 39: return Channel::layoutRotation;
    case 27: case 29: return Channel::textures;
    case 25: case 26: return Channel::featureLines;
    default: return Channel::none;
    }
}

// The range 51 to 62 spans four channels: 2D notches, texts, button holes and darts. Codes that
// get Pane::none leave the active view as it is.
Pane PaneOf(int code) {
    if (code == 2) return Pane::model;
    if ((code >= 21 && code <= 23) || code == 33 || code == 34 || code == 36 || code == 37 || code == 39 ||
        code == 40 || code == 41 || code == 42 || (code >= 44 && code <= 46) || (code >= 51 && code <= 62))
        return Pane::pattern;
    return Pane::none;
}

namespace {

// Empties a pieces slot; with owned the history's pieces and refined meshes in it are deleted.
void ReleasePieces(PiecesSlot& slot, bool owned) {
    // Without owned the meshes belong to the model, so the pointers are just forgotten; deleting
    // them here would leave the model with dangling pointers.
    if (owned) {
        for (qorb::CToyMesh* m : slot.pieces) delete m;
        for (qorb::CToyMesh* m : slot.refined) delete m;
    }
    // The slot is emptied in both cases, so that a later release of the same slot finds no pointer
    // to delete twice.
    slot = PiecesSlot();
}

// Whether the codes of a step may be undone or redone in this split-window mode: the first code that
// is on neither list decides at once (the 2D notch, text, button-hole and dart codes are on none).
bool Allowed(const qorb::cvector<int>& codes, int splitMode) {
    // The codes are tested in order. {2, 33} is refused in mode 1 by the 2 and in mode 0 by the
    // 33, and allowed in other modes. {9, 2} is allowed in every mode, because 9 is on neither
    // list and ends the test before the 2 is seen.
    if (codes.empty()) return false;
    for (int code : codes) {
        if (code == 2) {
            if (splitMode == 1) return false;
        } else if ((code >= 21 && code <= 26 && code != 24) || code == 33 || code == 34 || code == 36 ||
                   code == 37 || code == 39 || code == 40 || code == 41 || code == 42 ||
                   (code >= 44 && code <= 46)) {
            // Codes 25 and 26 are tied to the split mode here although PaneOf gives them no pane,
            // so the two lists have to be kept separately.
            if (splitMode == 0) return false;
        } else {
            return true;
        }
    }
    return true;
}

}  // namespace

}  // namespace undo

// Gives a pointer into the ring so that Undo and Redo can move the index in place. It is null for
// Channel::none, which callers must test. A new channel needs an entry here as well as in
// ChannelOf, or its index stays put.
int* CUndoHistory::Channels::IndexOf(undo::Channel c) {
    using undo::Channel;
    switch (c) {
    case Channel::cutlines: return &cutlines.index;
    case Channel::pieces: return &pieces.index;
    case Channel::marks: return &marks.index;
    case Channel::faceFlags: return &faceFlags.index;
    case Channel::modelShape: return &modelShape.index;
    case Channel::arrows: return &arrows.index;
    case Channel::grainLines: return &grainLines.index;
    case Channel::notches3D: return &notches3D.index;
    case Channel::pencilLines: return &pencilLines.index;
    case Channel::lines2D: return &lines2D.index;
    case Channel::notches2D: return &notches2D.index;
    case Channel::texts: return &texts.index;
    case Channel::buttonHoles: return &buttonHoles.index;
    case Channel::darts: return &darts.index;
    case Channel::pieceMove: return &pieceMove.index;
    case Channel::pieceRotation: return &pieceRotation.index;
    case Channel::chartMove: return &chartMove.index;
    case Channel::chartRotation: return &chartRotation.index;
    case Channel::layoutMove: return &layoutMove.index;
    case Channel::layoutRotation: return &layoutRotation.index;
    case Channel::textures: return &textures.index;
    case Channel::featureLines: return &featureLines.index;
    case Channel::none: break;
    }
    return nullptr;
}

// Constructor and destructor are defined here because the header only declares Channels, and
// unique_ptr needs the complete type to create and delete it.
CUndoHistory::CUndoHistory() : m_pChannels(std::make_unique<Channels>()) {}

// The default destruction of the slots would free pointers, not meshes, so Clear must run first to
// delete the pieces the history owns.
CUndoHistory::~CUndoHistory() { Clear(); }

// Clear comes before the resize because it finds the owned pieces through the old ring. Afterwards
// the current step is -1, so the first Record writes ring slot (-1 + 1) % 20 = 0.
void CUndoHistory::Reset(CWyDoc* doc) {
    Clear();
    m_Ring.resize(kSteps);
    m_pChannels->Each([](auto& ring) { ring.Reset(); });
    if (doc) m_pDoc = doc;
}

bool CUndoHistory::Clear() {
    // The history owns the pieces of the undone additions and of the removals that can be undone.
    if (m_Ring.size() == unsigned(kSteps) && m_nCurrentStep >= 0) {
        // Redo steps lie after the current slot and undo steps end at it, both wrapping round.
        // With current slot 1 and undo depth 4, the second loop visits slots 1, 0, 19 and 18.
        for (int j = 0; j < m_nRedoDepth; ++j) ReleaseStep((m_nCurrentStep + 1 + j) % kSteps, 41);
        for (int j = 0; j < m_nUndoDepth; ++j) ReleaseStep((m_nCurrentStep - j + kSteps) % kSteps, 42);
    }
    m_nUndoDepth = m_nRedoDepth = 0;
    m_Ring = qorb::cvector<Step>();
    m_nCurrentStep = -1;
    // What is left in the pieces slots belongs to the model.
    m_pChannels->Each([](auto& ring) { ring.Clear(); });
    // The maps describe the lines of the design worked on so far; they must not be used for the
    // next one.
    m_pChannels->network.Invalidate();
    return true;
}

// A step can hold pieces that belong to the model, depending on which side of the current step it
// lies. The caller therefore names the code whose meshes are deleted; the other code's slot is
// just emptied.
void CUndoHistory::ReleaseStep(int s, int ownedCode) {
    Step& step = m_Ring[s];
    auto& pieces = m_pChannels->pieces;
    for (unsigned k = 0; k < step.codes.size(); ++k) {
        const int code = step.codes[k], slot = step.slots[k];
        if ((code == 41 || code == 42) && slot >= 0 && pieces.Ready())
            undo::ReleasePieces(pieces.slots[slot], code == ownedCode);
    }
    // An empty code list marks the ring slot as free, which Record tests before it overwrites one.
    step = Step();
}

void CUndoHistory::Record(int code, const qorb::cvector<int>* ids, const qorb::cvector<int>* codes) {
    // Before Reset, or without a document, the call does nothing and the pending data stays where
    // it is.
    if (m_Ring.size() != unsigned(kSteps) || !m_pDoc) return;
    qorb::cvector<int> list;
    if (code != -1)
        list.push_back(code);
    else if (codes)
        for (int c : *codes)
            if (c != -1) list.push_back(c);
    // A step without codes is not recorded, so the redo steps survive such a call.
    if (list.empty()) return;
    // The edit changed the design since the last restore.
    m_pChannels->network.Invalidate();

    // What the new step overwrites: the oldest step when the ring is full, or every redo step.
    if (m_nRedoDepth < 1) {
        // The release must come before TakeSnapshot. Once the step is overwritten, nothing would
        // know which pieces slot it used, and the removed pieces in it could no longer be deleted.
        const int s = (m_nCurrentStep + 1) % kSteps;
        if (!m_Ring[s].codes.empty()) ReleaseStep(s, 42);
    } else {
        // These steps were undone, so the pieces they had added (41) are out of the model and
        // belong to the history. Emptying every one of them also keeps stale codes out of slots
        // that later steps will use.
        for (int j = 0; j < m_nRedoDepth; ++j) ReleaseStep((m_nCurrentStep + 1 + j) % kSteps, 41);
    }

    const int s = (m_nCurrentStep + 1) % kSteps;
    Step& step = m_Ring[s];
    bool hasPieces = false;
    for (int c : list) {
        // One pieces slot per step: its ownership follows the step.
        if (c == 41 || c == 42) {
            // The first of the two codes wins: {41, 42, 2} is recorded as 41 and 2. That code then
            // decides in Restore whether the pieces go in or out.
            if (hasPieces) continue;
            hasPieces = true;
        }
        step.codes.push_back(c);
        // codes and slots grow together, so slots[k] belongs to codes[k]; a code without a channel
        // stores -1.
        step.slots.push_back(TakeSnapshot(c, ids));
    }
    // The depth stops at 20: the 21st step reuses the ring slot of the first, which can then no
    // longer be undone.
    m_nUndoDepth = m_nUndoDepth + 1 < kSteps ? m_nUndoDepth + 1 : kSteps;
    m_nCurrentStep = s;
    m_nRedoDepth = 0;
}

int CUndoHistory::TakeSnapshot(int code, const qorb::cvector<int>* ids) {
    using undo::Channel;
    _PendingUndo& p = m_pDoc->State().m_Pending;
    Channels& ch = *m_pChannels;
    // The pending data moves into the slot, which leaves it empty as recording must.
    auto take = [ids](auto& ring, auto&& value, bool withIds) {
        return ring.Take(std::move(value), withIds ? ids : nullptr);
    };
    int slot = -1;
    switch (undo::ChannelOf(code)) {
    case Channel::cutlines:
        slot = take(ch.cutlines, p.cutlines, false);
        p.cutlines.Clear();
        break;
    case Channel::pieces: {
        // The pointers change hands without deleting anything.
        undo::PiecesSlot v{std::move(p.pieces), std::move(p.refinedMeshes), std::move(p.patterns)};
        slot = take(ch.pieces, v, false);
        break;
    }
    case Channel::marks: slot = take(ch.marks, p.m_MarkBackups, true); break;
    case Channel::faceFlags: slot = take(ch.faceFlags, p.faceFlags, false); break;
    case Channel::modelShape: slot = take(ch.modelShape, p.m_TransformSnapshots, false); break;
    case Channel::arrows: {
        // Only an arrow drag (code 11) turns the pattern.
        undo::ArrowSlot v{std::move(p.arrows), {}};
        // The pending turns are reset below for codes 9 and 10 too; otherwise turns left behind
        // would end up in the next drag's snapshot.
        if (code == 11) v.turns = std::move(p.patternTurns);
        p.arrows = {};
        p.patternTurns = {};
        slot = take(ch.arrows, v, true);
        break;
    }
    case Channel::grainLines: {
        undo::GrainSlot v{std::move(p.grainLines), std::move(p.grainPoints)};
        slot = take(ch.grainLines, v, true);
        break;
    }
    case Channel::notches3D:
        slot = take(ch.notches3D, p.notches3D, true);
        p.notchPieces = qorb::cvector<int>();
        p.notchChanged = false;
        break;
    case Channel::pencilLines: slot = take(ch.pencilLines, p.m_PencilBackups, true); break;
    case Channel::lines2D: {
        undo::Lines2DSlot v{std::move(p.lines2D), std::move(p.splines2D)};
        slot = take(ch.lines2D, v, true);
        break;
    }
    case Channel::notches2D: slot = take(ch.notches2D, p.notches2D, true); break;
    case Channel::texts: slot = take(ch.texts, p.texts, true); break;
    case Channel::buttonHoles: slot = take(ch.buttonHoles, p.buttonHoles, true); break;
    case Channel::darts: slot = take(ch.darts, p.wrinkles, true); break;
    case Channel::pieceMove:
        // A plain point or angle is copied, not emptied, by being passed on, so it is set back to
        // zero by hand here and in the cases below.
        slot = take(ch.pieceMove, undo::MoveSlot{p.pieceMove, std::move(p.pieceShifts)}, true);
        p.pieceMove = qorb::Pnt3();
        p.pieceShifts = qorb::cvector<qorb::Pnt3>();
        break;
    case Channel::pieceRotation:
        slot = take(ch.pieceRotation, undo::RotationSlot{p.pieceCentre, p.pieceAngle, {}}, true);
        p.pieceCentre = qorb::Pnt3();
        p.pieceAngle = 0;
        break;
    case Channel::chartMove:
        slot = take(ch.chartMove, p.chartMove, true);
        p.chartMove = qorb::Pnt3();
        break;
    case Channel::chartRotation:
        slot = take(ch.chartRotation, undo::RotationSlot{p.chartCentre, p.chartAngle, {}}, true);
        p.chartCentre = qorb::Pnt3();
        p.chartAngle = 0;
        break;
    case Channel::layoutMove:
        slot = take(ch.layoutMove, p.layoutMove, true);
        p.layoutMove = qorb::Pnt3();
        break;
    case Channel::layoutRotation:
        // The layout rotation is the one rotation with a shift as well; the other two leave that
        // member empty.
        slot = take(ch.layoutRotation, undo::RotationSlot{p.layoutCentre, p.layoutAngle, p.layoutMove2}, true);
        p.layoutCentre = p.layoutMove2 = qorb::Pnt3();
        p.layoutAngle = 0;
        break;
    case Channel::textures: slot = take(ch.textures, p.texRecords, true); break;
    case Channel::featureLines: slot = take(ch.featureLines, p.featureLines, true); break;
    case Channel::none: break;
    }
    return slot;
}

bool CUndoHistory::CanUndo() const {
    if (m_nUndoDepth < 1 || !m_pDoc || m_nCurrentStep < 0) return false;
    return undo::Allowed(m_Ring[m_nCurrentStep].codes, m_pDoc->SplitWindowMode());
}

// The redo step lies just after the current one. After the step in slot 0 is undone, the current
// slot is 19 and (19 + 1) % 20 leads back to 0.
bool CUndoHistory::CanRedo() const {
    if (m_nRedoDepth < 1 || !m_pDoc) return false;
    return undo::Allowed(m_Ring[(m_nCurrentStep + 1) % kSteps].codes, m_pDoc->SplitWindowMode());
}

// Switches the view only when it is not active yet. It uses m_pDoc unchecked; Undo and Redo have
// tested it before.
void CUndoHistory::ActivatePane(int code) {
    switch (undo::PaneOf(code)) {
    case undo::Pane::model:
        if (!m_pDoc->IsModelViewActive()) m_pDoc->SetModelViewActive();
        break;
    case undo::Pane::pattern:
        if (!m_pDoc->IsPatViewActive()) m_pDoc->SetPatViewActive();
        break;
    case undo::Pane::none: break;
    }
}

// The split-window mode is not tested here; that is the part of CanUndo, which the caller asks
// first.
bool CUndoHistory::Undo() {
    if (m_nUndoDepth < 1 || !m_pDoc || !m_pDoc->GetModel()) return false;
    const Step& step = m_Ring[m_nCurrentStep];
    // The codes go backwards, since a later code of the step was applied on top of the earlier
    // ones; Redo runs forwards.
    for (int k = int(step.codes.size()) - 1; k >= 0; --k) {
        const int code = step.codes[k];
        ActivatePane(code);
        if (step.slots[k] >= 0) Restore(code, step.slots[k], true);
        // Adding 19 modulo 20 steps back by one without a negative remainder: 0 becomes 19. The
        // snapshot itself is found through the slot saved in the step, not through this index.
        if (int* index = m_pChannels->IndexOf(undo::ChannelOf(code))) *index = (*index + kSteps - 1) % kSteps;
    }
    m_nCurrentStep = (m_nCurrentStep + kSteps - 1) % kSteps;
    --m_nUndoDepth;
    ++m_nRedoDepth;
    return true;
}

bool CUndoHistory::Redo() {
    if (m_nRedoDepth < 1 || !m_pDoc || !m_pDoc->GetModel()) return false;
    // Redo advances first, because the step to repeat lies after the current one, whereas Undo
    // restores the current step and then moves back.
    m_nCurrentStep = (m_nCurrentStep + 1) % kSteps;
    const Step& step = m_Ring[m_nCurrentStep];
    for (unsigned k = 0; k < step.codes.size(); ++k) {
        const int code = step.codes[k];
        if (int* index = m_pChannels->IndexOf(undo::ChannelOf(code))) *index = (*index + 1) % kSteps;
        ActivatePane(code);
        if (step.slots[k] >= 0) Restore(code, step.slots[k], false);
    }
    ++m_nUndoDepth;
    --m_nRedoDepth;
    return true;
}

qorb::cvector<int> CUndoHistory::GetStepCodes(int s) const {
    if (s < 0 || unsigned(s) >= m_Ring.size()) return {};
    return m_Ring[s].codes;
}

int CUndoHistory::GetChannelIndex(int code) const {
    const int* index = m_pChannels->IndexOf(undo::ChannelOf(code));
    return index ? *index : -1;
}
