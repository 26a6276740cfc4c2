#pragma once
// The program's shell in the test process: the real application object, main frame, design windows
// and prompts, started as the program starts.
#include "app/MainFrame.h"
#include "app/MirodelApp.h"
#include "platform/Prompt.h"
#include "testsupport/TestHome.h"

#include <memory>
#include <string>
#include <vector>

namespace shelltest {

// Starts the application as the program does, with these command-line arguments (and -nologo
// unless the splash is wanted).
std::unique_ptr<CMirodelApp> StartApp(const std::vector<std::string>& args = {}, bool splash = false);
// The same without running the posted start-up messages (the command-line file), so that a test can
// put its prompt recorder in place of the window prompts first.
std::unique_ptr<CMirodelApp> InitApp(const std::vector<std::string>& args = {});
CMainFrame* MainFrame(CMirodelApp& app);
// The sample design with its model cut short (its last section's end is missing), as a file.
std::string WriteCutShortSample(const std::string& path);
// Lets posted messages and timers run for ms milliseconds, then runs one idle pass.
void Pump(CMirodelApp& app, int ms = 30);
// A small closed mesh as an OBJ file; returns its path.
std::string WriteCubeObj(const std::string& path);
// The path of the repository's sample design.
std::string SampleDesign();
// A value of Wy.ini as Python's configparser reads it (empty when missing).
std::string ConfigValue(const std::string& section, const std::string& key);
// Marks the current design as changed, so that closing asks.
void MarkDesignChanged();
// Drops local files on the main window as a file manager does (text/uri-list).
void DropFiles(CMainFrame* frame, const std::vector<std::string>& paths);
// Whether the main window's toolbar is shown.
bool MainToolbarShown(CMainFrame* frame);

} // namespace shelltest
