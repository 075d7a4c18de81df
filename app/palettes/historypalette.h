// The history palette: the undo history of the active page as a list of rows, the initial state first,
// the current entry highlighted and the entries redo would restore greyed; a click on a row jumps there.
#pragma once

#include <cstdint>

#include "app/controls/menumap.h"
#include "app/windows/palettewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/string/ucstring.h"

class CDoManager;
class CPageView;

class CHistoryMenuMap : public CMenuMap {
 public:
  CHistoryMenuMap();
  ~CHistoryMenuMap() override;
};

class CHistoryPalette : public CPaletteWindow {
 public:
  static constexpr int kRowHeight = 19;
  static constexpr int kBarHeight = 22;
  enum : uint32_t {
    kScrollRelative = 0x2,
    kScrollRowDown = 0x4,
    kScrollRowUp = 0x8,
    kScrollToStart = 0x10,
    kScrollToEnd = 0x20,
    kScrollRedraw = 0x10000,
  };

  CHistoryPalette();
  ~CHistoryPalette() override;
  CHistoryPalette(const CHistoryPalette &) = delete;
  CHistoryPalette &operator=(const CHistoryPalette &) = delete;

  SIZE GetPreferredSize() const override { return SIZE{210, 160}; }
  int GetCommandState(int) override { return APPCMD_DISABLED; }
  int DoCommand(int) override { return 0; }
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void ResetControls() override;
  // Bit 0: the current entry is scrolled into view.
  void Update(int flags, void *value) override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  // 1 when the offset changed.
  int Scroll(int amount, uint32_t flags);
  void DrawList();
  void BlitList(HDC dc, const RECT *rect);
  void UpdateScrollBar();
  // Client coordinates.
  RECT GetListRect() const;
  // Rows: the initial state and one per record; none without a history.
  int GetEntryCount();
  int GetCurrentEntry();
  int32_t GetScrollOffset() const { return m_offset; }
  const UCBitmap &GetListImage() const { return m_image; }

 protected:
  // The history shown: that of the page in the active page window, none while it shows its story.
  virtual CDoManager *FindHistory(CPageView **view, UCString *pageName);

  void OnPaint() override;
  int OnEraseBkgnd(HDC dc) override;
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int DefProc(UINT, WPARAM, LPARAM, LRESULT &) override { return 0; }
  void GetEntryText(CDoManager *history, int entry, const UCString &pageName, UCString &out);

  UCBitmap m_image;
  int32_t m_offset = 0;
  HWND m_bar = nullptr;
  HWND m_grip = nullptr;
};
