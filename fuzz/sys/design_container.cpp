// Opening a design file: the header lines, the version, the compressed body (bzip2) into the work
// file. A file of any bytes opens or is refused with a message.
#include "fuzz/FuzzSupport.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "qorb/Stream.h"
#include "sys/SysManager.h"

#include <bzlib.h>

#include <cstdio>
#include <string>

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
    // A body of three blocks (block size 1), whose blocks the reader finds and reads side by side.
    {
        std::string body(260000, 'a');
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = char('a' + (i * 31 + i / 7) % 26);
        body += "FEND";
        std::string stream(body.size() + body.size() / 100 + 600, '\0');
        unsigned length = unsigned(stream.size());
        if (BZ2_bzBuffToBuffCompress(stream.data(), &length, body.data(), unsigned(body.size()), 1, 0, 0) == BZ_OK) {
            const std::size_t led = plain.find("LED \n");
            if (led != std::string::npos) out.add("blocks", plain.substr(0, led + 5) + stream.substr(0, length));
        }
    }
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
