// The measurement commands of the design window for its 3D view: which of them are enabled in which
// state of the design, the check mark of the running tool, a command given twice leaves its tool, and
// starting a tool clears what the tool before it measured.
#include "DesignWindow.h"

#include "platform/CmdTarget.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/view3d/ModelView.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

// Ids of the four measuring commands as the frame routes them; the tests give them by number and
// print the number when an expectation fails.
constexpr UINT kLineLength = 32869, kPartLength = 32860, kArea = 32873, kRuler = 32893;
// The order is shared with Case::enabled below: entry k here is compared with flag k there, so
// reordering one means reordering the other.
constexpr UINT kCommands[4] = {kLineLength, kPartLength, kArea, kRuler};

// Keeps what an update handler set, so a test can read it after the routing returns. Both
// overrides call the base first, so the CCmdUI state is still updated as usual.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override {
        CCmdUI::Enable(on);
        enabled = on;
    }
    void SetCheck(int c) override {
        CCmdUI::SetCheck(c);
        check = c;
    }
    // Starts false, so a handler that does not call Enable reads as disabled.
    bool enabled = false;
    // -1 tells a handler that set no check from one that cleared it with 0.
    int check = -1;
};

// Routes the update straight through OnCmdMsg and expects a handler to answer, so an unrouted
// command fails here instead of passing as merely disabled. The failure is not fatal: the probe
// still comes back with its starting values.
EnableProbe MeasureUpdate(CCmdTarget& target, UINT id) {
    EnableProbe ui;
    ui.m_nID = id;
    EXPECT_TRUE(target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
    return ui;
}

// Appends a cutting line on layer 0. Only its second point is set; the rest stays as the C3DLine
// constructor leaves it.
void AddCutLine(qorb::ZModel& model, int id) {
    qorb::C3DLine l;
    l.type = qorb::C3DLine::kCuttingLine;
    l.layer = 0;
    l.id = id;
    l.cpt[1] = qorb::Pnt3(10, 0, 0);
    model.GetCutLine().AddCLine(l);
}

} // namespace

TEST(WyFrameMeasure, EnablingFollowsTheDesignTheLayerAndTheActivePane) {
    struct Case {
        const char* name;
        bool model, piece, cutLine, cutLinesShown, layerShown, modelPaneActive;
        bool enabled[4];  // line length, partial length, area, ruler
    };
    // From the third row on, each row flips one flag of "piece and cut line", so a changed result
    // points at that flag. Hiding or omitting the cut line turns off both length commands,
    // omitting the piece turns off the area alone, and a hidden layer or another active pane turns
    // off all four.
    const Case cases[] = {
        {"no design", false, false, false, true, true, true, {false, false, false, false}},
        {"piece and cut line", true, true, true, true, true, true, {true, true, true, true}},
        {"cut lines hidden", true, true, true, false, true, true, {false, false, true, true}},
        {"current layer hidden", true, true, true, true, false, true, {false, false, false, false}},
        {"no cut line", true, true, false, true, true, true, {false, false, true, true}},
        {"no piece", true, false, true, true, true, true, {true, true, false, true}},
        {"layout pane active", true, true, true, true, true, false, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so no pane, layer or tool state carries over.
        MainWindow mw;
        Design d(mw);
        ASSERT_TRUE(d.ok);
        CModelView* v = d.frame->m_pModelView;
        ASSERT_NE(v, nullptr);
        if (c.model) {
            // Without a piece there is still a model, only an empty one; "no design" skips this
            // block altogether.
            qorb::ZModel* m = c.piece ? d.Model({Square(1, 0, 0, 10)}) : d.Model({});
            if (c.cutLine) AddCutLine(*m, 7);
            if (!c.layerShown) m->SetLayerHide(m->GetCurLayerId());
        }
        v->m_bShowCutLines = c.cutLinesShown;
        if (c.modelPaneActive) d.frame->ActivateModelPane();
        else d.frame->ActivatePane(d.layout());
        for (int k = 0; k < 4; ++k) {
            const EnableProbe u = MeasureUpdate(*d.frame, kCommands[k]);
            EXPECT_EQ(u.enabled, c.enabled[k]) << kCommands[k];
            // Holds for disabled items too: the handler has to clear the check itself, as an
            // untouched probe would read -1.
            EXPECT_EQ(u.check, 0) << kCommands[k];
        }
    }
}

TEST(WyFrameMeasure, ACommandStartsItsToolChecksItAndGivenAgainLeavesIt) {
    const struct {
        UINT command;
        int mode;
    } tools[] = {{kLineLength, TOOL_LINE_LENGTH}, {kPartLength, TOOL_PART_LENGTH}, {kArea, TOOL_AREA}, {kRuler, TOOL_RULER}};
    MainWindow mw;
    Design d(mw);
    ASSERT_TRUE(d.ok);
    AddCutLine(*d.Model({Square(1, 0, 0, 10)}), 7);
    d.frame->ActivateModelPane();
    CModelView& v = *d.frame->m_pModelView;
    // Taken before a tool has run; leaving a tool must bring back exactly this text.
    const CString idle = v.GetStatusMsg();
    for (const auto& t : tools) {
        SCOPED_TRACE(t.command);
        ASSERT_TRUE(platform::ExecuteCommand(d.frame.get(), t.command));
        EXPECT_EQ(v.GetToolMode(), t.mode);
        EXPECT_NE(std::string(v.GetStatusMsg().GetString()), std::string(idle.GetString()));
        // Asks all four items, so a check left on a neighbouring item fails as well.
        for (UINT other : kCommands) EXPECT_EQ(MeasureUpdate(*d.frame, other).check, other == t.command ? 1 : 0) << other;
        ASSERT_TRUE(platform::ExecuteCommand(d.frame.get(), t.command));
        EXPECT_EQ(v.GetToolMode(), TOOL_NONE);
        EXPECT_EQ(std::string(v.GetStatusMsg().GetString()), std::string(idle.GetString()));
    }
    // Another measuring command replaces the running tool and what it measured.
    platform::ExecuteCommand(d.frame.get(), kLineLength);
    // The results of a measurement are planted by hand, without mouse clicks, so that each has
    // something to lose when the next tool starts.
    v.m_strLengthText = "12.00";
    v.m_bMeasureTextValid = true;
    v.GetEditEngine().m_selCLines.push_back(0);
    v.m_bMeasureP1 = true;
    platform::ExecuteCommand(d.frame.get(), kPartLength);
    EXPECT_EQ(v.GetToolMode(), TOOL_PART_LENGTH);
    EXPECT_TRUE(v.m_strLengthText.IsEmpty());
    EXPECT_FALSE(v.m_bMeasureTextValid);
    EXPECT_TRUE(v.GetEditEngine().m_selCLines.empty());
    EXPECT_FALSE(v.m_bMeasureP1);
    // The prompt for the first point shows that the new tool starts from its beginning.
    EXPECT_EQ(std::string(v.GetStatusMsg().GetString()), "在一根线上左击确定第一个测量点，或者右击结束操作。");
    // Every start ends the running tool, which clears the selected lines and splines; of the merge
    // tool's line list only the area tool's start keeps what was there.
    for (const auto& t : tools) {
        SCOPED_TRACE(t.command);
        // Another tool must be running first, since t.command given to its own running tool would
        // leave it. In the last pass the area tool still runs, line length replaces it, and then
        // the ruler starts.
        platform::ExecuteCommand(d.frame.get(), t.command == kRuler ? kLineLength : kRuler);
        // Filled only after that other tool has started, because its start would clear the lists
        // too.
        v.GetEditEngine().m_selCLines.push_back(0);
        v.GetEditEngine().m_selSplines.push_back(0);
        v.GetEditEngine().m_selLinkDirs.push_back(1);
        ASSERT_TRUE(platform::ExecuteCommand(d.frame.get(), t.command));
        ASSERT_EQ(v.GetToolMode(), t.mode);
        EXPECT_TRUE(v.GetEditEngine().m_selCLines.empty());
        EXPECT_TRUE(v.GetEditEngine().m_selSplines.empty());
        EXPECT_EQ(v.GetEditEngine().m_selLinkDirs.size(), t.mode == TOOL_AREA ? 1u : 0u);
        // The area pass leaves its entry behind; emptying the list lets the size checked above
        // count one pass only.
        v.GetEditEngine().m_selLinkDirs.clear();
    }
}
