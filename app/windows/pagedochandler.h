// The owner of one page: the page document, its history, its selection area and the backups the undo
// records read. Every window and view showing the page holds a reference; the handler tells the page's
// windows and palettes of changes and turns the page's layer-array callbacks into application events.
#pragma once

#include <cstdint>
#include <functional>

#include "app/windows/bitmaplayerbackup.h"
#include "app/windows/documenthandler.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/layers/qvguidelayer.h"

class CDoItemMoveSelectArea;
class CDoManager;
class CPageView;
class CPageWindow;
class QVFrameFolderLayer;
class CSelectArea;
class CStoryDocHandler;
class CReadImageInfo;
class CTransform;
class QVLayer;
class QVLayerArray;
class QVPageDocument;
class QVTone;
class UCFile;
class UCRect;
class UCVOffscreen;
class UCPoint;

// The update codes a page view takes.
inline constexpr int PAGEVIEW_UPDATE_OVERLAY = 0x10000;
inline constexpr int PAGEVIEW_UPDATE_IMAGE = 0x20000;
inline constexpr int PAGEVIEW_UPDATE_ALL = 0x30000;
inline constexpr int PAGEVIEW_UPDATE_RULERBAR = 0x40000;
inline constexpr int PAGEVIEW_UPDATE_GRID = 0x50000;

// Flags of CPageDocHandler::UpdateAllViews: the windows and palettes left out.
enum : int32_t {
  PAGEUPDATE_NOT_FIRST = 1,
  PAGEUPDATE_NOT_NAVIGATOR = 2,
  PAGEUPDATE_NOT_LAYER = 4,
  PAGEUPDATE_NOT_PROPERTY = 8,
};

// The page already holds the most layers it may.
inline constexpr unsigned PAGE_ALERT_TOO_MANY_LAYERS = 0x84800147u;
inline constexpr int PAGE_MAX_LAYERS = 10000;

class CPageDocHandler : public CDocumentHandler {
 public:
  CPageDocHandler();
  ~CPageDocHandler() override;

  // The handler owns the document from now on; the old one is deleted. Setting installs the layer-array
  // callbacks, clearing (null) removes them.
  void SetDocument(QVPageDocument *document);
  QVPageDocument *GetPageDocument() const { return m_document; }
  // The page as the person knows it: a story's page by its story and number ("Story page 3"), for every
  // page of a story shares one file name; else the file name, or the new-document name; empty without a
  // document.
  void GetDisplayName(UCString &out) const;
  // Whether closing would lose changes: the page is new or changed since it was last saved in its own file
  // (a story's page saved under a new name went only into the copy).
  int HasUnsavedChanges() const;
  // Asks by the page's name whether to save its changes: IDYES, IDNO or IDCANCEL.
  int AskSaveChanges() const;

  CDoManager *GetDoManager() const { return m_doManager; }
  CSelectArea *GetSelectArea() const { return m_selectArea; }
  // The story a page of a story belongs to; none for a single page.
  CStoryDocHandler *GetStoryDocHandler() const { return m_storyHandler; }
  void SetStoryDocHandler(CStoryDocHandler *story) { m_storyHandler = story; }
  // 0 none; 1 an editing mode in which most page commands are off and in-program drops are refused.
  int GetEditMode() const { return m_editMode; }
  void SetEditMode(int mode) { m_editMode = mode; }
  // The editing mode's layer, none without a mode.
  QVLayer *GetEditModeLayer(int flag) const;
  void SetEditModeLayerID(int32_t id) { m_editModeLayerId = id; }

  // Application event 26.
  void FireChangedEvent();

  // True while the page's layers plus count stay below the limit; else false, after the alert when asked.
  int CanAddLayers(int count, int alert);

  // A fresh backup of the layer before its next edit: raster layers into the layer backup, vector
  // layers into the backup vector layer. The flag is not read.
  void BackupLayer(QVLayer *layer, int flag);
  CBitmapLayerBackup *GetLayerBackup() { return &m_layerBackup; }
  // A copy of the vector layer last backed up (owned), none else.
  QVLayer *GetBackupVectorLayer() const { return m_backupVectorLayer; }

  // With code or value non-zero, every page window showing the page updates its view, the first of them
  // left out with PAGEUPDATE_NOT_FIRST, and the given view too when no page window holds it; then the
  // navigator, layer and property palettes unless spared.
  void UpdateAllViews(int flags, int code, void *value, CPageView *given = nullptr);
  // The code to every page view of the page but view (none: all).
  void UpdateOtherViews(CBaseWindow *view, int code);
  // Re-renders the views whose current layer it is.
  void RedrawViewsOfLayer(QVLayer *layer, int code);
  // The selection display word of every view (0: its outline is built again from the selection at the
  // next draw); the timer restart or stop of each view's outline.
  void SetViewsSelectionState(int state);
  int GetViewsSelectionState() const { return m_viewsSelectionState; }
  void UpdateViewsSelectionTimer();

  int IsStrokesSelected() const { return m_strokesSelected; }
  void SetStrokesSelected(int on) { m_strokesSelected = on; }
  // With strokes selected, clears the selection of every V4 vector layer; refresh updates the views.
  void ClearVectorSelection(int refresh);

  // Adds the guide to the current layer when that is an unlocked guide layer, else to a new guide layer
  // put into the page; snap 1 with exactly one grid layer rounds it to the interval from the grid's
  // origin. One history step ("Add Guide"). Answers the layer, the guide's index through index.
  QVGuideLayer *AddGuide(const QVGuideLayer::_tagGUIDEDATA &guide, int snap, const UCLength &interval, int *index);
  // The same snapping; an unlocked guide layer takes the guide's data and is made visible.
  void MoveGuide(QVGuideLayer *layer, int index, const QVGuideLayer::_tagGUIDEDATA &guide, int snap,
                 const UCLength &interval);

  // ---- the layer list (pagedochandlerlayers.cpp)
  // Every selection layer of the page selects in exclusion mode (and there is at least one).
  int IsExclusionSelectionOnly() const;
  // For an exclusion-mode selection layer only: with exclusive set and the layer visible, every other
  // visible exclusion-mode selection layer of the page is hidden.
  void UpdateExclusionSelections(QVLayer *layer, int visible, int exclusive, int unused = 0);
  // 0 after the alert that refuses deleting the selection; else 1 when doNotAsk, else whether the user
  // said Yes.
  int CanDeleteLayers(QVLayerArray *layers, int doNotAsk);
  // Takes the selected layers out of the page (the caller's undo items own them) and makes the nearest
  // remaining layer current.
  void DeleteSelectedLayers(QVLayerArray *layers, CPageView *view);
  // ---- frames (pagedochandlerframes.cpp)
  // The number of page windows editing the frame folder (a folder in edit without one counts as one);
  // activate brings the first of them forward.
  int ActivateWindowOfFrameFolder(QVLayer *layer, int activate);
  void CollectWindowsOfFrameFolder(QVLayer *layer, UCTArray<CPageWindow *> &windows);
  // Before the frame folder leaves the page: the windows that edit it close (the user is told) once the
  // step is done, and the view answered is the one that stays in charge of the step.
  CPageView *CloseWindowsOfFrameFolder(QVLayer *layer, CPageView *view);
  // The frame folder edited in a page window of its own, or the window editing it brought forward;
  // -1 for a locked layer or another kind. More than 30 page windows raise error 496.
  int OpenFrameFolder(QVLayer *layer);
  // A frame folder per closed ruler of the target frame-line layers, put above its frame-line layer,
  // with a separated frame layer or the frame rasterized into layers when asked; every layer made is
  // added to made (no undo item). 0 when nothing was made; what a failed run made goes again.
  int CreateFrameFolders(CPageView *view, const UCLength &space, int bitCount, double resolution,
                         const UCString &name, int unused1, int unused2, UCTArray<QVLayer *> &made, int separate,
                         int rasterize, int nonOptimize);
  // The same without a window, for a page registered as a material: every visible frame-line layer of
  // the page, the folders' names made unique over the whole page.
  static int CreateFrameFolders(QVPageDocument *page, const UCLength &space, double resolution,
                                const UCString &name, UCTArray<QVLayer *> &made);
  // The frame lines drawn into a raster or vector layer as one undo step named 5270; 0, nothing done,
  // for another target, without a view or when the first layer holds no frame lines.
  int DrawFrameLinesIntoLayer(QVLayer *frameLines, QVLayer *target, CPageView *view, int fillWhite, int flag);
  // The frame image as a raster layer (and a copy of the mask layer), each with its lower ruler, put
  // inside the folder at its index and added to made (no undo item); 0 when the folder has no frame image.
  int RasterizeFrameFolder(QVFrameFolderLayer *folder, UCTArray<QVLayer *> &made);
  // A new folder around the listed layers (one unbroken run), put where the top one was, as its own undo
  // step. flags: 3 a frame folder with a compressed preview, 2 a folder with one, else a plain folder; a
  // frame folder covers the layers' extent widened by space when frameArea is 1, else the page. None when
  // the folder cannot be made.
  QVLayer *MakeFolderFromLayers(CPageView *view, const UCTArray<int32_t> &ids, int bitCount, double resolution,
                                const UCString &name, int flags, int frameArea, const UCLength &space);

  // Saves the page document to the path.
  int Save(const UCFilePath &path);

  // ---- the selection and the selection layers (pagedochandlerselect.cpp)
  // A new selection layer holding a copy of the selection mask, put at the top of the page; none without
  // a selection or when it cannot be made (shown as an alert).
  QVLayer *SelectionToLayer(int flags);
  // The selection from the visible selection layers that hold pixels: mode 0 replaced by their union, 1
  // the union added. With undo the change is one step; with refresh the views and palettes update.
  // 0 without such a layer or on an error (shown as an alert), else 1.
  int SelectFromLayers(int mode, int undo, int refresh);
  // The same taking the union away from the selection.
  int SubtractLayersFromSelection(int undo, int refresh);

  // ---- the free transform (pagedochandlertransform.cpp)
  // The running free or mesh transform.
  CTransform *GetTransform() const { return m_transform; }
  // 1 when a transform is open after it (also when one was already); 0 when none could start.
  int StartTransform(CPageView *view, int mode, int perspective, int redraw, int noUI, const UCPoint *point,
                     int recordUndo, const int *antiAlias, const int *keepInPlace);
  void EndTransform(int apply, int quiet);
  // Runs the message loop until the open transform ends; 0 when the loop ended on WM_QUIT.
  int WaitTransform();
  // Ends an image placement the way its transform ends.
  void EndPlacement(int apply) { EndTransform(apply, 0); }
  // The image-import state; owned.
  CReadImageInfo *GetReadImageInfo() const { return m_readImageInfo; }
  void SetReadImageInfo(CReadImageInfo *info);
  int HasFloatMove() const { return m_floatMoveIds.GetSize() > 0; }
  // The content of the selection lifted off the view's layers into floating copies (auto: the drawable
  // raster layers of the page, else the selected ones) that a move then shifts; 1 when a float move is
  // pending after it (also when one already was).
  int BeginFloatMove(CPageView *view, int autoLayers);
  // The floating copies put down onto their layers as one undo step (text 6018) with the selection's
  // move; nothing without a pending float move.
  void CommitFloatMove(CPageView *view);
  // The selection's move while the content floats, recorded with the commit.
  void MoveFloatSelectionItem(const UCPoint &offset);
  // The floating copies of layers being moved, paired with the ids of their layers; not owned.
  void GetFloatMoveLayers(UCTArray<int32_t> &ids, UCTArray<QVLayer *> &copies) const;
  void SetFloatMoveLayers(const UCTArray<int32_t> &ids, const UCTArray<QVLayer *> &copies);

  // The one layer a command shows above the current layer while it works; not owned.
  QVLayer *GetPreviewLayer() const { return m_previewLayer; }
  void SetPreviewLayer(QVLayer *layer) { m_previewLayer = layer; }
  // A new tone layer of the page drawing the tone, not yet in the page (the caller owns it), named from
  // the tone preset and unique below the view's target; none when it cannot be made. The source layer,
  // rectangle and the three flags are read by the full tone layers.
  QVLayer *CreateToneLayer(CPageView *view, const QVTone &tone, QVLayer *source, const UCRect *rect, int fit,
                           int fill, int name);
  // The tone view type (1 automatic, 2 gray, 3 dots) or the mask-area display of the tone layers of the
  // target layer's tree (none: the whole page), as one undo step when some layer has a tone.
  void SetToneViewType(int value, QVLayer *target);
  void SetToneMaskArea(int value, QVLayer *target);
  // An arrow key moving rulers or the selection: 1 when handled, the view updates in flags.
  int HandleArrowKey(CPageView *view, int key, int pressed, uint32_t *flags);
  // The offset an arrow key with the modifier keys moves the selection by; 0 none.
  int GetArrowKeyOffset(int key, int shift, int control, UCPoint *offset);
  // The ruler under edit moved (9), rotated (10, 11) or scaled (12, 13); 1 when handled.
  int HandleRulerOperation(CPageView *view, int pressed, int code, uint32_t *flags);
  // ---- imports (pagedochandlerimport.cpp)
  // Starts placing the image (mode 0 an image file, 3 a layered file) as a new layer named name through
  // the free transform, and raises the application's placingImage until the placement ends. The handler
  // takes the image in every case. When the placement is applied the layer stays as one undo step and
  // placed hears of it. A dropped image starts centred on its drop point (page pixels). 0 when no
  // placement started.
  int ImportImage(CPageView *view, int mode, UCVOffscreen *image, const UCString &name,
                  std::function<void(QVLayer *)> placed, const UCPoint *drop = nullptr);
  // Places the template layer's source image again on its corners, with its settings and filters; applied,
  // the new layer takes the template's place as one undo step, cancelled, the template stays. 0 when no
  // placement started.
  int EditTemplateLayer(CPageView *view, QVLayer *layer);
  // Layer files chosen in a file dialog, or every layer file of a chosen folder, inserted above the layer
  // (none: at the top) as one undo step; 0 when nothing came in.
  int ImportLayerFiles(CPageView *view, QVLayer *above);
  int ImportLayerFolder(CPageView *view, QVLayer *above);
  // Each paragraph of the text (lines between empty lines) becomes a text layer above the current one,
  // all as one undo step; 0 when nothing usable was read.
  int ImportTextFile(CPageView *view, UCFile &file);
  // The page's text, as QVPageDocument::ExportTextFile writes it with the layout code.
  void ExportTextFile(UCFile &file, int layout);
  // An empty text layer at the point (offset units) with the stored writing style of the text settings,
  // put into the target folder or beside the current layer as the new current layer, one undo step;
  // the property palette then shows its text view. None when no layer could be made.
  QVLayer *CreateText(CPageView *view, QVLayer *target, const UCPoint &point, int textFolder);
  // An image file read into the page at a point; 0 nothing imported.
  int ImportImageAtPoint(CPageView *view, QVLayer *layer, const UCFilePath &path, int notShifted,
                         const UCPoint &point);
  // ---- materials put onto the page (pagedochandlerimport.cpp), each one undo step
  // Takes the layers and inserts them above the target (none: at the top) so that the centre of their
  // joint extent lies at the point in mode 1, else at the cursor. 0 when nothing came in.
  int InsertLayersAtPoint(CPageView *view, QVLayerPtrArray &layers, QVLayer *target, int mode,
                          const UCPoint &point);
  // Takes the image (1, 8, 24 or 32 bits; others are deleted and 0 answered) and inserts it as a new
  // raster layer at its physical size, centred at the point in mode 1, else at the cursor.
  int InsertImageLayer(CPageView *view, QVLayer *folder, UCVOffscreen *image, const UCString &name,
                       double resolution, int mode, const UCPoint &point);
  // The frame folders of the page document moved into this page: side 0 whole, 1 left, 2 right.
  int InsertPageFrames(CPageView *view, QVPageDocument *frames, int side);

 private:
  static void OnCurrentLayer(QVLayer *previous, QVLayer *current);
  static void OnLayerArray(QVLayerArray *array);
  static void OnAddRuler(QVRulerObject *ruler);
  static void OnDelRuler(QVRulerObject *ruler);
  void InstallCallbacks(int on);
  // Rounds the guide to the grid when asked and the page has exactly one grid layer.
  void SnapGuide(QVGuideLayer::_tagGUIDEDATA &guide, int snap, const UCLength &interval) const;
  void RefreshAfterGuide();

  QVPageDocument *m_document = nullptr;
  CTransform *m_transform = nullptr;
  CReadImageInfo *m_readImageInfo = nullptr;
  CDoManager *m_doManager = nullptr;
  CSelectArea *m_selectArea = nullptr;
  CStoryDocHandler *m_storyHandler = nullptr;
  CBitmapLayerBackup m_layerBackup;
  QVLayer *m_backupVectorLayer = nullptr;
  int32_t m_editMode = 0;
  int32_t m_editModeLayerId = 0;
  int32_t m_viewsSelectionState = 0;
  int32_t m_strokesSelected = 0;
  UCTArray<int32_t> m_floatMoveIds;
  UCTArray<QVLayer *> m_floatMoveCopies;
  int32_t m_floatMoveOwned = 0;  // the copies were lifted here and go with the commit
  CDoItemMoveSelectArea *m_floatSelectionItem = nullptr;
  QVLayer *m_previewLayer = nullptr;
};
