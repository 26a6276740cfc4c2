// The one Qt application of the 3D editing engine's tests.
#include "testsupport/QtTestApp.h"
