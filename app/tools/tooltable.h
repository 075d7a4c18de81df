// The fixed table of tool kinds: 52 descriptors in palette-independent order, then ten named slots that
// carry no settings. Built once before any tool exists; the descriptors live for the whole run.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

constexpr uint32_t ToolFourCC(const char (&c)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(c[2])) << 8 | static_cast<unsigned char>(c[3]);
}

// The hidden Ctrl+Alt brush-size tool's kind.
inline constexpr uint32_t kSpecialToolKind = 0x53504543u;

struct TOOLKINDINFO {
  // NUL-terminated, cut at 31 bytes; a null name clears all 32.
  static void copyName(char (&out)[32], const char *name) {
    std::memset(out, 0, sizeof out);
    if (name) std::memcpy(out, name, std::min<size_t>(std::strlen(name), sizeof out - 1));
  }

  uint16_t version = 0;  // major.minor.patch in bits 8-15, 4-7, 0-3
  uint32_t group = 0;
  uint32_t id = 0;
  char kindName[32] = {};
  char folderName[32] = {};  // empty: no settings and no presets

  void Set(uint16_t v, uint32_t g, uint32_t toolId, const char *kind, const char *folder) {
    version = v;
    group = g;
    id = toolId;
    copyName(kindName, kind);
    copyName(folderName, folder);
  }
};

inline constexpr int TOOL_TABLE_COUNT = 52;
inline constexpr int TOOL_SLOT_COUNT = 10;

// The 52 descriptors of the table, in order.
const TOOLKINDINFO *GetToolTable();
// The named slots: none, transform, special, brushTracking, brushTrackingSample, createGuide and the four
// colour slots.
const TOOLKINDINFO *GetToolSlots();
// The descriptor of a table entry or slot, or null.
const TOOLKINDINFO *FindToolKindInfo(uint32_t id);
// The slot "none" of the plain parameter block.
const TOOLKINDINFO &GetNoneToolKindInfo();
