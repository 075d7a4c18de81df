// The property palette's views, the base of their dialogs, and the layer isolator that hides a page's
// other layers while a view edits one of them.
#pragma once

#include <cstdint>

#include "app/canvas/keptlayer.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/shell/appcommand.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CPageDocHandler;
class CPageWindow;
class CPropertyPalette;
class QVLayer;
class UCRegKey;

// The view kinds other parts of the program ask for.
enum : int32_t {
  PROPERTY_LAYER = 0,
  PROPERTY_TOMBOW = 1,
  PROPERTY_TONE = 2,
  PROPERTY_TEXT = 3,
  PROPERTY_GRID = 4,
  PROPERTY_RESERVED = 5,
  PROPERTY_CONCENTRATE = 6,
  PROPERTY_VANISH = 7,
  PROPERTY_STREAM = 8,
  PROPERTY_PLUGIN = 9,
  PROPERTY_TRANSFORM = 10,
  PROPERTY_RULER = 11,
  PROPERTY_FRAMELINE = 12,
  PROPERTY_TEMPLATE = 13,
  PROPERTY_SELECTAREA = 14,
  PROPERTY_MATERIAL = 15,
};

inline constexpr uint32_t TOOL_REQUEST_HAND = 0x48414E44u;  // 'HAND'

struct PROPERTYTOOLREQUEST {
  int32_t useTool = 0;
  uint32_t tool = 0;
  // 1: only the tool changes while the view is shown; palettes, documents, commands and keys stay the
  // person's, who may take another tool on the tool palette.
  int32_t toolOnly = 0;
};

// The dialog a view shows inside the palette: a modeless child of it.
class CWPropertyDlg : public UCWDialogImplT<UCWindow>, public UCWMessageFilter {
 public:
  enum : int { kNoticeItem = 1185, kTemplate = 889 };
  CWPropertyDlg();
  ~CWPropertyDlg() override;

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override {
    m_shown = 1;
    return 0;
  }
  int ControlsToData() override { return 1; }
  int OnCancel() override { return 1; }
  void Destroy() override;
  BOOL PreTranslateMessage(MSG *msg) override;

  virtual int WantsMessageFilter() { return 0; }
  virtual int IsShown() const { return m_shown; }
  virtual int CreateInPalette(HWND palette);
  virtual void DestroyInPalette();
  virtual void Refresh() {}
  virtual int CanLeave() { return 1; }

  void SetShown(int shown);
  // The window's rectangle at (0,0); empty without a window.
  RECT GetSizeRect() const;
  void MoveTo(const RECT &rect);

 protected:
  int32_t m_swallowAll = 1;
  int32_t m_shown = 0;
  int32_t m_filtering = 0;
};

class CPropertyView : public CEventHandler {
 public:
  explicit CPropertyView(CPropertyPalette *palette);
  ~CPropertyView() override;
  CPropertyView(const CPropertyView &) = delete;
  CPropertyView &operator=(const CPropertyView &) = delete;

  void OnEvent(int, intptr_t, void *) override {}
  virtual void GetTitle(UCString &out) { out.Empty(); }
  virtual RECT GetViewRect() { return RECT{0, 0, 0, 0}; }
  virtual int IsResizable() { return 0; }
  virtual int GetToolRequest(PROPERTYTOOLREQUEST &) { return 0; }
  virtual void CreateDialogs() {}
  virtual void DestroyDialogs() {}
  virtual void Update() {}
  virtual int CanLeave() { return 1; }
  virtual void ShowAt(const RECT &) {}
  virtual void Hide() {}
  virtual void LoadSettings(UCRegKey &) {}
  virtual void SaveSettings(UCRegKey &) {}
  virtual int HasChanges() { return 0; }
  virtual void Apply() {}
  virtual void Cancel() {}

  void ShowNotice(int stringId, const RECT &rect);
  void HideNotice();
  int IsNotice() const { return m_notice; }
  RECT GetNoticeRect();
  CPropertyPalette *GetPalette() const { return m_palette; }

 protected:
  // Shows the dialog at the rectangle, making its window in the palette first when it has none.
  void ShowDialog(CWPropertyDlg *dialog, const RECT &rect);
  static void HideDialog(CWPropertyDlg *dialog, int destroy);
  RECT DialogRect(CWPropertyDlg *dialog) const;
  HWND PaletteWindow() const;

  CPropertyPalette *m_palette;
  int32_t m_notice = 0;
};

// The layers that showed when an edit began, so that they can be hidden and shown again around the edit.
class CPropertyViewImage {
 public:
  void CollectVisibleLayers(CPageWindow *window);
  void SetOthersVisible(CPageWindow *window, QVLayer *except, int visible, int refresh);
  const UCTArray<int32_t> &GetLayerIds() const { return m_ids; }

 private:
  UCTArray<int32_t> m_ids;
  int32_t m_displayMode = 0;
};

// The page window, its handler and the layer a view edits. The window may close, a revert may put
// another handler under it and the layer may leave its page meanwhile, each freeing what was kept; so
// each is handed out only while the window is open, still shows that handler and its page holds that
// very layer.
class CPropertyEditTarget {
 public:
  void Keep(CPageWindow *window, CPageDocHandler *handler, QVLayer *layer);
  void Clear() { Keep(nullptr, nullptr, nullptr); }
  CPageWindow *GetWindow() const { return GetHandler() ? m_window : nullptr; }
  CPageDocHandler *GetHandler() const;
  QVLayer *GetLayer() const;

 private:
  CPageWindow *m_window = nullptr;
  HWND m_windowHandle = nullptr;
  CPageDocHandler *m_handler = nullptr;
  CKeptLayer m_layer;
};

// The page window the palette follows, with its handler; none when no page is active.
struct PROPERTYTARGET {
  CPageWindow *window = nullptr;
  CPageDocHandler *handler = nullptr;
  QVLayer *layer = nullptr;
};
PROPERTYTARGET GetPropertyTarget();
// The text of a program string.
UCString PropertyString(int id);
