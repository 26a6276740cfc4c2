// Opening a design file: the header lines, the version, the compressed body (bzip2) into the work
// file. A file of any bytes opens or is refused with a message.
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"

#include <cstdio>

static void Seeds(corvane::fuzz::Seeds& out) {
    platform::PromptRecorder prompts;
    CSysManager* sm = CSysManager::GetInstance();
    sm->toyName = CString("熊");
    {
        qorb::CStreamFile work(sm->WorkFile("tmp.wy").str().c_str(), qorb::CStreamFile::modeWrite);
        sm->SaveSceneInfo(work, CString("bear"));
        work << "BODY " << 1 << "\n" << "FEND";
        work.close();
    }
    std::string plain = corvane::fuzz::ReadWholeFile(sm->WorkFile("tmp.wy").str());
    std::string target = corvane::fuzz::ScratchDir() + "/seed.wy";
    if (sm->CompressFile(CString(target))) out.add("compressed", corvane::fuzz::ReadWholeFile(target));
    // The same header as an uncompressed (version 1.0) file.
    std::string v10 = plain;
    std::size_t ver = v10.find("VER ");
    if (ver != std::string::npos) v10.replace(ver, v10.find('\n', ver) - ver, "VER 1.0");
    out.add("plain", v10);
    delete sm;
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::PromptRecorder* prompts = new platform::PromptRecorder;
    prompts->Clear();
    std::string path = corvane::fuzz::WriteScratch("in.wy", data, size);
    CSysManager* sm = CSysManager::GetInstance();
    sm->LoadScene(CString(path));
    delete sm;
    return 0;
}
