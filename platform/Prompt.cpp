#include "platform/Prompt.h"

#include "platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

struct Handlers {
    std::mutex mutex;
    MessageHandler message;
    FileDialogHandler file;
    ColorHandler color;
    WaitCursorHandler wait;
    ProgressHandler progress;
    TitleHandler title;
    KeepDrawnHandler keepDrawn;
    PrintDialogHandler print;
    PageSetupHandler pageSetup;
    DialogFolderProvider folder;
};

Handlers& TheHandlers() {
    static Handlers h;
    return h;
}

std::atomic<bool> g_waitCursor{false};

template <class H>
H Swap(H Handlers::*member, H h) {
    Handlers& all = TheHandlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    H old = std::move(all.*member);
    all.*member = std::move(h);
    return old;
}

template <class H>
H Get(H Handlers::*member) {
    Handlers& all = TheHandlers();
    std::lock_guard<std::mutex> lock(all.mutex);
    return all.*member;
}

int DefaultMessage(const MessageRequest& r) {
    int answer = DefaultMessageAnswer(r.flags);
    std::fprintf(stderr, "[message] %s%s%s (answered %d)\n", r.caption.c_str(), r.caption.empty() ? "" : ": ",
                 r.text.c_str(), answer);
    return answer;
}

} // namespace

MessageHandler SetMessageHandler(MessageHandler h) { return Swap(&Handlers::message, std::move(h)); }
FileDialogHandler SetFileDialogHandler(FileDialogHandler h) { return Swap(&Handlers::file, std::move(h)); }
ColorHandler SetColorHandler(ColorHandler h) { return Swap(&Handlers::color, std::move(h)); }
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler h) { return Swap(&Handlers::print, std::move(h)); }
PageSetupHandler SetPageSetupHandler(PageSetupHandler h) { return Swap(&Handlers::pageSetup, std::move(h)); }
WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler h) { return Swap(&Handlers::wait, std::move(h)); }
ProgressHandler SetProgressHandler(ProgressHandler h) { return Swap(&Handlers::progress, std::move(h)); }
TitleHandler SetTitleHandler(TitleHandler h) { return Swap(&Handlers::title, std::move(h)); }
KeepDrawnHandler SetKeepDrawnHandler(KeepDrawnHandler h) { return Swap(&Handlers::keepDrawn, std::move(h)); }
DialogFolderProvider SetDialogFolderProvider(DialogFolderProvider p) { return Swap(&Handlers::folder, std::move(p)); }

void ResetPromptHandlers() {
    SetMessageHandler({});
    SetFileDialogHandler({});
    SetColorHandler({});
    SetPrintDialogHandler({});
    SetPageSetupHandler({});
    SetWaitCursorHandler({});
    SetProgressHandler({});
    SetTitleHandler({});
}

int DefaultMessageAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
    }
}

bool IsMessageAnswerValid(UINT flags, int answer) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
    default: return answer == IDOK;
    }
}

int ShowMessage(const MessageRequest& request) {
    MessageHandler h = Get(&Handlers::message);
    int answer = h ? h(request) : DefaultMessage(request);
    return IsMessageAnswerValid(request.flags, answer) ? answer : DefaultMessageAnswer(request.flags);
}

int MessageBox(const char* text, const char* caption, UINT flags) {
    MessageRequest r;
    r.text = text ? text : "";
    r.caption = caption ? caption : "";
    r.flags = flags;
    return ShowMessage(r);
}

std::optional<std::string> FileDialog(const FileDialogRequest& request) {
    FileDialogRequest r = request;
    if (r.folder.empty() && !r.fileName.empty() && IsPathSeparator(r.fileName.front())) r.folder = PathFolder(r.fileName);
    if (r.folder.empty())
        if (DialogFolderProvider folder = Get(&Handlers::folder)) r.folder = folder();
    if (r.folder.empty()) r.folder = DocumentsDir();
    FileDialogHandler h = Get(&Handlers::file);
    if (!h) {
        std::fprintf(stderr, "[file dialog] %s %s (cancelled)\n", r.open ? "open" : "save", r.fileName.c_str());
        return std::nullopt;
    }
    std::optional<std::string> chosen = h(r);
    if (!chosen || chosen->empty()) return std::nullopt;
    return ApplyDefaultExtension(*chosen, request.defExt);
}

std::optional<COLORREF> ChooseColor(const ColorRequest& request) {
    ColorHandler h = Get(&Handlers::color);
    return h ? h(request) : std::nullopt;
}

std::optional<PrintAnswer> AskPrint(const PrintRequest& request) {
    PrintDialogHandler h = Get(&Handlers::print);
    std::optional<PrintAnswer> a = h ? h(request) : std::nullopt;
    if (!a) return a;
    // Never a page outside what the job has, nor a range that runs backwards.
    const UINT lo = request.minPage, hi = std::max(request.minPage, request.maxPage);
    a->fromPage = std::clamp(a->fromPage, lo, hi);
    a->toPage = std::clamp(a->toPage, a->fromPage, hi);
    if (a->copies == 0) a->copies = 1;
    return a;
}

std::optional<PageSetupRecord> AskPageSetup(const PageSetupRequest& request) {
    PageSetupHandler h = Get(&Handlers::pageSetup);
    return h ? h(request) : std::nullopt;
}

std::vector<FilterEntry> ParseFileFilter(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= filter.size()) {
        std::size_t bar = filter.find('|', pos);
        if (bar == std::string_view::npos) bar = filter.size();
        parts.emplace_back(filter.substr(pos, bar - pos));
        pos = bar + 1;
    }
    std::vector<FilterEntry> entries;
    // Pairs until the first empty description (the "||" that ends the filter).
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        FilterEntry e;
        e.description = parts[i];
        std::string_view pats = parts[i + 1];
        std::size_t p = 0;
        while (p <= pats.size()) {
            std::size_t semi = pats.find(';', p);
            if (semi == std::string_view::npos) semi = pats.size();
            std::string_view one = pats.substr(p, semi - p);
            while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
            while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
            if (!one.empty()) e.patterns.emplace_back(one);
            p = semi + 1;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string ApplyDefaultExtension(std::string_view path, std::string_view defExt) {
    while (!defExt.empty() && defExt.front() == '.') defExt.remove_prefix(1);
    std::string out(path);
    if (defExt.empty() || PathFileName(path).empty() || !PathExtension(path).empty()) return out;
    out += '.';
    out += defExt;
    return out;
}

void SetWaitCursor(bool on) {
    if (g_waitCursor.exchange(on) == on) return;
    if (WaitCursorHandler h = Get(&Handlers::wait)) h(on);
}

bool IsWaitCursor() { return g_waitCursor.load(); }

void ReportProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (ProgressHandler h = Get(&Handlers::progress)) h(percent);
}

void KeepWindowsDrawn() {
    if (KeepDrawnHandler h = Get(&Handlers::keepDrawn)) h();
}

void SetMainWindowTitle(const std::string& title) {
    if (TitleHandler h = Get(&Handlers::title)) h(title);
}

PromptRecorder::PromptRecorder() {
    m_oldMessage = SetMessageHandler([this](const MessageRequest& r) {
        int answer = DefaultMessageAnswer(r.flags);
        if (!m_messageAnswers.empty()) {
            answer = m_messageAnswers.front();
            m_messageAnswers.pop_front();
        }
        if (!IsMessageAnswerValid(r.flags, answer)) answer = DefaultMessageAnswer(r.flags);
        Event e{Event::Message, r.text, r.caption, r.flags, answer, {}, {}, {}};
        m_events.push_back(std::move(e));
        return answer;
    });
    m_oldFile = SetFileDialogHandler([this](const FileDialogRequest& r) {
        std::optional<std::string> answer;
        if (!m_fileAnswers.empty()) {
            answer = m_fileAnswers.front();
            m_fileAnswers.pop_front();
        }
        Event e{Event::FileDialog, r.fileName, r.title, r.flags, answer ? 1 : 0, r, {}, {}};
        m_events.push_back(std::move(e));
        return answer;
    });
    m_oldColor = SetColorHandler([this](const ColorRequest& r) {
        std::optional<COLORREF> answer;
        if (!m_colorAnswers.empty()) {
            answer = m_colorAnswers.front();
            m_colorAnswers.pop_front();
        }
        Event e{Event::Color, {}, {}, r.fullOpen ? 1u : 0u, answer ? int(*answer) : -1, {}, {}, {}};
        m_events.push_back(std::move(e));
        return answer;
    });
    m_oldPrint = SetPrintDialogHandler([this](const PrintRequest& r) {
        std::optional<PrintAnswer> answer;
        if (!m_printAnswers.empty()) {
            answer = m_printAnswers.front();
            m_printAnswers.pop_front();
        }
        Event e{Event::Print, answer ? answer->outputFile : std::string(), {}, r.flags, answer ? 1 : 0, {}, r, {}};
        m_events.push_back(std::move(e));
        return answer;
    });
    m_oldPageSetup = SetPageSetupHandler([this](const PageSetupRequest& r) {
        std::optional<PageSetupRecord> answer;
        if (!m_pageSetupAnswers.empty()) {
            answer = m_pageSetupAnswers.front();
            m_pageSetupAnswers.pop_front();
        }
        Event e{Event::PageSetup, {}, {}, r.flags, answer ? 1 : 0, {}, {}, r};
        m_events.push_back(std::move(e));
        return answer;
    });
    m_oldWait = SetWaitCursorHandler([this](bool on) {
        m_events.push_back(Event{Event::WaitCursor, {}, {}, 0, on ? 1 : 0, {}, {}, {}});
    });
    // The progress is recorded and still shown: no test answers it.
    m_oldProgress = SetProgressHandler([this](int percent) {
        m_events.push_back(Event{Event::Progress, {}, {}, 0, percent, {}, {}, {}});
        if (m_oldProgress) m_oldProgress(percent);
    });
    m_oldTitle = SetTitleHandler([this](const std::string& title) {
        m_events.push_back(Event{Event::Title, title, {}, 0, 0, {}, {}, {}});
    });
}

PromptRecorder::~PromptRecorder() {
    SetMessageHandler(std::move(m_oldMessage));
    SetFileDialogHandler(std::move(m_oldFile));
    SetColorHandler(std::move(m_oldColor));
    SetWaitCursorHandler(std::move(m_oldWait));
    SetProgressHandler(std::move(m_oldProgress));
    SetTitleHandler(std::move(m_oldTitle));
    SetPrintDialogHandler(std::move(m_oldPrint));
    SetPageSetupHandler(std::move(m_oldPageSetup));
}

void PromptRecorder::AnswerMessages(std::initializer_list<int> answers) {
    m_messageAnswers.insert(m_messageAnswers.end(), answers.begin(), answers.end());
}

void PromptRecorder::AnswerFiles(std::initializer_list<std::optional<std::string>> answers) {
    m_fileAnswers.insert(m_fileAnswers.end(), answers.begin(), answers.end());
}

void PromptRecorder::AnswerColors(std::initializer_list<std::optional<COLORREF>> answers) {
    m_colorAnswers.insert(m_colorAnswers.end(), answers.begin(), answers.end());
}

void PromptRecorder::AnswerPrints(std::initializer_list<std::optional<PrintAnswer>> answers) {
    m_printAnswers.insert(m_printAnswers.end(), answers.begin(), answers.end());
}

void PromptRecorder::AnswerPageSetups(std::initializer_list<std::optional<PageSetupRecord>> answers) {
    m_pageSetupAnswers.insert(m_pageSetupAnswers.end(), answers.begin(), answers.end());
}

std::vector<PromptRecorder::Event> PromptRecorder::EventsOf(Event::Kind kind) const {
    std::vector<Event> out;
    for (const Event& e : m_events)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::vector<std::string> PromptRecorder::Messages() const {
    std::vector<std::string> out;
    for (const Event& e : m_events)
        if (e.kind == Event::Message) out.push_back(e.text);
    return out;
}

} // namespace platform

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
    platform::MessageRequest r;
    r.text = text ? text : "";
    r.flags = type;
    r.helpId = helpId;
    return platform::ShowMessage(r);
}

void BeginWaitCursor() { platform::SetWaitCursor(true); }
void EndWaitCursor() { platform::SetWaitCursor(false); }
