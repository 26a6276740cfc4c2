#include "ui/frame/TextureSettingDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "core/geometry/PointList.h"
#include "model/ZModel.h"
#include "platform/FileFind.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "ui/doc/CWyDoc.h"
#include "ui/edit3d/ModelEditEngine.h"
#include "ui/frame/EasyBitmap.h"
#include "ui/view2d/PatView.h"
#include "ui/view3d/ModelView.h"

// ---- the list ----

QListWidget* CMyList::List() const { return qobject_cast<QListWidget*>(GetSafeWidget()); }

int CMyList::GetItemCount() const { return List() ? List()->count() : 0; }

void CMyList::InsertItem(int i, const CString& text, const QImage& image) {
    if (!List()) return;
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::fromUtf8(text.GetString()));
    List()->insertItem(i, item);
}

void CMyList::DeleteItem(int i) {
    if (List()) delete List()->takeItem(i);
}

void CMyList::DeleteAllItems() {
    if (List()) List()->clear();
}

int CMyList::GetFirstSelected() const {
    if (!List()) return -1;
    for (int i = 0; i < List()->count(); ++i)
        if (List()->item(i)->isSelected()) return i;
    return -1;
}

void CMyList::Select(int i) {
    if (!List()) return;
    List()->clearSelection();
    if (i >= 0 && i < List()->count()) List()->item(i)->setSelected(true);
}

CString CMyList::GetItemText(int i) const {
    if (!List() || i < 0 || i >= List()->count()) return CString();
    return CString(List()->item(i)->text().toStdString());
}

// ---- the dialog ----

namespace {

// The clear entry's picture: a crossed-out white square.
QImage ClearImage(int n) {
    QImage img(n, n, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(QColor(200, 0, 0), std::max(1, n / 16)));
    p.drawRect(0, 0, n - 1, n - 1);
    p.drawLine(n / 5, n / 5, n - n / 5, n - n / 5);
    p.drawLine(n - n / 5, n / 5, n / 5, n - n / 5);
    return img;
}

bool EndsWithBmp(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string ext = name.substr(name.size() - 4);
    return ext == ".bmp" || ext == ".BMP";
}

}  // namespace

// A press on a thumbnail that moves past the drag distance starts the drag; the list holds the mouse
// until the release, which goes on to the view under the cursor as that view's own release. A
// release over no view ends the drag there, so that no later click drops the texture.
class CTextureSettingDlg::DragWatcher : public QObject {
public:
    DragWatcher(CTextureSettingDlg& dlg, QListWidget& list) : QObject(&list), m_dlg(dlg), m_list(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (e->button() == Qt::LeftButton) {
                m_press = e->position().toPoint();
                m_armed = m_list.itemAt(m_press) != nullptr;
            }
            return false;
        case QEvent::MouseMove:
            if (m_armed && !m_dragging && (e->buttons() & Qt::LeftButton) &&
                (e->position().toPoint() - m_press).manhattanLength() >= QApplication::startDragDistance()) {
                m_dragging = true;
                m_dlg.OnBeginDragList();
            }
            return m_dragging;
        case QEvent::MouseButtonRelease:
            m_armed = false;
            if (!m_dragging || e->button() != Qt::LeftButton) return false;
            m_dragging = false;
            Drop(e->globalPosition().toPoint());
            return true;
        default: return false;
        }
    }

private:
    void Drop(const QPoint& global) {
        CModelView* model = m_dlg.m_pModelView;
        CWnd* target = nullptr;
        for (QWidget* w = QApplication::widgetAt(global); w && !target; w = w->parentWidget()) target = CWnd::FromWidget(w);
        QWidget* widget = target ? target->GetSafeWidget() : nullptr;
        const bool view = target && model && (target == model || target == model->m_pPatView);
        if (!view || !widget) {
            if (model) model->m_bTexturePickMode = false;
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return;
        }
        const QPointF local = widget->mapFromGlobal(QPointF(global));
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, QPointF(global), Qt::LeftButton, Qt::NoButton,
                            QApplication::keyboardModifiers());
        QApplication::sendEvent(widget, &release);
        // A view that does not take drops leaves nothing waiting.
        if (model) model->m_bTexturePickMode = false;
    }

    CTextureSettingDlg& m_dlg;
    QListWidget& m_list;
    QPoint m_press;
    bool m_armed = false, m_dragging = false;
};

BEGIN_MESSAGE_MAP(CTextureSettingDlg, CDialog)
    ON_BN_CLICKED(133, OnLoad)
    ON_BN_CLICKED(218, OnRemove)
    ON_BN_CLICKED(220, OnApply)
    ON_BN_CLICKED(222, OnClear)
END_MESSAGE_MAP()

CTextureSettingDlg::CTextureSettingDlg(CModelView* pView) : CDialog(IDD, pView), m_pModelView(pView) {
    m_strTextureFolder = CString(platform::FindDataPath("Data/Texture"));
}

CTextureSettingDlg::~CTextureSettingDlg() { m_bAlive = false; }

void CTextureSettingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, 132, m_listTexture);
    DDX_Radio(pDX, 226, m_nApplyRange);
}

BOOL CTextureSettingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (QListWidget* list = m_listTexture.List()) {
        m_nThumbSize = std::max(16, int(list->height() * 0.16));
        list->setIconSize(QSize(m_nThumbSize, m_nThumbSize));
        list->setResizeMode(QListView::Adjust);
        list->setMovement(QListView::Static);
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { OnClickList(); });
        m_pDragWatcher = new DragWatcher(*this, *list);
        list->viewport()->installEventFilter(m_pDragWatcher);
    }
    m_nApplyRange = 0;
    UpdateData(FALSE);
    return TRUE;
}

void CTextureSettingDlg::OnCancel() {
    ShowWindow(SW_HIDE);
    if (m_pModelView) m_pModelView->Render();
    CDialog::OnCancel();
}

std::vector<CString> CTextureSettingDlg::BmpFiles(const CString& folder) {
    std::vector<CString> out;
    if (folder.IsEmpty()) return out;
    CFileFind ff;
    BOOL more = ff.FindFile((folder.str() + "/*.bmp").c_str());
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots() || ff.IsDirectory()) continue;
        // Exactly these two spellings: a mixed-case ".Bmp" is not a library texture.
        if (EndsWithBmp(ff.GetFileName().str())) out.push_back(ff.GetFilePath());
    }
    return out;
}

int CTextureSettingDlg::VisibleCount() const {
    const QListWidget* list = m_listTexture.List();
    if (!list) return 1;
    const int cell = m_nThumbSize + 24;  // the icon with its text and spacing
    const int across = std::max(1, list->viewport()->width() / cell);
    const int down = std::max(1, list->viewport()->height() / cell + 1);
    return across * down;
}

void CTextureSettingDlg::LoadTextureList() {
    m_arrFiles.clear();
    m_arrFiles.push_back(kClearText);
    for (const CString& f : BmpFiles(m_strTextureFolder)) m_arrFiles.push_back(f);
    Rebuild();
}

void CTextureSettingDlg::Rebuild() {
    m_listTexture.DeleteAllItems();
    m_nImageCount = 1;
    m_listTexture.InsertItem(0, platform::Tr(kClearText), ClearImage(m_nThumbSize));
    // What the list shows is made now; the rest follows while the dialog waits for the user.
    DecodePending(VisibleCount() - 1);
    SchedulePending();
}

bool CTextureSettingDlg::AddThumbnail(const CString& path) {
    CEasyBitmap bitmap;
    if (!bitmap.LoadThumbnail(path, m_nThumbSize)) return false;
    const std::string title = GetFilenameWithoutExt(qorb::String(path.GetString())).str();
    m_listTexture.InsertItem(m_nImageCount, CString(title), bitmap.GetImage());
    ++m_nImageCount;
    return true;
}

bool CTextureSettingDlg::DecodePending(int count) {
    bool any = false;
    while (count > 0 && m_nImageCount < int(m_arrFiles.size())) {
        any = true;
        // An entry without a thumbnail leaves the list, so entry i stays the file of item i.
        if (AddThumbnail(m_arrFiles[size_t(m_nImageCount)])) --count;
        else m_arrFiles.erase(m_arrFiles.begin() + m_nImageCount);
    }
    return any;
}

void CTextureSettingDlg::SchedulePending() {
    if (m_bScheduled || PendingCount() <= 0 || !GetSafeWidget()) return;
    m_bScheduled = true;
    QTimer::singleShot(0, GetSafeWidget(), [this] {
        m_bScheduled = false;
        if (!m_bAlive) return;
        DecodePending(4);
        SchedulePending();
    });
}

void CTextureSettingDlg::OnLoad() {
    platform::FileDialogRequest request;
    request.open = true;
    request.defExt = "bmp";
    request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
    request.filter = "bmp Files (*.bmp)|*.bmp||";
    auto chosen = platform::FileDialog(request);
    if (!chosen) return;
    CWaitCursor wait;
    // The library's textures first, then those of the chosen file's folder.
    m_arrFiles.clear();
    m_arrFiles.push_back(kClearText);
    for (const CString& f : BmpFiles(m_strTextureFolder)) m_arrFiles.push_back(f);
    for (const CString& f : BmpFiles(CString(platform::PathFolder(*chosen)))) m_arrFiles.push_back(f);
    Rebuild();
}

void CTextureSettingDlg::OnClickList() { m_nSel = m_listTexture.GetFirstSelected(); }

void CTextureSettingDlg::OnBeginDragList() {
    const int i = m_listTexture.GetFirstSelected();
    if (!m_pModelView || i < 0 || i >= int(m_arrFiles.size())) return;
    UpdateData(TRUE);
    m_nSel = i;
    HCURSOR cursor = ::LoadCursor(platform::FindResourceModule("lumvane"), MAKEINTRESOURCE(115));
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
    m_pModelView->m_bTexturePickMode = true;
    m_pModelView->ResetToolState(true);
    if (CPatView* pat = m_pModelView->m_pPatView) pat->FreezePatEditing(true, true);
    m_pModelView->m_strTexFile = m_arrFiles[size_t(i)];
    m_pModelView->m_bTexAllPieces = m_nApplyRange == 0;
}

void CTextureSettingDlg::OnRemove() {
    const int i = m_listTexture.GetFirstSelected();
    if (i <= 0 || i >= m_nImageCount) return;
    m_listTexture.DeleteItem(i);
    m_arrFiles.erase(m_arrFiles.begin() + i);
    --m_nImageCount;
    m_nSel = -1;
}

void CTextureSettingDlg::ApplyEntry(int i) {
    if (!m_pModelView) return;
    UpdateData(TRUE);
    if (i >= 0 && i < int(m_arrFiles.size())) {
        m_nSel = i;
        m_pModelView->ResetToolState(true);
        if (CPatView* pat = m_pModelView->m_pPatView) pat->FreezePatEditing(true, true);
        m_pModelView->m_strTexFile = m_arrFiles[size_t(i)];
    }
    // Without an entry the texture file chosen before is applied again.
    if (CWyDoc* doc = m_pModelView->GetDoc()) doc->SetTextureForMesh(m_nApplyRange == 0 ? 1 : 0);
}

void CTextureSettingDlg::OnApply() { ApplyEntry(m_listTexture.GetFirstSelected()); }

void CTextureSettingDlg::OnClear() { ApplyEntry(0); }
