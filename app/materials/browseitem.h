// An item of the material browser as the page views see it while it is dragged: whether it is a
// material folder, and the kind of its main file. The material library gives items their contents.
#pragma once

#include <cstdint>

#include "common/path/ucfilepath.h"
#include "core/tones/qvtone.h"

class CPageView;
class QVLayer;
class UCPoint;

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

  // Puts the material onto the page at the point; the material library places it, nothing until then.
  int PasteToPage(CPageView * /*view*/, QVLayer * /*target*/, int /*notShifted*/, const UCPoint & /*point*/) const {
    return 0;
  }
};

// Item kinds of the browser that the page takes.
enum : int32_t { BROWSEITEM_TONE = 3, BROWSEITEM_IMAGE_FILE = 7 };

class CBrowseItem {
 public:
  CBrowseItem() = default;
  // A material folder with that information.
  explicit CBrowseItem(const MATERIALFOLDERINFO &info) : m_isMaterial(1), m_info(info) {}
  // A tone or an image file at the path.
  CBrowseItem(int32_t kind, const UCFilePath &path) : m_kind(kind), m_path(path) {}
  virtual ~CBrowseItem() = default;

  int IsTone() const { return m_kind == BROWSEITEM_TONE; }
  int IsImageFile() const { return m_kind == BROWSEITEM_IMAGE_FILE; }
  const UCFilePath &GetFilePath() const { return m_path; }
  // A tone item's tone as the material library read it from the item's file.
  const QVTone &GetTone() const { return m_tone; }
  void SetTone(const QVTone &tone) { m_tone = tone; }

  int IsMaterial() const { return m_isMaterial; }
  // Null for an item that is not a material folder.
  const MATERIALFOLDERINFO *GetMaterialInfo() const { return m_isMaterial ? &m_info : nullptr; }

 private:
  int m_isMaterial = 0;
  MATERIALFOLDERINFO m_info;
  int32_t m_kind = 0;
  UCFilePath m_path;
  QVTone m_tone;
};
