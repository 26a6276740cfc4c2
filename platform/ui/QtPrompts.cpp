#include "platform/ui/QtPrompts.h"

#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "platform/ui/Print.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace platform::ui {
namespace {

QWidget* Owner() {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeWidget() : QApplication::activeWindow();
}

// Room beside a title for the window manager's icon and buttons, in pixels.
constexpr int kTitleBarRoom = 160;

// A box's title: its caption, else the application's name, else its title string (AFX_IDS_APP_TITLE).
QString MessageTitle(const MessageRequest& r) {
    if (!r.caption.empty()) return QString::fromUtf8(r.caption.c_str());
    const CWinApp* app = AfxGetApp();
    if (app && !app->m_pszAppName.IsEmpty()) return QString::fromUtf8(app->m_pszAppName.GetString());
    const CString title = platform::LoadResString(57344);
    return title.IsEmpty() ? QApplication::applicationDisplayName() : QString::fromUtf8(title.GetString());
}

int AskMessage(const MessageRequest& r) {
    QMessageBox box(Owner());
    box.setText(QString::fromUtf8(r.text.c_str()));
    const QString title = MessageTitle(r);
    box.setWindowTitle(title);
    // A window manager cuts a title wider than its window down to a letter and an ellipsis: the box is
    // made wide enough for its title (in a bold face, as title bars often are) and the bar's buttons.
    QFont bold = box.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarRoom;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    switch (r.flags & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { int id; CString text; QMessageBox::ButtonRole role; };
    std::vector<B> buttons;
    switch (r.flags & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, Tr("确定"), QMessageBox::AcceptRole}, {IDCANCEL, Tr("取消"), QMessageBox::RejectRole}}; break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, Tr("是"), QMessageBox::YesRole}, {IDNO, Tr("否"), QMessageBox::NoRole}, {IDCANCEL, Tr("取消"), QMessageBox::RejectRole}};
        break;
    case MB_YESNO: buttons = {{IDYES, Tr("是"), QMessageBox::YesRole}, {IDNO, Tr("否"), QMessageBox::NoRole}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, Tr("重试"), QMessageBox::AcceptRole}, {IDCANCEL, Tr("取消"), QMessageBox::RejectRole}}; break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, Tr("中止"), QMessageBox::RejectRole}, {IDRETRY, Tr("重试"), QMessageBox::AcceptRole},
                   {IDIGNORE, Tr("忽略"), QMessageBox::AcceptRole}};
        break;
    default: buttons = {{IDOK, Tr("确定"), QMessageBox::AcceptRole}}; break;
    }
    std::vector<QPushButton*> made;
    for (const B& b : buttons) made.push_back(box.addButton(QString::fromUtf8(b.text.GetString()), b.role));
    const size_t def = ((r.flags & MB_DEFMASK) >> 8) < buttons.size() ? ((r.flags & MB_DEFMASK) >> 8) : 0;
    box.setDefaultButton(made[def]);
    box.setEscapeButton(made[DefaultMessageAnswer(r.flags) == buttons.back().id ? buttons.size() - 1 : 0]);
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i]) return buttons[i].id;
    return DefaultMessageAnswer(r.flags);
}

// "A|*.a;*.b|B|*.c||" as Qt's "A (*.a *.b);;B (*.c)". Qt takes the patterns from the parentheses at
// the end of a filter's text, where a Windows description often names them already ("WY Files
// (*.wy)"): those are not written twice, nor a pattern listed twice.
QString QtFilter(const std::string& filter) {
    QStringList parts;
    for (const FilterEntry& e : ParseFileFilter(filter)) {
        QStringList pats;
        for (const std::string& p : e.patterns)
            if (!pats.contains(QString::fromUtf8(p.c_str()))) pats << QString::fromUtf8(p.c_str());
        QString description = QString::fromUtf8(e.description.c_str()).trimmed();
        const qsizetype open = description.lastIndexOf('(');
        if (description.endsWith(')') && open >= 0) {
            QStringList named = description.mid(open + 1, description.size() - open - 2)
                                    .split(QRegularExpression("[;, ]+"), Qt::SkipEmptyParts);
            named.removeDuplicates();
            if (QSet<QString>(named.begin(), named.end()) == QSet<QString>(pats.begin(), pats.end()))
                description = description.left(open).trimmed();
        }
        parts << description + " (" + pats.join(' ') + ")";
    }
    return parts.join(";;");
}

std::optional<std::string> AskFile(const FileDialogRequest& r) {
    QFileDialog dlg(Owner(), QString::fromUtf8(r.title.c_str()), QString::fromUtf8(r.folder.c_str()), QtFilter(r.filter));
    dlg.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A save dialog never asks for an existing file, whatever the flags say.
    dlg.setFileMode(r.open && (r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!r.open && !(r.flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!r.defExt.empty()) dlg.setDefaultSuffix(QString::fromUtf8(r.defExt.c_str()));
    if (!r.fileName.empty()) dlg.selectFile(QString::fromUtf8(r.fileName.c_str()));
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first().toUtf8().toStdString();
}

std::optional<COLORREF> AskColor(const ColorRequest& r) {
    const QColor c = QColorDialog::getColor(QColor(GetRValue(r.initial), GetGValue(r.initial), GetBValue(r.initial)),
                                            Owner());
    if (!c.isValid()) return std::nullopt;
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

std::optional<PrintAnswer> AskPrintQt(const PrintRequest& r) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dlg(&printer, Owner());
    dlg.setMinMax(int(r.minPage), int(std::max(r.minPage, r.maxPage)));
    dlg.setFromTo(int(r.fromPage), int(std::max(r.fromPage, std::min(r.toPage, r.maxPage))));
    QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintShowPageSize;
    if (!(r.flags & PD_NOPAGENUMS) && !r.setupOnly) o |= QAbstractPrintDialog::PrintPageRange;
    if (!(r.flags & PD_HIDEPRINTTOFILE) && !(r.flags & PD_DISABLEPRINTTOFILE)) o |= QAbstractPrintDialog::PrintToFile;
    dlg.setOptions(o);
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrintAnswer a;
    if (printer.outputFormat() == QPrinter::PdfFormat) a.outputFile = printer.outputFileName().toUtf8().toStdString();
    else a.printerName = printer.printerName().toUtf8().toStdString();
    a.allPages = printer.printRange() != QPrinter::PageRange;
    a.fromPage = UINT(std::max(1, printer.fromPage()));
    a.toPage = UINT(std::max(1, printer.toPage()));
    a.copies = UINT(std::max(1, printer.copyCount()));
    return a;
}

std::optional<PageSetupRecord> AskPageSetupQt(const PageSetupRequest& r) {
    std::unique_ptr<QPrinter> printer = MakePrinter(r.current.printerName, r.current.outputFile);
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const PageSetupRecord& c = r.current;
    printer->setPageSize(QPageSize(QSizeF(c.paperSize.cx / 100.0, c.paperSize.cy / 100.0), QPageSize::Millimeter));
    printer->setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The dialog shows its lengths in the layout's units; left in points it takes the locale's.
    QPageLayout layout = printer->pageLayout();
    layout.setUnits(r.inches ? QPageLayout::Inch : QPageLayout::Millimeter);
    printer->setPageLayout(layout);
    QPageSetupDialog dlg(printer.get(), Owner());
    if (CWnd::GetCapture()) CWnd::ReleaseCapture();
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PageSetupRecord out = c;  // margins stay as they were when the dialog may not change them
    out.hasDevice = true;
    if (printer->outputFormat() == QPrinter::PdfFormat) out.outputFile = printer->outputFileName().toUtf8().toStdString();
    else out.printerName = printer->printerName().toUtf8().toStdString();
    const QSizeF mm = printer->pageLayout().pageSize().size(QPageSize::Millimeter);
    out.paperSize = SIZE{LONG(std::lround(mm.width() * 100)), LONG(std::lround(mm.height() * 100))};
    out.landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    if (!(r.flags & PSD_DISABLEMARGINS)) {
        const QMarginsF m = printer->pageLayout().margins(QPageLayout::Millimeter);
        out.margins = RECT{LONG(std::lround(m.left() * 100)), LONG(std::lround(m.top() * 100)),
                           LONG(std::lround(m.right() * 100)), LONG(std::lround(m.bottom() * 100))};
    }
    return out;
}

// Refuses a window's close while a long operation runs inside the loop it keeps going.
class ClosesRefused : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Close) return false;
        e->ignore();
        return true;
    }
};

// The windows drawn as they stand while a long operation runs: the loop handles what waits but the
// user's input, which Qt keeps until the operation is over, at most every 30 ms. A main window just
// shown (an open at the program's start) is drawn as soon as it is on the screen.
void KeepDrawn() {
    static bool inside = false;
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    if (inside || now - last < std::chrono::milliseconds(30)) return;
    inside = true;
    ClosesRefused refuse;
    qApp->installEventFilter(&refuse);
    CWnd* main = AfxGetMainWnd();
    QWidget* top = main ? main->GetSafeWidget() : nullptr;
    QWindow* window = top && top->isVisible() ? top->windowHandle() : nullptr;
    QElapsedTimer waited;
    waited.start();
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    } while (window && !window->isExposed() && waited.elapsed() < 1000);
    qApp->removeEventFilter(&refuse);
    last = std::chrono::steady_clock::now();
    inside = false;
}

} // namespace

void InstallQtPrompts() {
    SetKeepDrawnHandler(KeepDrawn);
    SetPrintDialogHandler(AskPrintQt);
    SetPageSetupHandler(AskPageSetupQt);
    SetMessageHandler(AskMessage);
    SetFileDialogHandler(AskFile);
    SetColorHandler(AskColor);
    SetWaitCursorHandler([](bool on) {
        // One flag, not a stack.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    SetTitleHandler([](const std::string& title) {
        if (CWnd* main = AfxGetMainWnd()) main->SetWindowText(title.c_str());
    });
}

} // namespace platform::ui
