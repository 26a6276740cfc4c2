#include "ui/doc/CurrentDoc.h"

#include "sys/SysManager.h"

namespace {
CWyDoc* g_pCurrentDoc = nullptr;
}

CWyDoc* GetCurrentDoc() { return CSysManager::GetInstance()->docDestroyed ? nullptr : g_pCurrentDoc; }

void SetCurrentDoc(CWyDoc* doc) { g_pCurrentDoc = doc; }

void ForgetCurrentDoc(CWyDoc* doc) {
    if (g_pCurrentDoc == doc) g_pCurrentDoc = nullptr;
}
