/*
 * Manages the state of one tone: defaults, copying, parameter setters, ownership of its images,
 * and moving image data out to a temporary file and back. Image data arrive through a setter or,
 * on demand, pass from the tone's file to raw bytes in m_jpegData and then to a decoded
 * m_offImage, each stage kept for the next call. Every offscreen held is deleted through
 * DeleteImage() except m_grayImage, which is borrowed. Steps that can throw mostly build their
 * result in locals and store it in the members last. PushTemporary() and PopTemporary() must agree
 * on section order and on the sizes kept in the members.
 */
#include "core/tones/qvtone.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

namespace {

// Answers 0 while no QVMain exists, so a tone can also be constructed without the application
// object.
uint32_t CreatorCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

// A line count or repeat size printed whole when it is whole.
bool IsWhole(double v) { return v == std::floor(v); }

// 60.0 gives "60L" and 32.5 gives "32.5L"; a fraction is rounded to one decimal.
void FormatLine(char *out, size_t n, double line) {
  if (IsWhole(line))
    std::snprintf(out, n, "%dL", static_cast<int>(line));
  else
    std::snprintf(out, n, "%3.1fL", line);
}

UCVOffscreen *DeepCopy(UCVOffscreen *source) { return source ? source->CreateAndCopyAll() : nullptr; }

// An invalid handle counts as 0 bytes, which the rest of the class takes as "no data".
int32_t HandleSize(const UCHandle &h) { return h.IsValid() ? static_cast<int32_t>(h.GetMemSize()) : 0; }

}  // namespace

QVTone::QVTone() : UCDocument(CreatorCode(), QVTONE_FILE_TYPE, QVTONE_VERSION) { InitMembers(); }

// InitMembers() also sets what CopyMembers() leaves out, such as the tone layer flag, line
// revision, preview flag and pattern cache. A newly constructed copy therefore starts with the
// defaults for these, while an assignment keeps the target's own values.
QVTone::QVTone(const QVTone &src) : UCDocument(src) {
  InitMembers();
  CopyMembers(src);
}

QVTone &QVTone::operator=(const QVTone &src) {
  if (this != &src) {
    UCDocument::operator=(src);
    CopyMembers(src);
  }
  return *this;
}

QVTone::~QVTone() { Destroy(); }

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing
// and no dangling pointer stays behind.
void QVTone::DeleteImage(UCVOffscreen *&image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
  image = nullptr;
}

// Overwrites the image pointers without deleting them, so it may run only on a tone that holds no
// images yet or after they were deleted, as Destroy() does. Names, paths and the JPEG handles are
// not touched.
void QVTone::InitMembers() {
  m_toneType = TONE_HALFTONE;
  m_viewType = 1;
  m_imageToneOptimize = 0;
  m_density = 30;
  m_line = 60.0;
  m_screeningAngle = 45;
  m_screeningCheck = 1;
  m_screeningType = 1;
  m_spotColor = 0;
  m_defaultViewAngle = 0;
  m_noiseSize = 100;
  m_noiseDw = 0;
  m_gradationType = 1;
  // The default curve is a straight falling line of two points, from (0, 255) to (255, 0);
  // m_ctrlPointCount has to match the points set here.
  m_ctrlPoints[0] = tagPOINT{0, 255};
  m_ctrlPoints[1] = tagPOINT{255, 0};
  m_ctrlPointCount = 2;
  m_repeatSize = 5.0;
  m_circleFlatness = 100.0;
  m_repeatType = 1;
  m_repeatLineCount = 80;
  m_imageContrast = m_imageBrightness = 0;
  m_imageResolution = 100.0;
  m_jpegSize = m_jpegThumbSize = m_imageWidth = m_imageHeight = 0;
  m_jpegPos = m_jpegThumbPos = m_thumbnailPos = 0;
  m_thumbnailSize = 0;
  m_offImage = m_grayImage = m_jpegThumbImage = m_maskPattern = m_patternCache = nullptr;
  m_cacheAngle = m_cacheStep = 0;
  m_cacheBitCount = 0;
  std::fill(std::begin(m_legacyFields), std::end(m_legacyFields), 0);
  m_patternImagePos = m_maskPos = 0;
  m_useToneLayer = 0;
  m_legacyVersion = 0;
  m_lineRevision = 1;
  m_lineRevisionDpi = 600.0;
  m_tonePreview = 0;
  m_densityFlatness = 0;
  m_densityTable = m_densityHandle = nullptr;
}

// m_grayImage is not deleted because the tone only borrows it; InitMembers() then merely forgets
// the pointer. The tone is usable again afterwards, as a default halftone.
void QVTone::Destroy() {
  DeleteImage(m_offImage);
  DeleteImage(m_jpegThumbImage);
  DeleteImage(m_maskPattern);
  DeleteImage(m_patternCache);
  InitMembers();
}

void QVTone::CopyMembers(const QVTone &src) {
  // Everything that can fail is built aside first: a failed copy leaves this tone as it was.
  UCHandle jpeg, jpegThumb;
  jpeg = src.m_jpegData;
  jpegThumb = src.m_jpegThumbData;
  UCVOffscreen *off = nullptr, *thumb = nullptr, *mask = nullptr;
  try {
    // A gray tone's picture is borrowed and is not duplicated; the copy ends up with no gray image
    // until SetGrayOffscreen() gives it one.
    if (src.m_toneType != TONE_GRAY) off = DeepCopy(src.m_offImage);
    thumb = DeepCopy(src.m_jpegThumbImage);
    mask = DeepCopy(src.m_maskPattern);
  } catch (...) {
    // The mask is copied last, so if that copy throws, mask is still null and only the two earlier
    // images need deleting.
    DeleteImage(off);
    DeleteImage(thumb);
    throw;
  }
  m_name = src.m_name;
  m_description = src.m_description;
  m_toneType = src.m_toneType;
  m_viewType = src.m_viewType;
  m_imageToneOptimize = src.m_imageToneOptimize;
  m_density = src.m_density;
  m_line = src.m_line;
  m_screeningAngle = src.m_screeningAngle;
  m_screeningCheck = src.m_screeningCheck;
  m_screeningType = src.m_screeningType;
  m_spotColor = src.m_spotColor;
  m_defaultViewAngle = src.m_defaultViewAngle;
  m_noiseSize = src.m_noiseSize;
  m_noiseDw = src.m_noiseDw;
  m_gradationType = src.m_gradationType;
  std::copy(std::begin(src.m_ctrlPoints), std::end(src.m_ctrlPoints), m_ctrlPoints);
  m_ctrlPointCount = src.m_ctrlPointCount;
  m_repeatSize = src.m_repeatSize;
  m_circleFlatness = src.m_circleFlatness;
  m_repeatType = src.m_repeatType;
  m_repeatLineCount = src.m_repeatLineCount;
  m_imageResolution = src.m_imageResolution;
  m_imageContrast = src.m_imageContrast;
  m_imageBrightness = src.m_imageBrightness;
  m_jpegSize = src.m_jpegSize;
  m_jpegThumbSize = src.m_jpegThumbSize;
  m_imageWidth = src.m_imageWidth;
  m_imageHeight = src.m_imageHeight;
  m_jpegPos = src.m_jpegPos;
  m_jpegThumbPos = src.m_jpegThumbPos;
  m_legacyPatternRect = src.m_legacyPatternRect;
  std::copy(std::begin(src.m_legacyFields), std::end(src.m_legacyFields), m_legacyFields);
  m_patternImagePos = src.m_patternImagePos;
  m_maskPos = src.m_maskPos;
  m_thumbnailPos = src.m_thumbnailPos;
  m_thumbnailSize = src.m_thumbnailSize;
  m_sourceImageName = src.m_sourceImageName;
  m_patternExtent = src.m_patternExtent;
  m_legacyVersion = src.m_legacyVersion;
  m_orgItemPath = src.m_orgItemPath;

  // From here the old images are replaced by the finished copies; deleting them any earlier would
  // lose them if a copy threw.
  DeleteImage(m_offImage);
  DeleteImage(m_jpegThumbImage);
  DeleteImage(m_maskPattern);
  m_offImage = off;
  m_jpegThumbImage = thumb;
  m_maskPattern = mask;
  if (src.m_toneType == TONE_GRAY) m_grayImage = nullptr;

  // The sizes are fetched in a statement of their own because C++ leaves the evaluation order of
  // arguments open: inside the Attach() call, Detach() could run before GetMemSize().
  const DWORD jpegSize = jpeg.GetMemSize(), jpegThumbSize = jpegThumb.GetMemSize();
  m_jpegData.Attach(jpeg.Detach(), jpegSize);
  m_jpegThumbData.Attach(jpegThumb.Detach(), jpegThumbSize);
}

// Falls back to mode 4 when there is no QVMain to ask.
uint32_t QVTone::GetEndianModeStatic(int opening) {
  const QVMain *main = QVMain::GetMain();
  return main ? main->GetEndianMode(opening) : 4;
}

// Only a tone used by a layer follows the application's mode. Tones with an older version number
// and those whose file is a "tne" material keep the fixed mode 4, whatever the application says.
uint32_t QVTone::GetEndianMode(int opening) const {
  if (!m_useToneLayer || IsVersion100Tone() || IsNotLayerTone()) return 4;
  return GetEndianModeStatic(opening);
}

// Also sets the count to index + 1, so points have to be set in ascending order. Setting 0, 1 and
// 2 gives a count of 3; setting index 0 again afterwards cuts it back to 1.
void QVTone::SetCtrlPoint(int index, const tagPOINT &point) {
  assert(index >= 0 && index < QVTONE_MAX_CTRL_POINTS);
  m_ctrlPoints[index] = point;
  m_ctrlPointCount = index + 1;
}

// Replaces the curve as a whole; entries past count keep their old values but no longer belong to
// it.
void QVTone::SetCtrlPoint(const tagPOINT *points, int count) {
  assert(count >= 0 && count <= QVTONE_MAX_CTRL_POINTS);
  std::copy(points, points + count, m_ctrlPoints);
  m_ctrlPointCount = count;
}

void QVTone::SetLegacyPatternFields(const int32_t fields[6]) { std::copy(fields, fields + 6, m_legacyFields); }

int QVTone::SetLineRevisionData(int32_t revision, double dpi) {
  // The dpi matters only while revision is 0. Going from (1, 600) to (1, 1200) answers 0 although
  // the new dpi is stored; going from (0, 600) to (0, 1200) answers 1.
  const int changed = revision != m_lineRevision || (dpi != m_lineRevisionDpi && revision == 0);
  m_lineRevision = revision;
  m_lineRevisionDpi = dpi;
  return changed;
}

UCPointD QVTone::SetImageResolution(double resolution, const UCPointD &point, const UCPointD &origin) {
  resolution = std::clamp(resolution, 10.0, 2000.0);
  // Without a pattern extent there is nothing to hold in place, so the resolution changes and the
  // move is zero.
  if (m_patternExtent.IsRectEmpty()) {
    m_imageResolution = resolution;
    return UCPointD(0, 0);
  }
  // The ratio needs the old resolution, so it is taken before the member is overwritten. From 100
  // to 200, r is 2; a point 30 right of the origin would move to 60, so the answer is 30 - 60 =
  // -30 in x.
  const double r = resolution / m_imageResolution;
  const double ux = point.x - origin.x, uy = point.y - origin.y;
  m_imageResolution = resolution;
  return UCPointD(ux - ux * r, uy - uy * r);
}

// ---- images

void QVTone::SetPatternOffscreen(UCVOffscreen *image, UCVOffscreen *mask) {
  // The tone takes over both images. The comparison allows a caller to pass an image the tone
  // already holds, for instance to change only the mask, without it being deleted under the new
  // pointer.
  if (m_offImage != image) DeleteImage(m_offImage);
  if (m_maskPattern != mask) DeleteImage(m_maskPattern);
  m_offImage = image;
  m_maskPattern = mask;
  m_patternExtent = image ? image->GetRect() : UCRect();
  m_legacyPatternRect = m_patternExtent;
  m_toneType = TONE_PATTERN;
}

void QVTone::SetPatternOffscreen2(UCVOffscreen *image, UCVOffscreen *mask) {
  // Unlike SetPatternOffscreen(), this neither deletes the images held before nor updates
  // m_patternExtent; the caller has to have dealt with both.
  m_offImage = image;
  m_maskPattern = mask;
  m_toneType = TONE_PATTERN;
}

// The image stays the caller's: it must outlive its use here, and the tone does not delete it. The
// resolution returns to 100 so that the new picture starts unscaled.
void QVTone::SetGrayOffscreen(UCVOffscreen *image) {
  DeleteImage(m_offImage);
  DeleteImage(m_maskPattern);
  m_grayImage = image;
  m_patternExtent = image ? image->GetRect() : UCRect();
  m_toneType = TONE_GRAY;
  m_imageResolution = 100.0;
}

void QVTone::SetJPEGHandle(const UCHandle &jpeg, const UCHandle &thumbnail) {
  m_jpegData.Free();
  m_jpegThumbData.Free();
  if (jpeg.IsValid()) m_jpegData.Copy(jpeg);
  if (thumbnail.IsValid()) m_jpegThumbData.Copy(thumbnail);
  m_toneType = TONE_IMAGE;
  // Sizes come from the tone's own handles after copying, so a missing input yields 0. Width and
  // height stay 0 until GetJPEGOffscreen() decodes the data, and zero positions say that nothing
  // lies in a file.
  m_jpegSize = HandleSize(m_jpegData);
  m_jpegThumbSize = HandleSize(m_jpegThumbData);
  m_imageWidth = m_imageHeight = 0;
  m_jpegPos = m_jpegThumbPos = 0;
  m_sourceImageName.Empty();
}

void QVTone::SetJPEGFilePath(const UCFilePath &path) {
  // A missing file is ignored and leaves the tone unchanged, whereas a file that exists but cannot
  // be decoded throws.
  if (!path.IsExistence()) return;
  UCString full;
  path.GetFullPath(full);
  std::ifstream in(full.GetStr(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  UCHandle data;
  // Allocates at least one byte, so an empty file still gets a valid handle and fails at decoding
  // with the same error as any other bad file.
  data.Alloc(static_cast<DWORD>(std::max<size_t>(bytes.size(), 1)));
  if (!bytes.empty()) std::memcpy(data.Lock(), bytes.data(), bytes.size()), data.Unlock();
  // Decoding up front serves as the format check; the tone has not been changed at this point, so
  // a throw leaves its former image in place.
  UCVOffscreen *decoded = qvJPEGToOffscreen(data, -1, nullptr);
  if (!decoded) ucThrowError(QVTONE_ERROR_BAD_JPEG);
  UCVOffscreen *thumb = nullptr;
  try {
    thumb = UCVOffscreen::CreateOffscreen(24);
    thumb->SetClearColor(uint32_t{0});
    thumb->Create(ucGetVirtualMemory(), 80, 60, 600);
    thumb->RectFill(thumb->GetRect(), 0, 0);
    int w = 0, h = 0;
    ulCalcThumbSize(decoded->GetWidth(), decoded->GetHeight(), 80, 60, &w, &h);
    // Centres the scaled picture in the 80 x 60 frame, the rest keeping the fill. If the computed
    // size is 80 x 40, the picture lands at x 0, y (60 - 40) / 2 = 10.
    thumb->ChangeResolution((80 - w) / 2, (60 - h) / 2, w, h, decoded, 0, 0, decoded->GetWidth(),
                            decoded->GetHeight(), UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
  } catch (...) {
    DeleteImage(decoded);
    DeleteImage(thumb);
    throw;
  }
  // Both images exist by now, so the members can be replaced. The thumbnail is kept only as an
  // offscreen; its data handle stays empty and its size is 0.
  m_jpegData.Attach(data.Detach(), static_cast<DWORD>(bytes.size()));
  m_jpegThumbData.Free();
  DeleteImage(m_offImage);
  DeleteImage(m_jpegThumbImage);
  m_offImage = decoded;
  m_jpegThumbImage = thumb;
  m_imageWidth = decoded->GetWidth();
  m_imageHeight = decoded->GetHeight();
  m_patternExtent = decoded->GetRect();
  m_jpegSize = static_cast<int32_t>(bytes.size());
  m_toneType = TONE_IMAGE;
  m_jpegThumbSize = 0;
  m_jpegPos = m_jpegThumbPos = 0;
  UCString fileName;
  path.GetFileName(fileName);
  m_sourceImageName = fileName;
}

void QVTone::RemoveJPEG() {
  m_jpegSize = m_jpegThumbSize = m_imageWidth = m_imageHeight = 0;
  m_jpegPos = m_jpegThumbPos = 0;
  m_jpegData.Free();
  m_jpegThumbData.Free();
  m_sourceImageName.Empty();
  DeleteImage(m_offImage);
  DeleteImage(m_jpegThumbImage);
  // Only an image tone falls back to a halftone; a mosaic tone keeps its type even without a
  // picture.
  if (m_toneType == TONE_IMAGE) m_toneType = TONE_HALFTONE;
}

// Returns the decoded picture, decoding at most once while it stays held. The tone keeps
// ownership, so callers must not delete it. A failed read or decode stores nothing, and the next
// call tries again.
UCVOffscreen *QVTone::GetJPEGOffscreen(IUCAbort *abort) {
  if (m_offImage) return m_offImage;
  if (!ReadJPEG()) return nullptr;
  UCVOffscreen *decoded = qvJPEGToOffscreen(m_jpegData, -1, abort);
  if (!decoded) return nullptr;
  m_imageWidth = decoded->GetWidth();
  m_imageHeight = decoded->GetHeight();
  m_offImage = decoded;
  m_patternExtent = decoded->GetRect();
  return m_offImage;
}

UCVOffscreen *QVTone::GetJPEGThumbnail() {
  if (m_jpegThumbImage) return m_jpegThumbImage;
  if (!ReadJPEGThumbnail()) return nullptr;
  // The thumbnail bytes are a DIB in spite of the member's name, and tones of the older version
  // need a different conversion flag.
  m_jpegThumbImage = qvDIBToOffscreen(m_jpegThumbData, IsVersion100Tone() ? 1 : 0);
  return m_jpegThumbImage;
}

// Loads whatever the tone type needs before use; types without stored images succeed at once. A
// thumbnail that cannot be read does not make the call fail.
int QVTone::ReadImageInfo(int withThumbnail, IUCAbort *abort) {
  switch (m_toneType) {
    case TONE_IMAGE:
    case TONE_MOSAIC:
      if (!GetJPEGOffscreen(abort)) return 0;
      if (withThumbnail) GetJPEGThumbnail();
      return 1;
    case TONE_PATTERN:
      return ReadPatternImageAndMask(abort);
    default:
      return 1;
  }
}

// Decides without reading or decoding. It accepts decoded images, then raw data, each only if
// picture and thumbnail are both there, and finally a document file with a recorded JPEG position
// and size.
int QVTone::IsValidJPEG() const {
  if (m_toneType != TONE_IMAGE && m_toneType != TONE_MOSAIC) return 0;
  if (m_offImage && m_jpegThumbImage) return 1;
  if (m_jpegData.IsValid() && m_jpegThumbData.IsValid()) return 1;
  UCFilePath path;
  return GetDocumentFilePath(path) && m_jpegPos != 0 && m_jpegSize != 0;
}

// Counts the offscreens alone, including the borrowed gray image; the bytes in the JPEG handles
// are not part of the sum.
uint64_t QVTone::GetUsedMemory(int flag) const {
  uint64_t sum = 0;
  for (const UCVOffscreen *image : {m_offImage, m_grayImage, m_jpegThumbImage, m_maskPattern, m_patternCache})
    if (image) sum += image->GetUsedMemory(flag);
  return sum;
}

// Provides a blank cache of the right size and depth; nothing is drawn into it here. A cache made
// for the same angle, step and bit count is kept. Any other is deleted, and with create 0 none
// replaces it.
void QVTone::RefreshPatternCache(int create, double angle, double step) {
  if (!m_offImage) return;
  const int32_t bits = m_offImage->GetBitCount();
  if (m_patternCache && m_cacheAngle == angle && m_cacheStep == step && m_cacheBitCount == bits) return;
  DeleteImage(m_patternCache);
  if (!create) return;
  // The step is cut to an integer of at least 1, which also prevents a division by zero below. An
  // image 1000 wide with step 4 gives a cache 1000 / 4 + 4 = 254 wide.
  const int s = std::max(1, static_cast<int>(step));
  UCVOffscreen *cache = UCVOffscreen::CreateOffscreen(bits > 8 ? 32 : 8);
  try {
    if (bits > 8) cache->SetClearColor(uint32_t{0});
    cache->Create(ucGetVirtualMemory(), m_offImage->GetWidth() / s + s, m_offImage->GetHeight() / s + s,
                  m_offImage->GetResolution());
    cache->AllowBreak(1);
  } catch (...) {
    DeleteImage(cache);
    throw;
  }
  // The key fields are stored together with the finished cache, so they describe one that really
  // exists.
  m_patternCache = cache;
  m_cacheAngle = angle;
  m_cacheStep = step;
  m_cacheBitCount = bits;
}

// ---- names and tests

int QVTone::GetDefaultName(UCString &out) const {
  // A halftone at 60 lines and 30% becomes "60L 30%", or "30% 100% 0" with the default noise
  // screen; a gradation repeating every 2.5 becomes "60L 2.50cm". Pattern tones and images without
  // a source name answer 0 and leave out untouched.
  char text[128], line[32];
  FormatLine(line, sizeof line, m_line);
  switch (m_toneType) {
    case TONE_HALFTONE:
      if (m_screeningType == SCREENING_NOISE)
        std::snprintf(text, sizeof text, "%d%% %d%% %d", m_density, m_noiseSize, m_noiseDw);
      else
        std::snprintf(text, sizeof text, "%s %d%%", line, m_density);
      break;
    case TONE_GRADATION:
      if (IsWhole(m_repeatSize))
        std::snprintf(text, sizeof text, "%s %dcm", line, static_cast<int>(m_repeatSize));
      else
        std::snprintf(text, sizeof text, "%s %3.2fcm", line, m_repeatSize);
      break;
    case TONE_IMAGE:
    case TONE_MOSAIC:
      if (m_sourceImageName.IsEmpty()) return 0;
      out = m_sourceImageName;
      return 1;
    case TONE_GRAY:
      if (m_screeningType == SCREENING_NOISE)
        std::snprintf(text, sizeof text, "%d%% %d", m_noiseSize, m_noiseDw);
      else
        std::snprintf(text, sizeof text, "%s", line);
      break;
    default:
      return 0;
  }
  out = text;
  return 1;
}

void QVTone::SetDefaultName() {
  UCString name;
  if (GetDefaultName(name)) m_name = name;
}

// A pattern tone needs its mask, but a recorded file position is enough; the mask is not loaded
// for this test.
int QVTone::CanUseTone() const { return !IsPatternTone() || HaveMaskPattern(); }

// A quick comparison of key values, not of pixels: images match when byte count and dimensions
// agree, and halftones match even if their angles differ. Vector pattern and gray tones match
// nothing.
int QVTone::IsSamePattern(const QVTone &o) const {
  if (m_toneType != o.m_toneType) return 0;
  switch (m_toneType) {
    case TONE_HALFTONE:
      return m_screeningType == o.m_screeningType && m_density == o.m_density && m_line == o.m_line;
    case TONE_GRADATION:
      return m_screeningType == o.m_screeningType && m_gradationType == o.m_gradationType && m_line == o.m_line;
    case TONE_IMAGE:
    case TONE_MOSAIC:
      return m_jpegSize == o.m_jpegSize && m_imageWidth == o.m_imageWidth && m_imageHeight == o.m_imageHeight;
    case TONE_PATTERN:
      return std::equal(std::begin(m_legacyFields), std::end(m_legacyFields), o.m_legacyFields);
    default:
      return 0;
  }
}

// The high word holds the version: 0x00040000 gives 4 and counts as older, 0x00090000 gives 9 and
// does not. A new tone has 0 and does not either.
int QVTone::IsVersion100Tone() const {
  const uint32_t high = m_legacyVersion >> 16;
  return high >= 4 && high <= 8;
}

int QVTone::IsNotLayerTone() const {
  UCFilePath path;
  return GetDocumentFilePath(path) && path.IsExtensionFile("tne");
}

// ---- temporaries

void QVTone::PushTemporary(const UCFilePath &folder) {
  // Data still lying only in the tone's file are loaded first, so that they go into the temporary
  // file too.
  if (m_toneType == TONE_IMAGE) {
    ReadJPEG();
    ReadJPEGThumbnail();
  } else if (m_toneType == TONE_PATTERN) {
    ReadPatternImageAndMask(nullptr);
  }
  // The order of these flags is the order of the sections that follow, and PopTemporary() relies
  // on it.
  const int32_t flags[5] = {m_offImage != nullptr, m_maskPattern != nullptr, m_patternCache != nullptr,
                            m_jpegData.IsValid() ? 1 : 0, m_jpegThumbData.IsValid() ? 1 : 0};
  if (std::none_of(std::begin(flags), std::end(flags), [](int32_t f) { return f != 0; })) return;
  UCFilePath path = folder;
  path.CatSubPath("dummy.tmp");
  if (!path.MakeTempPath("qst", 1)) ucThrowError(ulGetLastError());
  try {
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileCreate(path, GetCreater(), GetFileType(), static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS,
                  0);
    ar.BeginSection();
    for (int32_t f : flags) ar << f;
    ar.EndSection();
    for (UCVOffscreen *image : {m_offImage, m_maskPattern, m_patternCache}) {
      // An absent image still gets an empty section, which keeps the later sections at their
      // expected place.
      if (image)
        UCVOffscreen::Write(ar, image, 1);
      else
        ar.BeginSection(), ar.EndSection();
    }
    for (const UCHandle *h : {&m_jpegData, &m_jpegThumbData}) {
      ar.BeginSection();
      // The byte count is not written to the file. PopTemporary() takes it from the same members,
      // so they must not change in between.
      const int32_t n = h == &m_jpegData ? m_jpegSize : m_jpegThumbSize;
      if (h->IsValid() && n > 0) ar.Write(static_cast<const unsigned char *>(*h), static_cast<uint32_t>(n));
      ar.EndSection();
    }
    ar.FileClose();
  } catch (...) {
    if (path.IsExistence()) path.Delete();
    throw;
  }
  // Memory is released only after the file has been written and closed; a failure before this
  // deletes the file and leaves the images where they were.
  m_temporaryPath = path;
  DeleteImage(m_offImage);
  DeleteImage(m_maskPattern);
  DeleteImage(m_patternCache);
  m_jpegData.Free();
  m_jpegThumbData.Free();
}

void QVTone::PopTemporary() {
  // Without a pushed file there is nothing to restore, so an unpaired or repeated call does
  // nothing.
  if (m_temporaryPath.IsEmpty()) return;
  if (m_temporaryPath.IsExistence()) {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(m_temporaryPath, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    int32_t flags[5] = {};
    ar.BeginSection();
    for (int32_t &f : flags) ar >> f;
    ar.EndSection();
    UCVOffscreen **images[3] = {&m_offImage, &m_maskPattern, &m_patternCache};
    for (int i = 0; i < 3; ++i) {
      if (flags[i]) {
        // The new image is read before the held one is deleted, so a read that throws does not
        // leave the member without its picture.
        UCVOffscreen *read = UCVOffscreen::Read(ar, nullptr);
        DeleteImage(*images[i]);
        *images[i] = read;
      } else {
        ar.BeginSection(), ar.EndSection();
      }
    }
    UCHandle *handles[2] = {&m_jpegData, &m_jpegThumbData};
    const int32_t sizes[2] = {m_jpegSize, m_jpegThumbSize};
    for (int i = 0; i < 2; ++i) {
      ar.BeginSection();
      // Tests the same size condition as the writer: a section left empty there is stepped over
      // here without allocating.
      if (flags[3 + i] && sizes[i] > 0) {
        handles[i]->Alloc(static_cast<DWORD>(sizes[i]));
        ar.Read(handles[i]->Lock(), static_cast<uint32_t>(sizes[i]));
        handles[i]->Unlock();
      }
      ar.EndSection();
    }
    ar.FileClose();
  }
  // Comes after FileClose(), so the file is no longer open when it is deleted. An exception above
  // skips this and keeps the path.
  DeleteTemporary();
}

// Emptying the path marks that nothing is pushed any more, even when the file itself had already
// gone.
void QVTone::DeleteTemporary() {
  if (!m_temporaryPath.IsEmpty() && m_temporaryPath.IsExistence()) m_temporaryPath.Delete();
  m_temporaryPath.Empty();
}
