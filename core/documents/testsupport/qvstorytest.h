// Fixtures of the story tests: an older vector layer (kind 0x201) that records what is asked of its
// data, a text layer whose attribute and text survive its layer file, small page geometries, and the
// folder tree of a story as sorted lines.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/archive/ucarchive.h"
#include "core/documents/qvlegacyvector.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextlayer.h"

class QVRecordingVectorLayer : public QVLayer, public QVLegacyVectorData {
 public:
  struct Call {
    std::string what;
    UCRect rect;
    int32_t packet = -1;
  };
  void MoveDB(const UCPoint &p) override { calls.push_back({"MoveDB", UCRect(p.x, p.y, p.x, p.y)}); }
  void DelPacket(const UCRect &r) override { calls.push_back({"DelPacket", r}); }
  void InflateRectPacket(int32_t packet, UCRect &r) override { calls.push_back({"InflateRectPacket", r, packet}); }

  std::vector<Call> calls;
};

// Keeps its attribute, text and extent in its class section.
class QVStoredTextLayer : public QVTextLayer {
 public:
  void ReadSelf(UCArchive &ar) override {
    ar.BeginSection();
    uint32_t attribute = 0, category = 0;
    UCString text;
    int32_t l = 0, t = 0, r = 0, b = 0;
    ar >> attribute >> category >> text >> l >> t >> r >> b;
    ar.EndSection();
    SetTextAttribute(attribute);
    SetLayerCategory(category);
    SetString(text.GetStr());
    SetExtentRect(RECT{l, t, r, b});
  }
  // A set extent stands in for the one the text's bitmap gives.
  void SetExtentRect(const RECT &r) { m_extent = r; }
  void GetExtentRect(RECT &out) override {
    if (m_extent.right > m_extent.left || m_extent.bottom > m_extent.top)
      out = m_extent;
    else
      QVTextLayer::GetExtentRect(out);
  }
  QVLayer *CopyLayer(int full, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override {
    QVLayer *copy = QVTextLayer::CopyLayer(full, page, whiteMode, addCopySuffix);
    if (auto *stored = dynamic_cast<QVStoredTextLayer *>(copy)) stored->m_extent = m_extent;
    return copy;
  }
  void WriteSelf(UCArchive &ar) override {
    RECT e;
    GetExtentRect(e);
    ar.BeginSection();
    ar << GetTextAttribute() << GetLayerCategory() << GetString() << int32_t(e.left) << int32_t(e.top)
       << int32_t(e.right) << int32_t(e.bottom);
    ar.EndSection();
  }

 private:
  RECT m_extent{0, 0, 0, 0};
};

// A ruler that keeps its category (a ruler under a raster layer takes the raster's) and the number of
// its objects in its file.
class QVStoredRulerLayer : public QVRulerLayer {
 public:
  uint32_t GetLayerCategory() const override { return m_category ? m_category : QVRulerLayer::GetLayerCategory(); }
  void SetLayerCategory(uint32_t category) override { m_category = category; }
  void ReadSelf(UCArchive &ar) override {
    ar.BeginSection();
    int32_t count = 0;
    ar >> count;
    ar.EndSection();
    for (int32_t i = 0; i < count && i < 64; ++i) AddRulerObject(new QVRulerObject(1, UCRectD(0, 0, 10, 10)));
  }
  void WriteSelf(UCArchive &ar) override {
    ar.BeginSection();
    ar << int32_t(GetRulerCount());
    ar.EndSection();
  }

 private:
  uint32_t m_category = 0;
};

// The fixture classes stand for kinds 0x201, 0x401 and 0x2000001 while in scope.
class QVStoryTestKinds {
 public:
  QVStoryTestKinds()
      : m_vector(qvRegisterLayerClass(QVKIND_VECTOR, qvMakeLayer<QVRecordingVectorLayer>)),
        m_text(qvRegisterLayerClass(QVKIND_TEXT, qvMakeLayer<QVStoredTextLayer>)),
        m_ruler(qvRegisterLayerClass(QVKIND_RULER, qvMakeLayer<QVStoredRulerLayer>)) {}
  ~QVStoryTestKinds() {
    qvRegisterLayerClass(QVKIND_VECTOR, m_vector);
    qvRegisterLayerClass(QVKIND_TEXT, m_text);
    qvRegisterLayerClass(QVKIND_RULER, m_ruler);
  }
  QVStoryTestKinds(const QVStoryTestKinds &) = delete;
  QVStoryTestKinds &operator=(const QVStoryTestKinds &) = delete;

 private:
  QVLayerMaker m_vector;
  QVLayerMaker m_text;
  QVLayerMaker m_ruler;
};

// A single page of width x height millimetres at the resolution.
inline QVPageInfo qvStoryGeometry(double widthMM = 30, double heightMM = 40, double resolution = 150) {
  QVPageInfo info;
  info.SetBaseResolution(resolution);
  info.SetUnit(2);
  info.SetPageSize(UCLength(widthMM, 2, resolution), UCLength(heightMM, 2, resolution));
  info.SetAlignPageSize();
  return info;
}

// Every folder and file below root, relative, folders ending in "/", sorted.
inline std::vector<std::string> qvFolderTree(const std::string &root) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(e.path(), root).string();
    if (e.is_directory()) rel += "/";
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Only the folders directly below root, sorted.
inline std::vector<std::string> qvSubFolders(const std::string &root) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(root))
    if (e.is_directory()) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
