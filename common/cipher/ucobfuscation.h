// Scrambles bytes by permuting their eight bits through one of a fixed set of numbered tables. Only the
// first 5120 bytes of a buffer are scrambled; the header form keeps the table number in bytes 6 and 7.
#pragma once

#include <memory>

class UCFilePath;

class UCObfuscation {
public:
  static constexpr int kProjectTableFirst = 0x100000;
  static constexpr int kProjectTableLast = 0x100001;
  static constexpr int kScrambledLimit = 5120;
  static constexpr int kHeaderSize = 8;
  static constexpr unsigned char kHeaderMarker = 255;

  UCObfuscation();
  UCObfuscation(const UCObfuscation &other);
  UCObfuscation &operator=(const UCObfuscation &other);
  virtual ~UCObfuscation();

  void SetObfuscationTableNo(int n);
  void SetObfuscationProjectTableNo(int n);
  int GetObfuscationTableNo() const { return m_nTableNo; }
  static int CheckObfuscationTableNo(unsigned char n);
  int GetObfuscationTableSize() const;

  static void EncodeObfuscationDataByte(const unsigned char *in, unsigned char *out, const unsigned char *table);
  static void DecodeObfuscationDataByte(const unsigned char *in, unsigned char *out, const unsigned char *table);
  unsigned char DecodeObfuscationDataByte(unsigned char b) const;

  // src and dst may be the same area. Each returns 1 when bytes were scrambled, 0 when they were only
  // copied (or, for a negative count, left alone).
  int EncodeObfuscationMemory(const void *src, void *dst, int n, int header);
  int DecodeObfuscationMemory(const void *src, void *dst, int n, int header);
  int EncodeProjectObfuscationMemory(const void *src, void *dst, int n);
  int DecodeProjectObfuscationMemory(const void *src, void *dst, int n);
  int DecodeObfuscationFaceBinMemory(const unsigned char *src, unsigned char *dst, int n);

  // Rewrite a whole file in place through a temporary file and a rename; 0 when the file is missing or
  // the selected table scrambles nothing.
  int EncodeObfuscationFile(UCFilePath path);
  int DecodeObfuscationFile(UCFilePath path);

private:
  void SelectTable(int n, const unsigned char *table);
  int TransformFile(const UCFilePath &path, int encode);

  int m_nTableNo = 0;
  std::unique_ptr<unsigned char[]> m_pTable;
};
