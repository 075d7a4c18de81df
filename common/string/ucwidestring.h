// UTF-16 text in char16_t units, for wide interfaces (text layers, font names) and for UTF-8 output.
// An empty string holds no block.
#pragma once

#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"

class UCWideString {
 public:
  UCWideString();
  UCWideString(const char16_t *text);
  UCWideString(const UCWideString &src);
  UCWideString(const char *text);
  UCWideString(const UCString &text);
  virtual ~UCWideString();

  // A null pointer leaves the text unchanged.
  UCWideString &operator=(const char16_t *text);
  UCWideString &operator=(const UCWideString &src);
  UCWideString &operator=(char16_t c);
  UCWideString &operator=(const char *text);
  UCWideString &operator=(const UCString &text);
  UCWideString &operator=(char c);

  UCWideString &operator+=(const char16_t *text);
  UCWideString &operator+=(const UCWideString &src);
  UCWideString &operator+=(char16_t c);
  UCWideString &operator+=(const char *text);
  UCWideString &operator+=(const UCString &text);
  UCWideString &operator+=(char c);

  UCWideString operator+(const char16_t *text) const;
  UCWideString operator+(const UCWideString &src) const;

  // Code units, not characters.
  int GetLength() const { return m_nLength; }
  int IsEmpty() const { return m_nLength == 0; }
  const char16_t *GetStr() const;
  operator const char16_t *() const { return GetStr(); }

  // 0 outside the text.
  char16_t GetAt(int i) const;
  void SetAt(char16_t c, int i);
  // 0 <= i <= length (the terminator); any other index throws 0x20010008.
  char16_t &At(int i);
  char16_t &operator[](int i) { return At(i); }

  // Compare answers -1, 0 or 1 by code unit; a null pointer counts as the empty text.
  int Compare(const char16_t *s) const;
  int Compare(const UCWideString &s) const;
  int CompareNoCase(const char16_t *s) const;
  int CompareNoCase(const UCWideString &s) const;
  bool operator==(const char16_t *s) const { return Compare(s) == 0; }
  bool operator==(const UCWideString &s) const { return Compare(s) == 0; }
  bool operator!=(const char16_t *s) const { return Compare(s) != 0; }
  bool operator!=(const UCWideString &s) const { return Compare(s) != 0; }
  bool operator<(const char16_t *s) const { return Compare(s) < 0; }
  bool operator<=(const char16_t *s) const { return Compare(s) <= 0; }
  bool operator>(const char16_t *s) const { return Compare(s) > 0; }
  bool operator>=(const char16_t *s) const { return Compare(s) >= 0; }

  int Find(const char16_t *s, int start = 0, int exact = 1) const;
  int ReverseFind(const char16_t *s, int exact = 1) const;
  void MakeLower();
  void MakeUpper();
  void Replace(char16_t from, char16_t to);
  UCWideString Mid(int start, int count) const;
  UCWideString Mid(int start) const;
  void Empty();

  // %s and %c take wide arguments (char16_t), %hs and %hc multibyte ones.
  void Format(const char16_t *format, ...);
  void LoadStringA(unsigned id, unsigned param = 0xFFFF, HINSTANCE instance = nullptr);

  void SwapEndian();
  // 1 when every character had a CP932 form; 0 when one was replaced (out still holds the text).
  int ConvertWideToAnsi(UCString &out) const;
  // Appends to out; surrogate halves are written one by one as three-byte sequences.
  void ConvertToUTF8(UCString &out) const;
  int ConvertExpToStd() { return 0; }

  // The number of units written with the terminator, or 0 when src does not fit in units.
  static int ConvertAnsiToWide(char16_t *dst, const char *src, int units);
  // 1 only when the text fits in bytes and no character needed the default '?'.
  static int ConvertWideToAnsi(char *dst, const char16_t *src, int bytes);
  static void SwapWideCharEndian(char16_t *text);

 private:
  void AllocStr(int n);
  void Assign(const char16_t *text, int n);
  void Append(const char16_t *text, int n);
  void AssignAnsi(const char *text, int n, bool append);

  char16_t *m_pStr;  // n + 1 units, or null when empty
  int m_nLength;
};
