#include "ui/doc/DocState.h"

void DocState::SetMeshScale(double m) {
    m_MeshScale = m;
    m_SeamWidth = 4.0 * m;
}

void DocState::ResetDesign() {
    FreeModels();
    m_bChanged = 0;
    SetMeshScale(1.0);
    m_MeshScale2 = 1.0;
    m_ViewCorner[0] = m_ViewCorner[1] = qorb::Pnt3();
    m_nSelItem3D = m_nSelMark = m_nSelPencilLine = m_nPickedPoint = -1;
    m_GrainDown = 0;
    m_bArrowLower = m_bArrowUpper = false;
    m_ArrowStyle = 1;
    m_bSeamChart = 0;
    m_bCutLine3D[0] = m_bCutLine3D[1] = false;
    for (bool& f : m_bKnifePleat) f = false;
    m_bMarksChanged = m_bNotchesChanged = m_bTextsChanged = false;
    m_EditPieces.clear();
    m_PastedPieces.clear();
    m_LayoutShift = m_LayoutShiftSum = qorb::Pnt3();
    m_SeamChartBackup.clear();
    m_bSeamChartBackupValid = false;
    m_RenderMode3D = m_RenderMode2D = 0;
    m_CurTexture = -1;
    m_CurTextureFile = qorb::String();
    for (int i = 0; i < 3; ++i) {
        m_CurTextureScale[i] = 1;
        m_CurTextureOffset[i] = 0;
    }
    m_CurTextureRotation = 0;
    m_TexRecords.clear();
    m_bBGImage = false;
    m_BGWidth = m_BGHeight = 0;
    m_BGTexture = -1;
    m_ExportExtension = ".dxf";
    m_FileName[0].Empty();
    m_FileName[1].Empty();
    m_ModelTree.clear();
    m_bMatProperty = false;
    m_Pending.Clear();
}

double UnitFactorOf(int unit) {
    switch (unit) {
    case 1: return 10.0;
    case 2: return 1.0 / 2.54;
    default: return 1.0;
    }
}

double RatioBetweenUnits(int a, int b) {
    auto f = [](int u) -> double {
        switch (u) {
        case 0: return 0.01;
        case 1: return 0.001;
        case 2: return 0.0254;
        default: return double(0.01f);
        }
    };
    return f(b) / f(a);
}
