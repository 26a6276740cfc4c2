// The settings file (the registry's stand-in): read, looked up, changed and written back, and what
// was written reads back the same.
#include "fuzz/FuzzSupport.h"
#include "platform/Settings.h"

static void Seeds(corvane::fuzz::Seeds& out) {
    std::string path = corvane::fuzz::ScratchDir() + "/seed.ini";
    platform::SettingsFile f(path);
    f.Set("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Recent File List", "File1", "/home/u/熊.wy");
    f.Set("HKEY_CURRENT_USER\\Software\\Halvenor\\Corvane\\Settings", "", "default");
    f.Set("HKEY_CLASSES_ROOT\\WYFile\\DefaultIcon", "=odd%name", "a\tb\n");
    f.Save();
    out.add("profile", corvane::fuzz::ReadWholeFile(path));
    out.add("damaged", "garbage\n=no name\n[Good]\nValue=1\n[unclosed\nBad%zz=100%\n[good]\nSecond=2\r\n");
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = corvane::fuzz::WriteScratch("in.ini", data, size);
    platform::SettingsFile f(path);
    if (!f.Load()) return 0;
    f.Get("Good", "Value");
    f.Names("good");
    f.Set("Good", "Value", "3");
    f.Remove("Good", "Second");
    f.RemoveKey("New");
    if (!f.Save()) return 0;
    // Saving what was read gives the same bytes again.
    std::string once = corvane::fuzz::ReadWholeFile(path);
    platform::SettingsFile g(path);
    if (!g.Load() || !g.Save() || corvane::fuzz::ReadWholeFile(path) != once) __builtin_trap();
    return 0;
}
