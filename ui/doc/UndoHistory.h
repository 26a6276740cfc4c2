#pragma once
// The last 20 edits of a design, for undo and redo. An edit puts what it changes into the document's
// pending undo data and then records a step: one operation code or a list of codes, with the ids of
// the pieces concerned. Recording moves the pending data into the snapshot channel of each code (the
// pending data is emptied), and undo and redo put the snapshots back into the design model.
//
// Each channel keeps the last 20 snapshots of its own codes in a ring of slots, independently of the
// ring of steps; every step remembers, for each of its codes, the slot that its snapshot went into.
// Pieces that the steps of codes 41 (pieces added) and 42 (pieces removed) took out of the model
// belong to the history until they are put back; the history deletes them when it drops such a step.
//
// Headless: the windows that undo and redo touch (active pane, texture toolbar, 3D analysis display,
// 2D seam-allowance dialog) are reached through the document, and nothing happens while they do not
// exist.
#include <memory>

#include "qorb/cvector.h"

class CWyDoc;

class CUndoHistory {
public:
    static constexpr int kSteps = 20;

    CUndoHistory();
    ~CUndoHistory();
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;

    // Empties the history and gives every ring its 20 slots; a null document keeps the previous one.
    void Reset(CWyDoc* doc);
    // Empties the history completely, deleting the pieces it owns; no slots afterwards. True.
    bool Clear();
    // Records one step: code, or with code -1 the codes of the list in their order. ids serves the
    // codes whose channel keeps an id list (it may be null for the others). Requires Reset.
    void Record(int code, const qorb::cvector<int>* ids, const qorb::cvector<int>* codes);
    // Whether a step can be undone or redone now (the split-window mode of the document decides for
    // the codes of one view).
    bool CanUndo() const;
    bool CanRedo() const;
    // False when there is nothing to undo or redo; otherwise the step is restored.
    bool Undo();
    bool Redo();

    // ---- state, for the engine's menus and for tests ----
    int GetUndoDepth() const { return m_nUndoDepth; }
    int GetRedoDepth() const { return m_nRedoDepth; }
    // The ring slot of the step Undo would undo next; -1 when empty after Clear.
    int GetCurrentStep() const { return m_nCurrentStep; }
    // The codes of the step in ring slot s (empty for a slot out of range).
    qorb::cvector<int> GetStepCodes(int s) const;
    // The channel index of the channel that keeps code's snapshots; -1 for a code without a channel.
    int GetChannelIndex(int code) const;
    CWyDoc* GetDocument() const { return m_pDoc; }

private:
    struct Step;
    struct Channels;

    // Frees or deletes what the step in ring slot s holds of pieces, then empties its code list.
    // ownedCode: the code (41 or 42) whose pieces the history owns in that position of the ring.
    void ReleaseStep(int s, int ownedCode);
    void TakeSnapshot(int code, const qorb::cvector<int>* ids, Step& step);
    void Restore(int code, int slot, bool undo);

    CWyDoc* m_pDoc = nullptr;
    qorb::cvector<Step> m_Ring;
    int m_nCurrentStep = -1;
    int m_nUndoDepth = 0;
    int m_nRedoDepth = 0;
    std::unique_ptr<Channels> m_pChannels;
};
