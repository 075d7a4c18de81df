/*
 * Manages a layer that keeps the source image it was made from beside its drawn image, with the
 * four corners where the source is placed, filter settings and a link to the source's file.
 * Corners are held in millimetres and converted from or to pixels at the edges of the class. The
 * layer owns the source, and replacements go through ReplaceOrgImage. On reading, the bitmap data
 * comes first, then the template section, and a layer still without a source gets one cut from its
 * own image.
 */
#include "core/layers/qvtemplatelayer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"

namespace {
const QVLayerMaker kRegistered = qvRegisterLayerClass(QVKIND_TEMPLATE, qvMakeLayer<QVTemplateLayer>);

// 25.4 mm make an inch: 300 pixels at 600 dpi are 12.7 mm. A resolution of 0 or less gives 0
// instead of dividing.
double PixelToMM(double v, double resolution) { return resolution > 0 ? v * 25.4 / resolution : 0; }

// Birth time where the file system keeps one, else the last-write time; 0 when the file is missing.
bool FileTimes(const UCFilePath &file, time_t &created, time_t &written, int64_t &size) {
  struct statx sx {};
  if (statx(AT_FDCWD, static_cast<const char *>(file), 0, STATX_BTIME | STATX_MTIME | STATX_SIZE, &sx) != 0)
    return false;
  written = static_cast<time_t>(sx.stx_mtime.tv_sec);
  // stx_mask tells which fields the file system really filled in, so the birth time must not be
  // used without this test.
  created = (sx.stx_mask & STATX_BTIME) ? static_cast<time_t>(sx.stx_btime.tv_sec) : written;
  size = static_cast<int64_t>(sx.stx_size);
  return true;
}

struct tm LocalTime(time_t t) {
  struct tm out {};
  localtime_r(&t, &out);
  return out;
}

// Fields in the stored order: month before year before day.
void WriteTime(UCArchive &ar, const struct tm &t) {
  ar << int32_t(t.tm_sec) << int32_t(t.tm_min) << int32_t(t.tm_hour) << int32_t(t.tm_mon) << int32_t(t.tm_year)
     << int32_t(t.tm_mday) << int32_t(t.tm_wday) << int32_t(t.tm_yday) << int32_t(t.tm_isdst);
}

void ReadTime(UCArchive &ar, struct tm &t) {
  int32_t v[9];
  for (int32_t &x : v) ar >> x;
  // Clears the members that are not stored, such as the zone fields of the platform's struct tm,
  // before the nine stored ones are filled in. The indexes follow the order of WriteTime, with
  // month at 3 and year at 4.
  t = {};
  t.tm_sec = v[0], t.tm_min = v[1], t.tm_hour = v[2], t.tm_mon = v[3], t.tm_year = v[4];
  t.tm_mday = v[5], t.tm_wday = v[6], t.tm_yday = v[7], t.tm_isdst = v[8];
}

// The caller owns the copy. A null image gives null, which lets callers pass a resolution of 0 in
// that case.
UCVOffscreen *CopyImage(UCVOffscreen *image, double resolution) {
  if (!image) return nullptr;
  UCVOffscreen *copy = image->CreateAndCopyAll();
  copy->SetResolution(resolution);
  return copy;
}
}  // namespace

// ---- the link -------------------------------------------------------------------------------------

void QVOrgFileManager::InitMember() {
  relativePath = UCFilePath();
  absolutePath = UCFilePath();
  fileSize = 0;
  createTime = {};
  writeTime = {};
  noUpdate = 0;
}

void QVOrgFileManager::UpdateMember(const UCFilePath &base, const UCFilePath &file) {
  relativePath = UCFilePath();
  UCString relative;
  // The relative path stays empty when there is no base or none can be formed; RelativeToAbsPath
  // then leaves the absolute path alone.
  if (!base.IsEmpty() && UCFilePath::MakeRelativePath(relative, base, file)) relativePath.SetFullPath(relative.GetStr());
  time_t created = time(nullptr), written = 0;
  int64_t size = 0;
  if (!FileTimes(file, created, written, size)) ucThrowError(ERROR_FILE_NOT_FOUND, UC_ALERT_SYSTEM_ERROR);
  absolutePath = file;
  fileSize = size;
  createTime = LocalTime(created);
  writeTime = LocalTime(written);
}

int QVOrgFileManager::RelativeToAbsPath(const UCFilePath &base) {
  // Nothing to rebuild counts as success. A 0 is returned only when the path cannot be rebuilt,
  // and absolutePath then keeps its value.
  if (relativePath.IsEmpty() || base.IsEmpty()) return 1;
  UCFilePath rebuilt;
  if (!rebuilt.RemakePath(UCString(static_cast<const char *>(relativePath)), base)) return 0;
  absolutePath = rebuilt;
  return 1;
}

int QVOrgFileManager::CheckExistOrgFile() const { return !absolutePath.IsEmpty() && absolutePath.IsExistence(); }

int QVOrgFileManager::CheckUpdateOrgFile() const {
  // A missing file gives 0, the same as an unchanged one; CheckExistOrgFile tells the two apart.
  if (absolutePath.IsEmpty() || !absolutePath.IsExistence()) return 0;
  time_t created = 0, written = 0;
  int64_t size = 0;
  if (!FileTimes(absolutePath, created, written, size)) return 0;
  // mktime may normalise the struct it is given, so it works on a copy. It takes the fields as
  // local time, which reverses LocalTime, and the comparison is in whole seconds.
  struct tm linked = writeTime;
  return mktime(&linked) != written || size != fileSize;
}

void QVOrgFileManager::Write(UCArchive &ar) const {
  ar << UCString(static_cast<const char *>(absolutePath)) << UCString(static_cast<const char *>(relativePath));
  ar << fileSize;
  WriteTime(ar, createTime);
  WriteTime(ar, writeTime);
  ar << noUpdate;
}

// The order must match Write field by field, since nothing in the data marks where a field begins.
void QVOrgFileManager::Read(UCArchive &ar) {
  UCString absolute, relative;
  ar >> absolute >> relative;
  absolutePath.SetFullPath(absolute.GetStr());
  relativePath.SetFullPath(relative.GetStr());
  ar >> fileSize;
  ReadTime(ar, createTime);
  ReadTime(ar, writeTime);
  ar >> noUpdate;
}

// ---- the layer ------------------------------------------------------------------------------------

QVTemplateLayer::QVTemplateLayer() {
  SetLayerType(QVKIND_TEMPLATE);
  m_category = 1;
  SetDrawable(0);
  SetPrintability(2);
  m_canColorize = 0;
  SetBitCount(0);
}

QVTemplateLayer::~QVTemplateLayer() { UCVOffscreen::DeleteOffscreen(m_orgImage); }

void QVTemplateLayer::SetLayerCategory(uint32_t category) {
  // Categories 1 and 0x100001 clear the common-layer flag, any other value sets it.
  m_category = category;
  SetCommonLayer(category == 1 || category == 0x100001 ? 0 : 1);
}

void QVTemplateLayer::ReplaceOrgImage(UCVOffscreen *image) {
  // Takes ownership of the new image and frees the old one first, so the image already held must
  // not be passed in. Null just drops the source.
  UCVOffscreen::DeleteOffscreen(m_orgImage);
  m_orgImage = image;
}

void QVTemplateLayer::GetTransformPoint(UCPointD *out) const {
  // The array must have room for four points; they come out in millimetres.
  for (int i = 0; i < 4; ++i) out[i] = m_corners[i];
}

void QVTemplateLayer::SetTransformPoint(const UCPointD *mm, int fixRatio) {
  for (int i = 0; i < 4; ++i) m_corners[i] = mm[i];
  m_fixRatio = fixRatio;
}

void QVTemplateLayer::SetTransformPoint(const UCPointD *pixels, double resolution, int fixRatio) {
  // Same as the overload above, but for corners in pixels at the given resolution.
  for (int i = 0; i < 4; ++i)
    m_corners[i] = UCPointD(PixelToMM(pixels[i].x, resolution), PixelToMM(pixels[i].y, resolution));
  m_fixRatio = fixRatio;
}

void QVTemplateLayer::SetCornersFromRect(const UCRect &r, double resolution) {
  // Corner order is top left, bottom left, bottom right, top right. A rectangle of 600 by 300
  // pixels from the origin at 300 dpi gives (0, 0), (0, 25.4), (50.8, 25.4) and (50.8, 0) in
  // millimetres.
  const UCPointD px[4] = {UCPointD(r.left, r.top), UCPointD(r.left, r.bottom), UCPointD(r.right, r.bottom),
                          UCPointD(r.right, r.top)};
  for (int i = 0; i < 4; ++i) m_corners[i] = UCPointD(PixelToMM(px[i].x, resolution), PixelToMM(px[i].y, resolution));
}

void QVTemplateLayer::SetOrgImage(UCVOffscreen *image, double resolution, int colorSpace) {
  // Stores a copy, so the caller keeps its image.
  ReplaceOrgImage(CopyImage(image, resolution));
  m_colorSpace = colorSpace;
}

void QVTemplateLayer::SetOrgImage2(UCVOffscreen *image, double resolution, int colorSpace) {
  // Unlike SetOrgImage, this takes over the image: it is freed on return and also when something
  // below throws, so the caller must not use it afterwards.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> given(image, UCVOffscreen::DeleteOffscreen);
  SetOrgImage(image, resolution, colorSpace);
  if (UCVOffscreen *own = GetOffscreenImage(); own && image) {
    if (own->GetWidth() == image->GetWidth() && own->GetHeight() == image->GetHeight() &&
        own->GetBitCount() == image->GetBitCount()) {
      own->CommonCopy(0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0, 1, 0, 0);
    } else {
      // Cleared first because the copy covers only the part both images share. With an own image
      // of 100 by 80 and a source of 60 by 90, 60 by 80 pixels are copied and the rest stays
      // clear.
      own->ClrRect(tagRECT{0, 0, own->GetWidth(), own->GetHeight()});
      const int w = std::min(own->GetWidth(), image->GetWidth());
      const int h = std::min(own->GetHeight(), image->GetHeight());
      own->CommonCopy(0, 0, w, h, image, 0, 0, 0, 0, 0);
    }
  }
  // The source's pixel size is turned into millimetres at the layer's resolution, not at the one
  // given for the source.
  if (m_orgImage) SetCornersFromRect(UCRect(0, 0, m_orgImage->GetWidth(), m_orgImage->GetHeight()), GetResolution());
  m_fixRatio = 1;
}

void QVTemplateLayer::GetFilterData(int slot, int &enabled, QVLayerFilterData &out) const {
  // For a slot out of range neither output is written, so callers should set both beforehand.
  if (slot < 0 || slot >= kFilterSlots) return;
  enabled = m_filterEnabled[slot];
  out = m_filters[slot];
}

void QVTemplateLayer::SetFilterData(int slot, int enabled, const QVLayerFilterData &data) {
  if (slot < 0 || slot >= kFilterSlots) return;
  m_filterEnabled[slot] = enabled;
  m_filters[slot] = data;
}

void QVTemplateLayer::GetOrgFileInfo(LAYERORGFILEDATA *out) const {
  // The receiver gets its own copy and has to free it; a pointer already in out->image is
  // overwritten, not freed.
  out->image = CopyImage(m_orgImage, m_orgImage ? m_orgImage->GetResolution() : 0);
  out->relativePath = m_orgFile.relativePath;
  out->absolutePath = m_orgFile.absolutePath;
  out->fileSize = m_orgFile.fileSize;
  out->createTime = m_orgFile.createTime;
  out->writeTime = m_orgFile.writeTime;
  out->noUpdate = m_orgFile.noUpdate;
  out->colorSpace = m_colorSpace;
}

void QVTemplateLayer::SetOrgFileInfo(const LAYERORGFILEDATA *in) {
  // The old source is freed before the new one is copied, so in->image must not be this layer's
  // own source. The caller keeps in->image.
  ReplaceOrgImage(nullptr);
  ReplaceOrgImage(CopyImage(in->image, in->image ? in->image->GetResolution() : 0));
  m_colorSpace = in->colorSpace;
  m_orgFile.relativePath = in->relativePath;
  m_orgFile.absolutePath = in->absolutePath;
  m_orgFile.fileSize = in->fileSize;
  m_orgFile.createTime = in->createTime;
  m_orgFile.writeTime = in->writeTime;
  m_orgFile.noUpdate = in->noUpdate;
}

void QVTemplateLayer::OffsetOffset(const UCPoint &delta) {
  QVBitmapLayer::OffsetOffset(delta);
  const QVPageDocument *page = GetPageDocument();
  // The delta is in pixels at the offset resolution, the page's if there is one. At 150 dpi a move
  // of 30 pixels shifts the corners by 5.08 mm.
  const double r = page ? page->GetOffsetResolution() : GetOffsetResolution();
  const UCPointD mm(PixelToMM(delta.x, r), PixelToMM(delta.y, r));
  for (UCPointD &c : m_corners) c = UCPointD(c.x + mm.x, c.y + mm.y);
}

uint64_t QVTemplateLayer::GetUsedMemory(int flag) const {
  return QVBitmapLayer::GetUsedMemory(flag) + (m_orgImage ? m_orgImage->GetUsedMemory(flag) : 0);
}

QVLayer *QVTemplateLayer::CopyLayer(int copyImage, QVPageDocument *page, uint32_t whiteMode, int addCopySuffix) {
  // The base class makes the new layer; the unique_ptr frees it if one of the copies below throws.
  std::unique_ptr<QVLayer> made(QVBitmapLayer::CopyLayer(copyImage, page, whiteMode, addCopySuffix));
  if (auto *copy = dynamic_cast<QVTemplateLayer *>(made.get())) {
    for (int i = 0; i < 4; ++i) copy->m_corners[i] = m_corners[i];
    copy->m_fixRatio = m_fixRatio;
    // The source is duplicated, because both layers free their own in the destructor.
    copy->ReplaceOrgImage(CopyImage(m_orgImage, m_orgImage ? m_orgImage->GetResolution() : 0));
    for (int i = 0; i < kFilterSlots; ++i) {
      copy->m_filterEnabled[i] = m_filterEnabled[i];
      copy->m_filters[i] = m_filters[i];
    }
    copy->m_whiteTrans = m_whiteTrans;
    copy->m_colorSpace = m_colorSpace;
    copy->m_orgFile = m_orgFile;
  }
  return made.release();
}

void QVTemplateLayer::SettingMakeOrgOffscr() {
  UCVOffscreen *image = GetOffscreenImage();
  // First step: without a source, make one from the drawn part of the layer image. The second step
  // below runs for any source, new or already present, and fills in corners that were never set.
  if (!m_orgImage && image) {
    tagRECT e{};
    const bool drawn = image->GetExtentRect(e, nullptr) && e.right > e.left && e.bottom > e.top;
    // An image with nothing drawn gets an empty source of 256 by 256 pixels, placed at the origin.
    const int w = drawn ? e.right - e.left : 256, h = drawn ? e.bottom - e.top : 256;
    const double res = image->GetResolution();
    UCVOffscreen *source = UCVOffscreen::CreateOffscreen(32);
    try {
      source->Create(ucGetVirtualMemory(), w, h, res);
    } catch (const UCException &) {
      // If the image cannot be created, the layer is left without a source and the error is not
      // passed on.
      UCVOffscreen::DeleteOffscreen(source);
      return;
    }
    UCRect r(0, 0, 256, 256);
    if (drawn) {
      source->CommonCopy(0, 0, w, h, image, e.left, e.top, 0, 0, 0);
      const double offsetRes = GetDocumentOffsetResolution();
      const UCPoint &o = GetOffset();
      // Brings the layer's offset from offset pixels to image pixels: 30 at 150 dpi become 120 at
      // 600 dpi. The corners then include the offset, which the extent rectangle does not.
      const int dx = offsetRes > 0 ? static_cast<int>(o.x * res / offsetRes) : 0;
      const int dy = offsetRes > 0 ? static_cast<int>(o.y * res / offsetRes) : 0;
      r = UCRect(e.left + dx, e.top + dy, e.right + dx, e.bottom + dy);
    }
    ReplaceOrgImage(source);
    SetCornersFromRect(r, res);
  }
  if (m_orgImage) {
    // Four corners at exactly (0, 0) stand for a placement that was never set; a single non-zero
    // coordinate is enough to keep them.
    bool unset = true;
    for (const UCPointD &c : m_corners) unset = unset && c.x == 0 && c.y == 0;
    if (unset) {
      tagRECT e{};
      m_orgImage->GetExtentRect(e, nullptr);
      SetCornersFromRect(UCRect(e.left, e.top, e.right, e.bottom), m_orgImage->GetResolution());
    }
  }
}

void QVTemplateLayer::SettingReadImageInfo(_SETDATAINFO &data, _IMPORTIMAGEFILE_INFO &info) const {
  info.layerKind = 0x503;
  info.resolution = GetResolution();
  info.bitCount = GetBitCount();
  info.draft = 1;
  info.monoTraceType = 0;
  info.threshold = 128;
  info.whiteTrans = 0;
  // A copy for the receiver, so changes to it do not reach the layer's source.
  data.image = m_orgImage ? m_orgImage->CreateAndCopyAll() : nullptr;
  data.name = GetName();
  data.opaqueFill = 0;
  data.transformOption = 1;
  data.immediate = 0;
  // The array is optional; when given it must hold four points. Millimetres become pixels at the
  // page's base resolution, or at the layer's without a page: 25.4 mm at 600 dpi give 600.
  if (data.points) {
    const QVPageInfo *page = GetPageInfo();
    const double base = page ? page->GetBaseResolution() : GetResolution();
    for (int i = 0; i < 4; ++i) {
      data.points[i].x = UCLength(m_corners[i].x, 2).GetAsPixel(base);
      data.points[i].y = UCLength(m_corners[i].y, 2).GetAsPixel(base);
    }
  }
  data.pointKind = 4;
}

void QVTemplateLayer::SourceFromLayerImage() {
  UCVOffscreen *image = GetOffscreenImage();
  // An existing source is never replaced here, which lets ReadSelf call this after every read.
  if (m_orgImage || !image) return;
  tagRECT e{};
  // Nothing drawn means no source, unlike SettingMakeOrgOffscr, which makes an empty one.
  if (!image->GetExtentRect(e, nullptr) || e.right <= e.left || e.bottom <= e.top) return;
  UCVOffscreen *source = UCVOffscreen::CreateOffscreen(image->GetBitCount());
  try {
    source->Create(ucGetVirtualMemory(), e.right - e.left, e.bottom - e.top, image->GetResolution());
    source->CommonCopy(0, 0, e.right - e.left, e.bottom - e.top, image, e.left, e.top, 0, 0, 0);
  } catch (...) {
    // The new image has no owner yet, so it is freed by hand before the error goes on to the
    // caller.
    UCVOffscreen::DeleteOffscreen(source);
    throw;
  }
  ReplaceOrgImage(source);
  SetCornersFromRect(UCRect(e.left, e.top, e.right, e.bottom), GetResolution());
}

void QVTemplateLayer::ReadTemplateSection(UCArchive &ar) {
  ar.BeginSection();
  int32_t hasSource = 0;
  ar >> hasSource;
  if (hasSource) {
    ar.BeginSection();
    // Everything is read into locals and taken over after the inner sections have closed, so
    // damaged data that throws on the way leaves the layer's members unchanged.
    UCPointD corners[4];
    for (UCPointD &c : corners) ar >> c.x >> c.y;
    int32_t fixRatio = m_fixRatio;
    // The section may end after the corners; the current ratio setting then stays.
    if (ar.GetRemainingSectionSize() >= 4) ar >> fixRatio;
    ar.EndSection();
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> source(UCVOffscreen::ReadHeader(ar),
                                                                   UCVOffscreen::DeleteOffscreen);
    ar.BeginSection();
    int32_t slots = 0;
    ar >> slots;
    QVLayerFilterData filters[kFilterSlots];
    int enabled[kFilterSlots] = {};
    for (int i = 0; i < kFilterSlots; ++i) filters[i].Read(ar, enabled[i]);
    QVOrgFileManager link;
    // These values apply when the section ends after the filters, where the link and the colour
    // space are optional.
    int32_t colorSpace = 3, whiteTrans = 0;
    if (ar.GetRemainingSectionSize() > 0) {
      link.Read(ar);
      ar >> colorSpace;
    }
    if (ar.GetRemainingSectionSize() >= 4) ar >> whiteTrans;
    ar.EndSection();
    for (int i = 0; i < 4; ++i) m_corners[i] = corners[i];
    m_fixRatio = fixRatio;
    // Ownership passes from the local guard to the layer only here; until then a throw frees the
    // image.
    ReplaceOrgImage(source.release());
    for (int i = 0; i < kFilterSlots; ++i) m_filters[i] = filters[i], m_filterEnabled[i] = enabled[i];
    m_orgFile = link;
    m_colorSpace = colorSpace;
    m_whiteTrans = whiteTrans;
  }
  ar.EndSection();
}

void QVTemplateLayer::WriteTemplateSection(UCArchive &ar) {
  ar.BeginSection();
  // Without a source just this 0 is written: corners, filters and link are not stored.
  ar << int32_t(m_orgImage ? 1 : 0);
  if (m_orgImage) {
    ar.BeginSection();
    for (const UCPointD &c : m_corners) ar << c.x << c.y;
    ar << m_fixRatio;
    ar.EndSection();
    UCVOffscreen::Write(ar, m_orgImage, 1);
    ar.BeginSection();
    ar << int32_t(kFilterSlots);
    for (int i = 0; i < kFilterSlots; ++i) m_filters[i].Write(ar, m_filterEnabled[i]);
    // The document mode decides whether the link and the two values after it are written. No flag
    // records the choice; the reader notices it by the bytes left in the section.
    if (GetDocumentMode() & 0x10000000u) {
      m_orgFile.Write(ar);
      ar << m_colorSpace << m_whiteTrans;
    }
    ar.EndSection();
  }
  ar.EndSection();
}

void QVTemplateLayer::ReadSelf(UCArchive &ar) {
  QVBitmapLayer::ReadSelf(ar);
  SetCommonLayer(GetLayerCategory() != 1 ? 1 : 0);
  // Below version 0x400 there is no template section, and WriteSelf makes the same test. Reading
  // one there would consume data that belongs to whatever follows.
  if (GetSerializeVersion() >= 0x400) qvReadStoredForm([&] { ReadTemplateSection(ar); });
  // Has to come after the section, so that a stored source takes precedence and the layer's image
  // is used only when none was read.
  SourceFromLayerImage();
}

void QVTemplateLayer::WriteSelf(UCArchive &ar) {
  QVBitmapLayer::WriteSelf(ar);
  if (GetSerializeVersion() >= 0x400) WriteTemplateSection(ar);
}
