// The hideable splitter's sizes and hidden side, read from a profile of any content into a real
// splitter (with a nested one) in an offscreen frame.
#include "fuzz/ui/UiFuzz.h"
#include "render/SplitterWnd.h"

#include <QWidget>

#include <filesystem>

namespace {

class FuzzView : public CView {
    DECLARE_DYNCREATE(FuzzView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(FuzzView, CView)

class SplitFrame : public CFrameWnd {
public:
    SplitFrame() : split(7) {}
    BOOL OnCreateClient(void*, CCreateContext* ctx) override {
        if (!split.Create(this, RUNTIME_CLASS(FuzzView), RUNTIME_CLASS(FuzzView), ctx, true)) return FALSE;
        return split.AddSubDivision(1, RUNTIME_CLASS(FuzzView), RUNTIME_CLASS(FuzzView), ctx, false) ? TRUE : FALSE;
    }
    ST_SplitterWnd split;
};

SplitFrame* Frame() {
    static SplitFrame* f = [] {
        corvane::fuzz::App();
        auto* frame = new SplitFrame;
        if (!frame->LoadFrame(0)) std::abort();
        frame->GetSafeWidget()->resize(600, 400);
        frame->RecalcLayout();
        return frame;
    }();
    return f;
}

}  // namespace

static void Seeds(corvane::fuzz::Seeds& out) {
    std::filesystem::remove(platform::RegistryFilePath());
    SplitFrame* f = Frame();
    f->split.SetInitialStatus();
    f->split.SaveToRegistry();
    out.add("saved", corvane::fuzz::ReadWholeFile(platform::RegistryFilePath()));
    out.add("hidden", "[HKEY_CURRENT_USER\\Software\\Corvane\\SplitterWnd]\nPanes_7=1 200 -1 150\nPanes_8=-1 10 0 90\n");
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SplitFrame* f = Frame();
    corvane::fuzz::WriteProfile(data, size);
    f->split.SetInitialStatus();
    f->RecalcLayout();
    // Both sides back, so the next input starts from the same splitter.
    for (int side = 0; side < 2; ++side)
        if (f->split.IsSideHidden(side)) f->split.ToggleSide(side);
    if (ST_SplitterWnd* sub = f->split.GetSubSplitter(1))
        for (int side = 0; side < 2; ++side)
            if (sub->IsSideHidden(side)) sub->ToggleSide(side);
    return 0;
}
