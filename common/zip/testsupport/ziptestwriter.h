// Builds small zip archives byte by byte (entries stored uncompressed), so that tests can make names
// and damage that no ordinary zip tool would write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipTestEntry {
  std::string name;
  std::string data;
  uint16_t flags = 0;
  bool badCrc = false;
};

std::vector<unsigned char> zipTestArchive(const std::vector<ZipTestEntry> &entries);
uint32_t zipTestCrc32(const std::string &data);
