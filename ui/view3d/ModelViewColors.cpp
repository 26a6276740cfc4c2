#include "ui/view3d/ModelViewColors.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "sys/InitialFileInfo.h"

namespace {

constexpr const char* kColorSection = "ModelViewColor";
constexpr const char* kLightSection = "Light";

CString Hex(COLORREF c, bool upper) {
    CString s;
    s.Format(upper ? "%06X" : "%06x", unsigned(c));
    return s;
}

CString Indexed(const char* key, int i) { return CString(key + std::to_string(i)); }

} // namespace

COLORREF ParseColorText(const CString& text) {
    const std::string s = text.str();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
    std::uint32_t v = 0;
    for (; i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])); ++i) {
        const char ch = char(std::tolower(static_cast<unsigned char>(s[i])));
        v = v * 16 + std::uint32_t(ch <= '9' ? ch - '0' : ch - 'a' + 10);
    }
    return COLORREF(v);
}

double ParseLightNumber(const CString& text) {
    const std::string s = text.str();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? 0.0 : v;
}

CModelViewColors::CModelViewColors() { crDrawLine.push_back(RGB(255, 0, 0)); }

void CModelViewColors::Load(CInitialFileInfo& store) {
    auto get = [&](const char* key) { return ParseColorText(store.GetValue(key, kColorSection)); };
    crBackground = get("Background");
    crBackgroundGrid = get("BackgroundGrid");
    crModel = get("Model");
    crModelMesh = get("ModelMesh");
    cr3DPatch = get("3DPatch");
    crSelectedPatch = get("SelectedPatch");
    const COLORREF line = get("DrawLine");
    if (crDrawLine.empty())
        crDrawLine.push_back(line);
    else
        crDrawLine[0] = line;
    crControlPoint = get("ControlPoint");
}

void CModelViewColors::Save(CInitialFileInfo& store) const {
    auto set = [&](const char* key, COLORREF c) { store.SetValue(key, Hex(c, true), kColorSection); };
    set("Background", crBackground);
    set("BackgroundGrid", crBackgroundGrid);
    set("Model", crModel);
    set("ModelMesh", crModelMesh);
    set("3DPatch", cr3DPatch);
    set("SelectedPatch", crSelectedPatch);
    // Without layer colours the line colour of a fresh view is kept.
    set("DrawLine", crDrawLine.empty() ? RGB(255, 0, 0) : crDrawLine[0]);
    set("ControlPoint", crControlPoint);
}

void LoadLightList(CInitialFileInfo& store, qorb::cvector<_LightSource>& lights) {
    const int n = std::atoi(store.GetValue("LightNum", kLightSection).GetString());
    lights.clear();
    for (int i = 0; i < n; ++i) {
        auto get = [&](const char* key) { return store.GetValue(Indexed(key, i), kLightSection); };
        _LightSource l;
        l.name = get("name");
        l.ambient = ParseColorText(get("AmbiendColor"));
        l.diffuse = ParseColorText(get("DiffuseColor"));
        l.specular = ParseColorText(get("SpecularColor"));
        l.position[0] = ParseLightNumber(get("x"));
        l.position[1] = ParseLightNumber(get("y"));
        l.position[2] = ParseLightNumber(get("z"));
        l.cutoff = float(ParseLightNumber(get("Angle")));
        l.enabled = std::atoi(get("Enable").GetString()) != 0;
        lights.push_back(l);
    }
}

void SaveLightList(CInitialFileInfo& store, const qorb::cvector<_LightSource>& lights) {
    store.SetValue("LightNum", CString(std::to_string(int(lights.size()))), kLightSection);
    for (int i = 0; i < int(lights.size()); ++i) {
        const _LightSource& l = lights[i];
        auto set = [&](const char* key, const CString& v) { store.SetValue(Indexed(key, i), v, kLightSection); };
        auto num = [](double v) {
            CString s;
            s.Format("%f", v);
            return s;
        };
        set("name", l.name);
        set("AmbiendColor", Hex(l.ambient, false));
        set("DiffuseColor", Hex(l.diffuse, false));
        set("SpecularColor", Hex(l.specular, false));
        set("x", num(l.position[0]));
        set("y", num(l.position[1]));
        set("z", num(l.position[2]));
        set("Angle", num(l.cutoff));
        set("Enable", CString(l.enabled ? "1" : "0"));
    }
}
