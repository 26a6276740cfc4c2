/*
 * Starts the real application inside the test process, then feeds it input and reads back its
 * state. A start hooks InitSys into a new application object, parses the arguments and runs
 * InitInstance; Pump then carries out whatever that posted. The other helpers write small design
 * files, read settings through a separate Python process, or act on the running program's current
 * document and main window, so these last need a started application.
 */
#include "ShellFixture.h"

#include "platform/Paths.h"
#include "sys/SysManager.h"
#include "ui/doc/CWyDoc.h"
#include "ui/frame/InitSys.h"
#include "testsupport/QtTestApp.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace shelltest {

std::unique_ptr<CMirodelApp> InitApp(const std::vector<std::string>& args) {
    auto app = std::make_unique<CMirodelApp>();
    app->m_pfnInitSys = &InitSys;
    std::vector<std::string> all = args;
    all.insert(all.begin(), "-nologo");
    ParseCommandLineArgs(app->m_cmdInfo, all);
    // A failed start destroys the application object here and hands the test a null pointer.
    if (!app->InitInstance()) return nullptr;
    return app;
}

std::string WriteCutShortSample(const std::string& path) {
    std::ifstream in(SampleDesign(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t led = bytes.find("\nLED ");
    // The search starts past led because led is itself a newline. With led at 100 and the line
    // "LED 5", the next newline is at 106 and the packed body starts at 107.
    const std::size_t start = bytes.find('\n', led + 1) + 1;
    std::string head = bytes.substr(0, start);
    head.replace(head.find("VER 3"), 5, "VER 1");  // a plain body
    const std::string packed = path + ".body.bz2";
    // The unnamed stream closes at the end of this statement, so bzip2 finds the whole file on
    // disk.
    std::ofstream(packed, std::ios::binary) << bytes.substr(start);
    std::string body;
    if (FILE* p = popen(("bzip2 -dc '" + packed + "'").c_str(), "r")) {
        char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) body.append(buf, n);
        pclose(p);
    }
    std::remove(packed.c_str());
    // Everything from the last "TEND " on is dropped and "FEND" put in its place. If unpacking
    // gave no such mark, the result is an empty string and no design is written.
    const std::size_t lastEnd = body.rfind("TEND ");
    if (lastEnd == std::string::npos) return std::string();
    std::ofstream(path, std::ios::binary) << head << body.substr(0, lastEnd) << "FEND";
    return path;
}

std::unique_ptr<CMirodelApp> StartApp(const std::vector<std::string>& args, bool splash) {
    auto app = std::make_unique<CMirodelApp>();
    app->m_pfnInitSys = &InitSys;
    std::vector<std::string> all = args;
    if (!splash) all.insert(all.begin(), "-nologo");
    ParseCommandLineArgs(app->m_cmdInfo, all);
    if (!app->InitInstance()) return nullptr;
    Pump(*app);
    return app;
}

CMainFrame* MainFrame(CMirodelApp& app) { return dynamic_cast<CMainFrame*>(app.m_pMainWnd); }

// The wait delivers posted messages first, so the idle pass sees their effects; the last call
// delivers what that pass posted.
void Pump(CMirodelApp& app, int ms) {
    QTest::qWait(ms);
    app.OnIdle(0);
    QCoreApplication::processEvents();
}

std::string WriteCubeObj(const std::string& path) {
    std::ofstream out(path);
    // Face indices count from 1. Each side is two triangles wound to face outward: 1 3 2 on the
    // bottom points down.
    out << "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\n"
           "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";
    return path;
}

std::string SampleDesign() { return std::string(CORVANE_SOURCE_DIR) + "/samples/bear.wy"; }

std::string ConfigValue(const std::string& section, const std::string& key) {
    const std::string ini = platform::ConfigDir() + "/Wy.ini";
    // Key case is kept, repeated entries are accepted and percent signs stay literal.
    const std::string cmd = "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, interpolation=None); "
                            "c.optionxform=str; c.read(sys.argv[1], encoding='gb18030'); print(c.get(sys.argv[2], sys.argv[3], fallback=''))\" '" +
                            ini + "' '" + section + "' '" + key + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void MarkDesignChanged() {
    auto* doc = dynamic_cast<CWyDoc*>(CSysManager::GetInstance()->GetPMDoc());
    // Without a current CWyDoc nothing is marked.
    if (doc) doc->State().m_bChanged = 1;
}

void DropFiles(CMainFrame* frame, const std::vector<std::string>& paths) {
    QList<QUrl> urls;
    for (const std::string& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    QMimeData mime;
    mime.setUrls(urls);  // text/uri-list
    QWidget* w = frame->GetSafeWidget();
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes before the drop, as in a real drag. Both point at the local mime data,
    // which sendEvent permits because it returns only after delivery.
    QCoreApplication::sendEvent(w, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &drop);
}

bool MainToolbarShown(CMainFrame* frame) { return frame->GetToolBar().IsWindowVisible(); }

} // namespace shelltest
