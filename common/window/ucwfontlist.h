// The catalogue of the installed font families: one entry per face name, sorted by name, with the face's
// description for horizontal text and, where the system has its "@" family, for vertical text. Text
// layers and font controls pick fonts from it by name and create drawing fonts at a size in points.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCWFontList {
 public:
  struct _FONT_INFO {
    char faceName[260];
    LOGFONTA horizontal;
    LOGFONTA vertical;  // zero when there is none
    int32_t hasVertical;
  };
  static_assert(sizeof(_FONT_INFO) == 384, "the record's layout");

  enum : unsigned { kSkipFarEastSets = 1, kWithVertical = 2 };

  UCWFontList();
  virtual ~UCWFontList();

  // False, with an empty catalogue, when the system's enumeration fails.
  bool Enumerate(unsigned flags);
  // The first entry whose name begins with face; else that of the default UI face; else 0, which is no
  // entry when the catalogue is empty.
  int FindFont(const char *face) const;
  static void GetDefaultUIFaceName(UCString &out);
  // A font the caller owns; none when the catalogue is empty.
  HFONT CreateFont(const char *face, double points, int bold, int italic, int underline, int strikeOut,
                   int vertical, double dpi) const;
  // 1 when some entry's face name begins with the name (an empty name: when there is any entry).
  int HasFont(const char *face) const { return FindPrefix(face ? face : "") >= 0 ? 1 : 0; }
  // Decided on the first call of the process.
  bool HasProductFonts() const;
  bool HasExpFont() const;
  bool HasDefaultTextFont() const;
  // The face HasDefaultTextFont looks for.
  static const char *DefaultTextFace();
  static int GetStandardSize(int index);

  int GetSize() const { return fonts.GetSize(); }
  const _FONT_INFO &GetAt(int index) const { return fonts.GetAtDirect(index); }

 private:
  bool HasFacePrefix(const char *prefix) const;
  int FindPrefix(const char *prefix) const;
  static int AddHorizontal(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM self);
  static int AddVertical(const LOGFONTA *lf, const TEXTMETRICA *, DWORD, LPARAM self);

  unsigned m_flags = 0;
  UCTArray<_FONT_INFO, 256> fonts;
};
