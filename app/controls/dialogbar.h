// Bars that host a modeless dialog: docked along the top or bottom edge of a frame's client area, or
// floating as a small captioned popup. The frame hears of docking and sliding and names the dock area.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwwindowimpl.h"
#include "common/memory/uctarray.h"

class UCWDialogBarBase;
class UCWMessageLoop;
class UCRegKey;

// Kept in the settings store as seven 32-bit fields.
struct UCWDialogBarPlacement {
  RECT rect;  // frame client coordinates when docked, screen coordinates when floating
  int32_t visible;
  int32_t docked;
  int32_t dockAtBottom;
};
inline constexpr int kDialogBarPlacementSize = 28;
void ucwWriteDialogBarPlacement(UCRegKey &key, const char *label, const UCWDialogBarPlacement &placement);
// 0 when the value is missing or not a placement.
int ucwReadDialogBarPlacement(UCRegKey &key, const char *label, UCWDialogBarPlacement &placement);

// The record of the bar's WM_NOTIFY to its frame.
struct UCWDIALOGBARNOTIFY {
  NMHDR hdr;
  RECT rect;
};
enum : UINT {
  UCW_DIALOGBAR_LAYOUT = 1,  // docked or floated
  UCW_DIALOGBAR_SLIDING = 2,  // non-zero answer: the frame moved the bar
  UCW_DIALOGBAR_DOCKAREA = 3,  // the frame replaces its client rectangle with the dock area
};

class UCWDialogBar : public UCWWindowImplT<UCWindow> {
 public:
  static constexpr int kCaption = 14;
  static constexpr int kGripper = 8;
  static constexpr int kDockSlack = 40;
  enum : int32_t { STYLE_DOCKED_ONLY = 1 };

  UCWDialogBar() = default;
  ~UCWDialogBar() override;

  void GetWndClassName(UCString &name) override { name = "UCWDialogBar"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  int Create(UCWDialogBarBase *manager, UCWModelessDialogImplT<UCWindow> *dialog, UCWMessageLoop *loop, HWND frame,
             int id, int dockAtBottom, int style, const char *title);
  void Dock(const int *x);
  void Float(const POINT *screen);
  void GetPlacement(UCWDialogBarPlacement &placement) const;
  void SetPlacement(const UCWDialogBarPlacement &placement);
  void RecalcDockPosition();
  int IsFloating() const { return m_floating; }
  int IsDocked() const { return (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_CHILD) != 0; }

 private:
  LRESULT Notify(UINT code, RECT &rect);
  RECT GetDockArea();
  RECT CloseBox() const;
  void Paint(HDC dc);
  void DragStep(POINT p);
  void SetCloseState(int hot, int pressed);
  int DockedOnly() const { return m_style & STYLE_DOCKED_ONLY; }

  UCWDialogBarBase *m_manager = nullptr;
  UCWModelessDialogImplT<UCWindow> *m_dialog = nullptr;
  UCWMessageLoop *m_loop = nullptr;
  UCWWindowT<UCWindow> m_frame;
  int32_t m_floating = 0;
  int32_t m_id = 0;
  POINT m_last{};
  int32_t m_closeHot = 0;
  int32_t m_closePressed = 0;
  int32_t m_dockAtBottom = 0;
  int32_t m_style = 0;
  HFONT m_captionFont = nullptr;
  int32_t m_dragging = 0;
  int32_t m_closing = 0;
};

class UCWDialogBarBase {
 public:
  virtual ~UCWDialogBarBase() = default;
  // 1 when the bar's window was made; else the bar is not kept.
  int AddBar(UCWDialogBar *bar, UCWModelessDialogImplT<UCWindow> *dialog, UCWMessageLoop *loop, HWND frame, int id,
             int dockAtBottom, int style, const char *title);
  int GetBarCount() const { return m_bars.GetSize(); }
  UCWDialogBar *GetBar(int i) const { return m_bars[i]; }

 protected:
  UCTArray<UCWDialogBar *> m_bars;
};
