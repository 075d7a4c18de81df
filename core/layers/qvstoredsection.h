// The class section of a kind whose own class is not part of the library yet, kept as it was read so
// that saving the layer again loses none of its data.
#pragma once

#include <cstdint>
#include <vector>

class UCArchive;

// The rest of the open section, read in steps so that a length beyond the data raises 0x20010008
// before it is allocated whole.
void qvReadSectionRest(UCArchive &ar, std::vector<uint8_t> &out);

class QVStoredSection {
 public:
  void Read(UCArchive &ar);
  // Writes the kept bytes back; a section read in the other byte order cannot be written, since its
  // fields are unknown here (error 50), and a layer never read writes an empty section.
  void Write(UCArchive &ar) const;
  const std::vector<uint8_t> &GetBytes() const { return m_bytes; }
  uint32_t GetEndian() const { return m_endian; }
  void Clear() { m_bytes.clear(); }

 private:
  std::vector<uint8_t> m_bytes;
  uint32_t m_endian = 0;
};
