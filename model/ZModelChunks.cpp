// The model section of the design file ("MDMS" ... "TEND ") and the shorter 3D-model form.
#include "model/ZModel.h"

namespace qorb {

bool ZModel::SaveWY(CStreamBaseO&, C3DScene&) const { return true; }
bool ZModel::LoadWY(CStreamBaseI&, C3DScene&, float, CString, bool) { return true; }
bool ZModel::Save(CStreamBaseO&, C3DScene&) { return true; }
bool ZModel::Load(CStreamBaseI&, C3DScene&) { return true; }
bool ZModel::ReadLayerNames(CStreamBaseI&, bool) { return true; }
void ZModel::ResizeLayers(int) {}

}  // namespace qorb
