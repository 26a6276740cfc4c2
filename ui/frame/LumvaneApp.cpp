#include "ui/frame/LumvaneApp.h"

namespace {

void LumvaneAnchor() {}

} // namespace

CLumvaneApp theLumvaneApp;

CLumvaneApp::CLumvaneApp() : CLibraryApp("lumvane", cfg_languages, &LumvaneAnchor) {}
