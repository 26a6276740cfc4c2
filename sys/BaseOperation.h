#pragma once
// The document and the child frame as the system manager sees them. The design document and its
// frame derive from these and register themselves with CSysManager.
#include "platform/CString.h"

namespace qorb {
class CStreamFile;
}

// The document's modify counter: +1 for a recorded step or a redo, -1 for an undo, 0 after a load or
// a save. Its value can come back to an earlier one over a different design (an undo, then a new
// edit), so every write also advances a serial that caches of answers about the design key on.
class ModifyCounter {
public:
    ModifyCounter(int value = 0) : m_value(value) {}
    ModifyCounter& operator=(int value) {
        m_value = value;
        ++m_serial;
        return *this;
    }
    ModifyCounter& operator+=(int d) { return *this = m_value + d; }
    ModifyCounter& operator-=(int d) { return *this = m_value - d; }
    operator int() const { return m_value; }
    unsigned long long Serial() const { return m_serial; }

private:
    int m_value;
    unsigned long long m_serial = 0;
};

class CBaseOperation {
public:
    CBaseOperation() = default;
    CBaseOperation(const CBaseOperation&) = default;
    CBaseOperation& operator=(const CBaseOperation&) = default;
    virtual ~CBaseOperation() = 0;

    virtual bool ClearProj() { return true; }
    virtual bool NewProject() { return true; }
    virtual bool OnLoadProjData(CString& /*folder*/, CString& /*fileName*/) { return true; }
    // Reads the design data of the opened file: from the work file "tmp.wy" when `version` counts as
    // compressed, from the file itself otherwise.
    virtual bool OnLoadProjData0010(CString& /*folder*/, CString& /*fileName*/, float /*version*/) { return true; }
    // Writes the design data after the header; it must end with the four bytes "FEND".
    virtual bool SaveSceneData(qorb::CStreamFile& /*out*/) { return true; }
    virtual bool ClearScene(CString& /*a*/, CString& /*b*/) { return true; }
    virtual bool IsSaveNecessary() = 0;
    virtual bool IsSaveAsNecessary() = 0;
    virtual bool ImportFile(CString /*path*/) { return true; }
    virtual bool ImportFile() { return true; }
    virtual bool IsEmpty() { return true; }
    virtual bool CleanResource() { return true; }

    void SetModify(bool changed) { modifyCount += changed ? 1 : -1; }
    void ClearModify() {
        modifyCount = 0;
        settingsChanged = false;
    }
    // Millimetres per display unit; lengths are stored in millimetres.
    double GetUnitScale() const {
        switch (unit) {
        case 0: return 10.0;
        case 2: return double(25.4f);
        default: return 1.0;
        }
    }
    // The print format of the current precision, empty outside 1..4.
    CString GetPrecision() const {
        switch (precision) {
        case 1: return "%.1f";
        case 2: return "%.2f";
        case 3: return "%.3f";
        case 4: return "%.4f";
        default: return CString();
        }
    }

    // The document's unit command and grid command: they run the unit and grid dialogs. Defined in
    // hemrin_ui (sys/ui), which a caller links.
    bool ChangUnitAndPrecision(int view);
    bool ChangeGridSize(int view);

    bool stateFlag = false;
    ModifyCounter modifyCount;
    bool settingsChanged = false;
    double gridSize = 10.0;
    double docValue = 0.0;
    int unit = 0;
    CString unitName = "cm";
    int precision = 2;
};

inline CBaseOperation::~CBaseOperation() = default;

class CNotifySys {
public:
    CNotifySys() = default;
    CNotifySys(const CNotifySys&) = default;
    CNotifySys& operator=(const CNotifySys&) = default;
    // The frame's module number; the design child frame answers 0.
    virtual int GetModuleID() = 0;
    virtual ~CNotifySys() = 0;
};

inline CNotifySys::~CNotifySys() = default;
