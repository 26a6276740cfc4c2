// The design frame's calls into its 3D pane.
#include "ui/frame/WyFrame.h"

#include "render/GLView.h"

CWnd* CWyFrame::CreateModelPane(CCreateContext*) { return nullptr; }

void CWyFrame::BindModelView() {}

CGLView* CWyFrame::ModelGLView() const { return nullptr; }

bool CWyFrame::IsModelPaneActive() const { return false; }

bool CWyFrame::CopyCutlines() { return false; }

bool CWyFrame::PasteCutlines() { return false; }

void CWyFrame::ResetViewTools() {}

void CWyFrame::ShowFloatingDialogs(bool) {}

void CWyFrame::FollowTextureToolbar(bool) {}

void CWyFrame::FollowCollapseIn3D() {}
