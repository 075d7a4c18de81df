// A font held by an object that either owns it (deletes it on release) or only refers to it, and the
// library's rule for describing a font from a face, a point size and style bits.
#pragma once

#include "platform/win/windows.h"

// Style bits of GetLogFont and Create.
enum : int { UCFONT_BOLD = 1, UCFONT_ITALIC = 2, UCFONT_UNDERLINE = 4, UCFONT_STRIKEOUT = 8 };

class UCFont {
 public:
  UCFont() = default;
  UCFont(HFONT font) { Attach(font, 0); }
  // The copy owns the font too when its source did: only one of the pair may release it.
  UCFont(const UCFont &other) = default;
  UCFont operator=(const UCFont &other);
  HFONT operator=(const HFONT &font);
  virtual ~UCFont() { Cleanup(); }

  void Cleanup();
  void Destroy();
  void Detach();
  // A null font leaves a font held without owning it in place.
  void Attach(HFONT font, int own);
  int IsValid() const { return m_hFont != nullptr; }
  operator HFONT() const { return m_hFont; }

  // Measured on the context, or on the screen's when it is null.
  static void GetLogFont(LOGFONTA &lf, HDC dc, const char *face, int points, int style);
  // Error 8 when the font cannot be made.
  void Create(HDC dc, const char *face, int, int points, int style);
  // The same at the pixel size the font has at 96 DPI, however the dialogs are scaled.
  void CreateDialogUIFont(HDC dc, const char *face, int, int points, int style);

 private:
  void CreateFrom(const LOGFONTA &lf);

  int32_t m_attached = 0;
  int32_t m_owned = 0;
  HFONT m_hFont = nullptr;
};
