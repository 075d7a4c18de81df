// A line of text or a centred picture, and a one-pixel divider.
#pragma once

#include "app/controls/basecontrol.h"
#include "app/controls/resourceid.h"
#include "common/bitmap/ucbitmap.h"

enum : uint32_t {
  STATIC_RIGHT = 0x10000000,
  STATIC_CENTER = 0x20000000,
  STATIC_END_ELLIPSIS = 0x1000000,
  STATIC_PATH_ELLIPSIS = 0x2000000,
  SEPARATOR_HORIZONTAL = 0x10000000,
};

class CStatic : public CBaseControl {
 public:
  explicit CStatic(uint32_t style);
  void Draw(UCGdi *gdi, const RECT *clip) override;
  void Update() override;

  void SetText(const char *text, int redraw);
  const UCString &GetText() const { return m_text; }
  void SetTextColor(COLORREF colour) { m_textColor = colour; }
  // Null: the program's first UI font.
  void SetFont(HFONT font, int redraw);
  // 0 when the resource does not load, and then nothing is shown.
  int SetImage(const CResourceID &id, const RECT *part, int redraw);
  int SetIcon(const CResourceID &id, int, int redraw);
  int HasPicture() const { return m_picture.IsValid(); }

 private:
  void Render(UCGdi *target);

  UCString m_text;
  COLORREF m_textColor;
  HFONT m_font = nullptr;
  UCBitmap m_picture;
  UCBitmap m_composition;
  int32_t m_pictureWidth = 0;
  int32_t m_pictureHeight = 0;
  int32_t m_alpha = 0;
};

class CSeparator : public CBaseControl {
 public:
  explicit CSeparator(uint32_t style) : CBaseControl(style) {}
  void Draw(UCGdi *gdi, const RECT *clip) override;
};
