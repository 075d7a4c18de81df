// An item of the material browser as the page views see it while it is dragged: whether it is a
// material folder, and the kind of its main file. The material library gives items their contents.
#pragma once

#include <cstdint>

// Main-file kinds of a material folder.
enum : uint32_t {
  MATERIAL_KIND_LAYER = 4,
  MATERIAL_KIND_IMAGE = 8,
  MATERIAL_KIND_TONE = 64,
  MATERIAL_KIND_LAYER_SET = 4096,
  MATERIAL_KIND_PAGE = 0x4000,
};

struct MATERIALFOLDERINFO {
  uint32_t mainFileKind = 0;
  // The kind word of the layer a layer material holds.
  uint32_t layerKind = 0;
};

class CBrowseItem {
 public:
  CBrowseItem() = default;
  // A material folder with that information.
  explicit CBrowseItem(const MATERIALFOLDERINFO &info) : m_isMaterial(1), m_info(info) {}
  virtual ~CBrowseItem() = default;

  int IsMaterial() const { return m_isMaterial; }
  // Null for an item that is not a material folder.
  const MATERIALFOLDERINFO *GetMaterialInfo() const { return m_isMaterial ? &m_info : nullptr; }

 private:
  int m_isMaterial = 0;
  MATERIALFOLDERINFO m_info;
};
