// The list of the active page's layers in the layer palette: five sections by layer category, each a
// header with its fold triangle, new-layer button and title over one row per listed layer, indented by
// folder depth. Rows pick the current layer and the selection, sweep visibility and selection, rename in
// place, open the layer menus and drag layers to another place, into folders or onto the palette's
// buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "app/canvas/keptlayer.h"
#include "app/controls/menumap.h"
#include "app/shell/inlineedit.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "core/layers/qvlayer.h"

class CLayerPalette;
class CLayerView;
class CPageDocHandler;
class CPageEditView;
class CPageWindow;
class QVLayerArray;
class QVPageDocument;

// What lies under a point of the list.
struct LayerViewHit {
  enum : uint32_t {
    kHeader = 0x1000,
    kTriangle = 0x1,
    kNewLayer = 0x2,
    kSelectToLayer = 0x4,
    kLayerToSelect = 0x8,
    kRow = 0x10000000,
    kEye = 0x10000,
    kMark = 0x20000,
    kThumbnail = 0x40000,
    kFolderTriangle = 0x80000,
    kKindIcon = 0x100000,
    kSwatch = 0x200000,
    kLock = 0x400000,
    kProperty = 0x800000,
    kName = 0x1000000,
  };
  uint32_t flags = 0;
  int32_t section = -1;
  int32_t row = -1;  // -1 for a header
  UCRect rect;
  bool operator==(const LayerViewHit &o) const {
    return flags == o.flags && section == o.section && row == o.row && rect == o.rect;
  }
};

// The visibilities of one section before a solo view, to put them back.
class CLayerVisibilityRecover {
 public:
  struct INFO {
    int32_t layerId;
    int32_t visible;
  };
  explicit CLayerVisibilityRecover(CLayerView *view) : m_view(view) {}
  void Save(int section);
  // Same section, and it lists the same layers in the same order.
  int Matches(int section) const;
  void Restore();
  void Clear() {
    m_entries.SetSize(0);
    m_section = -1;
  }
  int GetSection() const { return m_section; }

 private:
  CLayerView *m_view;
  UCTArray<INFO, 0> m_entries;
  int32_t m_section = -1;
};

class CLayerSelectMenuMap : public CMenuMap {
 public:
  CLayerSelectMenuMap();
  ~CLayerSelectMenuMap() override;
};

class CLayerVisibleMenuMap : public CMenuMap {
 public:
  CLayerVisibleMenuMap();
  ~CLayerVisibleMenuMap() override;
};

class CLayerPopupMenuMap : public CMenuMap {
 public:
  CLayerPopupMenuMap();
  ~CLayerPopupMenuMap() override;
};

// The active page as the layer views and palette work on it; all null without one.
struct LayerPageContext {
  CPageWindow *window = nullptr;
  CPageDocHandler *handler = nullptr;
  CPageEditView *view = nullptr;
  QVPageDocument *page = nullptr;
  QVLayerArray *layers = nullptr;
  explicit operator bool() const { return layers != nullptr; }
};
LayerPageContext ActiveLayerPage();

// Drawing shared by the layer lists of the layer palette and the assistant panel. The bitmaps are the
// shared layer images by index, drawn centred with magenta left out; a missing one measures 16 x 16.
COLORREF LayerListSelectedColor();
COLORREF LayerListLighter(COLORREF c, int by);
HBITMAP LayerListBitmap(int index);
SIZE LayerListBitmapSize(int index);
void LayerListFill(HDC dc, const RECT &r, COLORREF c);
void LayerListLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF c);
void LayerListDrawBitmap(HDC dc, const RECT &r, int index);

// Renaming in place, shared likewise: the edit is centred on the line the name takes, grown by 2.
void CreateLayerRenameEdit(CWInlineEdit &edit, HWND parent, int id);
void ShowLayerRenameEdit(CWInlineEdit &edit, HWND owner, const RECT &line, const UCString &name);
// 0 and nothing recorded for an empty or unchanged name; else the name is set with its undo item and
// the layer and property palettes are updated.
int RenameLayerWithUndo(CPageDocHandler *handler, QVLayer *layer, const UCString &text);

// What else follows the layer palette's update (the assistant panel's layer lists); none by default.
using LayerPaletteFollower = void (*)();
void SetLayerPaletteFollower(LayerPaletteFollower follower);
// Run at the end of the layer palette's update.
void FollowLayerPalette();

class CLayerView : public CBaseWindow {
 public:
  static constexpr int kSectionCount = 5;
  static constexpr int kHeaderHeight = 14;
  static constexpr int kScrollBarId = 1000;
  static constexpr int kRenameId = 1001;
  static const uint32_t kSectionCodes[kSectionCount];
  static const uint32_t kSectionCategories[kSectionCount];

  CLayerView();
  ~CLayerView() override;

  void SetOwner(CLayerPalette *owner) { m_owner = owner; }
  CLayerPalette *GetOwner() const { return m_owner; }
  // 1 while the owning palette shows the page in front, or none with none open; a view without one
  // follows the front page.
  int ShowsFrontPage();

  void ResetControls() override;
  void Update(int hint, void *param) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;

  // Rows for the thumbnail modes 0, 1 and 2; the thumbnail side, 0 for none.
  static int RowHeightForMode(int mode);
  static int ThumbnailSizeForMode(int mode);
  int RowHeight() const;
  static uint32_t SectionOfLayer(QVLayer *layer);
  // -1 for a code that is no section's.
  static int SectionIndexOfCode(uint32_t code);

  int SectionLayers(QVLayerPtrArray &out, int section, int fromPage) const;
  int SectionCount(int section, int fromPage) const;
  int VisibleRowCount(int section) const;
  QVLayer *LayerAt(int section, int row) const;
  // The row of the layer in its section, -1 when it is not listed.
  int RowOfLayer(QVLayer *layer, int *section) const;
  int ContentHeight() const;
  // Triangle, new layer, selection to layer, layer to selection, title, then the header and an unused one.
  void HeaderGeometry(int section, UCRect out[7]) const;
  enum { kEyeRect, kMarkRect, kFolderRect, kThumbRect, kIconRect, kSwatchRect, kLockRect, kPropertyRect, kNameRect,
         kRowRect, kRowRectCount = 11 };
  void RowGeometry(int section, int row, UCRect out[kRowRectCount]) const;
  struct TopItem {
    int32_t section;
    int32_t row;
    int32_t offset;
  };
  TopItem GetTopItem() const;
  // 0 when the point hits nothing.
  int HitTest(POINT pt, LayerViewHit &hit) const;
  UCRect ListArea() const;

  // The listed layers in page order.
  const QVLayerPtrArray &GetDisplayList() const { return m_display; }
  int IsSectionOpen(int section) const { return m_sectionOpen[section]; }
  void SetSectionOpen(int section, int open) { m_sectionOpen[section] = open ? 1 : 0; }
  int GetScrollPos() const { return m_scrollPos; }
  // byRows steps to the next row or header; otherwise by the amount. 1 when the offset changed.
  int Scroll(int amount, int byRows);
  void DrawImage();
  const UCBitmap &GetImage() const { return m_image; }
  const LayerViewHit &GetHot() const { return m_hot; }
  CWInlineEdit &GetRenameEdit() { return m_renameEdit; }
  QVLayer *GetRenameLayer() const { return m_renameLayer.Peek(); }
  CLayerVisibilityRecover &GetRecover() { return m_recover; }

  // The selection and current-layer change of a row click.
  void SelectClick(int section, int row, int ctrl, int shift);
  void StartRename(int section, int row);
  void EndRename();
  // The layer drag from the press point; returns with the button up.
  virtual void DragLayers(POINT pt);
  // The editing mode's check of a header button: 0 disabled.
  int IsHeaderButtonEnabled(int section, uint32_t button) const;

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  int OnEraseBkgnd(HDC dc) override;
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  int OnRButtonDown(POINT pt, int doubleClick) override;
  int OnRButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;

 public:
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 protected:
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  void RebuildDisplayList();
  void UpdateScrollBar();
  void UpdateToolHints();
  void DrawHeader(HDC dc, int section, int first);
  void DrawHeaderButtons(HDC dc, int section);
  void DrawRow(HDC dc, int section, int row, int first);
  void BlitImage(HDC dc, const RECT *rect);
  void RedrawHot(const LayerViewHit &hit);
  int Depth(QVLayer *layer) const;
  int HasFolderTriangle(QVLayer *layer) const;
  // The pressed look of a header button during its press loop.
  void DrawHeaderButtonState(const LayerViewHit &hit, int pressed);

  // Row clicks (the pointer part).
  void PressHeader(const LayerViewHit &hit, int doubleClick);
  void PressRow(const LayerViewHit &hit, POINT pt, int doubleClick);
  void Sweep(const LayerViewHit &hit);
  void SoloView(const LayerViewHit &hit);
  void DoubleClickRow(const LayerViewHit &hit);
  void EditColor(const LayerViewHit &hit);
  void OpenNewLayerMenu(int section, POINT client);
  void OpenPropertyMenu(QVLayer *layer, POINT client);
  void VisibilityMenu(const LayerViewHit &hit, POINT client);
  void SelectMenu(const LayerViewHit &hit, POINT client);
  // The chosen id of a menu the view handles itself; tests answer in its place.
  virtual int TrackOwnMenu(const CMenuMap &map, POINT screen, int disableAll);
  // A menu whose command goes to the main window, with items appended after the map's.
  struct MenuExtra {
    int32_t commandId, textId, enabled;
  };
  virtual void TrackAppMenu(const CMenuMap &map, POINT screen, const std::vector<MenuExtra> &extra);
  void RefreshPalette();

  UCBitmap m_image;
  int32_t m_scrollPos = 0;
  int32_t m_sectionOpen[kSectionCount] = {1, 1, 1, 1, 1};
  QVLayerPtrArray m_display;
  // The layer may leave its page while its name is edited, and another be made in its place.
  CKeptLayer m_renameLayer;
  CPageDocHandler *m_renamePage = nullptr;
  CLayerPalette *m_owner = nullptr;
  int32_t m_dragDone = 0;
  CLayerVisibilityRecover m_recover{this};
  CWInlineEdit m_renameEdit;
  LayerViewHit m_hot;
  HWND m_bar = nullptr;
  int32_t m_pressedButton = 0;  // the header button drawn pressed
  LayerViewHit m_pressedHit;
  SIZE m_lastSize{0, 0};
};

// The view bound to its window class.
class CLayerViewObject : public CLayerView {
 public:
  void GetWndClassName(UCString &name) override { name = "CLayerView"; }
  void GetWndClassInfo(WNDCLASSEXA &wc) override;
};
