#include "platform/Resources.h"
#pragma once
// The one table of the 2D view's tool modes: each number the view's tool mode can hold, the
// predicate that names it, the prompt of the status bar and the cursor of the tool. The predicates
// themselves are the view's members; the prompts of tools with steps, and the cursors that depend on
// the tool's state, are chosen by the view from the entry (PatViewPrompts.cpp).
#include <cstddef>


class CPatView;

// Pixels (along x plus along y) a pointer moves with a button down before a press becomes a drag.
constexpr int kDragThreshold = 4;

struct PatToolMode {
    int mode;
    // The view's predicate of this mode; null for 44 (the layout display has none).
    bool (CPatView::*predicate)() const;
    // The prompt of the mode; null when the mode's steps choose it (the view's step prompt) or when
    // it shows the default "准备".
    const char* prompt;
    // The prompt depends on the tool's step state.
    bool stepPrompt;
    // The tool's own cursor resource while it runs (0: the arrow or a cursor chosen by state).
    unsigned cursor;
    // False for the modes no command sets: only their predicate exists.
    bool entered;
};

// Every mode, -1 first, in increasing order; the numbers 16, 32, 36, 37 and 39 are not modes.
extern const PatToolMode kPatToolModes[];
extern const std::size_t kPatToolModeCount;

// The entry of a mode; null for a number that is not a mode.
const PatToolMode* FindPatToolMode(int mode);

// The default prompt, shown with no tool and by a tool or step without a prompt of its own.
inline constexpr const char* kPatReadyPrompt = platform::TrNoop("准备");

// The measuring tools' modes, whose marks follow a move or turn of the pieces.
inline constexpr bool IsMeasureMode(int mode) { return (mode >= 8 && mode <= 13) || mode == 30; }
