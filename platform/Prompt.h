#pragma once
// What the program asks of the user or shows at the window edge: message boxes, file and colour
// dialogs, the wait cursor, progress and the main window's title. Core code calls these functions;
// each goes to a replaceable handler. The window layer installs the real ones; until then the
// defaults answer without asking (never blocking a headless run) and write what was asked to stderr:
//   message box   the answer Escape gives: IDCANCEL where there is a Cancel button, IDNO for Yes/No,
//                 IDABORT for Abort/Retry/Ignore, IDOK for a plain OK box
//   file dialog   cancelled;   colour dialog   cancelled
//   wait cursor, progress, title   nothing is shown
// Tests install a PromptRecorder, which records every prompt and answers from a script.
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MessageRequest {
    std::string text;
    std::string caption;  // empty: the application's title
    UINT flags = MB_OK;   // MB_ type, icon and default-button bits
    UINT helpId = 0;
};

struct FileDialogRequest {
    bool open = true;          // false: a save dialog
    std::string defExt;        // appended (with a dot) to a chosen name that has no extension
    std::string fileName;      // initial name or path
    DWORD flags = 0;           // OFN_ bits
    std::string filter;        // "Text (*.txt)|*.txt|All|*.*||"
    std::string title;         // empty: the standard "Open" or "Save As"
    std::string folder;        // where the dialog opens; empty: FileDialog chooses (below)
};

struct ColorRequest {
    COLORREF initial = 0;
    bool fullOpen = false;
};

// The page set-up, kept whole by the views and print jobs. Sizes in hundredths of a millimetre.
struct PageSetupRecord {
    bool hasDevice = false;    // a printer (or a PDF file) was chosen
    std::string printerName;   // empty: the default printer
    std::string outputFile;    // not empty: the pages go to this PDF file
    SIZE paperSize{21000, 29700};
    bool landscape = false;
    RECT margins{0, 0, 0, 0};  // left, top, right, bottom
};

struct PageSetupRequest {
    PageSetupRecord current;
    DWORD flags = 0;      // PSD_ bits
    bool inches = false;  // the dialog's lengths in inches, else in millimetres
};

// The print dialog's question: the page range it offers (inclusive).
struct PrintRequest {
    UINT minPage = 1, maxPage = 0xFFFF;
    UINT fromPage = 1, toPage = 0xFFFF;
    DWORD flags = 0;  // PD_ bits
    bool setupOnly = false;
};

struct PrintAnswer {
    std::string printerName;  // empty: the default printer
    std::string outputFile;   // not empty: print to this PDF file
    bool allPages = true;     // false: fromPage..toPage
    UINT fromPage = 1, toPage = 1;
    UINT copies = 1;
};

using MessageHandler = std::function<int(const MessageRequest&)>;
using PrintDialogHandler = std::function<std::optional<PrintAnswer>(const PrintRequest&)>;
using PageSetupHandler = std::function<std::optional<PageSetupRecord>(const PageSetupRequest&)>;
using FileDialogHandler = std::function<std::optional<std::string>(const FileDialogRequest&)>;
using ColorHandler = std::function<std::optional<COLORREF>(const ColorRequest&)>;
using WaitCursorHandler = std::function<void(bool on)>;
using ProgressHandler = std::function<void(int percent)>;
using TitleHandler = std::function<void(const std::string& title)>;
using KeepDrawnHandler = std::function<void()>;

// Installing an empty handler restores the default. Each returns the handler it replaced.
MessageHandler SetMessageHandler(MessageHandler h);
FileDialogHandler SetFileDialogHandler(FileDialogHandler h);
ColorHandler SetColorHandler(ColorHandler h);
WaitCursorHandler SetWaitCursorHandler(WaitCursorHandler h);
ProgressHandler SetProgressHandler(ProgressHandler h);
TitleHandler SetTitleHandler(TitleHandler h);
KeepDrawnHandler SetKeepDrawnHandler(KeepDrawnHandler h);
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler h);
PageSetupHandler SetPageSetupHandler(PageSetupHandler h);
// Every prompt handler (not the keep-drawn one) back to its default, which answers without a window.
void ResetPromptHandlers();

// The answer a message box gets from Escape (or its only button), as the default handler gives it.
int DefaultMessageAnswer(UINT flags);
// Whether `answer` is one of the buttons that `flags` shows.
bool IsMessageAnswerValid(UINT flags, int answer);

// A modal message box; returns IDOK, IDCANCEL, IDYES, IDNO, ... An answer that is not one of the
// box's buttons is taken as DefaultMessageAnswer.
int ShowMessage(const MessageRequest& request);
int MessageBox(const char* text, const char* caption, UINT flags);
// A file dialog: the chosen path, or nothing when cancelled. The default extension is applied here.
// A request without a folder opens in the folder of its file name when that is a full path, else in
// the folder the folder provider gives (the open design's), else in the user's documents folder;
// never in the program's working folder.
std::optional<std::string> FileDialog(const FileDialogRequest& request);
// The folder file dialogs open in while a request names none; empty for none. Returns the provider it
// replaced; an empty provider gives none.
using DialogFolderProvider = std::function<std::string()>;
DialogFolderProvider SetDialogFolderProvider(DialogFolderProvider provider);
std::optional<COLORREF> ChooseColor(const ColorRequest& request);
// The print and page set-up dialogs: nothing when cancelled. A print answer's range is clamped
// to the request's min..max, with from <= to.
std::optional<PrintAnswer> AskPrint(const PrintRequest& request);
std::optional<PageSetupRecord> AskPageSetup(const PageSetupRequest& request);

// The pairs of a dialog filter "A|*.a;*.b|B|*.c||": description and its ';'-separated patterns.
struct FilterEntry {
    std::string description;
    std::vector<std::string> patterns;
};
std::vector<FilterEntry> ParseFileFilter(std::string_view filter);
// path, with "." + defExt added when its file name has no extension (and defExt is not empty).
std::string ApplyDefaultExtension(std::string_view path, std::string_view defExt);

// The wait cursor is one flag: on until turned off, however often it was turned on.
void SetWaitCursor(bool on);
bool IsWaitCursor();
// The progress of a long operation, 0-100; 0 hides it.
void ReportProgress(int percent);
// A long operation calls it now and then: the windows are drawn as they stand (and the progress with
// them) while the user's input waits until the operation is over.
void KeepWindowsDrawn();
// The main window's title text.
void SetMainWindowTitle(const std::string& title);

// A test handler for all prompts: records each and answers from scripts. Installs itself on
// construction and restores the previous handlers on destruction.
class PromptRecorder {
public:
    struct Event {
        enum Kind { Message, FileDialog, Color, WaitCursor, Progress, Title, Print, PageSetup } kind;
        std::string text;   // message text, file name asked for, or the title
        std::string caption;
        UINT flags = 0;     // message flags or OFN_ flags
        int value = 0;      // the answer given, the progress, or the wait-cursor state (1 on)
        FileDialogRequest file;
        PrintRequest print;
        PageSetupRequest pageSetup;
    };

    PromptRecorder();
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    // Answers for the next message boxes, in order; when the script is empty the default answer is
    // given (and recorded).
    void AnswerMessages(std::initializer_list<int> answers);
    // Answers for the next file dialogs: a path, or nothing for Cancel.
    void AnswerFiles(std::initializer_list<std::optional<std::string>> answers);
    void AnswerColors(std::initializer_list<std::optional<COLORREF>> answers);
    void AnswerPrints(std::initializer_list<std::optional<PrintAnswer>> answers);
    void AnswerPageSetups(std::initializer_list<std::optional<PageSetupRecord>> answers);

    const std::vector<Event>& Events() const { return m_events; }
    std::vector<Event> EventsOf(Event::Kind kind) const;
    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const;
    void Clear() { m_events.clear(); }

private:
    std::vector<Event> m_events;
    std::deque<int> m_messageAnswers;
    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<std::optional<COLORREF>> m_colorAnswers;
    std::deque<std::optional<PrintAnswer>> m_printAnswers;
    std::deque<std::optional<PageSetupRecord>> m_pageSetupAnswers;
    PrintDialogHandler m_oldPrint;
    PageSetupHandler m_oldPageSetup;
    MessageHandler m_oldMessage;
    FileDialogHandler m_oldFile;
    ColorHandler m_oldColor;
    WaitCursorHandler m_oldWait;
    ProgressHandler m_oldProgress;
    TitleHandler m_oldTitle;
};

} // namespace platform

// MFC's message box of the application.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// The MFC wait-cursor calls; all set the one flag.
void BeginWaitCursor();
void EndWaitCursor();
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    void Restore() { BeginWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
