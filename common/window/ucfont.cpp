/*
 * Describes, makes and releases fonts. GetLogFont turns points and style bits into a description,
 * CreateDialogUIFont rescales it for dialogs, and CreateFrom makes the font and marks it owned.
 * Cleanup deletes a font only when it is owned.
 */
#include "common/window/ucfont.h"

#include <cstdint>
#include <cstring>

#include "common/base/ucexception.h"
#include "common/dialog/uchidpihelper.h"
#include "common/dialog/ucwdialog.h"

namespace {

// The system's multiply-divide: rounded to the nearest, halves away from zero.
int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is taken in 64 bits so that it cannot overflow before the division.
  int64_t p = static_cast<int64_t>(a) * b;
  // Half the divisor turns truncation into rounding: 11 points at 96 DPI give 1056, and (1056 +
  // 36) / 72 is 15, not 14.
  int64_t half = (c < 0 ? -c : c) / 2;
  int64_t q = (p >= 0) == (c > 0) ? (p + ((p >= 0) ? half : -half)) / c : (p - ((p >= 0) ? half : -half)) / c;
  return static_cast<int>(q);
}

}  // namespace

UCFont UCFont::operator=(const UCFont &other) {
  Attach(other.m_hFont, 0);
  return *this;
}

HFONT UCFont::operator=(const HFONT &font) {
  Attach(font, 0);
  return font;
}

void UCFont::Cleanup() {
  if (m_owned) Destroy();
  if (m_attached) Detach();
}

void UCFont::Destroy() {
  if (m_hFont) DeleteObject(m_hFont);
  m_owned = 0;
  m_hFont = nullptr;
}

void UCFont::Detach() {
  m_attached = 0;
  m_hFont = nullptr;
}

void UCFont::Attach(HFONT font, int own) {
  // This runs before the null test, so attaching null still deletes an owned font.
  Cleanup();
  // Only Detach touches the attached mark, so a font held without owning it survives a null attach.
  if (!font) return;
  m_hFont = font;
  m_owned = own ? 1 : 0;
}

void UCFont::GetLogFont(LOGFONTA &lf, HDC dc, const char *face, int points, int style) {
  HDC screen = dc ? nullptr : GetDC(nullptr);
  HDC measure = dc ? dc : screen;
  std::memset(&lf, 0, sizeof lf);
  // A negative height asks for the character height without internal leading; 12 points at 96 DPI
  // give -16.
  lf.lfHeight = -mulDiv(points, GetDeviceCaps(measure, LOGPIXELSY), 72);
  lf.lfWeight = (style & UCFONT_BOLD) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & UCFONT_ITALIC) ? 1 : 0;
  lf.lfUnderline = (style & UCFONT_UNDERLINE) ? 1 : 0;
  lf.lfStrikeOut = (style & UCFONT_STRIKEOUT) ? 1 : 0;
  // The character set is taken from the font now selected in the context.
  TEXTMETRICA tm{};
  GetTextMetricsA(measure, &tm);
  lf.lfCharSet = tm.tmCharSet == GB2312_CHARSET ? static_cast<BYTE>(ANSI_CHARSET) : tm.tmCharSet;
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = DRAFT_QUALITY;
  lf.lfPitchAndFamily = 0x32;
  // The structure was zeroed, so a name cut at 31 characters still ends in a null.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  // A context passed in stays with the caller.
  if (screen) ReleaseDC(nullptr, screen);
}

void UCFont::Create(HDC dc, const char *face, int, int points, int style) {
  Cleanup();
  LOGFONTA lf;
  GetLogFont(lf, dc, face, points, style);
  CreateFrom(lf);
}

void UCFont::CreateDialogUIFont(HDC dc, const char *face, int, int points, int style) {
  Cleanup();
  LOGFONTA lf;
  GetLogFont(lf, dc, face, points, style);
  CHiDpiHelper *dpi = ucwGetHiDpiHelper();
  lf.lfHeight = dpi->ConvDialogFontLogSizeY(static_cast<short>(lf.lfHeight));
  lf.lfWidth = dpi->ConvDialogFontLogSizeX(static_cast<short>(lf.lfWidth));
  CreateFrom(lf);
}

void UCFont::CreateFrom(const LOGFONTA &lf) {
  HFONT f = CreateFontIndirectA(&lf);
  if (!f) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, 0xFFFFFFFFu);
  m_hFont = f;
  m_owned = 1;
}
