// The operations the system manager drives and the file commands.
#include "ui/doc/CWyDoc.h"

bool CWyDoc::OnLoadProjData0010(CString&, CString&, float) { return false; }
bool CWyDoc::SaveSceneData(qorb::CStreamFile&) { return false; }
bool CWyDoc::ClearScene(CString&, CString&) { return true; }
bool CWyDoc::IsSaveNecessary() { return false; }
bool CWyDoc::IsSaveAsNecessary() { return false; }
bool CWyDoc::NewProject() { return true; }
bool CWyDoc::CleanResource() { return true; }
void CWyDoc::OnFileNew() {}
void CWyDoc::OnProjFileOpen() {}
bool CWyDoc::OnProjFileOpenImpl() { return false; }
void CWyDoc::OnPatternSave() {}
void CWyDoc::OnPatternSaveas() {}
bool CWyDoc::SaveDesignAs(const CString&) { return false; }
bool CWyDoc::SavePatternTemplate(qorb::CStreamFile&) { return false; }
bool CWyDoc::LoadPatternTemplate(qorb::CToyMesh&, const CString&, qorb::C3DNode*, int&, double&, float) { return false; }
void CWyDoc::SetAutoSave(unsigned char, int) {}
bool CWyDoc::SaveColorSetting(COLORREF, COLORREF) { return true; }
qorb::CToyMesh* CWyDoc::GetUnwrappedMesh(int) const { return nullptr; }
int CWyDoc::GetUnwrappedMeshSize() const { return 0; }
int CWyDoc::GetCurLayerId() const { return -1; }
void CWyDoc::SetCurLayerId(int) {}
bool CWyDoc::IsLayerShow(int) const { return false; }
void CWyDoc::SetMeshScaleForOpenedFile() {}
void CWyDoc::UpdateOnLoading() {}
