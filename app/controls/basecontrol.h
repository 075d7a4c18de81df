// The base of the windowless controls: a rectangle of a host window that the host paints, hit-tests and
// feeds with the mouse; the control tells its host what happened through two notification messages.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CBaseWindow;
class CBaseControl;
class UCGdi;
class UCBitmap;
class CResourceID;
class UCFont;

// What a sent notification carries; lives on the sender's stack during the send.
struct CONTROLNOTIFY {
  CBaseControl *control;
  int32_t id;
  int32_t code;
  int32_t value;
};
// The senders that let the owner refuse a change read this word back after the send.
struct CONTROLNOTIFYRESULT : CONTROLNOTIFY {
  int32_t result;
};

enum : uint32_t { CONTROL_STYLE_VISIBLE = 0x1, CONTROL_STYLE_ENABLED = 0x2 };

class CBaseControl {
 public:
  explicit CBaseControl(uint32_t style);
  CBaseControl(const CBaseControl &) = delete;
  CBaseControl &operator=(const CBaseControl &) = delete;
  virtual ~CBaseControl();

  virtual int IsAttached() const;
  int SetRect(int left, int top, int right, int bottom, int redraw) {
    return SetRect(RECT{left, top, right, bottom}, redraw);
  }
  // 0 when the rectangle did not change.
  virtual int SetRect(const RECT &rect, int redraw);
  void MoveTo(int x, int y, int redraw) { MoveTo(POINT{x, y}, redraw); }
  virtual void MoveTo(POINT pt, int redraw);
  void Offset(int dx, int dy, int redraw) { Offset(POINT{dx, dy}, redraw); }
  virtual void Offset(POINT delta, int redraw);
  // Does not add the control to the owner's list: the creator does, with AddControl.
  virtual void Create(CBaseWindow *owner, int id, const RECT &rect);
  virtual void Destroy();
  virtual void Draw(UCGdi *gdi, const RECT *clip);
  virtual int OnLButtonDown(POINT pt, int doubleClick);
  virtual int OnLButtonUp(POINT pt);
  virtual int OnRButtonDown(POINT pt, int doubleClick);
  virtual int OnRButtonUp(POINT pt);
  virtual void OnMouseMove(POINT pt);
  virtual void OnMouseLeave();
  virtual void OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical);
  virtual void OnHostDestroy();
  virtual void Update();
  virtual void Invalidate();

  void ModifyStyle(uint32_t clear, uint32_t set, int redraw) { SetStyle((m_style & ~clear) | set, redraw); }
  void SetStyle(uint32_t style, int redraw);
  uint32_t GetStyle() const { return m_style; }
  int IsVisible() const { return IsAttached() && (m_style & CONTROL_STYLE_VISIBLE) ? 1 : 0; }
  int IsEnabled() const { return IsAttached() && (m_style & CONTROL_STYLE_ENABLED) ? 1 : 0; }
  void Enable(int enable, int redraw);
  void Show(int show, int redraw);
  void GetRect(RECT *out) const { *out = m_rect; }
  const UCRect &GetRect() const { return m_rect; }
  int GetID() const { return m_id; }
  CBaseWindow *GetOwner() const { return m_owner; }

  void SetToolTipText(const char *tip, int flags, const char *help);
  // An index of 0xFFFF takes the texts from the program's UI string table.
  void LoadToolTip(UINT tipId, UINT tipIndex, UINT helpId, UINT helpIndex);
  int UpdateToolTip();
  const UCString &GetToolTipText() const { return m_tip; }
  const UCString &GetHelpText() const { return m_help; }

  void SetCapture();
  void ReleaseCapture();
  int HasCapture() const;

  void PostNotify(int code);
  LRESULT SendNotify(CONTROLNOTIFY *record);

  void SetBackColor(COLORREF colour) {
    m_back = colour;
    m_useFace = 0;
  }
  void UseFaceColor() { m_useFace = 1; }
  // The button face unless the control has a colour of its own.
  COLORREF GetBackgroundColor() const;

 protected:
  CBaseWindow *m_owner = nullptr;
  uint32_t m_style;
  int32_t m_id = 0;
  UCRect m_rect;
  UCString m_tip;
  UCString m_help;
  int32_t m_useFace = 1;
  COLORREF m_back = 0;
  int32_t m_tipFlags = 0;
};

// Shared drawing of the control family.
void DrawMaskedBitmap(UCGdi *gdi, const RECT &rect, HBITMAP bitmap);
// 0 when the picture could not be loaded.
int DrawMaskedResource(UCGdi *gdi, const RECT &rect, const CResourceID &id);
void DrawButtonFrame(UCGdi *gdi, const RECT &rect, int pressed, int checked, int hot);
void FillControlBackground(UCGdi *gdi, const RECT &rect, const CBaseControl *control, int dither);
int FillDither(HDC dc, const RECT &rect);
// One checkerboard brush for the process, made on first use.
HBRUSH GetDitherBrush();
// The greyed image of a button: black maps to the shadow colour, white to the face; mask-coloured pixels
// of a masked image stay, transparent pixels of an alpha image become the face. Null when it fails.
HBITMAP MakeDisabledBitmap(HBITMAP bitmap, int alpha, COLORREF mask);
// Per channel (background * (255 - k) + colour * k) >> 8.
COLORREF BlendControlColor(COLORREF background, COLORREF colour, int k);
// The shared dialog UI fonts of the program: 0 regular, 1 bold.
HFONT GetSharedUIFont(int index);
// A control's 32-bit image of the size of its rectangle, made again only when the size changed; false
// for an empty rectangle.
bool PrepareControlImage(UCBitmap &image, const RECT &rect);
// Copies the part of an image at (sx, sy) to the rectangle of the context.
void CopyControlImage(HDC to, const RECT &dest, HBITMAP image, int sx, int sy);
// Whether the primary mouse button is down now, honouring swapped buttons.
int IsPrimaryButtonDown();
