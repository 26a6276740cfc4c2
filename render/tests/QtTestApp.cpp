// The one Qt application of the rendering library's tests.
#include "testsupport/QtTestApp.h"
