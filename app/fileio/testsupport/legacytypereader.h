// Reads a textInfo file as a plug-in that takes layers reads it: the legacy type-tool record, big-endian,
// from its bytes alone. Every fixed word is checked, so a file that differs in layout is refused
// rather than read out of step.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace legacytype {

struct Face {
  std::string name, family, style;
};

// The text is kept as UTF-16 code units, so a character outside the basic plane takes two places.
struct Record {
  std::vector<Face> faces;
  std::vector<uint16_t> sizes;  // the whole points of each style
  std::u16string text;
  uint16_t orientation = 0;
};

// Refers to the caller's vector without copying it, so the bytes must outlive the cursor. m_at
// never passes the end. A failed check can still have moved it, since Is16 takes its two bytes
// before it compares them, so Read gives up at the first false.
class Cursor {
 public:
  explicit Cursor(const std::vector<uint8_t> &bytes) : m_bytes(bytes) {}
  bool Take(size_t n, const uint8_t *&at) {
    // Compares with what is left instead of adding n to m_at, so a huge n cannot wrap round.
    if (m_bytes.size() - m_at < n) return false;
    at = m_bytes.data() + m_at;
    m_at += n;
    return true;
  }
  bool U16(uint16_t &v) {
    const uint8_t *p = nullptr;
    if (!Take(2, p)) return false;
    // The high byte comes first: 0x01 0x02 gives 0x0102, which is 258.
    v = uint16_t(p[0] << 8 | p[1]);
    return true;
  }
  bool U32(uint32_t &v) {
    const uint8_t *p = nullptr;
    if (!Take(4, p)) return false;
    v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return true;
  }
  bool Is16(uint16_t want) {
    uint16_t v = 0;
    return U16(v) && v == want;
  }
  bool Is32(uint32_t want) {
    uint32_t v = 0;
    return U32(v) && v == want;
  }
  bool Bytes(const std::vector<uint8_t> &want) {
    const uint8_t *p = nullptr;
    return Take(want.size(), p) && std::equal(want.begin(), want.end(), p);
  }
  // One length byte, then that many characters: 0 to 255 of them, with no terminator.
  bool Short(std::string &s) {
    const uint8_t *p = nullptr;
    if (!Take(1, p)) return false;
    const size_t n = *p;
    if (!Take(n, p)) return false;
    s.assign(reinterpret_cast<const char *>(p), n);
    return true;
  }
  bool AtEnd() const { return m_at == m_bytes.size(); }

 private:
  const std::vector<uint8_t> &m_bytes;
  size_t m_at = 0;
};

inline std::optional<Record> Read(const std::vector<uint8_t> &bytes) {
  Cursor in(bytes);
  Record r;
  // Version, the identity transform and the fixed placement (73.4375, 188.8125).
  if (!in.Is16(1) ||
      !in.Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,
                 0x40, 0x52, 0x5C, 0, 0, 0, 0, 0, 0x40, 0x67, 0x9A, 0, 0, 0, 0, 0}) ||
      !in.Is16(6))
    return std::nullopt;
  uint16_t faces = 0;
  if (!in.U16(faces)) return std::nullopt;
  // Faces carry their own numbers, counted from 1, and each must match its place.
  for (uint16_t k = 1; k <= faces; ++k) {
    Face f;
    if (!in.Is16(k) || !in.Is16(0) || !in.Is16(1) || !in.Short(f.name) || !in.Short(f.family) || !in.Short(f.style) ||
        !in.Is16(1) || !in.Is32(0))
      return std::nullopt;
    r.faces.push_back(f);
  }
  uint16_t sizes = 0;
  if (!in.U16(sizes) || !in.Is16(1) || !in.Is16(1)) return std::nullopt;
  for (uint16_t s = 0; s < sizes; ++s) {
    uint16_t size = 0;
    // Each style takes 26 bytes: the size, 18 zero bytes, then three fixed words.
    if (!in.U16(size) || !in.Bytes(std::vector<uint8_t>(18, 0)) || !in.Is16(0x0101) || !in.Is16(0) || !in.Is16(0))
      return std::nullopt;
    r.sizes.push_back(size);
  }
  uint32_t units = 0;
  // The operands run from left to right, so units is filled before the three later copies are
  // compared with it.
  if (!in.Is16(0xFFFF) || !in.U32(units) || !in.Is32(0) || !in.Is32(0) || !in.Is32(units) || !in.Is32(units) ||
      !in.Is16(1) || !in.Is32(units) || !in.U16(r.orientation))
    return std::nullopt;
  for (uint32_t i = 0; i < units; ++i) {
    uint16_t c = 0;
    // Each unit takes four bytes. A count larger than the data ends here, when the cursor runs
    // out.
    if (!in.Is16(1) || !in.U16(c)) return std::nullopt;
    r.text.push_back(char16_t(c));
  }
  // Bytes left over after the fixed tail also refuse the file.
  if (!in.Is16(1) || !in.Is16(1) || !in.Bytes({0x39, 0x09, 0xEF, 0xEF, 0x05, 0x05, 0, 0, 1, 0, 0, 0}) || !in.AtEnd())
    return std::nullopt;
  return r;
}

}  // namespace legacytype
