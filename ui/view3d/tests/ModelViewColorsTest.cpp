// The 3D view's colours and lights through a real configuration file, read back by Python's
// configparser as an outside reader of the INI text.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "sys/InitialFileInfo.h"
#include "testsupport/IniProbe.h"
#include "testsupport/TestHome.h"
#include "ui/view3d/ModelViewColors.h"

namespace {

using corvane::testing::ParseIni;

class ModelViewColorsTest : public ::testing::Test {
protected:
    corvane::testing::ScopedHome home;
    CInitialFileInfo store{"Wy.ini"};
};

TEST_F(ModelViewColorsTest, ConstructionValues) {
    CModelViewColors c;
    EXPECT_EQ(c.crBackground, 0u);
    EXPECT_EQ(c.crModel, 0x00FFFFu);
    EXPECT_EQ(c.crPatchHighlight, 0x00FFFFu);
    ASSERT_EQ(c.crDrawLine.size(), 1u);
    EXPECT_EQ(c.crDrawLine[0], 0x0000FFu);
    EXPECT_EQ(c.crControlPoint, 0x0000FFu);
    EXPECT_EQ(c.crNotch, 0x0000FFu);
    EXPECT_EQ(c.crGrainLine, 0x0000FFu);
}

TEST_F(ModelViewColorsTest, ColourTexts) {
    struct Case {
        const char* text;
        COLORREF value;
    } cases[] = {{"00FFFF", 0x00FFFF}, {"ababab", 0xABABAB}, {"0x1A2b3C", 0x1A2B3C}, {"", 0},
                 {"zz", 0},           {"12G4", 0x12},       {"2C0B5F0", 0x2C0B5F0}};
    for (const Case& k : cases) EXPECT_EQ(ParseColorText(k.text), k.value) << k.text;
}

TEST_F(ModelViewColorsTest, ColoursRoundTripInUpperCase) {
    // The defaults of a new configuration file come in first.
    CModelViewColors c;
    c.Load(store);
    EXPECT_EQ(c.crBackground, 0xFFFFFFu);
    EXPECT_EQ(c.crModel, 0xBFBFBFu);
    c.crModel = RGB(255, 255, 0);
    c.crBackground = RGB(0x12, 0x34, 0x56);
    c.crDrawLine.clear();
    for (COLORREF layer : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x808080u}) c.crDrawLine.push_back(layer);
    c.Save(store);

    auto ini = ParseIni(store.GetFilePath().str());
    EXPECT_EQ(ini["ModelViewColor/Model"], "00FFFF");
    EXPECT_EQ(ini["ModelViewColor/Background"], "563412");
    // Only layer 0's colour is kept.
    EXPECT_EQ(ini["ModelViewColor/DrawLine"], "0000FF");
    for (const char* key : {"Background", "BackgroundGrid", "Model", "ModelMesh", "3DPatch", "SelectedPatch",
                            "DrawLine", "ControlPoint"})
        EXPECT_EQ(ini.count(std::string("ModelViewColor/") + key), 1u) << key;

    CModelViewColors back;
    CInitialFileInfo again("Wy.ini");
    back.Load(again);
    EXPECT_EQ(back.crModel, c.crModel);
    EXPECT_EQ(back.crBackground, c.crBackground);
    EXPECT_EQ(back.crDrawLine.size(), 1u);
    EXPECT_EQ(back.crDrawLine[0], 0x0000FFu);
}

TEST_F(ModelViewColorsTest, LightsRoundTrip) {
    qorb::cvector<_LightSource> lights;
    LoadLightList(store, lights);
    ASSERT_EQ(lights.size(), 1u);  // the default light of a new file
    EXPECT_EQ(lights[0].ambient, 0xABABABu);
    EXPECT_EQ(lights[0].position[2], 10000);
    EXPECT_TRUE(lights[0].enabled);

    // Surplus keys of a third light stay as they are.
    store.SetValue("name2", "old", "Light");
    lights[0].position[0] = 12.75;
    lights[0].cutoff = 45.5f;
    _LightSource second;
    second.name = "fill";
    second.ambient = RGB(171, 171, 171);
    second.enabled = false;
    lights.push_back(second);
    SaveLightList(store, lights);

    auto ini = ParseIni(store.GetFilePath().str());
    EXPECT_EQ(ini["Light/LightNum"], "2");
    EXPECT_EQ(ini["Light/AmbiendColor0"], "ababab");
    EXPECT_EQ(ini["Light/AmbiendColor1"], "ababab");
    EXPECT_EQ(ini["Light/x0"], "12.750000");
    EXPECT_EQ(ini["Light/Angle0"], "45.500000");
    EXPECT_EQ(ini["Light/Enable1"], "0");
    EXPECT_EQ(ini["Light/name1"], "fill");
    EXPECT_EQ(ini["Light/name2"], "old");

    // Positions and angles read back as written, fractions included.
    qorb::cvector<_LightSource> back;
    LoadLightList(store, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].position[0], 12.75);
    EXPECT_EQ(back[0].cutoff, 45.5f);
    EXPECT_FALSE(back[1].enabled);
    EXPECT_EQ(back[1].name, "fill");
}

TEST_F(ModelViewColorsTest, MissingLightKeysGiveABlackLightThatIsOff) {
    qorb::cvector<_LightSource> lights;
    LoadLightList(store, lights);
    store.SetValue("LightNum", "2", "Light");
    LoadLightList(store, lights);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[1].ambient, 0u);
    EXPECT_EQ(lights[1].diffuse, 0u);
    EXPECT_EQ(lights[1].position[2], 0);
    EXPECT_EQ(lights[1].cutoff, 0);
    EXPECT_FALSE(lights[1].enabled);
    store.SetValue("LightNum", "-3", "Light");
    LoadLightList(store, lights);
    EXPECT_TRUE(lights.empty());
}

} // namespace
