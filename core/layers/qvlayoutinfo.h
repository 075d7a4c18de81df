// The data of layouts made from outside material that folders and groups keep: a 2D layout (an imported
// image turned into line and tone layers, one _IMPORT2DLTINFO record) and a 3D layout (an opaque scene
// block with position, frame, base size, two layer identities and its rulers).
//
// Folders hold QV2DLTLayerInfo and QV3DLTLayerInfo; groups of the older layer model hold QV2DLTInfo and
// QV3DLTInfo, whose defaults and stored forms differ.
//
// The 2D record's stored body, one section, in this order: source image (int32 flag, image stream),
// texture image, placement (4 doubles), Threshold, Thickness, Noise, Shave, ToneLine, the three tables
// (each count then 256 int32), Flags, LineThreshold, LineWidth, the four line values, UseAlgorithm1,
// LowThreshold, HighThreshold, ShadeArea, Smooth, Black, BlackPos, LayersType, BitCount, Resolution,
// the transform (8 doubles), FixRatio, ResolutionIndex, LinkGradation; the folder form adds
// PosterizedLine, PosterizedLineCnt, BackwardCompati and Call3DLT. Shorter sections read with defaults.
#pragma once

#include <cstdint>
#include <memory>

#include "common/length/uclength.h"
#include "common/memory/uchandle.h"
#include "core/layers/qvaliasid.h"
#include "core/layers/qvlayer.h"

class QVRulerObject;
class UCArchive;

struct _IMPORT2DLTINFO {
  struct Point {
    double x = 0, y = 0;
  };
  UCVOffscreen *sourceImage = nullptr;
  UCVOffscreen *textureImage = nullptr;
  double ImageLeft = 0, ImageTop = 0, ImageWidth = 0, ImageHeight = 0;
  int32_t Threshold = 0;
  int32_t Thickness = 0;
  int32_t Shave = 1;
  int32_t Smooth = 1;
  double ToneLine = 60.0;
  int32_t DensityCount = 3;
  int32_t Density[256] = {30, 50, 70};
  int32_t ToneCount = 3;
  int32_t Tone[256] = {64, 128, 192};
  int32_t FakeCount = 0;
  int32_t Fake[256] = {};
  uint32_t Flags = 0;
  int32_t LineWidth = 0;
  int32_t Black = 1;
  int32_t BlackPos = 41;
  int32_t UseAlgorithm1 = 1;
  int32_t LineThreshold = 91;
  int32_t LineLeft = 1, LineTop = 1, LineRight = 1, LineBottom = 1;
  int32_t Noise = 0;
  double LowThreshold = 8.0;
  double HighThreshold = 6.0;
  double ShadeArea = 2.0;
  uint32_t LayersType = 4;
  int32_t BitCount = 2;
  double Resolution = 150.0;
  int32_t ResolutionIndex = 0;
  // Layers the main program made from the record: not owned, stored or copied.
  QVLayerPtrArray layerList;
  int32_t extraValue = 9999;
  Point Transform[4];
  int32_t FixRatio = 1;
  int32_t LinkGradation = 1;
  int32_t BackwardCompati = 0;
  int32_t PosterizedLine = 0;
  int32_t PosterizedLineCnt = 2;
  int32_t Call3DLT = 0;
};

// The bytes a stored count or size may claim: what is left of the section and of the data both.
uint32_t qvSectionBytesLeft(const UCArchive &ar);

// The parameters of the record from ImageLeft on (extraValue included, layer list and images not); the
// group form stops after LinkGradation.
void qvCopy2DLTParameters(_IMPORT2DLTINFO &dst, const _IMPORT2DLTINFO &src, int groupForm);
// The stored body, inside its own section. A damaged section raises 0x2001000B; the record's images are
// then left as they were.
void qvRead2DLTBody(UCArchive &ar, _IMPORT2DLTINFO &info, int groupForm);
void qvWrite2DLTBody(UCArchive &ar, const _IMPORT2DLTINFO &info, int groupForm);

class QV2DLTLayerInfo {
 public:
  QV2DLTLayerInfo();
  // The images are shared with the source.
  QV2DLTLayerInfo(const QV2DLTLayerInfo &src);
  QV2DLTLayerInfo &operator=(const QV2DLTLayerInfo &src);
  // The images are freed by Empty, not here.
  virtual ~QV2DLTLayerInfo();

  void InitMembers();
  void Empty();
  void SetInfo(const _IMPORT2DLTINFO &info) { CopyMembers(*m_info, info, 0); }
  void GetInfo(_IMPORT2DLTINFO &out, int copyImages) const { CopyMembers(out, *m_info, copyImages); }
  _IMPORT2DLTINFO &Info() { return *m_info; }
  const _IMPORT2DLTINFO &Info() const { return *m_info; }
  // With copyImages the destination's images become full copies of the source's.
  static void CopyMembers(_IMPORT2DLTINFO &dst, const _IMPORT2DLTINFO &src, int copyImages);
  void CopyMembers(const QV2DLTLayerInfo &src) { CopyMembers(*m_info, *src.m_info, 0); }
  // Placement and corners move by the point of pixels at the resolution.
  void OffsetOffset(const UCPoint &point, double resolution);
  virtual void ReadSelf(UCArchive &ar) { qvRead2DLTBody(ar, *m_info, 0); }
  virtual void WriteSelf(UCArchive &ar) const { qvWrite2DLTBody(ar, *m_info, 0); }

 private:
  std::unique_ptr<_IMPORT2DLTINFO> m_info;
};

// The group's record: every parameter zero but UseAlgorithm1 1, LayersType 4 and BitCount 2.
class QV2DLTInfo {
 public:
  QV2DLTInfo();
  QV2DLTInfo(const QV2DLTInfo &src) : QV2DLTInfo() { CopyMembers(info, src.info); }
  QV2DLTInfo &operator=(const QV2DLTInfo &src) {
    CopyMembers(info, src.info);
    return *this;
  }
  virtual ~QV2DLTInfo() = default;
  // Image pointers (not the images) and the group form's parameters.
  static void CopyMembers(_IMPORT2DLTINFO &dst, const _IMPORT2DLTINFO &src);
  virtual void ReadSelf(UCArchive &ar) { qvRead2DLTBody(ar, info, 1); }
  virtual void WriteSelf(UCArchive &ar) { qvWrite2DLTBody(ar, info, 1); }

  _IMPORT2DLTINFO info;
};

// Rulers of a 3D layout: one vanishing ruler made on demand and a list of line rulers, all owned.
class QV3DLTRulerInfo {
 public:
  QV3DLTRulerInfo() = default;
  QV3DLTRulerInfo(const QV3DLTRulerInfo &) = delete;
  QV3DLTRulerInfo &operator=(const QV3DLTRulerInfo &src) {
    CopyMembers(src);
    return *this;
  }
  virtual ~QV3DLTRulerInfo() { Cleanup(); }

  QVRulerObject *GetVanisihRuler();
  QVRulerObject *GetVanisihRulerDirect() const { return m_vanish; }
  QVRulerObject *GetNewLineRuler();
  QVRulerObject *GetLineRuler(int i) const { return m_lines.GetAt(i); }
  int GetLineRulerCount() const { return m_lines.GetSize(); }
  void DestroyAllLineRuler();
  void Cleanup();
  void CopyMembers(const QV3DLTRulerInfo &src);
  // A count beyond what the section can hold raises 0x2001000B; any failure leaves no ruler.
  void ReadSelf(UCArchive &ar);
  void WriteSelf(UCArchive &ar);

 private:
  QVRulerObject *m_vanish = nullptr;
  UCTArray<QVRulerObject *> m_lines;
};

class QV3DLTLayerInfo {
 public:
  using CreateCallback = void *(*)(UCHandle &);
  using DestroyCallback = void (*)(void *);
  using SetCallback = int (*)(UCHandle &, void *);

  QV3DLTLayerInfo();
  QV3DLTLayerInfo(const QV3DLTLayerInfo &) = delete;
  QV3DLTLayerInfo &operator=(const QV3DLTLayerInfo &src) {
    CopyMembers(src);
    return *this;
  }
  virtual ~QV3DLTLayerInfo();

  // The host's three callbacks, shared by every info.
  static void SetCallBack(CreateCallback create, DestroyCallback destroy, SetCallback set);

  void *GetExpandData();
  int HaveExpandData() const { return m_expandData != nullptr; }
  int SetExpandData();
  void DestroyExpandData();
  void SetHandle(const UCHandle &handle);
  // The block, brought up to date with a changed scene first.
  void GetHandle(UCHandle &out);
  int IsEmpty() const { return !m_handle.IsValid() || m_handle.GetMemSize() == 0; }
  void Empty();
  void OffsetOffset(const UCPoint &p) {
    m_initOffsetX += p.x;
    m_initOffsetY += p.y;
  }
  void ResetOffset() { m_initOffsetX = m_initOffsetY = 0; }
  // Identities are not copied; a changed scene of the source is written into its block first.
  void CopyMembers(const QV3DLTLayerInfo &src);
  // A block size beyond the section raises 0x2001000B.
  void ReadSelf(UCArchive &ar);
  void WriteSelf(UCArchive &ar);

  int32_t GetInitOffsetX() const { return m_initOffsetX; }
  int32_t GetInitOffsetY() const { return m_initOffsetY; }
  const UCRect &GetFrame() const { return m_frame; }
  void SetFrame(const UCRect &r) { m_frame = r; }
  const UCLength &GetBaseWidth() const { return m_baseWidth; }
  void SetBaseWidth(const UCLength &l) { m_baseWidth = l; }
  const UCLength &GetBaseHeight() const { return m_baseHeight; }
  void SetBaseHeight(const UCLength &l) { m_baseHeight = l; }
  const QVAliasID &GetPreviewLayerID() const { return m_previewLayerID; }
  void SetPreviewLayerID(const QVAliasID &id) { m_previewLayerID = id; }
  void ClearPreviewLayerID() { m_previewLayerID.ClearID(); }
  const QVAliasID &GetRenderingLayerID() const { return m_renderingLayerID; }
  void SetRenderingLayerID(const QVAliasID &id) { m_renderingLayerID = id; }
  void ClearRenderingLayerID() { m_renderingLayerID.ClearID(); }
  int IsModify() const { return m_modify; }
  void SetModify(int m) { m_modify = m; }
  uint32_t GetExpandDataID() const { return m_expandDataID; }
  QV3DLTRulerInfo &GetRulerInfo() { return m_rulerInfo; }
  const QV3DLTRulerInfo &GetRulerInfo() const { return m_rulerInfo; }

 private:
  // 0 when the changed scene could not be written into the block.
  int WriteBack();

  int32_t m_initOffsetX = 0, m_initOffsetY = 0;
  UCRect m_frame;
  UCLength m_baseWidth, m_baseHeight;
  QVAliasID m_previewLayerID, m_renderingLayerID;
  UCHandle m_handle;
  void *m_expandData = nullptr;
  int32_t m_modify = 0;
  uint32_t m_expandDataID = 0;
  QV3DLTRulerInfo m_rulerInfo;
};

// The group's 3D layout: the same scene bytes in one global block, and its position in layer pixels.
class QV3DLTInfo {
 public:
  QV3DLTInfo() = default;
  // A copy has a block of its own: two infos freeing one block would free it twice.
  QV3DLTInfo(const QV3DLTInfo &src) { CopyMembers(src); }
  QV3DLTInfo &operator=(const QV3DLTInfo &src) {
    CopyMembers(src);
    return *this;
  }
  virtual ~QV3DLTInfo();
  // With copy the bytes go into a new block, else the block is adopted.
  void CopyMembers(uint32_t size, unsigned char *block, int copy);
  void CopyMembers(const QV3DLTInfo &src);
  void Free();
  // A size beyond the section raises 0x2001000B.
  virtual void ReadSelf(UCArchive &ar);
  virtual void WriteSelf(UCArchive &ar);

  uint32_t dataSize = 0;
  unsigned char *data = nullptr;
  int32_t offsetX = 0, offsetY = 0;
};
