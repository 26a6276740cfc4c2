// Every command a window of the program answers is within a user's reach. The resources are the one
// place where a command's menu item, toolbar button and key are said; this table reads them, finds
// each place on the real program's windows over a copy of the sample design, triggers the command
// there as a user does (a click on the button, the menu item chosen through its opened menu by the
// keyboard, so that every menu has an item chosen that way; and then each of its keys of the tables
// pressed on the focused view) and checks what the command does each time. A command with a handler
// and no place fails, unless it is listed with the reason it stays out of reach.
#include "SampleProgram.h"

#include "model/ZModel.h"
#include "platform/CmdTarget.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/ui/GLSurface.h"
#include "platform/ui/tests/DialogControl.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/LayoutView.h"
#include "ui/frame/SplitFrames.h"
#include "ui/frame/WyFrame.h"
#include "ui/view2d/PatView.h"
#include "ui/view2d/tests/PatViewFrame.h"
#include "ui/view3d/ModelView.h"

#include <QAbstractButton>
#include <QImage>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace shelltest;
namespace fs = std::filesystem;
using Ev = platform::PromptRecorder::Event;

namespace {

// ---- the places the resources give ----

struct Place {
    enum Kind { Toolbar, Menu, MainMenu, Key } kind;
    std::string where;     // toolbar id, menu path or key
    UINT bar = 0;          // Toolbar: its resource; Key: its table
    platform::ResAccel key;
};

// A key of the main window's own table that the design window's table binds as well: while a design
// window is open its own command takes the key.
bool TakenByTheDesignTable(const Place& pl) {
    const platform::ResAccelTable* design = platform::FindResAccelerators(146);
    return pl.kind == Place::Key && pl.bar == 128 && design &&
           design->Find(pl.key.key, pl.key.ctrl, pl.key.shift, pl.key.alt) != 0;
}

void MenuPlaces(const std::vector<platform::ResMenuItem>& items, const std::string& path, Place::Kind kind,
                std::map<UINT, std::vector<Place>>& out) {
    for (const platform::ResMenuItem& it : items) {
        std::string text = it.text.GetString();
        if (const auto tab = text.find('\t'); tab != std::string::npos) text.resize(tab);
        if (it.popup) MenuPlaces(it.items, path.empty() ? text : path + "/" + text, kind, out);
        else if (!it.separator) out[it.id].push_back({kind, path + "/" + text, 0, {}});
    }
}

// Menu 146 (the design window's), menu 128 (the main window's, shown without a design window), the
// toolbars and the two accelerator tables.
std::map<UINT, std::vector<Place>> PlacesFromResources() {
    std::map<UINT, std::vector<Place>> out;
    if (const platform::ResMenu* m = platform::FindResMenu(146)) MenuPlaces(m->items, "", Place::Menu, out);
    if (const platform::ResMenu* m = platform::FindResMenu(128)) MenuPlaces(m->items, "", Place::MainMenu, out);
    for (UINT bar : {146u, 121u, 147u, 119u, 168u, 103u, 481u, 128u})
        if (const platform::ResToolbar* t = platform::FindResToolbar(bar))
            for (UINT id : t->buttons)
                if (id) out[id].push_back({Place::Toolbar, "toolbar " + std::to_string(bar), bar, {}});
    for (UINT table : {146u, 128u})
        if (const platform::ResAccelTable* t = platform::FindResAccelerators(table))
            for (const platform::ResAccel& k : t->entries)
                out[k.cmd].push_back({Place::Key, (k.ctrl ? "Ctrl+" : "") + std::string(k.shift ? "Shift+" : "") +
                                                      std::to_string(k.key) + " (table " + std::to_string(table) + ")",
                                      table, k});
    return out;
}

// Commands with a handler that no user reaches, and why.
const std::map<UINT, const char*> kOutOfReach = {
    {33092, "its handler does nothing (the 2D view's and the frame's alike)"},
    {33107, "its handler does nothing (the 2D view's and the frame's alike)"},
    {57617, "the second recent file: its item is made beside 57616 while the program runs"},
    {57618, "the third recent file: its item is made beside 57616 while the program runs"},
    {57619, "the fourth recent file: its item is made beside 57616 while the program runs"},
};

// Commands with a handler whose places show them disabled wherever a user meets them, and why.
const std::map<UINT, const char*> kShownDisabled = {
    {33078, "the design window's rule keeps it disabled, its key too"},
    // The main window's own bar shows while no design window is open, and then there is no design to
    // save or print and no pane to go to; while one is open its own keys come first.
    {57603, "the main window's bar and Ctrl+S: the design window's Ctrl+S is its save, 32771"},
    {57607, "the main window's Ctrl+P: the design window's Ctrl+P prints the pieces in editing, 32836"},
    {57609, "the main window's bar"},
    {57680, "the main window's F6: the design window's F6 shows lengths while moving, 33095"},
};

// ---- the scenes a command needs ----

enum class Scene { Any, Model, ModelLine, ModelPiece, Pat, PatLine, PatPoint, Layout };

// A click on an empty corner of the 3D view makes it the active pane with nothing chosen.
void SetModelScene(Program& p, bool withLine) {
    QWidget* w = p.M().GetSafeWidget();
    Escape(w);
    Click(w, QPoint(6, w->height() - 6));
    if (!withLine) return;
    // A click on the middle of the first cut line of the network picks it.
    qorb::CSeamLine& net = p.Model()->GetCutLine();
    for (unsigned i = 0; i < net.GetCLineSize() && p.M().m_EditEngine.m_selCLines.empty(); ++i) {
        const qorb::C3DLine& line = net.GetCLine(i);
        if (line.type != 0 || line.symLine || line.layer == -1 || line.ipts.size() < 3) continue;
        Click(w, In3D(p.M(), line.ipts[line.ipts.size() / 2]));
    }
}

// The pieces brought into the 2D view from the layout pane (all selected there, then edit pattern
// from the menu), then a click in the middle of the first piece; with a line, a click on its first
// boundary line as well.
void SetPatScene(Program& p, bool withLine) {
    if (p.Doc().State().m_EditPieces.empty()) {
        QWidget* layout = p.L().GetSafeWidget();
        Click(layout, QPoint(4, 4));
        Key(layout, Qt::Key_A, Qt::ControlModifier);
        ChooseMenuItem(p.Bar(), FindMenuItem(p.Bar(), 32961));
        p.Pump();
    }
    QWidget* w = p.P().GetSafeWidget();
    Escape(w);
    ClickPiece(p, 0);
    qorb::CToyMesh* piece = p.Model()->GetUnwrappedMesh(0);
    if (!withLine) return;
    // A third of the way along a boundary line (not a seam-allowance outline), until one alone is picked.
    for (int i = 0; i < piece->GetSplineSize() && p.P().selLines.size() != 1; ++i) {
        const qorb::CLineArray2D& line = piece->GetLine(i);
        if (line.segments.size() < 3 || piece->GetSpline(i).GetSplineGenerateMd() == 2) continue;
        Escape(w);
        ClickPiece(p, 0);
        const qorb::Pnt4& s = line.segments[line.segments.size() / 3];
        Click(w, In2D(p.P(), qorb::Pnt3((s.x + s.z) / 2, (s.y + s.w) / 2, 0)));
    }
}

// A click beside the pieces in the layout pane: it is the active pane, nothing selected.
void SetLayoutScene(Program& p) {
    QWidget* w = p.L().GetSafeWidget();
    Click(w, QPoint(w->width() - 30, w->height() - 4));
}

void SetScene(Program& p, Scene s) {
    switch (s) {
    case Scene::Any: break;
    case Scene::Model: SetModelScene(p, false); break;
    case Scene::ModelLine: SetModelScene(p, true); break;
    case Scene::ModelPiece:
        // A click on the middle of the model picks the piece there.
        SetModelScene(p, false);
        Click(p.M().GetSafeWidget(), QPoint(p.M().GetSafeWidget()->width() / 2, p.M().GetSafeWidget()->height() / 2));
        break;
    case Scene::Pat: SetPatScene(p, false); break;
    case Scene::PatLine: SetPatScene(p, true); break;
    case Scene::PatPoint: {
        // A click on the first control point of the first boundary line picks the point and its line.
        SetPatScene(p, false);
        qorb::CToyMesh* piece = p.Model()->GetUnwrappedMesh(0);
        for (int i = 0; i < piece->GetSplineSize() && p.P().selCtrlIndices.empty(); ++i)
            if (piece->GetSpline(i).GetSplineGenerateMd() != 2 && piece->GetSpline(i).GetCtrlPtCount() > 1)
                Click(p.P().GetSafeWidget(), In2D(p.P(), piece->GetSpline(i).GetCtrlPt(0)));
        break;
    }
    case Scene::Layout: SetLayoutScene(p); break;
    }
    p.Pump();
}

// ---- what a command does, read before and after it ----

struct Effect {
    std::function<std::string(Program&)> read;
    std::string want;  // empty: the value read changes
};

std::string Str(long v) { return std::to_string(v); }
Effect Mode3D(int m) { return {[](Program& p) { return Str(p.M().m_nToolMode); }, Str(m)}; }
Effect Mode2D(int m) { return {[](Program& p) { return Str(p.P().GetToolMode()); }, Str(m)}; }
Effect Changes(std::function<long(Program&)> f) { return {[f](Program& p) { return Str(f(p)); }, ""}; }
Effect Modal(const char* title) {
    return {[](Program& p) { return p.modals.Titles().empty() ? std::string() : p.modals.Titles().back(); }, title};
}
Effect Asked(Ev::Kind kind) { return Changes([kind](Program& p) { return long(p.prompts().EventsOf(kind).size()); }); }
// The last message shown, up to the length of the text it is to begin with.
Effect Message(const char* text) {
    const std::size_t n = std::string(text).size();
    return {[n](Program& p) {
                const auto m = p.prompts().Messages();
                return m.empty() ? std::string() : m.back().substr(0, n);
            },
            text};
}
Effect Shown(std::function<CWnd*(Program&)> w) {
    return Changes([w](Program& p) {
        CWnd* wnd = w(p);
        return long(wnd && wnd->GetSafeWidget() && wnd->IsWindowVisible());
    });
}
Effect BarToggled(std::function<CControlBar*(Program&)> bar) { return Shown([bar](Program& p) { return bar(p); }); }

// After the check: leave the design as it is, take a fresh copy of the sample (the design changed),
// or trigger the command once more and see the value come back (a switch).
enum class After { Keep, Reload, Toggle, ToggleReload };

struct Row {
    UINT id;
    Scene scene;
    Effect effect;
    After after = After::Keep;
    // What the command needs beyond the scene, done after it.
    std::function<void(Program&)> prepare = nullptr;
};

void Wheel(QWidget* w, int delta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The picked cut line deleted by its key.
void DeleteALine(Program& p) {
    SetModelScene(p, true);
    Key(p.M().GetSafeWidget(), Qt::Key_Delete);
}

// A texture on the first piece as the texture dialog puts one there (an image in the home).
void TextureThePieces(Program& p) {
    const std::string image = (p.home.path() / "cloth.png").string();
    QImage check(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) check.setPixel(x, y, ((x / 8 + y / 8) % 2) ? 0xC86420 : 0xF0E0B0);
    check.save(QString::fromStdString(image));
    p.M().GetEditEngine().ApplyTextureToMesh(CString(image), p.Model()->GetUnwrappedMesh(0), qorb::Pnt3(1, 1, 1),
                                             qorb::Pnt3(), 0);
}

// The pieces textured and the texture toolbar shown (with it the textured render mode).
void TexturedAndShown(Program& p) {
    TextureThePieces(p);
    if (!p.Frame()->IsShowTexturetoolbar()) Choose(p, 32848);
}

// A short line drawn and picked.
void DrawALineAndPickIt(Program& p) {
    DrawALine(p);
    PickLine(p, int(Lines(p)) - 1);
}

// A small curve drawn on the model with the curve tool: three clicks within one part of the surface
// (tried at a few places until all three points are taken), a right click to end it and one to
// leave the tool.
void DrawACurve(Program& p) {
    QWidget* w = p.M().GetSafeWidget();
    for (const auto& [cx, cy] : {std::pair{30, 40}, std::pair{62, 36}, std::pair{40, 66}, std::pair{66, 62}}) {
        Escape(w);
        Choose(p, 32769);
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{2, -2}, std::pair{4, 0}})
            Click(w, QPoint(w->width() * (cx + dx) / 100, w->height() * (cy + dy) / 100));
        if (p.M().m_CurvePoints.size() == 3) break;
    }
    RightClick(w, QPoint(w->width() / 2, w->height() / 2));
    RightClick(w, QPoint(w->width() / 2, w->height() / 2));
    p.Pump();
}

// Design content the sample has none of, put in as the tools that make it leave it: the document
// hears of the change as it does from them.
void WithBoundaryLine(Program& p) {
    p.Model()->GetCutLine().GetCLine(0).type = qorb::C3DLine::kBoundary;
    p.Doc().SetModify(true);
}
void WithNotch(Program& p) {
    p.Model()->GetUnwrappedMesh(0)->m_Notch3D.push_back(qorb::CNotch3D());
    p.Doc().SetModify(true);
}
void WithPencilLine(Program& p) {
    qorb::CFreehandLine line;
    line.pts2D.push_back(qorb::Pnt3(0, 0, 0));
    line.pts2D.push_back(qorb::Pnt3(1, 1, 0));
    p.Model()->GetUnwrappedMesh(0)->m_PencilLines.push_back(line);
    p.Doc().SetModify(true);
}
void WithPaintedFace(Program& p) {
    p.Model()->Get3DMesh().m_TexPaint.m_FaceRecords.push_back(qorb::_TexPaintRecord());
    p.Doc().SetModify(true);
}
long VisibleFaces(Program& p) {
    qorb::CToyMesh& mesh = p.Model()->Get3DMesh();
    long n = 0;
    for (int f = 0; f < mesh.GetFSize(); ++f) n += mesh.GetF(f).GetVisible() ? 1 : 0;
    return n;
}

// A standard view chosen after another one, so that the view direction moves.
Row StandardView(UINT id, UINT other) {
    return {id, Scene::Model, Changes([](Program& p) {
                const qorb::Pnt3& d = p.M().GetViewDirection();
                return long(std::lround(d.x * 10) * 10000 + std::lround(d.y * 10) * 100 + std::lround(d.z * 10));
            }),
            After::Keep, [other](Program& p) { Choose(p, other); }};
}

// The pane the design window's commands go to.
std::string ActivePane(Program& p) {
    CWyFrame* f = p.Frame();
    return !f ? "no design window" : f->IsModelPaneActive() ? "3D" : f->IsPatPaneActive() ? "2D" : p.L().IsActive() ? "layout" : "none";
}

// A printout begun: the preview shown, or (with no printer) the print dialog asked for one.
Effect PrintBegun() {
    return Changes([](Program& p) { return long(p.prompts().EventsOf(Ev::Print).size() * 100 + p.modals.Titles().size()); });
}

std::vector<Row> Rows() {
    using S = Scene;
    using A = After;
    auto flag3D = [](bool CModelView::*f) { return Changes([f](Program& p) { return long(p.M().*f); }); };
    auto flag2D = [](bool CPatView::*f) { return Changes([f](Program& p) { return long(p.P().*f); }); };
    auto paneBar = [](int which) { return BarToggled([which](Program& p) { return p.Frame()->PaneToolBar(which); }); };
    auto renderMode = [](const char* m) { return Effect{[](Program& p) { return Str(p.M().GetRenderMode()); }, m}; };
    auto editList = Changes([](Program& p) { return long(p.Doc().State().m_EditPieces.size()); });
    return {
        // file
        {57600, S::Model, Changes([](Program& p) { return long(p.Model() ? p.Model()->GetUnwrappedMeshSize() : -1); }), A::Reload},
        {32770, S::Model, Asked(Ev::FileDialog)},
        {32877, S::Model, Asked(Ev::FileDialog)},
        {32771, S::Model, Changes([](Program& p) { return long(fs::last_write_time(p.design).time_since_epoch().count()); })},
        {32772, S::Model, Asked(Ev::FileDialog)},
        {32878, S::Pat, Asked(Ev::FileDialog)},
        {32836, S::Pat, PrintBegun()},
        {33074, S::Pat, PrintBegun()},
        {33144, S::Pat, Message("绘图文件已保存到：")},
        {33084, S::Model, Asked(Ev::PageSetup)},
        {57606, S::Model, Asked(Ev::Print)},
        {33039, S::Model, Modal("信息")},
        {33102, S::Pat, Asked(Ev::FileDialog)},
        {33113, S::Pat, Asked(Ev::FileDialog)},
        {33122, S::Model, Asked(Ev::FileDialog)},
        {33081, S::Model, Asked(Ev::FileDialog)},
        {33124, S::Model, Changes([](Program& p) { return long(p.M().m_bShowBgImage); }), A::Reload, [](Program& p) {
             const std::string image = (p.home.path() / "back.png").string();
             QImage(32, 32, QImage::Format_RGB32).save(QString::fromStdString(image));
             p.prompts().AnswerFiles({image});
             Choose(p, 33122);
         }},
        // edit
        {32978, S::ModelLine, Changes(Lines), A::Reload},
        {57643, S::Model, Changes(Lines), A::Keep, DeleteALine},
        {57644, S::Model, Changes(Lines), A::Reload, [](Program& p) {
             DeleteALine(p);
             Key(p.M().GetSafeWidget(), Qt::Key_Z, Qt::ControlModifier);
         }},
        {32982, S::Model, Asked(Ev::Message)},
        {32981, S::Layout, Changes([](Program& p) {
             long n = 0;
             for (int i = 0; i < p.Model()->GetPatternCount(); ++i) n += p.Model()->GetPattern(i).m_bSelected ? 1 : 0;
             return n;
         })},
        {32870, S::Pat, Changes([](Program& p) { return long(p.Model()->GetSelUnwrappedMeshIdxArr().size()); })},
        // The clipboard empty first: the design opened afresh by File > Open.
        {57634, S::Any, Changes([](Program& p) { return long(p.P().clipboardFilled); }), A::Keep, [](Program& p) {
             p.prompts().AnswerMessages({IDNO});
             p.prompts().AnswerFiles({p.design});
             Choose(p, 32770);
             SetScene(p, Scene::Pat);
         }},
        {57637, S::Pat, Mode2D(26), A::Reload, [](Program& p) { Key(p.P().GetSafeWidget(), Qt::Key_C, Qt::ControlModifier); }},
        {32937, S::ModelLine, Changes([](Program& p) { return long(p.M().m_ClipLines.size()); })},
        // Pasted into another layer than the one they came from.
        {32938, S::Model, Changes(Lines), A::Reload, [](Program& p) {
             SetModelScene(p, true);
             Choose(p, 32937);
             p.Model()->AddLayer();
             p.Doc().SetCurLayerId(p.Model()->GetLayersCount() - 1);
         }},
        {32997, S::Model, Changes(Lines), A::Reload, DrawALineAndPickIt},
        {33013, S::Pat, Modal("输入尺寸")},
        // view
        {32844, S::Model, Mode3D(31)},
        {32845, S::Model, Mode3D(32)},
        {32846, S::Model, Mode3D(33)},
        {32831, S::Model, Changes([](Program& p) { return long(p.M().GetViewSize() * 1000); }), A::Keep,
         [](Program& p) { Wheel(p.M().GetSafeWidget(), 360); }},
        {32800, S::Model, renderMode("0")},
        {32802, S::Model, renderMode("1")},
        {32833, S::Model, renderMode("0")},
        {33319, S::Model, renderMode("3"), A::Reload},
        {32803, S::Model, renderMode("2"), A::Reload, TextureThePieces},
        StandardView(32788, 32819),
        StandardView(32819, 32788),
        StandardView(32820, 32788),
        StandardView(32821, 32788),
        StandardView(32824, 32788),
        StandardView(32825, 32788),
        StandardView(32872, 32788),
        {32867, S::Model, flag3D(&CModelView::m_bShowGrid), A::Toggle},
        {33257, S::Model, flag3D(&CModelView::m_bShowRuler), A::Toggle},
        {32832, S::Model, flag3D(&CModelView::m_bShowGrid), A::Toggle},
        {32797, S::Model, flag3D(&CModelView::m_bShowBoundary), A::ToggleReload, WithBoundaryLine},
        {32793, S::Model, flag3D(&CModelView::m_bShowCtrlPoints), A::Toggle},
        {32794, S::Model, flag3D(&CModelView::m_bShowCutLines), A::Toggle},
        {32837, S::Model, flag3D(&CModelView::m_bShowGrainLines), A::Toggle},
        {32839, S::Model, flag3D(&CModelView::m_bShowNotches), A::ToggleReload, WithNotch},
        {32796, S::Model, flag3D(&CModelView::m_bShowSymPlane), A::Toggle},
        {32862, S::Model, Changes([](Program& p) { return long(p.Doc().State().m_bShowPencil); }), A::ToggleReload,
         WithPencilLine},
        {33085, S::Model, flag3D(&CModelView::m_bShowModelTexture), A::ToggleReload, WithPaintedFace},
        {33136, S::Model, flag3D(&CModelView::m_bStretchMode), A::Toggle},
        {32789, S::Model, flag3D(&CModelView::m_bShowDeform), A::Toggle},
        {33005, S::Model, Mode3D(37)},
        {33007, S::Model, Changes(VisibleFaces), A::Keep, [](Program& p) {
             p.Model()->Get3DMesh().GetF(0).GetVisible() = false;
         }},
        {32843, S::Pat, flag2D(&CPatView::showGrid), A::Toggle},
        {32863, S::Pat, flag2D(&CPatView::showFeatureLines), A::Toggle},
        {33378, S::Pat, flag2D(&CPatView::showBodyContour), A::Toggle},
        {33206, S::Pat, flag2D(&CPatView::showAllBoundaryLengths), A::Toggle},
        {33095, S::Model, flag3D(&CModelView::m_bShowLengthWhileMoving), A::Toggle},
        {33064, S::Pat, Changes([](Program& p) { return long(p.P().GetRenderFlag()); }), A::Toggle},
        {32852, S::Any, BarToggled([](Program& p) { return &p.Frame()->m_wndToolBar; }), A::Toggle},
        {32849, S::Any, BarToggled([](Program& p) { return &p.Frame()->m_wndMeasureToolBar; }), A::Toggle},
        {33042, S::Any, BarToggled([](Program& p) { return &p.Frame()->m_wndMeasureToolBar; }), A::Toggle},
        {32851, S::Any, BarToggled([](Program& p) { return &p.Frame()->m_wndDrawToolBar; }), A::Toggle},
        {32850, S::Any, paneBar(0), A::Toggle},
        {32899, S::Any, paneBar(1), A::Toggle},
        {33083, S::Any, paneBar(2), A::Toggle},
        {33076, S::Any, paneBar(2), A::Toggle},
        {32848, S::Model, BarToggled([](Program& p) { return &p.Frame()->m_wndTextureToolBar; }), A::Toggle},
        // From the 3D pane the previous pane round the window is the layout pane.
        {57681, S::Model, Effect{ActivePane, "layout"}},
        // 3D tools
        {32774, S::Model, Mode3D(1)},
        {32769, S::Model, Mode3D(12)},
        {32779, S::Model, Mode3D(25)},
        {32782, S::Model, Mode3D(23)},
        {32815, S::ModelPiece, Mode3D(21)},
        {33006, S::Model, Changes(Lines), A::Reload},
        {32874, S::Model, Mode3D(20)},
        {32780, S::Model, Mode3D(16)},
        {32777, S::Model, Mode3D(15)},
        {32778, S::Model, Mode3D(18), After::Reload, DrawACurve},
        {32781, S::Model, Mode3D(3)},
        {32896, S::ModelLine, Mode3D(35)},
        {33179, S::PatLine, Changes([](Program& p) { return long(p.Model()->GetUnwrappedMesh(0)->m_PencilLines.size()); }), A::Reload},
        {33131, S::Model, Mode3D(43)},
        {33132, S::Model, Mode3D(44)},
        {33133, S::Model, Mode3D(45)},
        {33100, S::Model, Mode3D(39)},
        {32823, S::Model, Shown([](Program& p) { return reinterpret_cast<CWnd*>(p.M().m_pTextureDlg); })},
        {33067, S::Model, Changes([](Program& p) {
             auto* pane = dynamic_cast<CSplitFrame_3D*>(p.Frame()->PaneFrame(0));
             return long(pane->m_wndTextureEditBar.IsWindowVisible()) * 2 + long(p.Frame()->IsShowTexturetoolbar());
         }), A::Toggle},
        {32826, S::Pat, Mode2D(21), A::Reload, TexturedAndShown},
        {32827, S::Pat, Mode2D(22), A::Reload, TexturedAndShown},
        {32828, S::Pat, Mode2D(23), A::Reload, TexturedAndShown},
        {33298, S::Pat, Mode2D(56), A::Reload, TexturedAndShown},
        {32895, S::Pat, Changes([](Program& p) { return long(p.Model()->GetUnwrappedMesh(1)->IsHasTexFile()); }), A::Reload,
         [](Program& p) {
             TexturedAndShown(p);
             Choose(p, 33298);
             Escape(p.P().GetSafeWidget());
             ClickPiece(p, 1);
         }},
        // 2D tools
        {33061, S::Pat, Mode2D(47)},
        {33059, S::Pat, Mode2D(46)},
        {33364, S::Pat, Mode2D(48)},
        {33365, S::Pat, Mode2D(49)},
        {33054, S::Pat, Mode2D(45)},
        {32787, S::Pat, Mode2D(14)},
        {32883, S::PatLine, Mode2D(34)},
        {32884, S::PatLine, Mode2D(35)},
        {33355, S::PatPoint, Mode2D(54)},
        // Only a piece a paste placed takes another piece's curves: one copied, pasted and placed by a click.
        {33263, S::Pat, Mode2D(53), A::Reload, [](Program& p) {
             QWidget* w = p.P().GetSafeWidget();
             Key(w, Qt::Key_C, Qt::ControlModifier);
             Key(w, Qt::Key_V, Qt::ControlModifier);
             Click(w, QPoint(w->width() - 40, w->height() - 40));
             Escape(w);
             ClickPiece(p, p.Model()->GetUnwrappedMeshSize() - 2);
         }},
        {32911, S::Pat, Modal("生成缝合边界")},
        {32958, S::Pat, Mode2D(42)},
        {32959, S::Pat, Message("确认要删除缝合边吗？")},
        {33200, S::PatLine, Mode2D(52)},
        {33326, S::Pat, Mode2D(57)},
        {33387, S::Pat, Mode2D(62)},
        {33391, S::Pat, Mode2D(59)},
        {33393, S::Pat, Mode2D(60)},
        {33396, S::Pat, Mode2D(61)},
        // The sample's pieces have seam allowances: the knife pleat says so and starts nothing.
        {552, S::Pat, Message("该纸样上存在缝份。请先删除缝份。")},
        {33384, S::PatLine, Changes([](Program& p) { return long(p.P().selLines.size()); }), A::Reload},
        {33294, S::Pat, Shown([](Program& p) { return reinterpret_cast<CWnd*>(p.P().ptnPropertyDlg); })},
        {33358, S::Pat, Modal("缩率")},
        {33119, S::Pat, Mode2D(33)},
        {33175, S::Pat, flag2D(&CPatView::sheetFrozen), A::Toggle},
        // layout
        {33191, S::Pat, Changes([](Program& p) {
             return long(p.Model()->GetUnwrappedMesh(0)->ComputeBoundingBox2D(true, false).x * 100);
         }), A::Reload},
        {32968, S::Pat, editList, A::Reload},
        {32961, S::Layout, editList, A::Reload, [](Program& p) { Key(p.L().GetSafeWidget(), Qt::Key_A, Qt::ControlModifier); }},
        {32974, S::Layout, flag2D(&CPatView::layoutMode), A::Reload},
        {32964, S::Layout, flag2D(&CPatView::seamChartMode), A::Reload},
        {33098, S::Layout, flag2D(&CPatView::seamChartMode), A::Reload},
        // measuring
        {32893, S::Model, Mode3D(34)},
        {32869, S::Model, Mode3D(4)},
        {32860, S::Model, Mode3D(9)},
        {32873, S::Model, Mode3D(7)},
        {32859, S::Pat, Mode2D(10)},
        // settings
        {32805, S::Model, Modal("设置测量单位和精度")},
        {32806, S::Model, Modal("设置网格尺寸")},
        {32955, S::Model, Asked(Ev::Color)},
        {32956, S::Model, Asked(Ev::Color)},
        {33073, S::Model, Shown([](Program& p) { return reinterpret_cast<CWnd*>(p.M().m_pLightDlg); })},
        {32835, S::Model, Shown([](Program& p) { return reinterpret_cast<CWnd*>(p.M().m_pLayerDlg); }), A::Toggle},
        {33047, S::Model, Modal("设置模型的尺寸")},
        {33134, S::Model, Modal("自动保存")},
        {33254, S::Model, Message("无法连接服务器！请退出程序后再登录。")},
        // help, and the main window's own: the about box, the recent files, closing, opening and leaving
        {32829, S::Model, Changes([](Program& p) { return long(fs::exists(p.home.path() / "manual.txt")); }), A::Keep,
         [](Program& p) { fs::remove(p.home.path() / "manual.txt"); }},
        {57616, S::Any, Changes(Lines), A::Keep, [](Program& p) {
             DeleteALine(p);
             p.prompts().AnswerMessages({IDNO});
         }},
        {57602, S::Any, Changes([](Program& p) { return long(p.main->GetChildren().size()); }), A::Keep,
         [](Program& p) { p.prompts().AnswerMessages({IDNO}); }},
        {57664, S::Any, Modal("About Corvane")},
        // From the main window's menu and its own key, with no design window open.
        {57601, S::Any, Asked(Ev::FileDialog), A::Keep, [](Program& p) {
             if (!p.Frame()) return;
             p.prompts().AnswerMessages({IDNO});
             Choose(p, 57602);
         }},
        // Leaving the program comes last.
        {57665, S::Any, Changes([](Program& p) { return long(p.app->m_pMainWnd != nullptr); })},
    };
}

}  // namespace

// Every command with a handler has a place (or a reason it has none), and every place the resources
// give is on the program's windows.
TEST(CommandReach, EveryHandledCommandHasAPlaceOnTheWindows) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    const auto places = PlacesFromResources();
    CSplitFrame_3D* pane3D = dynamic_cast<CSplitFrame_3D*>(p.Frame()->PaneFrame(0));
    std::set<UINT> handled;
    for (CCmdTarget* t : std::initializer_list<CCmdTarget*>{p.app.get(), p.main, p.Frame(), &p.Doc(), &p.M(), &p.P(),
                                                            &p.L(), pane3D})
        for (UINT id : t->GetCommandIds()) handled.insert(id);
    ASSERT_GT(handled.size(), 140u);
    std::set<UINT> tested;
    for (const Row& r : Rows()) tested.insert(r.id);
    for (UINT id : handled) {
        const auto it = places.find(id);
        const bool placed = it != places.end();
        if (kOutOfReach.count(id)) {
            EXPECT_FALSE(placed) << id << " is listed out of reach but has a place";
            continue;
        }
        if (kShownDisabled.count(id)) {
            EXPECT_TRUE(placed) << id << " is listed as shown disabled but has no place";
            continue;
        }
        EXPECT_TRUE(placed) << "command " << id << " has a handler and no menu item, button or key";
        EXPECT_TRUE(tested.count(id)) << "command " << id << " has no row in the reach table";
    }
    // Each place is there: the button in a toolbar of the windows, the item in the design menu or the
    // main window's own, the key in the design window's table or the main window's.
    for (const auto& [id, list] : places) {
        for (const Place& pl : list) {
            switch (pl.kind) {
            case Place::Toolbar:
                EXPECT_FALSE(ToolbarButtons(p.main->GetMainWindow(), id).empty()) << id << " on " << pl.where;
                break;
            case Place::Menu: EXPECT_NE(FindMenuItem(p.Bar(), id).action, nullptr) << id << " at " << pl.where; break;
            case Place::MainMenu: EXPECT_NE(p.main->GetMenu()->FindAction(id), nullptr) << id << " at " << pl.where; break;
            case Place::Key: break;
            }
            // A button or item shows the command's tooltip or text, never a bare id.
            if (pl.kind == Place::Toolbar) {
                for (const auto& [bar, a] : ToolbarButtons(p.main->GetMainWindow(), id)) {
                    EXPECT_NE(a->toolTip().toStdString(), std::to_string(id)) << id << " on " << pl.where;
                }
            }
        }
        // No place shows a command that nothing answers.
        EXPECT_TRUE(handled.count(id)) << id << " has a place and no handler";
    }
}

namespace {

// What the failing rows report: the active pane, the tools, the pieces in the 2D view.
std::string StateOf(Program& p) {
    CWyFrame* f = p.Frame();
    if (!f) return "no design window";
    std::ostringstream o;
    o << ActivePane(p) << " active; 3D tool "
      << p.M().m_nToolMode << ", 2D tool " << p.P().GetToolMode() << "; editing " << p.Doc().State().m_EditPieces.size()
      << ", selected " << p.Model()->GetSelUnwrappedMeshIdxArr().size() << ", current " << p.Model()->GetSelUnwrappedMeshIdx()
      << ", picked lines 3D " << p.M().m_EditEngine.m_selCLines.size();
    for (int i : p.M().m_EditEngine.m_selCLines) {
        const qorb::C3DLine& l = p.Model()->GetCutLine().GetCLine(unsigned(i));
        o << " type " << l.type << " layer " << l.layer << (l.symLine ? " sym" : "");
    }
    o << " splines " << p.M().m_EditEngine.m_selSplines.size() << " 2D " << p.P().selLines.size() << " (";
    for (int i : p.P().selLines) o << i << " ";
    o << ") points " << p.P().selCtrlIndices.size()
      << ", lines " << Lines(p) << " fit splines " << p.Model()->GetFitsplineVarraySize()
      << (p.P().IsBlocked() ? ", 2D blocked" : "");
    return o.str();
}

// The menus an item was chosen from by the keyboard so far: the menu bar's title and the submenus on
// the way ("视图（&V）", "视图（&V）/视图变换").
std::set<std::string> g_menusChosen;

std::set<std::string> MenusOf(const std::string& itemPath) {
    std::set<std::string> out;
    for (std::size_t at = itemPath.find('/'); at != std::string::npos; at = itemPath.find('/', at + 1))
        out.insert(itemPath.substr(0, at));
    return out;
}

bool ChooseByKeys(Program& p, const MenuItem& item) {
    if (!item.action || !ChooseMenuItem(p.Bar(), item)) return false;
    const std::set<std::string> menus = MenusOf(item.path);
    g_menusChosen.insert(menus.begin(), menus.end());
    return true;
}

// The view a key goes to: the active pane's, or the main window without a design window.
QWidget* KeyTarget(Program& p) {
    CWyFrame* f = p.Frame();
    if (!f) return p.main->GetSafeWidget();
    CWnd* view = f->IsPatPaneActive() ? static_cast<CWnd*>(&p.P())
                 : f->m_pLayoutView->IsActive() ? static_cast<CWnd*>(&p.L()) : static_cast<CWnd*>(&p.M());
    return view->GetSafeWidget();
}

// A key of the tables pressed on the focused view; false when the design window's table takes it
// for another command.
bool PressKey(Program& p, const Place& pl) {
    if (pl.kind != Place::Key || (p.Frame() && TakenByTheDesignTable(pl))) return false;
    Qt::KeyboardModifiers mods;
    if (pl.key.ctrl) mods |= Qt::ControlModifier;
    if (pl.key.shift) mods |= Qt::ShiftModifier;
    if (pl.key.alt) mods |= Qt::AltModifier;
    Key(KeyTarget(p), QtKeyOf(pl.key.key), mods);
    return true;
}

// The command triggered from its first place that a user can use now: its menu item chosen by the
// keyboard when that menu has had no item chosen yet (so that every menu is walked), else a shown,
// enabled toolbar button, else its menu item (the menu bar shows the design menu, or the main
// window's without a design window), else its key on the active pane's view. The place used, empty
// when none was.
std::string Trigger(Program& p, UINT id, const std::vector<Place>& places) {
    p.app->OnIdle(0);
    const MenuItem item = FindMenuItem(p.Bar(), id);
    const std::set<std::string> menus = MenusOf(item.path);
    const bool newMenu = std::any_of(menus.begin(), menus.end(), [](const std::string& m) { return !g_menusChosen.count(m); });
    if (newMenu && ChooseByKeys(p, item)) return "menu " + item.path;
    for (const auto& [bar, a] : ToolbarButtons(p.main->GetMainWindow(), id))
        if (ClickButton(bar, a)) return "toolbar " + bar->windowTitle().toStdString();
    if (ChooseByKeys(p, item)) return "menu " + item.path;
    for (const Place& pl : places)
        if (PressKey(p, pl)) return "key " + pl.where;
    return {};
}

// The popup menus of a menu resource, by path.
void MenuPaths(const std::vector<platform::ResMenuItem>& items, const std::string& path, std::set<std::string>& out) {
    for (const platform::ResMenuItem& it : items)
        if (it.popup) {
            const std::string here = path.empty() ? it.text.str() : path + "/" + it.text.str();
            out.insert(here);
            MenuPaths(it.items, here, out);
        }
}

} // namespace

// Each command of the table, on the program over the sample, from its place, does what it does.
TEST(CommandReach, EachCommandDoesItsWorkFromItsPlace) {
    // The desktop's opener of the manual: a stand-in that notes its argument.
    corvane::testing::ScopedHome tools;
    const fs::path bin = tools.path() / "bin";
    fs::create_directories(bin);
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    {
        std::ofstream s(bin / "xdg-open");
        s << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << (p.home.path() / "manual.txt").string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    const auto places = PlacesFromResources();
    const char* only = std::getenv("REACH_ONLY");  // ids to run, for looking at one row
    g_menusChosen.clear();
    for (const Row& r : Rows()) {
        if (only && std::string(only).find(std::to_string(r.id)) == std::string::npos) continue;
        const std::string id = "command " + std::to_string(r.id) + " ";
        const auto it = places.find(r.id);
        ASSERT_NE(it, places.end());
        // The command used one way from its scene, checked, switched back or the design taken afresh.
        // use: the place used, empty when it was not usable.
        auto once = [&](const std::function<std::string()>& use) {
            if (p.Frame()) SetScene(p, r.scene);
            if (r.prepare) r.prepare(p);
            p.Pump();
            p.modals.Clear();
            const std::string before = r.effect.read(p);
            const std::string used = use();
            EXPECT_FALSE(used.empty()) << id << "has no place usable now";
            // The manual's opener runs apart from the program.
            for (int i = 0; i < 40 && r.id == 32829 && !fs::exists(p.home.path() / "manual.txt"); ++i) p.Pump(50);
            p.Pump();
            const std::string after = r.effect.read(p);
            if (r.effect.want.empty()) EXPECT_NE(after, before) << id << "from " << used << " [" << StateOf(p) << "]";
            else EXPECT_EQ(after, r.effect.want) << id << "from " << used << " (before: " << before << ") [" << StateOf(p) << "]";
            if (r.after == After::Toggle || r.after == After::ToggleReload) {
                use();
                p.Pump();
                EXPECT_EQ(r.effect.read(p), before) << id << "again from " << used;
            }
            if ((r.after == After::Reload || r.after == After::ToggleReload) && p.Frame()) p.Reload();
            else p.CloseWhatIsOpen();
            return used;
        };
        const std::string first = once([&] { return Trigger(p, r.id, it->second); });
        // Each key of the tables that is the command's here, pressed on the focused view of a fresh
        // copy of the sample (what the first way left, a filled clipboard say, would hide the work).
        for (const Place& pl : it->second) {
            if (pl.kind != Place::Key || first == "key " + pl.where || (p.Frame() && TakenByTheDesignTable(pl))) continue;
            if (p.Frame()) p.Reload();
            once([&] { return PressKey(p, pl) ? "key " + pl.where : std::string(); });
        }
    }
    setenv("PATH", oldPath.c_str(), 1);
    if (only) return;
    // Every menu of the design window's bar and of the main window's had an item chosen by the keys.
    std::set<std::string> menus;
    for (UINT menu : {146u, 128u})
        if (const platform::ResMenu* m = platform::FindResMenu(menu)) MenuPaths(m->items, "", menus);
    for (const std::string& m : menus) EXPECT_TRUE(g_menusChosen.count(m)) << "no item of the menu " << m << " was chosen";
}

// The commands shown disabled wherever a user meets them. The link of open ends: its key, with the
// open ends shown (F2 held), links nothing. The main window's keys of the others are taken by the
// design window's own while one is open, and its bar, which shows once none is open, shows them
// disabled then. Were the bar shown beside a design window, its buttons would save and print that
// design as the design window's own commands do.
TEST(CommandReach, CommandsListedAsShownDisabledAreSoWhereverAUserMeetsThem) {
    Program p;
    ASSERT_NE(p.Frame(), nullptr);
    SetScene(p, Scene::Model);
    DrawALine(p);  // its two ends lie on no other line
    QWidget* view = p.M().GetSafeWidget();
    view->setFocus(Qt::OtherFocusReason);
    QTest::keyPress(view, Qt::Key_F2);
    ASSERT_FALSE(p.Model()->GetCutLine().unlinkedCpts.empty());
    QTest::keyClick(view, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_FALSE(p.Model()->GetCutLine().linkOpenEnds);
    QTest::keyRelease(view, Qt::Key_F2);

    const auto places = PlacesFromResources();
    for (const auto& [id, why] : kShownDisabled)
        for (const Place& pl : places.at(id)) {
            if (pl.kind == Place::Key && pl.bar == 128) {
                EXPECT_TRUE(TakenByTheDesignTable(pl)) << id << " at " << pl.where << ": " << why;
            }
        }

    CToolBar& bar = p.main->GetToolBar();
    p.main->ShowControlBar(&bar, TRUE, FALSE);
    p.Pump();
    const auto stamp = [&] { return fs::last_write_time(p.design); };
    const auto before = stamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(UseCommand(p.main->GetMainWindow(), 57603).substr(0, 7), "toolbar");
    p.Pump();
    EXPECT_NE(stamp(), before) << "the main bar's save saves the design";
    SetScene(p, Scene::Pat);  // the pieces in editing are what prints
    p.modals.Clear();
    const std::string printed = PrintBegun().read(p);
    EXPECT_EQ(UseCommand(p.main->GetMainWindow(), 57609).substr(0, 7), "toolbar");
    p.Pump();
    EXPECT_NE(PrintBegun().read(p), printed) << "the main bar's preview shows the printout";
    p.CloseWhatIsOpen();

    // The design window closed: the bar shows with nothing to save, print or go to.
    p.prompts().AnswerMessages({IDNO});
    Choose(p, 57602);
    ASSERT_EQ(p.Frame(), nullptr);
    p.Pump();
    for (const auto& [id, why] : kShownDisabled) {
        for (const auto& [b, a] : ToolbarButtons(p.main->GetMainWindow(), id)) {
            EXPECT_TRUE(b->isVisible()) << id;
            EXPECT_FALSE(a->isEnabled()) << id << ": " << why;
        }
        EXPECT_FALSE(platform::IsCommandEnabled(p.main, id)) << id;
    }
    // Every button the main window's bar shows then is enabled exactly when something answers it:
    // copy and paste (the 2D view's) are shown disabled, and their keys do nothing.
    QToolBar* mainBar = qobject_cast<QToolBar*>(p.main->GetToolBar().GetSafeWidget());
    ASSERT_TRUE(mainBar->isVisible());
    for (QAction* a : mainBar->actions()) {
        if (a->isSeparator()) continue;
        const UINT id = CommandOf(a);
        AFX_CMDHANDLERINFO info;
        const bool answered = p.main->OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE;
        EXPECT_EQ(a->isEnabled(), answered && platform::IsCommandEnabled(p.main, id)) << id;
        if (id == 57634 || id == 57637) {
            EXPECT_FALSE(a->isEnabled()) << id;
        }
    }
    const std::size_t messages = p.prompts().Messages().size();
    for (Qt::Key key : {Qt::Key_C, Qt::Key_V}) Key(p.main->GetSafeWidget(), key, Qt::ControlModifier);
    p.Pump();
    EXPECT_EQ(p.prompts().Messages().size(), messages);
    EXPECT_EQ(p.Frame(), nullptr);
}
