/*
 * Keeps the real and the pixel form of up to ten points in two parallel arrays, with m_count
 * telling how many slots are in use. Setting a real point also computes its pixel at the current
 * resolution, while setting or moving a pixel leaves the real point alone. Files carry only the
 * real points, so loading passes each through AddPoint and rebuilds the pixels. Save and Open both
 * run Serialize first and SerializeEx after it, as the trailing section follows the angle.
 */
#include "common/pointlist/ucdpoint.h"

#include <cmath>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulfile.h"

// Both arrays get their full size at once and keep it; adding and removing points changes only
// m_count and the slot contents.
UCDPoint::UCDPoint() {
  m_real.SetSize(kMaxPoints);
  m_pixel.SetSize(kMaxPoints);
  for (int i = 0; i < kMaxPoints; ++i) {
    m_real[i] = tagPOINTD{0.0, 0.0};
    m_pixel[i] = tagPOINT{0, 0};
  }
}

// Delegates first because CopyFrom writes into slots that must already exist.
UCDPoint::UCDPoint(const UCDPoint &other) : UCDPoint() { CopyFrom(other); }

// A null pointer gives the default list.
UCDPoint::UCDPoint(const UCDPoint *other) : UCDPoint() {
  if (other) CopyFrom(*other);
}

UCDPoint &UCDPoint::operator=(const UCDPoint &other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

UCDPoint::~UCDPoint() = default;

// Copies all ten slots, not only those in use, together with the resolution.
void UCDPoint::CopyFrom(const UCDPoint &other) {
  for (int i = 0; i < kMaxPoints; ++i) {
    m_real[i] = other.m_real[i];
    m_pixel[i] = other.m_pixel[i];
  }
  m_count = other.m_count;
  m_angle = other.m_angle;
  m_opacity = other.m_opacity;
  m_color = other.m_color;
  m_resolution = other.m_resolution;
}

// Truncates toward zero; values a file may hold beyond the pixel range stop at its ends.
int32_t UCDPoint::ToPixel(double v) {
  // NaN has to be caught first: it fails both comparisons below, and converting it to an integer
  // is undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

void UCDPoint::GetPoint(tagPOINTD &point, int index) const { point = m_real.GetAt(index); }

void UCDPoint::GetPoint(tagPOINT &point, int index) const { point = m_pixel.GetAt(index); }

void UCDPoint::SetPoint(tagPOINTD point, int index) {
  // Checked against the capacity rather than m_count, because AddPoint sets the slot just past the
  // last point before counting it. Setting a slot does not change the count.
  if (index < 0 || index >= kMaxPoints) return;
  m_real[index] = point;
  m_pixel[index] = tagPOINT{ToPixel(point.x * m_resolution), ToPixel(point.y * m_resolution)};
}

void UCDPoint::SetPoint(tagPOINT point, int index) {
  if (index < 0 || index >= kMaxPoints) return;
  m_pixel[index] = point;
}

void UCDPoint::AddPoint(tagPOINTD point) {
  if (m_count >= kMaxPoints) return;
  SetPoint(point, m_count);
  ++m_count;
}

void UCDPoint::AddPoint(tagPOINT point) {
  if (m_count >= kMaxPoints) return;
  SetPoint(point, m_count);
  ++m_count;
}

void UCDPoint::RemovePoint(int index) {
  if (index == -1) {
    m_count = 0;
    return;
  }
  if (index < 0 || index >= m_count) return;
  // Closes the gap in both arrays so that index i still means the same point in each.
  for (int i = index; i + 1 < m_count; ++i) {
    m_real[i] = m_real[i + 1];
    m_pixel[i] = m_pixel[i + 1];
  }
  --m_count;
}

void UCDPoint::Offset(tagPOINTD offset, int index) {
  if (index != -1 && (index < 0 || index >= m_count)) return;
  const int first = index == -1 ? 0 : index;
  // On an empty list last is -1, so the loop does not run.
  const int last = index == -1 ? m_count - 1 : index;
  for (int i = first; i <= last; ++i) {
    const tagPOINTD p = m_real[i];
    // The pixel is computed afresh from the moved real point, so an earlier shift of the pixel
    // alone is lost.
    SetPoint(tagPOINTD{p.x + offset.x, p.y + offset.y}, i);
  }
}

void UCDPoint::Offset(tagPOINT offset, int index) {
  if (index != -1 && (index < 0 || index >= m_count)) return;
  const int first = index == -1 ? 0 : index;
  const int last = index == -1 ? m_count - 1 : index;
  for (int i = first; i <= last; ++i) {
    // Wraps like the pixel arithmetic of the platform instead of overflowing.
    const tagPOINT p = m_pixel[i];
    m_pixel[i] = tagPOINT{static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(offset.x)),
                          static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(offset.y))};
  }
}

void UCDPoint::Serialize(UCArchive &ar, int withType) {
  if (ar.IsSaving()) {
    if (withType) ar << kFileType;
    ar << m_count;
    for (int i = 0; i < m_count; ++i) ar << m_real[i].x << m_real[i].y;
    ar << m_angle;
    return;
  }
  if (withType) {
    uint32_t type = 0;
    ar >> type;
    if (type != kFileType) ucThrowError(UC_ERR_FILE_FORMAT);
    // Emptied only when the type is read; without it the points that follow are appended.
    m_count = 0;
  }
  int32_t n = 0;
  ar >> n;
  // A count that the remaining bytes cannot hold is damage, not a long list.
  const uint32_t remaining = ar.GetLength() - ar.GetPosition();
  // Each point takes 16 bytes, two doubles. The product is formed in 64 bits because a count of
  // 0x7FFFFFFF times 16 does not fit in 32.
  if (n < 0 || static_cast<uint64_t>(n) * 16 > remaining) ucThrowError(UC_ERR_FILE_FORMAT);
  for (int32_t i = 0; i < n; ++i) {
    tagPOINTD p{};
    ar >> p.x >> p.y;
    // Points beyond the tenth are dropped here but still read, which leaves the archive positioned
    // at the angle.
    AddPoint(p);
  }
  ar >> m_angle;
}

void UCDPoint::SerializeEx(UCArchive &ar) {
  ar.BeginSection();
  if (ar.IsSaving()) {
    ar << m_opacity << m_color;
  } else {
    // A section shorter than eight bytes leaves the default for whatever it does not hold: with
    // four bytes the opacity is read and the colour stays at its default.
    int32_t opacity = kDefaultOpacity;
    uint32_t color = kDefaultColor;
    if (ar.GetRemainingSectionSize() >= 4) ar >> opacity;
    if (ar.GetRemainingSectionSize() >= 4) ar >> color;
    m_opacity = opacity;
    m_color = color;
  }
  ar.EndSection();
}

void UCDPoint::Save(const UCFilePath &path, uint32_t creator) {
  UCSafeOutput output(path, "udp");
  UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileCreate(output.GetTempPath(), creator, kFileType, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                CREATE_ALWAYS, 0);
  Serialize(ar, 1);
  SerializeEx(ar);
  ar.DoFlush();
  ar.FileClose();
  // Reached only when writing, flushing and closing have all returned without an exception.
  output.Commit();
}

void UCDPoint::Open(const UCFilePath &path) {
  UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
  ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  // Read into a copy, so that an exception on the way leaves this list untouched. Copying also
  // carries over the resolution, which the file does not hold and the pixels need.
  UCDPoint loaded(*this);
  loaded.Serialize(ar, 1);
  // Files written before the trailing section existed end after the angle.
  if (ar.GetPosition() < ar.GetLength()) {
    loaded.SerializeEx(ar);
  } else {
    loaded.m_opacity = kDefaultOpacity;
    loaded.m_color = kDefaultColor;
  }
  ar.FileClose();
  *this = loaded;
}
