#pragma once
// The snapshot channels of the undo history (UndoHistory.h): one ring of 20 slots per family of
// operation codes, each slot holding what one recorded code took from the document's pending undo
// data. Only the history's own files include this.
#include "qorb/Pnt.h"
#include "qorb/cvector.h"
#include "ui/doc/DocState.h"
#include "ui/doc/UndoCutlines.h"
#include "ui/doc/UndoHistory.h"

namespace undo {

// The codes that take one snapshot, by channel.
enum class Channel {
    none,
    cutlines,      // 2
    pieces,        // 41, 42
    marks,         // 15-17
    faceFlags,     // 48
    modelShape,    // 49
    arrows,        // 9-11
    grainLines,    // 21-23
    notches3D,     // 6-8
    pencilLines,   // 12-14
    lines2D,       // 44-46
    notches2D,     // 51-53
    texts,         // 54-56
    buttonHoles,   // 57-59
    darts,         // 60-62
    pieceMove,     // 34
    pieceRotation, // 33
    chartMove,     // 37
    chartRotation, // 36
    layoutMove,    // 40
    layoutRotation,// 39
    textures,      // 27, 29
    featureLines,  // 25, 26
};
Channel ChannelOf(int code);
// The view that undo and redo make active before they restore the code.
enum class Pane { none, model, pattern };
Pane PaneOf(int code);

// The pieces a step of code 41 or 42 added or removed, their refined meshes and their patterns.
struct PiecesSlot {
    qorb::cvector<qorb::CToyMesh*> pieces;
    qorb::cvector<qorb::CToyMesh*> refined;
    qorb::cvector<qorb::CPattern> patterns;
};
struct GrainSlot {
    qorb::cvector<qorb::cvector<qorb::C3DLine>> lines;
    qorb::cvector<qorb::cvector<qorb::Pnt3>> points;
};
struct Lines2DSlot {
    qorb::cvector<qorb::cvector<qorb::CLineArray2D>> lines;
    qorb::cvector<qorb::cvector<qorb::CSpline>> splines;
};
// The arrow lists of one piece; for code 11 also the pattern states of the piece and its refined mesh,
// the before states then the after states.
struct ArrowSlot {
    qorb::cvector<qorb::cvector<qorb::CGline>> arrows;
    qorb::cvector<_PatternTurnState> turns;
};
// A move of pieces: one vector for all, or one per listed piece when shifts holds one for each.
struct MoveSlot {
    qorb::Pnt3 move;
    qorb::cvector<qorb::Pnt3> shifts;
};
struct RotationSlot {
    qorb::Pnt3 centre;
    double angle = 0;
    qorb::Pnt3 move;  // the layout's rotation only
};
template <class T>
using Lists = qorb::cvector<qorb::cvector<T>>;

// 20 slots used in turn, and the piece ids each slot was recorded with.
template <class Slot>
struct Ring {
    qorb::cvector<Slot> slots;
    qorb::cvector<qorb::cvector<int>> ids;
    int index = -1;

    void Reset() {
        slots = qorb::cvector<Slot>();
        ids = qorb::cvector<qorb::cvector<int>>();
        slots.resize(CUndoHistory::kSteps);
        ids.resize(CUndoHistory::kSteps);
        index = -1;
    }
    void Clear() {
        slots = qorb::cvector<Slot>();
        ids = qorb::cvector<qorb::cvector<int>>();
        index = -1;
    }
    bool Ready() const { return slots.size() == unsigned(CUndoHistory::kSteps); }
    // Moves to the next slot and takes value and ids into it; returns the slot.
    int Take(Slot&& value, const qorb::cvector<int>* pieceIds) {
        index = (index + 1) % CUndoHistory::kSteps;
        slots[index] = std::move(value);
        ids[index] = pieceIds ? *pieceIds : qorb::cvector<int>();
        return index;
    }
};

}  // namespace undo

struct CUndoHistory::Channels {
    undo::Ring<_CutlineSet> cutlines;
    undo::Ring<undo::PiecesSlot> pieces;
    undo::Ring<undo::Lists<qorb::CMarkPoint>> marks;
    undo::Ring<undo::Lists<unsigned char>> faceFlags;
    undo::Ring<qorb::cvector<_CutlineSnapshot>> modelShape;
    undo::Ring<undo::ArrowSlot> arrows;
    undo::Ring<undo::GrainSlot> grainLines;
    undo::Ring<undo::Lists<qorb::CNotch3D>> notches3D;
    undo::Ring<undo::Lists<qorb::CFreehandLine>> pencilLines;
    undo::Ring<undo::Lines2DSlot> lines2D;
    undo::Ring<undo::Lists<qorb::CNotch2D>> notches2D;
    undo::Ring<undo::Lists<qorb::C2DText>> texts;
    undo::Ring<undo::Lists<qorb::_ButtonHole>> buttonHoles;
    undo::Ring<undo::Lists<qorb::CWrinkle>> darts;
    undo::Ring<undo::MoveSlot> pieceMove;
    undo::Ring<undo::RotationSlot> pieceRotation;
    undo::Ring<qorb::Pnt3> chartMove;
    undo::Ring<undo::RotationSlot> chartRotation;
    undo::Ring<qorb::Pnt3> layoutMove;
    undo::Ring<undo::RotationSlot> layoutRotation;
    undo::Ring<qorb::cvector<CTexRecord>> textures;
    undo::Ring<qorb::cvector<qorb::_FacePointInfo>> featureLines;
    // The maps through which code 2 finds the lines of the model's network.
    undo::CutlineRestore network;

    // Calls f on every ring.
    template <class F>
    void Each(F f) {
        f(cutlines), f(pieces), f(marks), f(faceFlags), f(modelShape), f(arrows), f(grainLines), f(notches3D);
        f(pencilLines), f(lines2D), f(notches2D), f(texts), f(buttonHoles), f(darts), f(pieceMove);
        f(pieceRotation), f(chartMove), f(chartRotation), f(layoutMove), f(layoutRotation), f(textures);
        f(featureLines);
    }
    // The index of a channel's ring; null for none.
    int* IndexOf(undo::Channel c);
};

// A recorded step: its codes, and for each code the slot its snapshot went into (-1 without one).
struct CUndoHistory::Step {
    qorb::cvector<int> codes;
    qorb::cvector<int> slots;
};
