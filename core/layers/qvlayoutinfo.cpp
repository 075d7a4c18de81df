/*
 * Holds the 2D and 3D layout data of layers and groups, and copies it, moves it and stores it as
 * archive sections. The parameters of a 2D record are copied by one function, while its images are
 * handled apart because they are pointers that must be shared, duplicated or handed over. The 3D
 * layout exists in two forms, a memory block and a scene that registered callbacks build from it.
 * m_modify marks a scene newer than its block, and WriteBack must bring the block up to date
 * before it is saved or copied. The readers take fields in writing order and use defaults where a
 * section ends early.
 */
#include "core/layers/qvlayoutinfo.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvformerror.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/win/winbase.h"

namespace {

constexpr int kMillimetre = 2;

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
void DeleteImage(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}

// The bytes left in the section must hold what a stored count or size announces.
void CheckFits(UCArchive &ar, uint64_t bytes) {
  // Callers check before they allocate or loop, so a damaged count or size ends in a format error
  // and not in a huge allocation.
  if (bytes > qvSectionBytesLeft(ar)) ucThrowError(UC_ERR_FILE_FORMAT);
}

// Swaps the byte order of a 32-bit value: 0x01000000 becomes 1, and 0x00010000 becomes 0x00000100.
uint32_t Reversed(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// The flag in front tells ReadImage whether an image follows, so the two must stay in step.
void WriteImage(UCArchive &ar, UCVOffscreen *image) {
  ar << static_cast<int32_t>(image ? 1 : 0);
  if (image) UCVOffscreen::Write(ar, image, 1);
}

UCVOffscreen *ReadImage(UCArchive &ar) {
  int32_t has = 0;
  ar >> has;
  // A flag other than 1 means no image and reads nothing more. Once the flag is 1, a missing image
  // is a format error.
  if (has != 1) return nullptr;
  UCVOffscreen *image = UCVOffscreen::Read(ar, nullptr);
  if (!image) ucThrowError(UC_ERR_FILE_FORMAT);
  return image;
}

// A layout's rulers are the page's own ruler kinds: the vanishing ruler keeps its points.
QVRulerObject *NewRuler(int type) {
  QVRulerObject *r = QVRuler::CreateRulerObject(type);
  if (!r) ucThrowError(UC_ERR_FILE_FORMAT);
  return r;
}

void WriteRuler(UCArchive &ar, const QVRulerObject &r) { r.Write(ar); }

QVRulerObject *ReadRuler(UCArchive &ar, int type) {
  // The unique_ptr frees the new ruler if Read throws; on success the caller takes it over.
  std::unique_ptr<QVRulerObject> r(NewRuler(type));
  r->Read(ar);
  return r.release();
}

QVRulerObject *Clone(const QVRulerObject &r) {
  QVRulerObject *copy = r.Clone();
  if (!copy) ucThrowError(UC_ERR_FILE_FORMAT);
  return copy;
}

// One set of callbacks serves all the 3D layouts in the process. A member may be null, so users
// test it before the call.
struct Callbacks {
  QV3DLTLayerInfo::CreateCallback create = nullptr;
  QV3DLTLayerInfo::DestroyCallback destroy = nullptr;
  QV3DLTLayerInfo::SetCallback set = nullptr;
};
Callbacks &TheCallbacks() {
  static Callbacks c;
  return c;
}

// The parameters an emptied record starts from: tables, thresholds and line sides cleared.
_IMPORT2DLTINFO ClearedParameters() {
  // Fields not named below keep the values the record's own constructor gives them, for instance
  // Threshold, Thickness and the Fake table.
  _IMPORT2DLTINFO zero;
  std::memset(zero.Density, 0, sizeof zero.Density);
  std::memset(zero.Tone, 0, sizeof zero.Tone);
  zero.DensityCount = zero.ToneCount = 0;
  zero.Shave = zero.Smooth = 0;
  zero.ToneLine = 0;
  zero.Black = zero.BlackPos = zero.LineThreshold = 0;
  zero.LineLeft = zero.LineTop = zero.LineRight = zero.LineBottom = 0;
  zero.LowThreshold = zero.HighThreshold = zero.ShadeArea = zero.Resolution = 0;
  zero.extraValue = 0;
  zero.LinkGradation = 0;
  return zero;
}

}  // namespace

uint32_t qvSectionBytesLeft(const UCArchive &ar) {
  // A section length comes from the stored data and may claim more than the archive holds, so the
  // smaller figure counts. With length 100, position 60 and 500 bytes announced, 40 are left. A
  // position past the end gives 0 instead of wrapping round.
  const uint32_t data = ar.GetLength() > ar.GetPosition() ? ar.GetLength() - ar.GetPosition() : 0;
  return std::min(ar.GetRemainingSectionSize(), data);
}

// ---- the 2D record ---------------------------------------------------------------------------------------

void qvCopy2DLTParameters(_IMPORT2DLTINFO &d, const _IMPORT2DLTINFO &s, int groupForm) {
  d.ImageLeft = s.ImageLeft;
  d.ImageTop = s.ImageTop;
  d.ImageWidth = s.ImageWidth;
  d.ImageHeight = s.ImageHeight;
  d.Threshold = s.Threshold;
  d.Thickness = s.Thickness;
  d.Shave = s.Shave;
  d.Smooth = s.Smooth;
  d.ToneLine = s.ToneLine;
  d.DensityCount = s.DensityCount;
  std::copy(s.Density, s.Density + 256, d.Density);
  d.ToneCount = s.ToneCount;
  std::copy(s.Tone, s.Tone + 256, d.Tone);
  d.FakeCount = s.FakeCount;
  std::copy(s.Fake, s.Fake + 256, d.Fake);
  d.Flags = s.Flags;
  d.LineWidth = s.LineWidth;
  d.Black = s.Black;
  d.BlackPos = s.BlackPos;
  d.UseAlgorithm1 = s.UseAlgorithm1;
  d.LineThreshold = s.LineThreshold;
  d.LineLeft = s.LineLeft;
  d.LineTop = s.LineTop;
  d.LineRight = s.LineRight;
  d.LineBottom = s.LineBottom;
  d.Noise = s.Noise;
  d.LowThreshold = s.LowThreshold;
  d.HighThreshold = s.HighThreshold;
  d.ShadeArea = s.ShadeArea;
  d.LayersType = s.LayersType;
  d.BitCount = s.BitCount;
  d.Resolution = s.Resolution;
  d.ResolutionIndex = s.ResolutionIndex;
  d.extraValue = s.extraValue;
  std::copy(s.Transform, s.Transform + 4, d.Transform);
  d.FixRatio = s.FixRatio;
  d.LinkGradation = s.LinkGradation;
  // The group form has no use for the last four fields: d keeps whatever it held in them.
  if (groupForm) return;
  d.BackwardCompati = s.BackwardCompati;
  d.PosterizedLine = s.PosterizedLine;
  d.PosterizedLineCnt = s.PosterizedLineCnt;
  d.Call3DLT = s.Call3DLT;
}

// The order of the fields is the stored format, and qvRead2DLTBody reads in the same order. New
// fields belong at the end, where the reader can notice that they are absent. extraValue is not
// stored.
void qvWrite2DLTBody(UCArchive &ar, const _IMPORT2DLTINFO &i, int groupForm) {
  ar.BeginSection();
  WriteImage(ar, i.sourceImage);
  WriteImage(ar, i.textureImage);
  ar << i.ImageLeft << i.ImageTop << i.ImageWidth << i.ImageHeight;
  ar << i.Threshold << i.Thickness << i.Noise << i.Shave << i.ToneLine;
  ar << i.DensityCount;
  for (int32_t v : i.Density) ar << v;
  ar << i.ToneCount;
  for (int32_t v : i.Tone) ar << v;
  ar << i.FakeCount;
  for (int32_t v : i.Fake) ar << v;
  ar << i.Flags << i.LineThreshold << i.LineWidth << i.LineLeft << i.LineTop << i.LineRight << i.LineBottom
     << i.UseAlgorithm1;
  ar << i.LowThreshold << i.HighThreshold << i.ShadeArea << i.Smooth << i.Black << i.BlackPos;
  ar << i.LayersType << i.BitCount << i.Resolution;
  for (const auto &c : i.Transform) ar << c.x << c.y;
  ar << i.FixRatio << i.ResolutionIndex << i.LinkGradation;
  // Call3DLT is written as exactly 0 or 1, whatever other value the record holds.
  if (!groupForm) ar << i.PosterizedLine << i.PosterizedLineCnt << i.BackwardCompati << (i.Call3DLT == 1 ? 1 : 0);
  ar.EndSection();
}

// Reads into a temporary record and temporary images, and touches info when the whole section has
// been read. An exception that leaves the reading step therefore leaves info as it was, and the
// destructor of Images frees what had been loaded.
void qvRead2DLTBody(UCArchive &ar, _IMPORT2DLTINFO &info, int groupForm) {
  auto r = std::make_unique<_IMPORT2DLTINFO>();
  // Starting from the current parameters keeps the values the section does not carry: extraValue,
  // and in the group form also the last four fields.
  qvCopy2DLTParameters(*r, info, 0);
  struct Images {
    UCVOffscreen *source = nullptr, *texture = nullptr;
    ~Images() {
      DeleteImage(source);
      DeleteImage(texture);
    }
  } read;
  qvReadStoredForm([&] {
    ar.BeginSection();
    read.source = ReadImage(ar);
    read.texture = ReadImage(ar);
    ar >> r->ImageLeft >> r->ImageTop >> r->ImageWidth >> r->ImageHeight;
    ar >> r->Threshold >> r->Thickness >> r->Noise >> r->Shave >> r->ToneLine;
    // Tables written in the other byte order show in the first density above 256: from there on every
    // entry of the three tables has its bytes reversed.
    bool swapped = false;
    // The swapped flag lives outside the lambda, so a finding in the Density table carries over to
    // Tone and Fake, which do not test for themselves. A stored 1 in the other order arrives as
    // 0x01000000, which is above 256, and is turned back into 1. Zeros before it read the same in
    // both orders.
    auto table = [&](int32_t &count, int32_t *entries, bool detect) {
      ar >> count;
      for (int k = 0; k < 256; ++k) {
        int32_t v = 0;
        ar >> v;
        if (detect && !swapped && v > 256) swapped = true;
        entries[k] = swapped ? static_cast<int32_t>(Reversed(static_cast<uint32_t>(v))) : v;
      }
    };
    table(r->DensityCount, r->Density, true);
    table(r->ToneCount, r->Tone, false);
    table(r->FakeCount, r->Fake, false);
    ar >> r->Flags >> r->LineThreshold >> r->LineWidth >> r->LineLeft >> r->LineTop >> r->LineRight >> r->LineBottom >>
        r->UseAlgorithm1;
    ar >> r->LowThreshold >> r->HighThreshold >> r->ShadeArea >> r->Smooth >> r->Black >> r->BlackPos;
    ar >> r->LayersType >> r->BitCount >> r->Resolution;
    // From here on the fields are optional, and each group is read if bytes remain in the section.
    if (ar.GetRemainingSectionSize() > 0) {
      for (auto &c : r->Transform) ar >> c.x >> c.y;
    } else {
      // Without stored corners the image rectangle supplies them, in the order left top, left
      // bottom, right bottom, right top. Left 10, top 20, width 30 and height 40 give (10,20),
      // (10,60), (40,60) and (40,20).
      const double l = r->ImageLeft, t = r->ImageTop, rt = l + r->ImageWidth, b = t + r->ImageHeight;
      r->Transform[0] = {l, t};
      r->Transform[1] = {l, b};
      r->Transform[2] = {rt, b};
      r->Transform[3] = {rt, t};
    }
    if (ar.GetRemainingSectionSize() > 0)
      ar >> r->FixRatio;
    else
      r->FixRatio = 0;
    if (ar.GetRemainingSectionSize() > 0) {
      ar >> r->ResolutionIndex >> r->LinkGradation;
    } else {
      r->ResolutionIndex = -1;
      r->LinkGradation = 0;
    }
    if (!groupForm) {
      if (ar.GetRemainingSectionSize() > 0) {
        ar >> r->PosterizedLine >> r->PosterizedLineCnt >> r->BackwardCompati;
      } else {
        r->PosterizedLine = 0;
        r->PosterizedLineCnt = 2;
        r->BackwardCompati = 0;
      }
      // Call3DLT has its own test for remaining bytes, so a section may end just before it. Values
      // other than 1 count as 0, as in writing.
      r->Call3DLT = 0;
      if (ar.GetRemainingSectionSize() > 0) ar >> r->Call3DLT;
      if (r->Call3DLT != 1) r->Call3DLT = 0;
    }
    ar.EndSection();
  });
  qvCopy2DLTParameters(info, *r, groupForm);
  // The old image is deleted unless the same pointer came back from reading. Afterwards info holds
  // the new images, and the temporaries are cleared so that the destructor of Images does not free
  // them.
  if (info.sourceImage != read.source) DeleteImage(info.sourceImage);
  if (info.textureImage != read.texture) DeleteImage(info.textureImage);
  info.sourceImage = read.source;
  info.textureImage = read.texture;
  read.source = read.texture = nullptr;
}

QV2DLTLayerInfo::QV2DLTLayerInfo() : m_info(std::make_unique<_IMPORT2DLTINFO>()) { InitMembers(); }

// Delegating to the default constructor makes sure m_info exists before it is filled. The images
// are not duplicated: both records then point to the same ones.
QV2DLTLayerInfo::QV2DLTLayerInfo(const QV2DLTLayerInfo &src) : QV2DLTLayerInfo() { CopyMembers(*m_info, *src.m_info, 0); }

QV2DLTLayerInfo &QV2DLTLayerInfo::operator=(const QV2DLTLayerInfo &src) {
  if (this != &src) CopyMembers(*m_info, *src.m_info, 0);
  return *this;
}

QV2DLTLayerInfo::~QV2DLTLayerInfo() = default;

void QV2DLTLayerInfo::InitMembers() {
  *m_info = _IMPORT2DLTINFO();
}

// Deletes the images and resets the parameters, except ResolutionIndex, which is saved and put
// back because the copy would overwrite it.
void QV2DLTLayerInfo::Empty() {
  _IMPORT2DLTINFO &i = *m_info;
  DeleteImage(i.sourceImage);
  DeleteImage(i.textureImage);
  const int32_t keptIndex = i.ResolutionIndex;
  qvCopy2DLTParameters(i, ClearedParameters(), 0);
  i.ResolutionIndex = keptIndex;
}

// With copyImages set, dst gets duplicates of its own; otherwise it takes over just the pointers
// and shares the images with src.
void QV2DLTLayerInfo::CopyMembers(_IMPORT2DLTINFO &dst, const _IMPORT2DLTINFO &src, int copyImages) {
  if (&dst == &src) return;
  if (copyImages) {
    auto copyImage = [](UCVOffscreen *&d, UCVOffscreen *s) {
      // When both records share one image it must not be deleted here, since it is about to be
      // copied and still belongs to src.
      if (d && d != s) DeleteImage(d);
      d = s ? s->CreateAndCopyAll() : nullptr;
    };
    copyImage(dst.sourceImage, src.sourceImage);
    copyImage(dst.textureImage, src.textureImage);
  } else {
    dst.sourceImage = src.sourceImage;
    dst.textureImage = src.textureImage;
  }
  qvCopy2DLTParameters(dst, src, 0);
}

// Moves the image position and its four corners together, so that they keep describing the same
// place. The offset is in pixels and the stored values are in millimetres, hence the way through
// pixels at the given resolution.
void QV2DLTLayerInfo::OffsetOffset(const UCPoint &p, double resolution) {
  auto move = [&](double &mm, int by) {
    // The sum is a whole number of pixels, so a position comes back aligned to the pixel grid even
    // when the offset is 0.
    const int px = UCLength(mm, kMillimetre).GetAsPixel(resolution) + by;
    mm = UCLength(px, 0, resolution).GetAs(kMillimetre);
  };
  _IMPORT2DLTINFO &i = *m_info;
  move(i.ImageLeft, p.x);
  move(i.ImageTop, p.y);
  for (auto &c : i.Transform) {
    move(c.x, p.x);
    move(c.y, p.y);
  }
}

// A group's record starts from the cleared parameters with a few values of its own. They are set
// in a local record first and then copied in the full form, because the group form would skip
// PosterizedLineCnt.
QV2DLTInfo::QV2DLTInfo() {
  _IMPORT2DLTINFO zero = ClearedParameters();
  zero.FixRatio = 0;
  zero.PosterizedLineCnt = 0;
  zero.UseAlgorithm1 = 1;
  zero.LayersType = 4;
  zero.BitCount = 2;
  qvCopy2DLTParameters(info, zero, 0);
}

// Shares the image pointers and copies in the group form, so the last four parameters of dst stay
// unchanged.
void QV2DLTInfo::CopyMembers(_IMPORT2DLTINFO &dst, const _IMPORT2DLTINFO &src) {
  if (&dst == &src) return;
  dst.sourceImage = src.sourceImage;
  dst.textureImage = src.textureImage;
  qvCopy2DLTParameters(dst, src, 1);
}

// ---- 3D rulers ------------------------------------------------------------------------------------------

QVRulerObject *QV3DLTRulerInfo::GetVanisihRuler() {
  if (!m_vanish) m_vanish = NewRuler(6);
  return m_vanish;
}

// The list owns the new ruler and the caller gets a pointer to use, not to delete. Until Add has
// succeeded the unique_ptr holds it, so a failing Add does not leak it.
QVRulerObject *QV3DLTRulerInfo::GetNewLineRuler() {
  std::unique_ptr<QVRulerObject> r(NewRuler(0));
  m_lines.Add(r.get());
  return r.release();
}

void QV3DLTRulerInfo::DestroyAllLineRuler() {
  m_lines.AllDelete();
}

void QV3DLTRulerInfo::Cleanup() {
  delete m_vanish;
  m_vanish = nullptr;
  DestroyAllLineRuler();
}

// Makes deep copies, so the two objects share no ruler. If a copy fails halfway, the part already
// built is thrown away and the object ends up empty, not half filled.
void QV3DLTRulerInfo::CopyMembers(const QV3DLTRulerInfo &src) {
  if (this == &src) return;
  Cleanup();
  try {
    if (src.m_vanish) m_vanish = Clone(*src.m_vanish);
    for (int i = 0; i < src.m_lines.GetSize(); ++i) {
      std::unique_ptr<QVRulerObject> r(Clone(*src.m_lines.GetAt(i)));
      m_lines.Add(r.get());
      r.release();
    }
  } catch (...) {
    Cleanup();
    throw;
  }
}

void QV3DLTRulerInfo::WriteSelf(UCArchive &ar) {
  ar.BeginSection();
  // The reader expects a vanishing ruler first in every section, so writing creates one if there
  // is none yet.
  WriteRuler(ar, *GetVanisihRuler());
  ar << static_cast<int32_t>(m_lines.GetSize());
  for (int i = 0; i < m_lines.GetSize(); ++i) WriteRuler(ar, *m_lines.GetAt(i));
  ar.EndSection();
}

// The place in the section decides the ruler type: the first is read as type 6, the counted ones
// as type 0. The old rulers are gone before reading starts, and a failure leaves the object empty.
void QV3DLTRulerInfo::ReadSelf(UCArchive &ar) {
  Cleanup();
  try {
    qvReadStoredForm([&] {
      ar.BeginSection();
      m_vanish = ReadRuler(ar, 6);
      int32_t count = 0;
      ar >> count;
      // Every stored ruler takes at least its section length.
      if (count < 0) ucThrowError(UC_ERR_FILE_FORMAT);
      // The count is widened before multiplying: 0x40000000 times 4 would wrap to 0 in 32 bits and
      // pass the check.
      CheckFits(ar, static_cast<uint64_t>(count) * 4);
      for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<QVRulerObject> r(ReadRuler(ar, 0));
        m_lines.Add(r.get());
        r.release();
      }
      ar.EndSection();
    });
  } catch (...) {
    Cleanup();
    throw;
  }
}

// ---- the 3D layout --------------------------------------------------------------------------------------

QV3DLTLayerInfo::QV3DLTLayerInfo() = default;

QV3DLTLayerInfo::~QV3DLTLayerInfo() {
  ResetOffset();
  m_handle.Free();
  DestroyExpandData();
}

void QV3DLTLayerInfo::SetCallBack(CreateCallback create, DestroyCallback destroy, SetCallback set) {
  TheCallbacks() = {create, destroy, set};
}

// Builds the scene from the block on first use and returns the same one until DestroyExpandData.
// Each build raises m_expandDataID, so a changed ID tells that an earlier scene pointer is out of
// date. A fresh scene matches its block, hence m_modify 0.
void *QV3DLTLayerInfo::GetExpandData() {
  if (m_expandData) return m_expandData;
  if (!TheCallbacks().create) return nullptr;
  m_expandData = TheCallbacks().create(m_handle);
  ++m_expandDataID;
  m_modify = 0;
  return m_expandData;
}

// Writes the scene into the block if it is marked as changed. Returns 1 when there is nothing to
// write, and otherwise the answer of the set callback.
int QV3DLTLayerInfo::SetExpandData() {
  if (m_modify == 0) return 1;
  int result = 1;
  if (m_expandData && TheCallbacks().set) result = TheCallbacks().set(m_handle, m_expandData);
  // A failed write leaves the scene newer than the block: it stays marked.
  if (result) m_modify = 0;
  return result;
}

// Changes not yet written to the block are lost with the scene. Whoever needs them must call
// WriteBack first.
void QV3DLTLayerInfo::DestroyExpandData() {
  if (m_expandData && TheCallbacks().destroy) TheCallbacks().destroy(m_expandData);
  m_expandData = nullptr;
  m_modify = 0;
}

// The old scene belongs to the old block, so it goes first; the next GetExpandData builds one from
// the new block.
void QV3DLTLayerInfo::SetHandle(const UCHandle &handle) {
  DestroyExpandData();
  m_handle = handle;
}

int QV3DLTLayerInfo::WriteBack() {
  if (m_modify != 1) return 1;
  return SetExpandData();
}

// Pending scene changes are written back first, so that the handle given out reflects them.
void QV3DLTLayerInfo::GetHandle(UCHandle &out) {
  WriteBack();
  out = m_handle;
}

void QV3DLTLayerInfo::Empty() {
  ResetOffset();
  m_handle.Free();
  DestroyExpandData();
}

// Copies the block and not the scene, which this object rebuilds when asked. The preview and
// rendering layer IDs are cleared instead of copied.
void QV3DLTLayerInfo::CopyMembers(const QV3DLTLayerInfo &src) {
  if (this == &src) return;
  m_initOffsetX = src.m_initOffsetX;
  m_initOffsetY = src.m_initOffsetY;
  m_frame = src.m_frame;
  m_baseWidth = src.m_baseWidth;
  m_baseHeight = src.m_baseHeight;
  ClearPreviewLayerID();
  ClearRenderingLayerID();
  DestroyExpandData();
  // The latest edits of src may exist in its scene alone, so its block is updated before it is
  // taken. That changes src inside although it is passed as const.
  const_cast<QV3DLTLayerInfo &>(src).WriteBack();
  m_handle.Free();
  // An empty or invalid source block leaves this object without a block.
  if (src.m_handle.IsValid() && src.m_handle.GetMemSize() > 0) m_handle = src.m_handle;
  m_rulerInfo.CopyMembers(src.m_rulerInfo);
  m_modify = 0;
}

void QV3DLTLayerInfo::WriteSelf(UCArchive &ar) {
  // A stale block must not be saved as if it were the scene.
  if (!WriteBack()) ucThrowError(static_cast<int>(ERROR_WRITE_FAULT));
  ar.BeginSection();
  // A missing block is stored as size 0, and the reader then goes straight on to the offsets.
  const uint32_t size = m_handle.IsValid() ? m_handle.GetMemSize() : 0;
  ar << size;
  if (size) ar.Write(m_handle.GetHandle(), size);
  ar << m_initOffsetX << m_initOffsetY << static_cast<int32_t>(m_frame.left) << static_cast<int32_t>(m_frame.top)
     << static_cast<int32_t>(m_frame.right) << static_cast<int32_t>(m_frame.bottom);
  m_previewLayerID.WriteSelf(ar);
  m_renderingLayerID.WriteSelf(ar);
  m_rulerInfo.WriteSelf(ar);
  m_baseWidth.WriteArchive(ar);
  m_baseHeight.WriteArchive(ar);
  ar.EndSection();
}

// The offsets, frame, base sizes and IDs are reset before reading, because a section may end after
// the block or after a later group and leave them unread. The old block and scene go too, so that
// no scene outlives its data.
void QV3DLTLayerInfo::ReadSelf(UCArchive &ar) {
  ResetOffset();
  m_frame.SetRectEmpty();
  m_baseWidth = UCLength(0, -2, 0);
  m_baseHeight = UCLength(0, -2, 0);
  ClearPreviewLayerID();
  ClearRenderingLayerID();
  m_handle.Free();
  DestroyExpandData();
  qvReadStoredForm([&] {
    ar.BeginSection();
    uint32_t size = 0;
    ar >> size;
    if (size) {
      CheckFits(ar, size);
      m_handle.Alloc(size);
      // A short read is an error: a partly filled block must not pass for a complete one.
      if (ar.Read(m_handle.GetHandle(), size) != size) ucThrowError(UC_ERR_FILE_FORMAT);
    }
    if (ar.GetRemainingSectionSize() > 0) ar >> m_initOffsetX >> m_initOffsetY;
    if (ar.GetRemainingSectionSize() > 0) {
      int32_t l = 0, t = 0, r = 0, b = 0;
      ar >> l >> t >> r >> b;
      m_frame = UCRect(l, t, r, b);
    }
    if (ar.GetRemainingSectionSize() > 0) {
      m_previewLayerID.ReadSelf(ar);
      m_renderingLayerID.ReadSelf(ar);
    }
    if (ar.GetRemainingSectionSize() > 0) m_rulerInfo.ReadSelf(ar);
    if (ar.GetRemainingSectionSize() > 0) {
      m_baseWidth.ReadArchive(ar);
      m_baseHeight.ReadArchive(ar);
    }
    ar.EndSection();
  });
}

// ---- the group's 3D layout ------------------------------------------------------------------------------

QV3DLTInfo::~QV3DLTInfo() { Free(); }

// The block is released with GlobalFree, so a block that this object holds must come from
// GlobalAlloc.
void QV3DLTInfo::Free() {
  if (data) GlobalFree(data);
  data = nullptr;
  dataSize = 0;
}

// With copy 1 the bytes are duplicated and the caller keeps its block. With another value this
// object takes over the pointer and will free it later, so the caller must not free it.
void QV3DLTInfo::CopyMembers(uint32_t size, unsigned char *block, int copy) {
  // The object's own block may be passed back with a new size. Going on to Free would destroy the
  // very data being set.
  if (block == data) {
    dataSize = size;
    return;
  }
  Free();
  if (copy == 1 && block && size) {
    data = static_cast<unsigned char *>(GlobalAlloc(GMEM_DDESHARE, size));
    if (!data) ucThrowError(8);
    std::memcpy(data, block, size);
  } else if (copy != 1) {
    data = block;
  }
  // A null block, or size 0 with copy 1, ends with no data and size 0.
  dataSize = data ? size : 0;
}

void QV3DLTInfo::CopyMembers(const QV3DLTInfo &src) {
  if (this == &src) return;
  // This overload leaves the offsets alone, so they are copied afterwards.
  CopyMembers(src.dataSize, src.data, 1);
  offsetX = src.offsetX;
  offsetY = src.offsetY;
}

void QV3DLTInfo::WriteSelf(UCArchive &ar) {
  // A size without a block is written as 0, so that the announced size matches the bytes that
  // follow.
  const uint32_t size = data ? dataSize : 0;
  ar.BeginSection();
  ar << size;
  if (size) ar.Write(data, size);
  ar << offsetX << offsetY;
  ar.EndSection();
}

void QV3DLTInfo::ReadSelf(UCArchive &ar) {
  Free();
  offsetX = offsetY = 0;
  qvReadStoredForm([&] {
    ar.BeginSection();
    uint32_t size = 0;
    ar >> size;
    if (size) {
      CheckFits(ar, size);
      data = static_cast<unsigned char *>(GlobalAlloc(GMEM_DDESHARE, size));
      if (!data) ucThrowError(8);
      // Pointer and size are set before the bytes arrive, so the object already owns the block if
      // reading throws, and Free can release it.
      dataSize = size;
      if (ar.Read(data, size) != size) ucThrowError(UC_ERR_FILE_FORMAT);
    }
    // The offsets are optional in the section; without them both stay at the 0 set above.
    if (ar.GetRemainingSectionSize() > 0) ar >> offsetX >> offsetY;
    ar.EndSection();
  });
}
