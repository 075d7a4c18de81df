/*
 * Keeps reduced copies of a layer's image in an array that owns them and is sorted by rising
 * resolution, and manages the single image of a thumbnail. Read and CreateMipmap both file their
 * levels through SetLowOffscreenImage, which upholds the order and the rule of one level per
 * resolution. Read fills a separate object and swaps it in at the end. A thumbnail needs Create
 * before Render has an image to draw into.
 */
#include "core/layers/qvlayeroffscreen.h"

#include <cmath>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvlayer.h"
#include "platform/ulw/ulerror.h"

// The smallest image stream: its outer and header section lengths.
static constexpr uint32_t kMinImageStream = 8;

void QVLayerOffscreen::Destroy() {
  for (int i = m_levels.GetSize() - 1; i >= 0; --i) UCVOffscreen::DeleteOffscreen(m_levels[i]);
  // Emptied after the deletes, so a second call, such as the one from the destructor, finds
  // nothing to free.
  m_levels.SetSize(0);
}

UCVOffscreen *QVLayerOffscreen::GetLowOffscrImage(int index) const {
  return index < 0 || index >= m_levels.GetSize() ? nullptr : m_levels[index];
}

void QVLayerOffscreen::SetLowOffscreenImage(UCVOffscreen *image) {
  if (!image) return;
  const double r = image->GetResolution();
  for (int i = 0; i < m_levels.GetSize(); ++i) {
    if (m_levels[i]->GetResolution() == r) {
      // Filing an image that is already held must not delete it.
      if (m_levels[i] != image) UCVOffscreen::DeleteOffscreen(m_levels[i]);
      m_levels[i] = image;
      return;
    }
    // The first level with a higher resolution marks the place: with 75 and 300 held, 150 goes in
    // at index 1.
    if (m_levels[i]->GetResolution() > r) {
      m_levels.InsertAt(i, image);
      return;
    }
  }
  m_levels.Add(image);
}

// Only pointers move, so each image keeps exactly one owner and none is deleted.
void QVLayerOffscreen::Swap(QVLayerOffscreen &other) {
  UCTArray<UCVOffscreen *> keep;
  for (int i = 0; i < m_levels.GetSize(); ++i) keep.Add(m_levels[i]);
  m_levels.SetSize(0);
  for (int i = 0; i < other.m_levels.GetSize(); ++i) m_levels.Add(other.m_levels[i]);
  other.m_levels.SetSize(0);
  for (int i = 0; i < keep.GetSize(); ++i) other.m_levels.Add(keep[i]);
}

void QVLayerOffscreen::Read(UCArchive &ar) {
  // Levels gather here first. If reading throws, this object's destructor frees them and m_levels
  // is untouched; after the swap it frees the old levels instead.
  QVLayerOffscreen read;
  qvReadStoredForm([&] {
    ar.BeginSection();
    // A section without even a count is valid and means no levels.
    if (ar.GetRemainingSectionSize() > 0) {
      if (ar.GetRemainingSectionSize() < 4) ucThrowError(UC_ERR_FILE_FORMAT);
      int32_t count = 0;
      ar >> count;
      // The sign is tested before the cast, which would turn -1 into a huge number. The division
      // bounds the loop by the bytes left: 80 bytes allow at most 10 images.
      if (count < 0 || uint32_t(count) > ar.GetRemainingSectionSize() / kMinImageStream)
        ucThrowError(UC_ERR_FILE_FORMAT);
      for (int32_t i = 0; i < count; ++i) {
        UCVOffscreen *level = UCVOffscreen::Read(ar, nullptr);
        if (!level) ucThrowError(UC_ERR_CANCEL);
        // Two stored levels of equal resolution collapse into the later one, so fewer than count
        // may remain.
        read.SetLowOffscreenImage(level);
      }
    }
    ar.EndSection();
  });
  Swap(read);
}

void QVLayerOffscreen::Write(UCArchive &ar) const {
  ar.BeginSection();
  ar << int32_t(m_levels.GetSize());
  for (int i = 0; i < m_levels.GetSize(); ++i) UCVOffscreen::Write(ar, m_levels[i], 1);
  ar.EndSection();
}

uint64_t QVLayerOffscreen::GetUsedMemory(int inMemoryOnly) const {
  uint64_t sum = 0;
  for (int i = 0; i < m_levels.GetSize(); ++i) sum += m_levels[i]->GetUsedMemory(inMemoryOnly);
  return sum;
}

void QVLayerOffscreen::CreateMipmap(UCVOffscreen *source, const QVPageInfo *page) {
  // Done before the checks, so each early return leaves the object without levels.
  Destroy();
  if (!source || !source->IsLoadImage() || !page) return;
  const double s = source->GetResolution();
  if (s != page->GetBaseResolution() && s != page->GetLowResolution() && s != page->GetLowerResolution() &&
      s != page->GetLowestResolution())
    return;
  const double t = page->GetLowestResolution();
  if (s == t && s != page->GetLowerResolution()) return;
  // A source already at the lowest resolution gets no level, as the copy would be no smaller.
  if (std::fabs(s - t) < 1e-8) return;
  const int sourceBits = source->GetBitCount();
  // A 1-bit source gets an 8-bit level and a 2-bit source a 16-bit one, because shrinking produces
  // shades between ink and paper.
  const int bits = (sourceBits == 1 || sourceBits == 8) ? 8 : (sourceBits == 2 || sourceBits == 16) ? 16 : 32;
  UCVOffscreen *level = UCVOffscreen::CreateOffscreen(bits);
  if (!level) return;
  try {
    // Sizes are cut to whole pixels: 605 wide at 600 dpi becomes 151 at 150 dpi.
    level->Create(ucGetVirtualMemory(), static_cast<int>(source->GetWidth() * t / s),
                  static_cast<int>(source->GetHeight() * t / s), t);
    // Exact factors of 2, 4 and 8 have their own reductions; another factor, such as 3, goes
    // through the general area method.
    if (s == 2 * t)
      level->ChangeResolutionHalfAll(source);
    else if (s == 4 * t)
      level->ChangeResolutionQuarterAll(source);
    else if (s == 8 * t)
      level->ChangeResolutionOctantalAll(source);
    else
      level->ChangeResolution2(0, 0, level->GetWidth(), level->GetHeight(), source, 0, 0, source->GetWidth(),
                               source->GetHeight(), UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  } catch (const UCException &) {
    // Without a level the full image is read instead.
    UCVOffscreen::DeleteOffscreen(level);
    return;
  }
  SetLowOffscreenImage(level);
}

// ---- thumbnails ----------------------------------------------------------------------------------

QVLayerThumbnail::QVLayerThumbnail(const QVLayerThumbnail &src)
    : m_renderedLayerID(src.m_renderedLayerID),
      m_width(src.m_width),
      m_height(src.m_height),
      m_bitCount(src.m_bitCount),
      m_stamp(src.m_stamp) {}

QVLayerThumbnail &QVLayerThumbnail::operator=(const QVLayerThumbnail &src) {
  m_renderedLayerID = src.m_renderedLayerID;
  m_width = src.m_width;
  m_height = src.m_height;
  m_bitCount = src.m_bitCount;
  m_stamp = src.m_stamp;
  return *this;
}

QVLayerThumbnail::~QVLayerThumbnail() { Destroy(); }

int QVLayerThumbnail::Create(int width, int height) {
  UCVOffscreen::DeleteOffscreen(m_image);
  // Cleared before anything can throw, so the destructor does not delete the old image again.
  m_image = nullptr;
  m_width = width;
  m_height = height;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(m_bitCount);
  if (!image) ucThrowError(UC_ERR_PARAMETER);
  try {
    image->Create(ucGetVirtualMemory(), width, height, 150.0);
  } catch (...) {
    // The new image is not yet a member, so nothing else would free it.
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  m_image = image;
  return 1;
}

void QVLayerThumbnail::Destroy() {
  UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
  m_renderedLayerID = -1;
  m_width = m_height = 0;
}

int QVLayerThumbnail::Render(QVLayer *layer) {
  if (!layer || !layer->HaveThumbnail() || !m_image) return 0;
  layer->RenderThumbnail(m_image, 0);
  // Records whose picture this is. The stamp is left alone, so the caller sets it with
  // SetModified.
  m_renderedLayerID = layer->GetLayerID();
  return 1;
}
