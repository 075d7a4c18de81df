#include "common/cipher/ucencryption.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/base/ucexception.h"
#include "common/cipher/fealnx_p.h"
#include "common/file/ucfile.h"
#include "common/fileop/ucfileop.h"
#include "common/memory/uchandle.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// The key and its schedule are shared by the whole process, so one operation runs at a time.
struct CipherState {
  std::recursive_mutex lock;
  uint8_t key[16] = {};
  uint16_t subkeys[UCEncryption::kRounds + 8] = {};
  UCFealSchedule schedule;
};

CipherState &state() {
  static CipherState s;
  return s;
}

int64_t paddedLength(int64_t n) { return (n + 7) & ~static_cast<int64_t>(7); }

}  // namespace

UCEncryption::UCEncryption() = default;
UCEncryption::~UCEncryption() = default;

int UCEncryption::HexCode(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return static_cast<unsigned char>(c) & 0x0F;
}

void UCEncryption::KeySet(const char *key) {
  int digits[32] = {};
  for (int i = 0; i < 32 && key && key[i]; ++i) digits[i] = HexCode(key[i]);
  for (int i = 0; i < 16; ++i) state().key[i] = static_cast<uint8_t>((digits[2 * i] << 4) | digits[2 * i + 1]);
}

void UCEncryption::MakeKey(int encipher) {
  CipherState &s = state();
  ucFealExpandKey(s.key, kRounds, s.subkeys);
  ucFealPrepare(s.subkeys, kRounds, encipher, s.schedule);
}

void UCEncryption::Feal(unsigned char *in, unsigned char *out) { ucFealBlock(state().schedule, in, out); }

int UCEncryption::Ecb(UCFile &input, int64_t start, UCFile *output, char *buffer, int size) {
  const int64_t length = input.GetLength();
  const int64_t total = start < length ? paddedLength(length - start) : 0;
  // The exact padded size fits; anything less would lose blocks, so nothing is copied.
  if (!output && (size < 0 || total > size)) return 0;
  UCTHandle<unsigned char> block;
  block.Alloc(kChunk);
  unsigned char *chunk = block.GetData();
  int64_t position = start;
  int64_t copied = 0;
  input.Seek(position, 0);
  while (position < length) {
    std::memset(chunk, 0, kChunk);
    DWORD done = 0;
    input.Read(chunk, kChunk, &done);
    if (done == 0) break;
    const int count = static_cast<int>(paddedLength(static_cast<int64_t>(done)));
    for (int i = 0; i < count; i += 8) Feal(chunk + i, chunk + i);
    if (output) {
      output->Write(chunk, static_cast<DWORD>(count));
    } else {
      // The file grew since its length was taken: keep to the buffer.
      if (copied + count > size) return 0;
      std::memcpy(buffer + copied, chunk, static_cast<size_t>(count));
      copied += count;
    }
    position += static_cast<int64_t>(done);
  }
  return 1;
}

namespace {

void OpenInput(UCFile &file, const UCFilePath &path) {
  file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
}

}  // namespace

int UCEncryption::ToFile(const char *key, int encipher, UCFile &input, int64_t start, UCFilePath &output,
                         const char *storedKey) {
  // The output may be the input itself: it replaces the old file only once it is complete.
  UCSafeOutput safe(output, "uce");
  UCFile out;
  out.Create(safe.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  if (storedKey) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(storedKey));
    const unsigned char length[4] = {static_cast<unsigned char>(n & 0xFF), static_cast<unsigned char>((n >> 8) & 0xFF),
                                     static_cast<unsigned char>((n >> 16) & 0xFF),
                                     static_cast<unsigned char>((n >> 24) & 0xFF)};
    out.Write(length, 4);
    out.Write(storedKey, n);
  }
  KeySet(key);
  MakeKey(encipher);
  Ecb(input, start, &out, nullptr, 0);
  out.Close();
  input.Close();
  safe.Commit();
  return 1;
}

int UCEncryption::Encrypt(const char *key, UCFilePath &output, UCFilePath &input) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  return ToFile(key, 1, in, 0, output, nullptr);
}

int UCEncryption::Decrypt(const char *key, UCFilePath &output, UCFilePath &input) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  return ToFile(key, 0, in, 0, output, nullptr);
}

int UCEncryption::Decrypt(const char *key, char *buffer, int size, UCFilePath &input) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  KeySet(key);
  MakeKey(0);
  return Ecb(in, 0, nullptr, buffer, size);
}

int UCEncryption::EncryptWithKey(const char *key, UCFilePath &output, UCFilePath &input) {
  const size_t k = key ? std::strlen(key) : 0;
  if (k < 1 || k > static_cast<size_t>(kMaxStoredKey)) return 0;
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  return ToFile(key, 1, in, 0, output, key);
}

int UCEncryption::ReadStoredKey(UCFile &input, char key[kMaxStoredKey + 1]) {
  unsigned char length[4] = {};
  DWORD done = 0;
  input.Read(length, 4, &done);
  if (done != 4) return 0;
  const uint32_t k = static_cast<uint32_t>(length[0]) | (static_cast<uint32_t>(length[1]) << 8) |
                     (static_cast<uint32_t>(length[2]) << 16) | (static_cast<uint32_t>(length[3]) << 24);
  if (k < 1 || k > static_cast<uint32_t>(kMaxStoredKey)) return 0;
  std::memset(key, 0, kMaxStoredKey + 1);
  input.Read(key, k, &done);
  if (done != k) return 0;
  return static_cast<int>(k);
}

int UCEncryption::DecryptWithKey(UCFilePath &output, UCFilePath &input) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  char key[kMaxStoredKey + 1];
  const int k = ReadStoredKey(in, key);
  if (!k) return 0;
  return ToFile(key, 0, in, 4 + k, output, nullptr);
}

int UCEncryption::DecryptWithKey(char *buffer, int size, UCFilePath &input) {
  std::lock_guard<std::recursive_mutex> hold(state().lock);
  UCFile in;
  OpenInput(in, input);
  char key[kMaxStoredKey + 1];
  const int k = ReadStoredKey(in, key);
  if (!k) return 0;
  KeySet(key);
  MakeKey(0);
  return Ecb(in, 4 + k, nullptr, buffer, size);
}

void UCEncryption::MakeEncKey(UCString &out) {
  uint32_t value = 0;
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = getrandom(reinterpret_cast<char *>(&value) + got, sizeof value - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      ucThrowError(static_cast<int>(ulSetLastErrorFromErrno()));
    }
    got += static_cast<size_t>(n);
  }
  out.Format("%08x", value);
}
