// The owner-drawn flat button of the window library and its image entries: a flat face that shows an
// edge only while hot, pressed or checked, an image and caption from the current entry, its own tool tip,
// and the toggle, colour, popup-slider, popup-list and auto-repeat behaviours chosen by style bits.
#pragma once

#include <cstdint>

#include "app/controls/toolhint.h"
#include "app/controls/tooltipctrl.h"
#include "app/controls/ucwcontrol.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class UCWPopupSlider;
class UCWButtonPopupList;
class UCWColorPicker;

// One image of a flat button with its greyed look, caption and tool-tip text.
class UCWFBResource {
 public:
  UCWFBResource() = default;
  UCWFBResource(const UCWFBResource &other) { Assign(other); }
  UCWFBResource &operator=(const UCWFBResource &other) {
    if (this != &other) Assign(other);
    return *this;
  }
  virtual ~UCWFBResource();

  void Assign(const UCWFBResource &other);
  // The caller keeps the source bitmap or icon.
  void SetBitmap(HBITMAP source, int twoFrames, COLORREF mask = 0x00FF00FF);
  void SetBitmapRect(HBITMAP source, int left, int top, int width, int height, COLORREF mask = 0x00FF00FF);
  void SetIcon(HICON icon);
  void UpdateDisabledBitmap();
  HBITMAP MakeDisabledBitmap(HBITMAP source) const;
  static HBITMAP CopyBitmap(HBITMAP source);
  static HBITMAP CopyBitmapRect(HBITMAP source, const RECT &rect);

  void DeleteBitmaps();
  void DeleteDisabledBitmap();

  HBITMAP m_image = nullptr;
  HBITMAP m_disabledImage = nullptr;
  UCString m_caption;
  UCString m_toolTip;
  int32_t m_twoFrames = 0;
  int32_t m_frameWidth = 0;
  int32_t m_frameHeight = 0;
  COLORREF m_mask = 0x00FF00FF;
  int32_t m_alpha = 0;
};

enum : uint32_t {
  UCWFB_TOGGLE = 0x00000001,
  UCWFB_COLOR = 0x00000002,
  UCWFB_POPUPSLIDER = 0x00000004,
  UCWFB_POPUPLIST = 0x00000008,
  UCWFB_AUTOREPEAT = 0x00000020,
  UCWFB_ARROW = 0x01000000,
  UCWFB_TEXTLEFT = 0x02000000,
  UCWFB_TEXTRIGHT = 0x04000000,
  UCWFB_OPENATONCE = 0x08000000,
  UCWFB_IMAGELEFT = 0x10000000,
  UCWFB_IMAGETOP = 0x20000000,
  UCWFB_TRANSPARENT = 0x40000000,
  UCWFB_FRAME = 0x80000000,
};
// The button's own notifications, in the high word of WM_COMMAND.
enum : WORD { UCWFB_NOTIFY_POPUPLIST = 0x1000, UCWFB_NOTIFY_COLOR = 0x2000, UCWFB_NOTIFY_REPEATEND = 0x4000 };

class UCWButton : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "BUTTON"; }
};

class UCWFlatButton : public UCWButton {
 public:
  struct _RESOURCEINFO {
    UCWFBResource *resource = nullptr;
    RECT source{};
    int32_t owned = 0;
    ~_RESOURCEINFO() {
      if (owned) delete resource;
    }
  };

  explicit UCWFlatButton(uint32_t style = UCWFB_IMAGELEFT);
  ~UCWFlatButton() override;

  void OnAttach() override;
  virtual int OpenColorPicker();
  virtual int HasPopupList();
  virtual void OpenPopupList();
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  int SetText(const char *text, int index);
  int SetToolTip(const char *text, int index, HWND owner = nullptr, int activate = 1);
  int SetBitmap(HBITMAP bitmap, int index, int twoFrames = 0, COLORREF mask = 0x00FF00FF);
  int SetBitmapRect(HBITMAP bitmap, int left, int top, int width, int height, int index, COLORREF mask = 0x00FF00FF);
  int SetIcon(HICON icon, int index);
  int LoadBitmap(int id, int index, int twoFrames = 0, COLORREF mask = 0x00FF00FF, HINSTANCE module = nullptr);
  int LoadIcon(int id, int index, HINSTANCE module = nullptr);
  int SetResource(UCWFBResource *resource, int index, HWND owner, int activate, int owned);

  int SetValue(int index, int repaint);
  int GetValue() const { return m_current; }
  void SetCheck(int state, int repaint);
  int GetCheck() const { return m_check; }
  COLORREF SetColor(COLORREF colour, int repaint);
  COLORREF GetColor() const { return m_swatch; }
  void SetPopup(UCWPopupSlider *slider);
  uint32_t SetStyle(uint32_t style, int repaint);
  uint32_t ModifyStyle(uint32_t remove, uint32_t add, int repaint);
  uint32_t GetStyle() const { return m_style; }
  COLORREF SetHotTextColor(COLORREF colour, int repaint);
  COLORREF SetTextColor(COLORREF colour, int repaint);

  int GetEntryCount() const { return m_entries.GetSize(); }
  UCWFBResource *GetEntry(int index) const;
  HWND GetToolTipOwner() const { return m_toolTipOwner; }
  UCWToolTipCtrl &GetToolTip() { return m_toolTip; }
  UCWButtonPopupList *GetPopupList() const { return m_popupList; }
  UCWColorPicker *GetColorPicker() const { return m_colorPicker; }
  int HasBackgroundCache() const { return m_cacheBitmap != nullptr; }
  int IsHot() const { return m_hot; }

  // The text a tip shows now (without the 79-byte cut); empty for no tip.
  void GetToolTipDisplayText(UCString &text);
  void Paint(HDC dc, const RECT *rect, int pressed, int disabled, int focused);

  // The worker's polling pause in real milliseconds; its steps follow GetTickCount.
  static void SetAutoRepeatPoll(int ms);

 protected:
  void OnClicked();
  void OnLButtonDown(int doubleClick, LPARAM lParam);
  void OnToolTipNeedText(NMTTDISPINFOA *info);
  int SetEntry(int index, _RESOURCEINFO *&slot);
  void FreeBackgroundCache();
  void DrawParentBackground(HDC dc, const RECT &area);
  void DrawCheckedBackground(HDC dc, const RECT &area);
  void DrawColorSwatch(HDC dc, const RECT &area, int pressed, int disabled);
  void DrawImage(HDC dc, const RECT &area, RECT &caption, int hot, int pressed, int disabled);
  void DrawCaption(HDC dc, const RECT &area, int hot, int pressed, int disabled);
  void DrawArrow(HDC dc, const RECT &area, int pressed, int disabled, int corner);
  void InvalidateButton();
  // Waits up to 500 ms while the primary button stays down; 1 when it is still down.
  static int HoldPrimary();
  static void AutoRepeatProc(HWND button, DWORD pressed);

  uint32_t m_style;
  HDC m_cacheDC = nullptr;
  HBITMAP m_cacheBitmap = nullptr;
  HGDIOBJ m_cacheOld = nullptr;
  int32_t m_current = 0;
  UCWToolTipCtrl m_toolTip;
  HWND m_toolTipOwner = nullptr;
  UCTArray<_RESOURCEINFO *> m_entries;
  COLORREF m_hotText, m_hotFace, m_text, m_face;
  int32_t m_sysHotText = 1, m_sysHotFace = 1, m_sysText = 1, m_sysFace = 1;
  COLORREF m_frame;
  COLORREF m_swatch = 0;
  int32_t m_check = 0;
  int32_t m_hot = 0;
  UCWPopupSlider *m_popupSlider = nullptr;
  UCWButtonPopupList *m_popupList = nullptr;
  UCWColorPicker *m_colorPicker = nullptr;
};
