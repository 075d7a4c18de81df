// A small writer of Photoshop documents for tests: what the reader must take, and what it must refuse,
// built byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace psdtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
inline void Put32(Bytes &b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}
inline void PutBytes(Bytes &b, const Bytes &more) { b.insert(b.end(), more.begin(), more.end()); }
inline void PutText(Bytes &b, const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }

// A channel's data as stored: the compression word and what follows it.
inline Bytes RawChannel(const Bytes &pixels) {
  Bytes b;
  Put16(b, 0);
  PutBytes(b, pixels);
  return b;
}

inline Bytes PackedChannel(const std::vector<Bytes> &packedRows) {
  Bytes b;
  Put16(b, 1);
  for (const Bytes &row : packedRows) Put16(b, uint32_t(row.size()));
  for (const Bytes &row : packedRows) PutBytes(b, row);
  return b;
}

// PackBits as literal runs only, one row at a time.
inline Bytes PackLiteral(const Bytes &row) {
  Bytes b;
  for (size_t i = 0; i < row.size(); i += 128) {
    size_t n = std::min<size_t>(128, row.size() - i);
    b.push_back(uint8_t(n - 1));
    b.insert(b.end(), row.begin() + long(i), row.begin() + long(i + n));
  }
  return b;
}

inline Bytes Block(const std::string &key, const Bytes &payload) {
  Bytes b;
  PutText(b, "8BIM");
  PutText(b, key);
  Put32(b, uint32_t(payload.size()));
  PutBytes(b, payload);
  return b;
}

inline Bytes SectionBlock(uint32_t type) {
  Bytes b;
  PutText(b, "8BIM");
  PutText(b, "lsct");
  Put32(b, 4);
  Put32(b, type);
  return b;
}

inline Bytes UnicodeName(const std::u16string &name) {
  Bytes p;
  Put32(p, uint32_t(name.size()));
  for (char16_t c : name) Put16(p, c);
  return Block("luni", p);
}

struct Layer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<std::pair<int16_t, Bytes>> channels;
  std::string name;
  Bytes extra;  // additional layer information blocks
  bool mask = false;
  int32_t maskRect[4] = {0, 0, 0, 0};  // top, left, bottom, right
  uint8_t flags = 0;
};

struct Document {
  int16_t channels = 3;
  int32_t rows = 4, columns = 4;
  int16_t depth = 8;
  int16_t mode = 3;
  bool resolution = true;
  int32_t ppi = 72;
  uint32_t resolutionField = 0;  // written as it stands (16.16 per inch) instead of ppi when not 0
  std::vector<Layer> layers;
  int layerCount = 0x7FFFFFFF;  // the count written; the layers' own number unless set
  bool layerSection = true;
  Bytes merged;  // compression word and data
};

inline Bytes Write(const Document &d) {
  Bytes b;
  PutText(b, "8BPS");
  Put16(b, 1);
  b.insert(b.end(), 6, 0);
  Put16(b, uint32_t(d.channels));
  Put32(b, uint32_t(d.rows));
  Put32(b, uint32_t(d.columns));
  Put16(b, uint32_t(d.depth));
  Put16(b, uint32_t(d.mode));
  Put32(b, 0);  // colour mode data

  Bytes resources;
  PutText(resources, "8BIM");
  Put16(resources, 1000);
  Put16(resources, 0);  // empty name, padded
  Put32(resources, 3);
  resources.insert(resources.end(), {1, 2, 3, 0});  // odd size, padded
  if (d.resolution) {
    PutText(resources, "8BIM");
    Put16(resources, 1005);
    Put16(resources, 0);
    Put32(resources, 16);
    const uint32_t field = d.resolutionField ? d.resolutionField : uint32_t(d.ppi) << 16;
    Put32(resources, field);
    Put16(resources, 1);
    Put16(resources, 1);
    Put32(resources, field);
    Put16(resources, 1);
    Put16(resources, 1);
  }
  Put32(b, uint32_t(resources.size()));
  PutBytes(b, resources);

  Bytes info;
  if (!d.layers.empty() || d.layerCount != 0x7FFFFFFF) {
    Put16(info, uint32_t(d.layerCount != 0x7FFFFFFF ? d.layerCount : int(d.layers.size())));
    for (const Layer &l : d.layers) {
      for (int32_t v : {l.top, l.left, l.bottom, l.right}) Put32(info, uint32_t(v));
      Put16(info, uint32_t(l.channels.size()));
      for (auto &[id, data] : l.channels) {
        Put16(info, uint16_t(id));
        Put32(info, uint32_t(data.size()));
      }
      PutText(info, "8BIMnorm");
      info.insert(info.end(), {255, 0, l.flags, 0});
      Bytes extra;
      if (l.mask) {
        Put32(extra, 20);
        for (int32_t v : l.maskRect) Put32(extra, uint32_t(v));
        Put32(extra, 0);
      } else {
        Put32(extra, 0);
      }
      Put32(extra, 0);  // blending ranges
      extra.push_back(uint8_t(l.name.size()));
      PutText(extra, l.name);
      extra.insert(extra.end(), (4 - (1 + l.name.size()) % 4) % 4, 0);
      PutBytes(extra, l.extra);
      Put32(info, uint32_t(extra.size()));
      PutBytes(info, extra);
    }
    for (const Layer &l : d.layers)
      for (auto &[id, data] : l.channels) PutBytes(info, data);
    if (info.size() % 2) info.push_back(0);
  }
  Bytes section;
  if (d.layerSection) {
    Put32(section, uint32_t(info.size()));
    PutBytes(section, info);
    Put32(section, 0);  // global mask information
  }
  Put32(b, uint32_t(section.size()));
  PutBytes(b, section);
  PutBytes(b, d.merged);
  return b;
}

}  // namespace psdtest
