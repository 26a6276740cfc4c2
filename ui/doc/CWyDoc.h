#pragma once
// The design document of one design window. It is the document the system manager drives (open, save,
// close, new, import) and it answers the file commands of its window. What it holds is a DocState; the
// design file's sections and the pattern template file are written and read by headless functions
// (DesignSections.h, PatternTemplateFile.h), so this class only binds them to the manager, the views
// and the prompts.
#include <memory>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/Prompt.h"
#include "platform/ui/Frame.h"
#include "qorb/Scene.h"
#include "sys/BaseOperation.h"
#include "ui/doc/DesignFacts.h"
#include "ui/doc/DocState.h"
#include "ui/doc/ModelViewHooks.h"

class CDocWindows;
class CWyFrame;
class CPatView;
class CModelView;
class CLayoutView;
class CCmdUI;

namespace qorb {
class ZModel;
class CToyMesh;
class CStreamFile;
}  // namespace qorb

class CWyDoc : public CDocument, public CBaseOperation {
    DECLARE_DYNCREATE(CWyDoc)
public:
    CWyDoc();
    ~CWyDoc() override;

    // ---- The system manager's side (CBaseOperation) ----
    // Reads the design sections of folder/fileName (or of the work file "tmp.wy" when the version
    // counts as compressed) into a new model; the current design is replaced only when that succeeded.
    bool OnLoadProjData0010(CString& folder, CString& fileName, float version) override;
    // The line "PAT" and the design sections, ending with "FEND".
    bool SaveSceneData(qorb::CStreamFile& out) override;
    bool ClearScene(CString& a, CString& b) override;
    bool IsSaveNecessary() override;
    bool IsSaveAsNecessary() override;
    bool NewProject() override;
    bool CleanResource() override;
    bool IsEmpty() override { return !m_State.HasDesign(); }

    BOOL OnNewDocument() override;

    // Makes this document the one the system manager drives (a frame calls it on activation).
    void Register();
    // Takes unit and precision from the system manager into the CBaseOperation part.
    void InitialUnitSetting();

    // ---- State and model accessors ----
    DocState& State() { return m_State; }
    const DocState& State() const { return m_State; }
    qorb::ZModel* GetModel() const { return m_State.m_pModel; }
    qorb::C3DScene& GetScene() { return *m_pScene; }
    qorb::CToyMesh* GetUnwrappedMesh(int i) const;
    int GetUnwrappedMeshSize() const;
    int GetCurLayerId() const;
    void SetCurLayerId(int layer);
    bool IsLayerShow(int layer) const;
    double GetMeshScale() const { return m_State.m_MeshScale; }
    void SetMeshScaleForOpenedFile();
    double& GetPickRange() { return m_State.m_PickRange; }
    int SplitWindowMode() const { return m_nSplitWindowMode; }
    static double RatioBetweenUnits(int a, int b) { return ::RatioBetweenUnits(a, b); }

    // Views: null until the frame creates its panes.
    CWyFrame* m_pFrame = nullptr;
    CPatView* m_pPatView = nullptr;
    CModelView* m_pModelView = nullptr;
    CLayoutView* m_pLayoutView = nullptr;
    // The 3D view's side of a design's arrival; set by the view, null without one.
    CModelViewHooks* m_pModelViewHooks = nullptr;
    CPatView* GetPatView() const { return m_pPatView; }
    CModelView* GetModelView() const { return m_pModelView; }
    int m_nSplitWindowMode = 2;
    // After a design was loaded, imported or made new: the 3D view's engine is bound afresh (no step
    // to undo, notch ids from the pieces) and the view's per-design state reset. Nothing without a view.
    void BindViewsToDesign();
    // The 3D view's current texture file onto all pieces (1) or the selected pieces (0), recorded as
    // one undo step. Nothing without a view.
    void SetTextureForMesh(int all);
    // The window the frame shows this document in (CDocWindows.h); null until the frame sets it, and
    // while it is null the calls below do nothing (false).
    CDocWindows* m_pWindows = nullptr;
    bool IsModelViewActive() const;
    bool IsPatViewActive() const;
    void SetModelViewActive();
    void SetPatViewActive();
    void OnShowTexturetoolbar();
    // The displacement d on a piece as a displacement of its texture coordinates (the pattern position
    // over the whole model texture length, y turned over); false without a model or with a texture
    // length below 1.
    bool ConvertXYDisToUVDis(qorb::CToyMesh* piece, qorb::Pnt3 d, qorb::Pnt3& uv) const;

    // ---- Piece textures (CWyDocFile.cpp) ----
    // The file a piece's stored texture name names: as stored, in the design's folder, then in the
    // "Data/Texture" folder; only a regular file of at most kMaxTextureFileBytes. Empty when none.
    static constexpr long long kMaxTextureFileBytes = 64ll << 20;
    std::string FindTextureFile(const std::string& stored) const;
    // The scene texture of a found file, one per file name, loaded on first use; -1 when its image
    // cannot be read, which is remembered so that the file is not read again.
    int TextureOfFile(const std::string& path);
    // How many pieces name scene texture t: a texture in use is never freed for another piece.
    int TextureUsers(int t) const;

    // ---- File commands ----
    void OnFileNew();            // 57600
    void OnProjFileOpen();       // 32770
    bool OnProjFileOpenImpl();
    void OnPatternSave();        // 32771
    // The framework's save command (57603) is this design's save.
    void DoFileSave() override { OnPatternSave(); }
    void OnPatternSaveas();      // 32772
    // Saves the design to path (a ".wy" design, or an ".obj" mesh once the exporter exists).
    bool SaveDesignAs(const CString& path);

    // ---- Pattern templates (".ptn") ----
    // Writes the one selected piece as a template into the open stream; false without exactly one.
    bool SavePatternTemplate(qorb::CStreamFile& out);
    // Reads a template file into piece; node, a and b are not read.
    bool LoadPatternTemplate(qorb::CToyMesh& piece, const CString& path, qorb::C3DNode* node, int& a, double& b, float scale);

    // ---- Auto-save and colour settings ("Autosave", "DeformColor" in the configuration) ----
    // What the auto-save dialog gives on OK: both values are kept and written to the configuration.
    void ApplyAutoSave(unsigned char flag, int minutes);
    // The colour-scale window's maximum and minimum colours become the deformation colours, kept and
    // written to the configuration.
    bool StoreDeformColors(COLORREF maximum, COLORREF minimum);
    // Reads both settings (the constructor does).
    void LoadSettings();
    // The auto-save dialog on the current values; on OK both are kept and timer 10 restarts.
    void SetAutoSave();
    // Timer 10 on the layout view with the auto-save minutes (nothing without a window).
    void StartAutoSaveTimer();

    // ---- Model size (CWyDocModelSize.cpp) ----
    // The whole design times f, or the model mesh, cut lines and surface splines times fx, fy, fz;
    // the seam-chart and layout lists are emptied and the views fit the model. False, with nothing
    // changed, without a model or for a factor that is not finite and above 0.
    bool ChangeModelSize(double f);
    bool ChangeModelSize(double fx, double fy, double fz);

    // Import (CWyDocImport.cpp)
    // A mesh (".obj") or a scene exchange file (".kq") becomes the design. The file is read into a new
    // model and scene first: one that fails ("读入数据失败!") leaves the current design as it was.
    bool ImportFile(CString path) override;
    // Asks for the file, then imports it; false when cancelled.
    bool ImportFile() override;
    // Scales the model mesh to 0.88 of the ratio that fits its box into the 3D view's corner points
    // (an 800 x 800 window without them) and multiplies the mesh scale by the same factor, so that
    // shown lengths stay those of the file, in millimetres.
    void SetMeshScale();

    // 32877: "要保存数据吗？" when the design needs saving, then a mesh or scene file through the
    // system manager. The design is replaced only by a file that was read (CWyDocCommands.cpp).
    void OnFileImport();
    // 33081: the active view's picture (the 3D view's, else the 2D view's) written as an image of the
    // view's size; "保存数据失败!" when it cannot be written.
    void OnSnapShotSave();
    // The image of the 3D view at its size into path (the extension picks the format, others get
    // ".png"); false without a view or when it cannot be written. *written: the path used.
    bool SaveViewSnapshot(const CString& path, CString* written = nullptr);
    // 33122: asks for an image with the snapshot filter and loads it (LoadBGImage); Cancel changes
    // nothing.
    void SetBGImage();
    // Reads the image (BMP, JPEG, PNG or TGA by its extension) into the background texture and
    // places it in the 3D view; an image that cannot be read says so and keeps the earlier one.
    bool LoadBGImage(const CString& path);

    // ---- What the update handlers ask about the whole design, kept until it changes ----
    const DesignFacts& Facts() const { return m_Facts.Get(GetModel(), modifyCount.Serial()); }
    const DesignFactsCache& FactsCache() const { return m_Facts; }
    // Whether one of the layers is shown.
    bool AnyLayerShown(const std::vector<int>& layers) const;
    // Pieces 0 .. N-2 on shown layers: one has a line while lines are shown, or (featureLinesToo)
    // more than one feature line while feature lines are shown.
    bool AnyPieceLines(bool linesShown, bool featureLinesShown, bool featureLinesToo) const;
    // The same with the 2D view's two display flags; false while there is no 2D view.
    bool IsAnyLineExist(bool featureLinesToo) const;
    // Shows or hides the pieces of the design (not the work slot) on the model.
    void SetMeshVisibility(bool visible);

    // DXF export (CWyDocDxf.cpp)
    // What the export command sets before it asks for the file: the flavour ("DXF-AAMA" or
    // "DXF-BASIC"), the scale and the unit code (inch files hold inches, the others millimetres).
    CString m_DxfFlavour = "DXF-AAMA";
    double m_ExportScale = 1.0;
    int m_ExportUnit = 1;
    // Writes the pieces of the design to path in that flavour; false, with nothing written, when a
    // piece cannot be converted (a message names it) or the file cannot be written.
    bool SaveDxf(const CString& path);
    // ".dxf" through SaveDxf; false for any other extension.
    bool ExportToFile(const CString& path);
    // "没有选中的纸样！" for an export that has no piece to write (BASIC or plot file); false.
    bool RefuseEmptyExport();
    bool m_bExportExplained = false;  // the last export's failure was already explained to the user
    void OnFileExport();                     // 32878
    void OnUpdateFileExport(CCmdUI* ui);

    // Print and plot (CWyDocPrint.cpp)
    // The pieces a printout or a plot takes: the seam chart's when it is shown, else the laid-out ones
    // while the layout is shown (both at their places), else the selected pieces (sel) or every piece
    // on a shown layer, to be set in a row.
    std::vector<const qorb::CPattern*> GetPrintPatterns(bool sel, bool* atPlaces) const;
    bool SavePlt(const CString& path);  // the ".plt" export
    bool PltPrint();                    // 33144: the plot file and the plotting program
    void Print(bool sel, double scale); // the pattern printout
    void PrintLayOut();
    void PrintSeamChart();
    void OnPrintAll();                  // 33074
    void OnPrintSel();                  // 32836
    void OnUpdatePrintpatternAllpattern(CCmdUI* pCmdUI);
    void OnUpdatePrintSel(CCmdUI* pCmdUI);
    void OnUpdatePltPrint(CCmdUI* pCmdUI);
    // A context on the default printer; false when the machine has none.
    bool GetPrinterDc(class CDC* pDC) const;
    // The page set-up the printouts start from and keep (the 2D view's page settings).
    platform::PageSetupRecord m_PrintSetup;
    int m_nPrintPaperWidth = 21000, m_nPrintPaperHeight = 29700;  // hundredths of a mm
    bool m_bLayoutShown = false;     // the 2D view shows the layout result
    bool m_bSeamChartShown = false;  // the 2D view shows the seam chart

protected:
    // After a model was read: scales, pattern list, flags.
    void UpdateOnLoading();
    // The 3D view fits the new design (and, after a load, takes its layer colours).
    void ShowArrivedDesign(bool loaded);
    // Finds the image of every piece's texture file (as stored, in the design's folder, then in the
    // "Data/Texture" folder), loads it into the scene once per file and sets the pieces' indices.
    void LoadPieceTextures(const std::string& designFolder);

    // Asks "要保存数据吗？" when the design needs saving; false when the user cancelled or the save
    // failed (the caller stops then).
    bool OfferToSave();
    // Takes a design read from a file: the sections' settings and the model (the scene already holds
    // its textures).
    void TakeDesign(struct DesignSections& sections, std::unique_ptr<qorb::ZModel> model,
                    std::unique_ptr<qorb::C3DScene> scene, const std::string& designFolder);

    DocState m_State;
    mutable DesignFactsCache m_Facts;
    std::unique_ptr<qorb::C3DScene> m_pScene;
    std::string m_TextureFolder;                  // the design's folder, where textures are looked for
    std::vector<std::string> m_UnreadableTextures;  // files whose image could not be read

    DECLARE_MESSAGE_MAP()
};
