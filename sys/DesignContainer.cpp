// The design-file container: plain header lines followed by the bzip2-compressed design data.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "qorb/Stream.h"
#include "sys/Bz2Blocks.h"
#include "sys/Bz2File.h"
#include "sys/DesignHeader.h"
#include "sys/ReplaceFile.h"
#include "sys/SysManager.h"

namespace {

const char* const kSaveError = platform::TrNoop("文件保存时出错。请重新保存。");

// The fixed identification lines that open every file the system writes.
const char* const kIdentificationLines[5] = {
    "Corvane Design File\n",
    "Copyright (C) Halvenor. All rights reserved.\n",
    "Company \"Halvenor\"\n",
    "Product Name \"Corvane\"\n",
    "Product Version \"1.0\"\n",
};

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool EndsWithFend(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    long size = std::ftell(f);
    if (size < 4 || std::fseek(f, size - 4, SEEK_SET) != 0) return false;
    char tail[4];
    if (std::fread(tail, 1, 4, f) != 4) return false;
    return std::memcmp(tail, "FEND", 4) == 0;
}

// A temporary file beside the target, so that the rename that replaces the target stays on one
// file system.
std::string TemporaryBeside(const std::string& target) {
    std::string folder = platform::PathFolder(target);
    std::string pattern = platform::PathJoin(folder.empty() ? "." : folder,
                                             "." + platform::PathFileName(target) + ".XXXXXX");
    pattern = platform::NativePath(pattern);
    int fd = mkstemp(pattern.data());
    if (fd < 0) return std::string();
    close(fd);
    return pattern;
}

// The progress of a long copy through the status bar, the windows drawn as it goes.
class CopyProgress {
public:
    CopyProgress() { Show(0); }
    ~CopyProgress() { platform::ReportProgress(0); }
    CopyProgress(const CopyProgress&) = delete;
    CopyProgress& operator=(const CopyProgress&) = delete;
    // share: 0 to 1.
    void Show(double share) {
        // 1 at the least, as 0 hides the bar.
        const int percent = std::clamp(int(share * 100), 1, 100);
        if (percent != m_shown) platform::ReportProgress(m_shown = percent);
        platform::KeepWindowsDrawn();
    }

private:
    int m_shown = -1;
};

// Decompresses `source` into `work`: its plain lines up to the one that starts with `endKey`, then
// the compressed data, its blocks side by side, or in order from the start when they cannot be
// told apart (which also tells what is wrong with them). False on any failure, a damaged or
// truncated compressed part included; a failed write into the work file (a full work folder) puts
// the work file and the system's reason in *reason.
bool DecompressInto(const std::string& source, const std::string& work, const char* endKey, int block,
                    std::string* reason) {
    auto failedWrite = [&] {
        const std::string why = hemrin::RefusalReason(errno);
        if (reason && !why.empty()) *reason = work + ": " + why;
        return false;
    };
    CopyProgress progress;
    hemrin::CBz2File in;
    if (!in.OpenRead(platform::NativePath(source))) return false;
    File out(std::fopen(work.c_str(), "wb"));
    if (!out) return failedWrite();
    char line[200];
    std::size_t keyLength = std::strlen(endKey);
    while (in.ReadUnusedLine(line, sizeof line) == 0) {
        if (std::fputs(line, out.get()) < 0) return failedWrite();
        if (std::strncmp(line, endKey, keyLength) == 0) break;
    }
    if (std::fflush(out.get()) != 0) return failedWrite();
    {
        std::string stream, bytes;
        if (in.ReadStream(stream) &&
            hemrin::DecompressBlocks(stream, bytes, [&](double share) { progress.Show(share); })) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) return failedWrite();
            if (std::fflush(out.get()) != 0) return failedWrite();
            return in.Close();
        }
    }
    const long size = in.Size(), from = in.Position();
    std::unique_ptr<char[]> buffer(new char[std::size_t(block)]);
    for (;;) {
        int got = in.Read(buffer.get(), block);
        if (got < 0) return false;
        if (got == 0) break;
        if (std::fwrite(buffer.get(), 1, std::size_t(got), out.get()) != std::size_t(got)) return failedWrite();
        if (size > from) progress.Show(double(in.Position() - from) / double(size - from));
    }
    if (std::fflush(out.get()) != 0) return failedWrite();
    return in.Close();
}

} // namespace

CString CSysManager::WorkFile(const char* name) const {
    struct stat st;
    if (stat(autoFilePath, &st) != 0 || !S_ISDIR(st.st_mode)) autoFilePath = platform::WorkDir();
    return CString(platform::PathJoin(autoFilePath.str(), name));
}

bool CSysManager::SaveSceneInfo(qorb::CStreamFile& out, CString title) {
    for (const char* line : kIdentificationLines) out << line;
    out << "VER " << 3.0 << "\n";
    out << "NAM " << hemrin::SingleLineValue(title.str()).c_str() << "\n";
    const CString* texts[8] = {&toySize, &toyName, &brandName, &comment, &patternMaker, &designer, &designDate, &companyName};
    const char* keys[8] = {"BSN ", "STN ", "BDN ", "CMN ", "PTN ", "DSN ", "DAT ", "CPN "};
    for (int i = 0; i < 8; ++i) out << keys[i] << hemrin::SingleLineValue(texts[i]->str()).c_str() << "\n";
    out << "ASCI " << 0 << "\n";
    out << "LED " << "\n";
    return true;
}

bool CSysManager::SaveGTemplateProjFile(qorb::CStreamFile& out, CString title) {
    for (const char* line : kIdentificationLines) out << line;
    out << "Product Major Version \"" << 1 << "\"\n";
    out << "Product Minor Version \"" << 0 << "\"\n";
    out << "VER " << 1003 << "\n";
    out << "FVER " << 3.0 << "\n";
    out << "NAM " << hemrin::SingleLineValue(title.str()).c_str() << "\n";
    out << "TED " << "\n";
    return true;
}

bool CSysManager::CompressFile(CString target) {
    CWaitCursor wait;
    // Every refused save names the file and the reason, so that the user knows what to change (Save As
    // can still take another name or folder). The temporary file goes.
    auto fail = [](const std::string& file, const std::string& reason, const std::string& temp = std::string()) {
        if (!temp.empty()) std::remove(temp.c_str());
        std::string text = platform::Tr(kSaveError).str();
        if (!reason.empty()) text += "\n" + file + ": " + reason;
        AfxMessageBox(text.c_str());
        return false;
    };
    // The system's reason for the step that failed just now.
    auto why = [](bool folder = false) { return hemrin::RefusalReason(errno, folder); };
    errno = 0;
    const std::string workPath = WorkFile("tmp.wy").str();
    File work(std::fopen(workPath.c_str(), "rb"));
    if (!work) return fail(workPath, why());
    if (!EndsWithFend(work.get())) return fail(workPath, platform::Tr("工作文件不完整").str());
    std::rewind(work.get());

    const std::string targetPath = hemrin::ReplaceTarget(platform::NativePath(target.str()));
    // A file the user may not write stays as it is.
    std::string reason;
    if (!hemrin::MayReplace(targetPath, &reason)) return fail(targetPath, reason);
    // Another program holding the file open refuses the save, as writing it would be refused.
    if (!platform::FileLock::CanWrite(targetPath)) return fail(targetPath, platform::Tr("另一个程序正在使用该文件").str());
    errno = 0;
    std::string temp = TemporaryBeside(targetPath);
    if (temp.empty()) return fail(platform::PathFolder(targetPath), why(true));

    hemrin::CBz2File out;
    if (!out.OpenWrite(temp, 9)) return fail(targetPath, why(), temp);
    char line[200];
    while (std::fgets(line, sizeof line, work.get())) {
        if (out.Embed(line, int(std::strlen(line))) < 0) return fail(targetPath, why(), temp);
        if (std::strncmp(line, "LED", 3) == 0) break;
    }
    // The rest of the work file, its blocks compressed side by side into one stream.
    std::string body, stream;
    {
        std::unique_ptr<char[]> block(new char[1 << 16]);
        for (std::size_t got; (got = std::fread(block.get(), 1, 1 << 16, work.get())) > 0;) body.append(block.get(), got);
    }
    if (std::ferror(work.get())) return fail(workPath, why(), temp);
    {
        CopyProgress progress;
        if (!hemrin::CompressBlocks(body, stream, [&](double share) { progress.Show(share); }))
            return fail(targetPath, why(), temp);
    }
    std::string().swap(body);
    if (!out.WriteStream(stream) || !out.Close()) return fail(targetPath, why(), temp);

    {
        // The file being replaced keeps its mode and group; a new one gets the usual mode.
        File sync(std::fopen(temp.c_str(), "rb"));
        if (!sync || !hemrin::TakeTargetAttributes(fileno(sync.get()), targetPath) ||
            fsync(fileno(sync.get())) != 0)
            return fail(targetPath, why(), temp);
    }
    if (std::rename(temp.c_str(), targetPath.c_str()) != 0) return fail(targetPath, why(), temp);
    return true;
}

bool CSysManager::DecompressFile(CString source, std::string* reason) {
    std::string ext = platform::PathLowerExtension(source.str());
    if (ext == ".wy") return DecompressInto(source.str(), WorkFile("tmp.wy").str(), "LED", 512, reason);
    if (ext == ".kq") return DecompressInto(source.str(), WorkFile("tmp.kq").str(), "HEND", 1024, reason);
    return false;
}

bool CSysManager::DecompressBdyFile(CString source) {
    if (platform::PathLowerExtension(source.str()) != ".bdy") return false;
    return DecompressInto(source.str(), WorkFile("tmp.bdy").str(), "HEND", 512, nullptr);
}
