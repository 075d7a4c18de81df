// The item list of the material library: one folder or virtual folder shown as large thumbnails, a
// list with information lines, small icons or a table, with sorting, selection by mouse and rubber
// band, renaming in place, its own clipboard of items, and drags out of it and drops onto it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/menumap.h"
#include "app/materials/listthumbnailthread.h"
#include "app/shell/inlineedit.h"
#include "app/windows/basewindow.h"
#include "app/windows/dropserver.h"
#include "common/bitmap/ucbitmap.h"
#include "common/thread/uccriticalsection.h"
#include "core/layers/qvlayer.h"

class CBrowseItem;
class CItemLink;
class CWGhostWindow;

// Sort keys of the view; the descending bit turns every answer round.
enum : uint16_t {
  MATERIALSORT_NAME = 0x01,
  MATERIALSORT_SIZE = 0x02,
  MATERIALSORT_TYPE = 0x04,
  MATERIALSORT_DATE = 0x08,
  MATERIALSORT_DESCRIPTION = 0x10,
  MATERIALSORT_DENSITY = 0x20,
  MATERIALSORT_LINES = 0x40,
  MATERIALSORT_ANGLE = 0x80,
  MATERIALSORT_KEYS = 0xFF,
  MATERIALSORT_DESCENDING = 0x1000,
};

// Hit-test flags.
enum : uint32_t {
  MATERIALHIT_ITEM = 1,
  MATERIALHIT_HEADER = 2,
  MATERIALHIT_DIVIDER = 4,
  MATERIALHIT_PICTURE = 16,
  MATERIALHIT_NAME = 32,
  // The information parts, each the flag of ItemRects::info[i] as 64 << i.
  MATERIALHIT_SIZE = 64,
  MATERIALHIT_TYPE = 128,
  MATERIALHIT_DATE = 256,
  MATERIALHIT_DESCRIPTION = 512,
  MATERIALHIT_DENSITY = 1024,  // or the pixel size of an image
  MATERIALHIT_LINES = 2048,    // or the resolution of an image
  MATERIALHIT_ANGLE = 4096,
};

// Alerts of the editing operations.
inline constexpr uint32_t MATERIALVIEW_ALERT_SAME_FOLDER = 0x8080014Eu;
inline constexpr uint32_t MATERIALVIEW_ALERT_PATH_TOO_LONG = 0x808001DAu;
inline constexpr uint32_t MATERIALVIEW_ALERT_OPEN_MATERIAL = 0x8280014Du;
inline constexpr uint32_t MATERIALVIEW_ALERT_FAVORITES_ADDED = 0x8280014Au;
inline constexpr uint32_t MATERIALVIEW_ALERT_UNSUITED = 0x808001C4u;
inline constexpr uint32_t MATERIALVIEW_ALERT_IMPORT_TONE = 0x8080014Fu;
inline constexpr uint32_t MATERIALVIEW_ALERT_REGISTER_FAILED = 0x8080014Bu;
inline constexpr uint32_t MATERIALVIEW_ALERT_REGISTER_REFUSED = 0x8080014Cu;
inline constexpr uint32_t MATERIALVIEW_ALERT_NO_FRAMES = 0x808001D3u;
inline constexpr uint32_t MATERIALVIEW_ALERT_REGISTER_OTHER = 0x80800235u;

// The alert of the registration failure kinds met (bit 1 << kind): kind 1 before 2, 3 and 4; 0 for none.
uint32_t MaterialFailureAlert(unsigned met);

// The view's context menu: the material menu's rows up to its new-folder command.
class CMaterialViewMenuMap : public CMenuMap {
 public:
  CMaterialViewMenuMap();
  ~CMaterialViewMenuMap() override;
};

class CMenu;
class QVPageDocument;
class QVStoryDocument;

// Notification codes to the parent: WM_NOTIFY 1 click, 2 double click; WM_COMMAND 4 selection, 8 content.
struct MATERIALVIEWNOTIFY {
  NMHDR header;
  CBrowseItem *item;
};

// Compares two items by the sort flags; a strict weak order for every key. tones: the tone keys count.
int CompareMaterialItems(CBrowseItem &a, CBrowseItem &b, uint16_t flags, int tones);

class CMaterialView : public CBaseWindow, public CDropServer, public IListThumbnailOwner {
 public:
  enum : int { kHorzBar = 1000, kVertBar = 1001, kInlineEdit = 1002, kRenameTimer = 10000, kHeaderHeight = 20 };
  enum : int { kDragDistance = 20 };
  // Application events: the preview item, an item added or changed, removed from a store or list, other
  // files deleted, folders or lists changed.
  enum : int { kEventPreview = 16, kEventChanged = 18, kEventRemoved = 19, kEventDeleted = 20, kEventFolders = 21 };
  // Virtual folders over the user's material list: its page materials and its text materials.
  enum : int { kVirtualUserPages = 11, kVirtualUserTexts = 13 };
  static constexpr int kMaxTargetPath = 230;
  // The cell and picture of each mode.
  struct ModeMetrics {
    int cellWidth, cellHeight, pictureWidth, pictureHeight;
    uint32_t drawFlags;
  };
  static ModeMetrics MetricsOf(int mode);
  static constexpr int kColumnCount = 8;

  CMaterialView();
  ~CMaterialView() override;
  CMaterialView(const CMaterialView &) = delete;
  CMaterialView &operator=(const CMaterialView &) = delete;

  // ---- listing
  // false, the view emptied, for no item or a folder that is gone; the view unchanged when listing failed.
  bool ShowFolder(CBrowseItem *folder);
  void Refresh();
  // A listing others fill item by item (search results), collected into the link list of the category
  // (0: none); AddItem only between the two, with the worker stopped.
  void BeginListing(int32_t category);
  void AddItem(CBrowseItem *item);
  void EndListing();
  CBrowseItem *GetShownFolder() const { return m_shown.get(); }
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  CBrowseItem *GetItem(int index) const;
  void SetViewMode(int mode);
  int GetViewMode() const { return m_mode; }
  void Sort(uint16_t flags, int repaint);
  void ChangeSortFlags(uint16_t clear, uint16_t set, int repaint);
  uint16_t GetSortFlags() const { return m_sortFlags; }
  bool IsToneContext() const;
  static int IsListed(CBrowseItem &item);
  void EnableContextMenu(int on) { m_contextMenu = on; }

  // ---- selection
  int CountSelected() const;
  int IsSelected(int index) const;
  void SetSelected(int index, int selected);
  void SelectAll();
  void DeselectAll();
  int SelectItem(int index);
  // The listed item that is the same as the item (or, failing that, the last with its path), selected.
  CBrowseItem *SelectMatching(const CBrowseItem *item);
  CBrowseItem *SelectByPath(const UCFilePath &path);
  CBrowseItem *GetFirstSelected() const;

  // ---- layout
  RECT GetListRect() const;
  int GetColumnCount() const;
  int GetCellWidth() const;
  int GetRowWidth() const;
  // Cell, picture and name rectangles in client coordinates, and the information parts in the order of
  // their hit flags (size, type, date, description, density, lines, angle); empty where a mode has none.
  struct ItemRects {
    RECT cell, picture, name;
    RECT info[7];
  };
  ItemRects GetItemRects(int index) const;
  struct HitResult {
    uint32_t flags = 0;
    int index = -1;
    int column = -1;
  };
  HitResult HitTest(POINT pt, int headerOnly) const;
  int GetColumnWidth(int column) const { return m_columns[column]; }
  int GetScrollPos(int vertical) const { return vertical ? m_scrollY : m_scrollX; }
  int IsBarShown(int vertical) const { return vertical ? m_vertShown : m_horzShown; }
  void UpdateScrollBars();
  enum { kScrollLineBack = 1, kScrollLineForward, kScrollStart, kScrollEnd, kScrollRelative };
  bool Scroll(int vertical, int amount, int how, int repaint);

  // ---- drawing
  void Render();
  void RedrawItem(int index);
  const UCBitmap &GetBackBuffer() const { return m_back; }

  // ---- renaming
  int BeginRename(int index);
  int GetRenameIndex() const { return m_renameIndex; }
  CWInlineEdit &GetInlineEdit() { return m_edit; }
  void EndRename(int accept);

  // ---- editing
  void CutOrCopy(int cut);
  void Paste();
  void DeleteSelected();
  void MoveSelectedTo(const UCFilePath &folder, int keepSources);
  int GetClipboardCount() const { return static_cast<int>(m_clipboard.size()); }
  // 1 tones, 2 materials, 0 an empty clipboard.
  int GetClipboardKind() const { return m_clipboardKind; }
  // The selected items appended to a favourites list (each announced), with the count shown when any
  // were added; onlyMatching keeps to tones for the tone list and materials for the material list.
  int AddSelectedToFavourites(int category, int onlyMatching);
  void ImportTones(const std::vector<UCFilePath> &files);
  void ImportFiles(const std::vector<UCFilePath> &files, std::vector<CBrowseItem *> *made, const UCFilePath *target);
  void CreateMaterials(QVStoryDocument *story, QVPageDocument *page, QVLayerPtrArray *layers, const char *name,
                       const char *description, int wholePage, int mode, const UCFilePath *target);

  // ---- thumbnails
  void StartThumbnails();
  void StopThumbnails();
  CListThumbnailThread &GetWorker() { return m_worker; }
  int GetThumbnailItemCount() override { return GetItemCount(); }
  CBrowseItem *GetThumbnailItem(int index) override { return GetItem(index); }
  UCCriticalSection &GetThumbnailLock() override { return m_lock; }
  HWND GetThumbnailWindow() override { return m_hWnd; }

  // ---- dragging out: the item the drag carries (the pressed one).
  CBrowseItem *GetDraggedItem() const;
  int IsDragging() const { return m_dragging; }
  // The folder item or reorder place under a running drag; -1 when none.
  int GetDropTarget() const { return m_dropTarget; }
  int GetInsertTarget() const { return m_insertTarget; }
  int GetDropHighlight() const { return m_dropHighlight; }
  HWND GetDragImageWindow() const;

  // ---- drops onto the view and application events
  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  int GetCommandState(int) override { return APPCMD_NOTHANDLED; }

  void GetWndClassName(UCString &name) override { name = "CMaterialView"; }
  void ResetControls() override;
  void Update(int hint, void *param) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  int OnRButtonDown(POINT pt, int doubleClick) override;
  int OnRButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  int OnEraseBkgnd(HDC) override { return 1; }
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  // Alerts go through here so that tests can read them.
  virtual void ShowAlert(uint32_t id, const char *argument, int code = 0);
  // The context menu tracked at the screen point; the command goes to the main window.
  virtual void TrackContextMenu(CMenu &menu, POINT screen);
  // The folder of user materials that CreateMaterials fills in mode 1, selected in the palette's tree.
  virtual void SelectTreeFolder(const UCFilePath &folder);

 private:
  void DeleteItems();
  void ClearPreviewItem();
  void Present(const RECT *rect);
  void DrawItem(HDC dc, int index);
  void DrawHeader(HDC dc);
  void NotifyParent(int code, CBrowseItem *item);
  void ContentChanged();
  void SelectionChanged();
  void RemoveItemAt(int index);
  void AppendItem(CBrowseItem *item, int selected);
  void DragMove(POINT pt);
  void DragRelease(POINT pt);
  void ResetDrag();
  void DestroyGhost();
  void RubberBand(POINT from);
  void DragColumn(int column, POINT from);
  void Fire(int type, CBrowseItem *item);
  int ShownLinkCategory() const;
  void DrawDragMarks();
  void ReorderSelected();
  int DropOnLinkFolder(CMaterialView &from);
  bool BelongsToShown(CBrowseItem &item);
  static bool ListHolds(int category, const CBrowseItem &item);
  void AddMadeItems(const std::vector<CBrowseItem *> &made);
  uint32_t RegisterInto(const UCFilePath &folder, QVStoryDocument *story, QVPageDocument *page, QVLayerPtrArray *layers,
                   const char *name, const char *description, int wholePage, int mode,
                   std::vector<CBrowseItem *> &made);
  int CopyAndMaybeDelete(CBrowseItem &source, const UCFilePath &folder, int removeSource);

  std::vector<CBrowseItem *> m_items;
  std::vector<uint8_t> m_selected;
  std::unique_ptr<CBrowseItem> m_shown;
  CBrowseItem *m_previewItem = nullptr;
  int32_t m_mode = 2;
  uint16_t m_sortFlags = MATERIALSORT_NAME;
  int32_t m_scrollX = 0, m_scrollY = 0;
  int32_t m_columns[kColumnCount] = {160, 80, 120, 120, 60, 60, 60, 200};
  int m_horzShown = 0, m_vertShown = 0;
  int32_t m_pressed = -1;
  POINT m_pressPoint{};
  int m_clickOnSelected = 0;
  int m_dragging = 0;
  int32_t m_dropTarget = -1;
  int32_t m_insertTarget = -1;
  int32_t m_renameIndex = -1;
  int m_editing = 0;
  int m_dropHighlight = 0;
  int m_band = 0;
  POINT m_bandFrom{}, m_bandTo{};
  int32_t m_columnDrag = -1;
  int32_t m_columnStartWidth = 0;
  POINT m_ghostOrigin{};
  int m_contextMenu = 0;
  std::vector<CBrowseItem *> m_clipboard;
  int m_clipboardCut = 0;
  int m_clipboardKind = 0;
  HWND m_horzBar = nullptr, m_vertBar = nullptr;
  UCBitmap m_back;
  CWInlineEdit m_edit;
  std::unique_ptr<CWGhostWindow> m_ghost;
  std::unique_ptr<CItemLink> m_collecting;
  CListThumbnailThread m_worker;
  UCCriticalSection m_lock;
};
