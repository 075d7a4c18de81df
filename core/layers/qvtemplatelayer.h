// The template layer (kind word 0x801, "qtp"): a raster layer showing an imported picture placed on the
// page. Beside its image it keeps the untransformed source picture, the page positions of that
// picture's corners, eight filter slots, the source file's colour space and a link to the source file
// by which a change of that file is noticed.
#pragma once

#include <cstdint>
#include <ctime>

#include "common/geometry/ucpoint.h"
#include "common/path/ucfilepath.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvimportrecords.h"
#include "core/layers/qvlayerfilterdata.h"

// The link to a picture file: its paths and the size and times it had when linked.
class QVOrgFileManager {
 public:
  QVOrgFileManager() { InitMember(); }
  QVOrgFileManager(const QVOrgFileManager &) = default;
  QVOrgFileManager &operator=(const QVOrgFileManager &) = default;
  virtual ~QVOrgFileManager() = default;

  void InitMember();
  // Links the file; the relative path is kept against the base folder when it has one.
  void UpdateMember(const UCFilePath &base, const UCFilePath &file);
  // Rebuilds the absolute path from the relative one; 0 when that cannot be done (the path stays).
  int RelativeToAbsPath(const UCFilePath &base);
  int CheckExistOrgFile() const;
  // 1 when the linked file's size or last-write second differs from what was linked.
  int CheckUpdateOrgFile() const;
  void Read(UCArchive &ar);
  void Write(UCArchive &ar) const;

  UCFilePath relativePath;
  UCFilePath absolutePath;
  int64_t fileSize = 0;
  struct tm createTime {};
  struct tm writeTime {};
  int32_t noUpdate = 0;
};

class QVTemplateLayer : public QVBitmapLayer {
 public:
  struct LAYERORGFILEDATA {
    UCVOffscreen *image = nullptr;  // a copy; the receiver owns it
    UCFilePath relativePath;
    UCFilePath absolutePath;
    int64_t fileSize = 0;
    struct tm createTime {};
    struct tm writeTime {};
    int32_t noUpdate = 0;
    int32_t colorSpace = 3;
  };
  static constexpr int kFilterSlots = 8;

  QVTemplateLayer();
  ~QVTemplateLayer() override;

  uint32_t GetLayerCategory() const override { return m_category; }
  void SetLayerCategory(uint32_t category) override;
  void OffsetOffset(const UCPoint &delta) override;
  QVLayer *CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) override;
  uint64_t GetUsedMemory(int flag) const override;
  int IsUseSetting() const override { return GetOffscreenImage() != nullptr; }
  void ReadSelf(UCArchive &ar) override;
  void WriteSelf(UCArchive &ar) override;

  // Corners in millimetres: top-left, bottom-left, bottom-right, top-right.
  void GetTransformPoint(UCPointD *out) const;
  void SetTransformPoint(const UCPointD *mm, int fixRatio);
  void SetTransformPoint(const UCPointD *pixels, double resolution, int fixRatio);
  int GetFixRatio() const { return m_fixRatio; }
  int GetWhiteTrans() const { return m_whiteTrans; }
  void SetWhiteTrans(int on) { m_whiteTrans = on; }
  int GetOrgFileColorSpace() const { return m_colorSpace; }
  void SetOrgFileColorSpace(int space) { m_colorSpace = space; }
  UCVOffscreen *GetOrgImage() const { return m_orgImage; }
  // The source becomes a copy of the image at that resolution; the image stays the caller's.
  void SetOrgImage(UCVOffscreen *image, double resolution, int colorSpace);
  // As SetOrgImage, taking the image over; the layer image is refilled and the corners reset.
  void SetOrgImage2(UCVOffscreen *image, double resolution, int colorSpace);
  void GetFilterData(int slot, int &enabled, QVLayerFilterData &out) const;
  void SetFilterData(int slot, int enabled, const QVLayerFilterData &data);

  UCFilePath GetOrgFileAbsPath() const { return m_orgFile.absolutePath; }
  int GetOrgFileNoUpdate() const { return m_orgFile.noUpdate; }
  void SetOrgFileNoUpdate(int on) { m_orgFile.noUpdate = on; }
  int CheckExistOrgFile() const { return m_orgFile.CheckExistOrgFile(); }
  int CheckUpdateOrgFile() const { return m_orgFile.CheckUpdateOrgFile(); }
  int RelativeToAbsPath(UCFilePath base) { return m_orgFile.RelativeToAbsPath(base); }
  QVOrgFileManager &GetOrgFile() { return m_orgFile; }
  void GetOrgFileInfo(LAYERORGFILEDATA *out) const;
  void SetOrgFileInfo(const LAYERORGFILEDATA *in);

  // Makes sure a source image and corners exist for editing the placement again.
  void SettingMakeOrgOffscr();
  // The placement request (a copy of the source image, which the caller owns, and the corners in page
  // pixels into the caller's four points) and the settings of a template layer like this one.
  void SettingReadImageInfo(_SETDATAINFO &data, _IMPORTIMAGEFILE_INFO &info) const;

 private:
  void SetCornersFromRect(const UCRect &r, double resolution);
  void ReadTemplateSection(UCArchive &ar);
  void WriteTemplateSection(UCArchive &ar);
  void SourceFromLayerImage();
  void ReplaceOrgImage(UCVOffscreen *image);

  UCPointD m_corners[4];
  UCVOffscreen *m_orgImage = nullptr;
  int32_t m_colorSpace = 3;
  int32_t m_fixRatio = 0;
  int32_t m_filterEnabled[kFilterSlots] = {};
  QVLayerFilterData m_filters[kFilterSlots];
  int32_t m_whiteTrans = 0;
  QVOrgFileManager m_orgFile;
};
