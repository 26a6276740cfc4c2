// The one Qt application of the 3D view's tests.
#include "testsupport/QtTestApp.h"
