// The corvane program: the design library's start-up is handed to the application object, which
// runs until the main window closes.
#include "app/MirodelApp.h"
#include "ui/frame/InitSys.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // The application object ends before the window system does, so that it can close its windows.
    CMirodelApp theApp;
    theApp.m_pfnInitSys = &InitSys;
    return theApp.Run();
}
