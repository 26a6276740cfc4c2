// The saved docking layout of a frame's bars, read back from a profile of any content.
#include "fuzz/ui/UiFuzz.h"
#include "platform/ui/DockState.h"
#include "platform/ui/Frame.h"

#include <filesystem>
#include <memory>

static void Seeds(corvane::fuzz::Seeds& out) {
    // An old profile would add its own entries to the seed.
    std::filesystem::remove(platform::RegistryFilePath());
    CDockState state;
    for (UINT id : {146u, 121u, 59393u}) {
        auto info = std::make_unique<CControlBarInfo>();
        info->m_nBarID = id;
        info->m_bVisible = id != 121;
        info->m_bFloating = id == 121;
        // Derives varied values from the id: 59393 gives the point (393, -293) and width 393,
        // while 146 gives (146, -146) and width 146.
        info->m_pointPos = CPoint(int(id % 500), -int(id % 300));
        info->m_nMRUWidth = int(id % 1000);
        info->m_uMRUDockID = id == 146 ? AFX_IDW_DOCKBAR_BOTTOM : AFX_IDW_DOCKBAR_RIGHT;
        // The move hands the record to the state, and info is null afterwards.
        state.m_arrBarInfo.push_back(std::move(info));
    }
    state.SaveState("Bars");
    out.add("three-bars", corvane::fuzz::ReadWholeFile(platform::RegistryFilePath()));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Must come before LoadState, which reads this profile.
    corvane::fuzz::WriteProfile(data, size);
    CDockState state;
    state.LoadState("Bars");
    // However many bars the profile claims, the loaded list must stay within kMaxBars; a longer
    // one stops the run as a crash.
    if (state.m_arrBarInfo.size() > std::size_t(CDockState::kMaxBars)) __builtin_trap();
    return 0;
}
