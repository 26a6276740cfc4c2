#include "ui/frame/WyView.h"

IMPLEMENT_DYNCREATE(CWyView, CView)
