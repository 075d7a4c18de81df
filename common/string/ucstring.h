// The program's text type: multibyte CP932 text in a block of the utility library, laid out
// [spare length byte][text][NUL] with no spare capacity.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

class UCWideString;

class UCString {
 public:
  UCString();
  UCString(const char *text);
  UCString(const UCString &src);
  virtual ~UCString();

  UCString &operator=(const char *text);
  UCString &operator=(const UCString &src);
  UCString &operator=(char c);

  // Bytes before the NUL, not characters; GetCount is the same operation.
  int GetLength() const;
  int GetCount() const { return GetLength(); }

  char *GetStr() const { return m_pStr + 1; }
  operator const char *() const { return m_pStr + 1; }
  operator char *() { return m_pStr + 1; }
  // Copies at most n - 1 bytes, never half a double-byte character, and always terminates.
  void GetStr(char *dst, int n) const;

  // 0 <= i <= length (the terminator); any other index throws 0x20010008.
  char &At(int i);
  const char &At(int i) const;
  char &operator[](int i) { return At(i); }
  const char &operator[](int i) const { return At(i); }

  int IsEmpty() const;
  void SetLength(int n);
  int IsDoubleByte(int i) const;
  void Empty();

  UCString &operator+=(const char *text);
  UCString &operator+=(const UCString &src);
  UCString &operator+=(char c);

  // Points into a scratch buffer that the next Mid on this string replaces.
  char *Mid(int start, int count) const;
  char *GetPascal();
  void GetPascal(char *dst) const;
  void SetPascal(char *src);

  // Searches try character starts only, so a match never begins or ends inside a double-byte
  // character. exact 0 ignores letter case.
  int Find(const char *s, int start = 0, int exact = 1) const;
  int ReverseFind(const char *s, int exact = 1) const;
  void Replace(char from, char to);
  int Replace(const char *find, const char *with);
  void MakeLower();
  void MakeUpper();

  int Compare(const char *s) const;
  int Compare(const UCString &s) const;
  int CompareNoCase(const char *s) const;
  int CompareNoCase(const UCString &s) const;
  bool operator==(const char *s) const { return Compare(s) == 0; }
  bool operator==(const UCString &s) const { return Compare(s) == 0; }
  bool operator!=(const char *s) const { return Compare(s) != 0; }
  bool operator!=(const UCString &s) const { return Compare(s) != 0; }
  bool operator<(const char *s) const { return Compare(s) < 0; }
  bool operator<=(const char *s) const { return Compare(s) <= 0; }
  bool operator>(const char *s) const { return Compare(s) > 0; }
  bool operator>=(const char *s) const { return Compare(s) >= 0; }

  int IsNumber() const;
  int32_t GetINT32() const;
  double GetDOUBLE() const;
  float GetFLOAT() const { return static_cast<float>(GetDOUBLE()); }

  // Numbers are printed and read with '.' whatever locale the process runs in.
  void SetNumber(int value, const char *format = "%d");
  void SetNumber(unsigned int value, const char *format = "%u");
  void SetNumber(float value, const char *format = "%g");
  void SetNumber(double value, const char *format = "%g");
  void AddNumber(int value, const char *format = "%d");
  void AddNumber(unsigned int value, const char *format = "%u");
  void AddNumber(float value, const char *format = "%g");
  void AddNumber(double value, const char *format = "%g");
  void Format(const char *format, ...) __attribute__((format(printf, 2, 3)));
  void ByteToString(int64_t bytes);

  // param 0xFFFF: text id of the process-wide string table; otherwise the module's string resource.
  void LoadStringA(unsigned id, unsigned param = 0xFFFF, HINSTANCE instance = nullptr);

  int ConvertAnsiToWide(UCWideString &out) const;
  int ConvertFileName();

 private:
  void AllocStr(int n);
  void Assign(const char *text, int n);
  void Append(const char *text, int n);

  char *m_pStr;     // the block: spare byte, text, NUL
  int m_nBlock;     // bytes in m_pStr
  mutable char *m_pMid;  // scratch for Mid, or null
};

UCString operator+(const UCString &a, const UCString &b);
UCString operator+(const UCString &a, const char *b);
UCString operator+(const char *a, const UCString &b);
UCString operator+(const UCString &a, char b);
UCString operator+(char a, const UCString &b);

// The bytes of s before a, followed by those from b to the end.
UCString Remove(const UCString &s, int a, int b);
