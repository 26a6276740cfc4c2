// One QApplication for the whole test program (offscreen).
#include "testsupport/QtTestApp.h"
