// The one Qt application of the 2D view's tests.
#include "testsupport/QtTestApp.h"
