// The one Qt application of the frame tests.
#include "testsupport/QtTestApp.h"
