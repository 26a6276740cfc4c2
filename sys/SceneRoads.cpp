// The roads that open, save and close a design file.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/RegularFile.h"
#include "platform/Resources.h"
#include "qorb/Stream.h"
#include "sys/DesignHeader.h"
#include "sys/SysManager.h"

namespace {

const char* const kCannotOpen = platform::TrNoop("无法打开该文件!");
const char* const kSaveFailed = platform::TrNoop("保存文件失败！请重新保存。");

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool WorkFileEndsWithFend(const char* path) {
    File f(std::fopen(path, "rb"));
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(f.get());
    if (size < 4 || std::fseek(f.get(), size - 4, SEEK_SET) != 0) return false;
    char tail[4];
    return std::fread(tail, 1, 4, f.get()) == 4 && std::memcmp(tail, "FEND", 4) == 0;
}

} // namespace

// A file that does not open leaves the open design as it was: its model, its file, its information
// and the lock on its file. Only a regular file is opened (a pipe would block, a device never ends).
bool CSysManager::LoadScene(const CString& path) {
    const RoadRunning running(m_nRoadsRunning);
    float version = 0;
    {
        File f(platform::OpenRegularFile(platform::NativePath(path.str())));
        if (!f) {
            AfxMessageBox(platform::Tr(kCannotOpen));
            return false;
        }
        version = hemrin::ScanDesignVersion(f.get());
    }
    std::string reason;
    if (hemrin::IsCompressedVersion(version) && !DecompressFile(path, &reason)) {
        AfxMessageBox((platform::Tr(kCannotOpen).str() + (reason.empty() ? "" : "\n" + reason)).c_str());
        return false;
    }
    const float versionBefore = curVersion;
    curVersion = version;
    if (!LoadProjData0010(path, version)) {
        curVersion = versionBefore;
        return false;
    }
    // The lock moves to the design that is now open.
    CaptureCurFile(path);
    return true;
}

bool CSysManager::LoadProjData0010(const CString& path, float version) {
    hemrin::DesignHeader header;
    {
        CString source = hemrin::IsCompressedVersion(version) ? WorkFile("tmp.wy") : path;
        File f(platform::OpenRegularFile(platform::NativePath(source.str())));
        if (!f) {
            AfxMessageBox(platform::Tr(kCannotOpen));
            return false;
        }
        header = hemrin::ReadDesignHeader(f.get());
    }
    // A file without a name line is no design of ours: refuse it rather than report an empty success.
    if (!header.hasName) {
        AfxMessageBox(platform::Tr(kCannotOpen));
        return false;
    }
    // The document reads the body in the header's mode; the open design gets its information and mode
    // back when the body does not read.
    CString* texts[9] = {&toySize, &toyName, &brandName, &seasonName, &comment, &designer, &patternMaker, &designDate, &companyName};
    CString textsBefore[9];
    for (int i = 0; i < 9; ++i) textsBefore[i] = *texts[i];
    const int asciiBefore = asciiFlag;
    for (int i = 0; i < 9; ++i)
        if (header.info[i]) *texts[i] = *header.info[i];
    if (header.ascii) asciiFlag = *header.ascii;

    CString folder(platform::PathFolder(path.str()));
    CString fileName(platform::PathFileName(path.str()));
    if (!patternDoc || !patternDoc->OnLoadProjData0010(folder, fileName, version)) {
        for (int i = 0; i < 9; ++i) *texts[i] = textsBefore[i];
        asciiFlag = asciiBefore;
        return false;
    }
    filePath = path;
    int dot = fileName.ReverseFind('.');
    designTitle = dot >= 0 ? fileName.Left(dot) : fileName;
    fileFolder = folder;
    fileOpen = true;
    ClearDocModify();
    return true;
}

bool CSysManager::SaveDesignScene(const CString& path, bool saveACopy) {
    bool docNeeds = patternDoc && (patternDoc->IsSaveNecessary() || patternDoc->IsSaveAsNecessary());
    if (!docNeeds && !infoChanged) return true;

    CString folder(platform::PathFolder(path.str()));
    CString fileName(platform::PathFileName(path.str()));
    if (platform::PathExtension(fileName.str()) != ".wy") return false;
    CString title = fileName.Left(fileName.GetLength() - 3);

    CWaitCursor wait;
    const RoadRunning running(m_nRoadsRunning);
    CString heldBefore = GetHeldFilePath();
    ClearCurFile();

    CString work = WorkFile("tmp.wy");
    bool written = false;
    try {
        qorb::CStreamFile out;
        if (out.open(work, qorb::CStreamFile::modeWrite)) {
            out.set_buffered(true);
            out.SetAsciiMode(true);
            SaveSceneInfo(out, title);
            out.SetAsciiMode(false);
            if (patternDoc) patternDoc->SaveSceneData(out);
            out.flush();
            written = out.close();
        }
    } catch (const qorb::IOException&) {
        written = false;
    }
    if (!written || !WorkFileEndsWithFend(work)) {
        if (!heldBefore.IsEmpty()) CaptureCurFile(heldBefore);
        AfxMessageBox(platform::Tr(kSaveFailed));
        return false;
    }

    bool compressed = CompressFile(path);
    if (!heldBefore.IsEmpty()) CaptureCurFile(heldBefore);
    if (!compressed) return false;

    if (!saveACopy) {
        if (filePath != path || !IsFileHeld()) CaptureCurFile(path);
        filePath = path;
        designTitle = title;
        fileFolder = folder;
        fileOpen = true;
        ClearDocModify();
    }
    return true;
}

CString CSysManager::RecoveryFilePath() const {
    std::string name = platform::PathFileName(filePath.str());
    if (platform::PathLowerExtension(name) == ".wy") name.resize(name.size() - 3);
    if (name.empty()) name = "New Pattern";
    name += ".wy";
    return CString(platform::StateDir() + "/Recovery/" + name);
}

bool CSysManager::AutoSave() {
    if (m_nRoadsRunning) return true;
    if (!patternDoc || patternDoc->IsEmpty() || !IsSaveNecessary()) return true;
    const CString path = RecoveryFilePath();
    if (!platform::MakeDirs(platform::PathFolder(path.str()))) return false;
    return SaveDesignScene(path, true);
}

bool CSysManager::SaveDesignScene() {
    if (!IsSaveNecessary()) return true;
    int answer = AfxMessageBox(platform::Tr("要保存数据吗？"), MB_YESNOCANCEL);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    platform::FileDialogRequest request;
    request.open = false;
    request.fileName = GetFileName().str();
    request.filter = "WY Files (*.wy)|*.wy||";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    auto chosen = platform::FileDialog(request);
    if (!chosen) return false;
    return SaveDesignScene(CString(*chosen), false);
}

bool CSysManager::CloseScene(bool askToSave) {
    if (askToSave && IsSaveNecessary()) {
        int answer = AfxMessageBox(platform::Tr("要保存当前的文件吗？"), MB_YESNOCANCEL);
        if (answer != IDYES && answer != IDNO) return false;
        if (answer == IDYES) {
            platform::FileDialogRequest request;
            request.open = false;
            request.defExt = "wy";
            request.filter = "WY File(*.wy)|*.wy; *.wy||";
            request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
            auto chosen = platform::FileDialog(request);
            // Unsaved work is never thrown away behind the user's back: no file, no close.
            if (!chosen) return false;
            if (!SaveDesignScene(CString(*chosen), false)) {
                AfxMessageBox(platform::Tr("无法保存当前文件!"));
                return false;
            }
        }
    }
    fileOpen = false;
    if (patternDoc) {
        CString a, b;
        patternDoc->ClearScene(a, b);
    }
    filePath.Empty();
    ClearDocModify();
    ClearCurFile();
    return true;
}
