#pragma once
// The 3D view's colours and lights as the configuration store keeps them: section "ModelViewColor"
// (eight colours, "%06X") and section "Light" ("LightNum", then nine keys per light with the light's
// index appended). Colours hold red in the low byte, green in the second and blue in the third.
#include <cstdint>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "qorb/cvector.h"
#include "render/LightSource.h"

class CInitialFileInfo;

class CModelViewColors {
public:
    CModelViewColors();

    // Reads, then writes, the eight colour keys in the order Background, BackgroundGrid, Model,
    // ModelMesh, 3DPatch, SelectedPatch, DrawLine (entry 0 of crDrawLine), ControlPoint.
    void Load(CInitialFileInfo& store);
    void Save(CInitialFileInfo& store) const;

    COLORREF crBackground = 0;
    COLORREF crBackgroundGrid = 0;
    COLORREF crModel = RGB(255, 255, 0);
    COLORREF crModelMesh = 0;
    COLORREF crPatchHighlight = RGB(255, 255, 0);
    COLORREF crSelectedPatch = 0;
    COLORREF cr3DPatch = 0;
    // Line colour per layer (index = layer); a loaded design replaces it by its layer colours.
    qorb::cvector<COLORREF> crDrawLine;
    COLORREF crControlPoint = RGB(255, 0, 0);
    // Dart lines and feature-layer lines.
    COLORREF crDartLine = RGB(0, 128, 0);
    COLORREF crFeatureLine = RGB(128, 200, 255);
    COLORREF crNotch = RGB(255, 0, 0);
    COLORREF crGrainLine = RGB(255, 0, 0);
};

// The value of a colour text: its leading hexadecimal digits ("0x" allowed), 0 when there are none.
COLORREF ParseColorText(const CString& text);
// A light position or angle: the floating-point number "%f" wrote, 0 when the text has none.
double ParseLightNumber(const CString& text);

// Replaces the list by the "LightNum" lights of the store; a missing key gives 0 (black, position 0,
// angle 0, off).
void LoadLightList(CInitialFileInfo& store, qorb::cvector<_LightSource>& lights);
// Writes "LightNum" and each light's nine keys; keys of lights beyond the count stay as they are.
void SaveLightList(CInitialFileInfo& store, const qorb::cvector<_LightSource>& lights);
