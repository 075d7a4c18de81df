// The material palette: the library's stores and folders as a tree with the preview pane below it,
// the chain of the shown folder above the item list, a row of buttons and an information line.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "app/controls/explorertree.h"
#include "app/materials/materialimageview.h"
#include "app/materials/materialview.h"
#include "app/shell/ucwmessageloop.h"
#include "app/windows/dropserver.h"
#include "app/windows/palettewindow.h"
#include "common/path/ucfilepath.h"
#include "app/controls/listviewctrl.h"
#include "common/window/ucwcombobox.h"

class CBrowseItem;
class CSearchMaterialThread;

// The tree of the library: each node owns the item in its data word.
class CWMaterialTreeView : public UCWTreeViewCtrl, public CDropServer {
 public:
  ~CWMaterialTreeView() override;
  void OnAttach() override { UseShellLook(); }

  // Roots: the tone root, the material root and, when it exists, the user's own material folder.
  void Fill();
  CBrowseItem *GetItemOf(HTREEITEM node) const;
  CBrowseItem *GetSelectedItem() const { return GetItemOf(UCWTreeViewCtrl::GetSelectedItem()); }
  HTREEITEM InsertItem(CBrowseItem *item, HTREEITEM parent, HTREEITEM after);
  int AddChildren(HTREEITEM node);
  void RefreshChildren(HTREEITEM node, int showOldFolder);
  HTREEITEM FindChildItem(const CBrowseItem &item, HTREEITEM start, int recursive) const;
  int SelectItem(const CBrowseItem &item, HTREEITEM start = nullptr);
  // Frees the item of a node being deleted.
  void OnDeleteNode(HTREEITEM node, LPARAM data);
  void OnExpanding(HTREEITEM node);
  int SelectNode(HTREEITEM node) { return UCWTreeViewCtrl::SelectItem(node); }

  // Material items of a view dragged over the tree: tones into the tone favourites or a user tone
  // folder, materials into the material favourites or a user material folder.
  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;
  HTREEITEM GetDropHighlight() const { return m_dropHighlight; }
  // Places (the roots, favourites, histories, search results) show their own icons where the tree
  // would draw its image; the rectangle is empty for a node that is no place.
  RECT GetPlaceIconRect(HTREEITEM node) const;
  // The client width that shows whole the labels of the shown nodes of the first `levels` levels.
  int LabelsRight(int levels) const;
  // The parent hands the tree's custom draw on: places draw their icons, the tree none for them.
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW &draw);
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

 private:
  // Frees every item still held. The palette may no longer hear the control's deletions once it is
  // going itself, so the tree keeps its items apart from the control's nodes.
  void ReleaseItems();
  void ClearParams(HTREEITEM first);
  static bool SameNode(CBrowseItem &a, CBrowseItem &b);
  HTREEITEM DropTargetAt(UCPoint screen, CBrowseItem *dragged);
  void SetDropHighlight(HTREEITEM node);
  HTREEITEM m_dropHighlight = nullptr;
  std::unordered_set<CBrowseItem *> m_items;
};

// The folders from a root down to the shown one, indented, each with its icon; each entry owns its
// item, which goes with the entry (CBEN_DELETEITEM, handed on by the parent).
class CWPathComboBox : public UCWComboBoxEx {
 public:
  ~CWPathComboBox() override;
  void OnAttach() override;
  int AddItem(const CBrowseItem &item);
  void SetPath(CBrowseItem *current);
  CBrowseItem *GetSelectedItem() const;
  // The item of the nearest entry above the selected one with a smaller indent; none for the first.
  CBrowseItem *GetParentItem() const;
  void ResetEntries();
  void OnDeleteItem(LPARAM data);
  int GetIconIndex(CBrowseItem &item) const;
  HIMAGELIST GetImageList() const { return m_images; }
  static bool IsSameItem(CBrowseItem &a, CBrowseItem &b);

 private:
  void BuildImageList();
  int AddEntry(CBrowseItem *item, int indent);
  HIMAGELIST m_images = nullptr;
  int m_ownsImages = 0;
  std::vector<std::unique_ptr<CBrowseItem>> m_roots;
  std::vector<std::unique_ptr<CBrowseItem>> m_entries;
};

class CMaterialPalette : public CPaletteWindow, public UCWIdleHandler {
 public:
  enum : int {
    kTree = 1000, kView = 1001, kPreview = 1002, kPath = 1003, kGrip = 1004, kInfo = 1005, kPasteButton = 1006,
    kNewTone = 1008, kNewFolder = 1009, kImport = 1010, kDelete = 1011, kSettings = 1013, kFavorite = 1014,
    kModeBox = 1016, kTreeToggle = 1017, kPreviewToggle = 1018, kMenuButton = 1020, kLine = 1021, kUp = 1022,
    kOpen = 1023,
  };
  static constexpr int kMinWidth = 300, kMinHeight = 200, kDefaultSplit = 125;

  CMaterialPalette();
  ~CMaterialPalette() override;
  CMaterialPalette(const CMaterialPalette &) = delete;
  CMaterialPalette &operator=(const CMaterialPalette &) = delete;

  SIZE GetPreferredSize() const override { return SIZE{320, 260}; }
  // The material commands; while the palette is hidden only the installer start (41021) answers.
  int GetCommandState(int id) override;
  int DoCommand(int id) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL OnIdle() override;

  void ShowFolder(const UCFilePath &path);
  int ShowItem(CBrowseItem *item);
  void RefreshTree(int fromRoot);
  // Keeps the page (or page folder) at path as a material of the page backup; 0 when it does not exist.
  int AddPageBackup(const UCFilePath &path, const char *name);
  // The same without a palette (none made yet): no view or tree to reload.
  static int AddPageBackupTo(CMaterialPalette *palette, const UCFilePath &path, const char *name);
  int32_t GetTreeRefreshCount() const { return m_treeRefreshes; }

  // ---- settings and layout
  void LoadMaterialSettings();
  void SaveMaterialSettings();
  int GetSeparateHorz() const { return m_separateHorz; }
  int GetSeparateVert() const { return m_separateVert; }
  int GetShowTree() const { return m_showTree; }
  int GetShowPreview() const { return m_showPreview; }
  int GetViewModeSetting() const { return m_viewMode; }
  double GetPreviewScale() const { return m_previewScale; }
  const std::vector<UCFilePath> &GetLinkPaths() const { return m_linkPaths; }
  void SetShowTree(int on);
  void SetShowPreview(int on);
  // Splitter drags: y or x in client coordinates.
  void DragHorzSplitter(int y, int clientHeight);
  void DragVertSplitter(int x);
  struct Layout {
    RECT vertBar, horzBar, tree, preview, path, view, info;
    int x0;
  };
  Layout ComputeLayout(int right, int bottom) const;
  void ApplyLayout();
  static int ModeOfBoxIndex(int index);
  static int BoxIndexOfMode(int mode);

  CMaterialView *GetMaterialView() const { return m_view.get(); }
  CMaterialImageView *GetPreview() const { return m_preview.get(); }
  CWMaterialTreeView &GetTree() { return m_tree; }
  CWPathComboBox &GetPathBox() { return m_path; }

  void ResetControls() override;
  void Update(int hint, void *param) override;

 protected:
  // The file and folder choosers of the import and export commands; 0 when cancelled.
  virtual int ChooseToneFiles(std::vector<UCFilePath> &files);
  virtual int ChooseExportFolder(UCFilePath &folder);
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnDestroy() override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

 private:
  void UpdateInfoLine();
  void UpdateButtons();
  // A split the person has not set: wide enough for the labels of the tree's first two levels, as far
  // as the view keeps two of its small cells.
  int FittedSplit(int right) const;
  void OnViewClick(CBrowseItem *item, int doubleClick);
  // The property palette's material view lets go of its item, and shows that where it is in view.
  void ClearPropertyMaterial();
  void TreeSelectionChanged();
  int StateOf(int id);
  void PasteOntoPage();
  void ItemSettings();
  void DeleteSelection();
  void NewFolder();
  void ImportToneFiles();
  void ExportSelection();
  void Search();
  void ReloadAfterChange(CBrowseItem *item);

  std::unique_ptr<CMaterialView> m_view;
  std::unique_ptr<CMaterialImageView> m_preview;
  CWMaterialTreeView m_tree;
  CWPathComboBox m_path;
  HWND m_treeWindow = nullptr, m_pathWindow = nullptr, m_grip = nullptr;
  int32_t m_separateHorz = 50;
  int32_t m_separateVert = kDefaultSplit;
  // Until the person drags the split or a stored one is read, it follows the tree's labels.
  int32_t m_fitTree = 1;
  int32_t m_refitting = 0;
  int32_t m_showTree = 1;
  int32_t m_showPreview = 1;
  int32_t m_viewMode = 2;
  double m_previewScale = 25.0;
  int32_t m_showV3Folder = 0;
  std::vector<UCFilePath> m_linkPaths;
  std::unique_ptr<CSearchMaterialThread> m_search;
  int m_dragging = 0;  // 1 the horizontal splitter, 2 the vertical one
  int m_dragClientHeight = 0;
  int32_t m_treeRefreshes = 0;
};
