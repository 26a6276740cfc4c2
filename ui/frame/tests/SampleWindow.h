#pragma once
// A design window with the sample design open in it (offscreen); model is null when that failed.
#include "DesignWindow.h"
#include "SampleDesign.h"

#include "sys/SysManager.h"
#include "testsupport/TestHome.h"

namespace frametest {

struct SampleDesignWindow {
    corvane::testing::ScopedHome home;
    MainWindow mw;
    Design d{mw};
    qorb::ZModel* model = nullptr;
    SampleDesignWindow() {
        if (!d.ok) return;
        d.frame->InitialUpdateFrame(d.doc.get(), FALSE);  // the views take up their document
        if (!CSysManager::GetInstance()->LoadScene(CString(kSample))) return;
        CSysManager::GetInstance()->ClearCurFile();
        model = d.doc->GetModel();
    }
};

} // namespace frametest
