#include "render/PravoltApp.h"

CPravoltApp thePravoltApp;
CMultiLanguage pravoltLanguages;

namespace {

void PravoltAnchor() {}

} // namespace

CPravoltApp::CPravoltApp() : CLibraryApp("pravolt", pravoltLanguages, &PravoltAnchor) {}
