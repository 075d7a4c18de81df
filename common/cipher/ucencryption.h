// Enciphers and deciphers whole files with a 64-bit block cipher of 128 rounds (128-bit key, each block
// on its own). The key is a text of up to 32 hexadecimal digits handed in by the caller. The key that
// the "with key" forms store in front of the data only obscures it: nothing secret may rely on it.
#pragma once

#include <cstdint>

class UCFile;
class UCFilePath;
class UCString;

class UCEncryption {
 public:
  static constexpr int kRounds = 128;
  static constexpr int kChunk = 51200;
  static constexpr int kMaxStoredKey = 29;

  UCEncryption();
  virtual ~UCEncryption();

  // Each returns 1; file errors raise.
  int Encrypt(const char *key, UCFilePath &output, UCFilePath &input);
  int Decrypt(const char *key, UCFilePath &output, UCFilePath &input);
  // 0 when the padded data does not fit in size bytes (nothing is copied then).
  int Decrypt(const char *key, char *buffer, int size, UCFilePath &input);
  // 0 when the key text is empty or longer than a reader accepts.
  int EncryptWithKey(const char *key, UCFilePath &output, UCFilePath &input);
  // 0 when the stored key length is outside 1 to 29, or the data does not fit.
  int DecryptWithKey(UCFilePath &output, UCFilePath &input);
  int DecryptWithKey(char *buffer, int size, UCFilePath &input);

  // A fresh key text of 8 hexadecimal digits from the system's random source.
  static void MakeEncKey(UCString &out);

 protected:
  void KeySet(const char *key);
  void MakeKey(int encipher);
  void Feal(unsigned char *in, unsigned char *out);
  // Transforms the input from start to its end, into output or into buffer; 0 when it does not fit.
  int Ecb(UCFile &input, int64_t start, UCFile *output, char *buffer, int size);
  static int HexCode(char c);

 private:
  // Transforms input from start into output through a temporary file, behind the stored key if given.
  int ToFile(const char *key, int encipher, UCFile &input, int64_t start, UCFilePath &output, const char *storedKey);
  // Reads the stored key of a key file; 0 when its length is not one a writer makes.
  static int ReadStoredKey(UCFile &input, char key[kMaxStoredKey + 1]);
};
