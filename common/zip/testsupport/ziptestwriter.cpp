#include "common/zip/testsupport/ziptestwriter.h"

namespace {

void put16(std::vector<unsigned char> &out, uint32_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char> &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void putText(std::vector<unsigned char> &out, const std::string &s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

uint32_t zipTestCrc32(const std::string &data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<unsigned char> zipTestArchive(const std::vector<ZipTestEntry> &entries) {
  std::vector<unsigned char> out, central;
  for (const ZipTestEntry &e : entries) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = zipTestCrc32(e.data) ^ (e.badCrc ? 1u : 0u);
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    const uint32_t dosTime = 0x6000, dosDate = 0x5921;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, 0);
    put16(out, dosTime);
    put16(out, dosDate);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, 0);
    putText(out, e.name);
    putText(out, e.data);

    put32(central, 0x02014b50);
    put16(central, 20);
    put16(central, 20);
    put16(central, e.flags);
    put16(central, 0);
    put16(central, dosTime);
    put16(central, dosDate);
    put32(central, crc);
    put32(central, size);
    put32(central, size);
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    putText(central, e.name);
  }
  const uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}
