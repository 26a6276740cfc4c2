#pragma once
// One undo step of an edit in the 2D pattern view, kept from its start to its end so that a drag or a
// run of arrow keys is one step and a step that gives up leaves nothing behind.
//
// Begin clears the document's two notch-changed flags (a flag left by an earlier edit must not add
// notch lists to this step). Stage keeps a copy of one kind of list of every piece of the step as it is
// before the change; the copies stay inside the step, so the document's staging lists are empty between
// events. Commit hands the before and the after copies of exactly the staged channels to the staging
// lists and records them as one step through the 3D view's engine (the history takes the lists over
// and leaves them empty); Rollback puts the staged lists back into the pieces. Either closes the step.
#include <memory>
#include <type_traits>

#include "qorb/cvector.h"

class CWyDoc;
class CModelEditEngine;
class CPatternRefresh;
struct _PendingUndo;
namespace qorb {
class CToyMesh;
}

class CPatEditStep {
public:
    // The lists of a piece a step can stage.
    enum Channel {
        kLines,        // the 2D lines and splines (codes 44, 45, 46)
        kNotches3D,    // code 8
        kNotches2D,    // code 53
        kMarks,        // point marks (15 to 17); one piece only
        kPencilLines,  // 12 to 14; one piece only
        kGrainLines2D, // 21 to 23
        kArrows,       // 3D grain arrows (9 to 11); one piece only
        kTexts,        // 54
        kButtonHoles,  // 57 to 59
        kWrinkles,     // darts and pleats (60, 61)
        kFeatureLines, // the feature-line set (25, 26)
        kChannelCount
    };

    CPatEditStep();
    ~CPatEditStep();
    CPatEditStep(const CPatEditStep&) = delete;
    CPatEditStep& operator=(const CPatEditStep&) = delete;

    // Opens a step on the pieces with these ids in the document's design; the undo step goes through
    // engine, and refresh (when given) hears of the pieces when the step commits or rolls back. False
    // (nothing opened) without a design, an engine, any piece, or with an id not found, or while a
    // step is open.
    bool Begin(CWyDoc* doc, CModelEditEngine* engine, const qorb::cvector<int>& pieceIds,
               CPatternRefresh* refresh = nullptr);
    bool IsOpen() const { return m_pDoc != nullptr; }
    const qorb::cvector<int>& GetPieceIds() const { return m_Ids; }

    // Keeps the channel's lists of every piece of the step as they are now, to be recorded with code.
    // A channel staged again keeps its first copy, so a drag stages once. False when no step is open,
    // or for a one-piece channel on a step of several pieces.
    bool Stage(Channel channel, int code);
    // The 3D and 2D notch lists, recorded (codes 8 and 53) only when the document's 3D-notches-changed
    // or 2D-notches-changed flag is set at Commit.
    bool StageNotches();
    bool IsStaged(Channel channel) const { return m_Staged[channel]; }

    // Records the staged channels as one step (its code alone, or code -1 with the codes in staging
    // order) for the step's pieces. The step closes. False with nothing recorded when nothing is to be
    // recorded or when a piece has gone (then the pieces that are left get their lists back).
    bool Commit();
    // The codes Commit would record now, in order.
    qorb::cvector<int> PendingCodes() const;
    // Puts every staged list back into its piece, clears both notch flags and closes the step.
    void Rollback();
    // Closes the step without touching the design (the design it worked on has gone).
    void Discard();

    // Whether the document's staging lists of the 2D edits hold nothing.
    static bool IsStagingEmpty(const _PendingUndo& pending);

private:
    struct Copies;
    // The pieces of the step in id order; false when one has gone.
    bool FindPieces(qorb::cvector<qorb::CToyMesh*>& pieces) const;
    bool Recorded(Channel channel) const;

    CWyDoc* m_pDoc = nullptr;
    CModelEditEngine* m_pEngine = nullptr;
    CPatternRefresh* m_pRefresh = nullptr;
    qorb::cvector<int> m_Ids;
    bool m_Staged[kChannelCount] = {};
    int m_Codes[kChannelCount] = {};
    qorb::cvector<int> m_Order;  // channels in staging order
    std::unique_ptr<Copies> m_pCopies;
};
