#include "ui/doc/UndoHistory.h"

struct CUndoHistory::Step {
    qorb::cvector<int> codes;
    qorb::cvector<int> slots;
};

struct CUndoHistory::Channels {};

CUndoHistory::CUndoHistory() : m_pChannels(std::make_unique<Channels>()) {}
CUndoHistory::~CUndoHistory() { Clear(); }

void CUndoHistory::Reset(CWyDoc* doc) {
    Clear();
    m_Ring.resize(kSteps);
    if (doc) m_pDoc = doc;
}

bool CUndoHistory::Clear() {
    m_Ring.clear();
    m_nCurrentStep = -1;
    m_nUndoDepth = m_nRedoDepth = 0;
    return true;
}

void CUndoHistory::Record(int, const qorb::cvector<int>*, const qorb::cvector<int>*) {}
bool CUndoHistory::CanUndo() const { return false; }
bool CUndoHistory::CanRedo() const { return false; }
bool CUndoHistory::Undo() { return false; }
bool CUndoHistory::Redo() { return false; }
qorb::cvector<int> CUndoHistory::GetStepCodes(int) const { return {}; }
int CUndoHistory::GetChannelIndex(int) const { return -1; }
