#pragma once
// The texture library dialog ("设置纹理"), modeless: thumbnails of the library's ".bmp" textures (and
// of a folder the user loads), to put on the pattern pieces or to take textures off ("清除"). The
// thumbnails that fit the list are made when the list is filled, the rest while the dialog waits.
#include <vector>

#include "platform/Resources.h"
#include "platform/ui/Dialog.h"

class CModelView;
class QListWidget;
class QImage;

// The dialog's list of thumbnails (control 132): items with a text and an image, in order.
class CMyList : public CWnd {
public:
    QListWidget* List() const;
    int GetItemCount() const;
    void InsertItem(int i, const CString& text, const QImage& image);
    void DeleteItem(int i);
    void DeleteAllItems();
    // The first selected item, -1 when none.
    int GetFirstSelected() const;
    void Select(int i);
    CString GetItemText(int i) const;
};

class CTextureSettingDlg : public CDialog {
public:
    enum { IDD = 114 };
    static constexpr const char* kClearText = platform::TrNoop("清除");  // listed by this name, shown translated

    explicit CTextureSettingDlg(CModelView* pView);
    ~CTextureSettingDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;  // Close and Escape: hidden, kept for the next texture command

    // Fills the list from the texture folder.
    void LoadTextureList();
    // One thumbnail of path as the next item; false when it cannot be made.
    bool AddThumbnail(const CString& path);
    void OnLoad();
    void OnRemove();
    void OnApply();
    void OnClear();
    void OnClickList();
    // The list's begin-drag: the first selected entry becomes the model view's texture file and its
    // drag flag is set; the button release over a view drops it there.
    void OnBeginDragList();
    // Makes the thumbnails still waiting; false when none was left (tests call it to finish).
    bool DecodePending(int count);
    int PendingCount() const { return int(m_arrFiles.size()) - m_nImageCount; }

    CMyList m_listTexture;
    int m_nApplyRange = 0;
    int m_nImageCount = 0;
    int m_nThumbSize = 64;
    int m_nSel = -1;
    CModelView* m_pModelView = nullptr;
    std::vector<CString> m_arrFiles;
    // Where the library lies: "Data/Texture" beside the program (or installed); empty: none.
    CString m_strTextureFolder;

private:
    // The ".bmp" and ".BMP" files of folder, in name order.
    static std::vector<CString> BmpFiles(const CString& folder);
    // The list again from m_arrFiles: the clear entry, then thumbnails for as many as the list shows.
    void Rebuild();
    int VisibleCount() const;
    void SchedulePending();
    // Apply and Clear: entry i (when it names one) becomes the view's texture file, which the document
    // puts on all pieces or the selected ones as one undo step.
    void ApplyEntry(int i);

    // Follows a press on a thumbnail until it becomes a drag, and hands the release to the view
    // under the cursor.
    class DragWatcher;
    DragWatcher* m_pDragWatcher = nullptr;
    bool m_bScheduled = false;
    bool m_bAlive = true;

    DECLARE_MESSAGE_MAP()
};
