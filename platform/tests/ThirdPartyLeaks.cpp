// Mesa and Qt keep some allocations until the process ends; LeakSanitizer would report them as ours.
// Built into the test program so the list holds however the test is started.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL\nleak:libGLX\nleak:libgallium\nleak:libLLVM\nleak:dri\nleak:libfontconfig\n"
           "leak:libQt6\nleak:libdbus\n";
}
