// A short list of points (at most ten) with an angle, an opacity and a colour, kept in real coordinates
// and as whole pixels at a resolution, and its own small file.
#pragma once

#include <cstdint>

#include "common/geometry/ucgeomrecords.h"
#include "common/memory/uctarray.h"

class UCArchive;
class UCFilePath;

class UCDPoint {
 public:
  static constexpr int kMaxPoints = 10;
  static constexpr uint32_t kFileType = 0x57445046;  // "WDPF"
  static constexpr int32_t kDefaultAngle = 5;
  static constexpr int32_t kDefaultOpacity = 100;
  static constexpr uint32_t kDefaultColor = 0x969696;
  static constexpr double kDefaultResolution = 90.0;

  UCDPoint();
  UCDPoint(const UCDPoint &other);
  explicit UCDPoint(const UCDPoint *other);
  UCDPoint &operator=(const UCDPoint &other);
  virtual ~UCDPoint();

  int GetCount() const { return m_count; }
  int GetAngle() const { return m_angle; }
  void SetAngle(int angle) { m_angle = angle; }
  int GetOpacity() const { return m_opacity; }
  void SetOpacity(int opacity) { m_opacity = opacity; }
  uint32_t GetColor() const { return m_color; }
  void SetColor(uint32_t color) { m_color = color; }
  // The integer points keep the old resolution until the real points are set again.
  void SetResolution(double resolution) { m_resolution = resolution; }

  void GetPoint(tagPOINTD &point, int index) const;
  void GetPoint(tagPOINT &point, int index) const;
  void SetPoint(tagPOINTD point, int index);
  void SetPoint(tagPOINT point, int index);
  void AddPoint(tagPOINTD point);
  void AddPoint(tagPOINT point);
  // -1 empties the list.
  void RemovePoint(int index);
  // -1 moves every point in use.
  void Offset(tagPOINTD offset, int index);
  void Offset(tagPOINT offset, int index);

  // From the type code (when withType) to the angle. Reading without the type appends to the points in use.
  void Serialize(UCArchive &ar, int withType);
  // The trailing section with the opacity and the colour.
  void SerializeEx(UCArchive &ar);

  void Save(const UCFilePath &path, uint32_t creator);
  // Leaves the list as it was when the file cannot be read.
  void Open(const UCFilePath &path);

 private:
  void CopyFrom(const UCDPoint &other);
  static int32_t ToPixel(double v);

  UCTArray<tagPOINTD, 0> m_real;
  UCTArray<tagPOINT, 0> m_pixel;
  int32_t m_count = 0;
  int32_t m_angle = kDefaultAngle;
  int32_t m_opacity = kDefaultOpacity;
  uint32_t m_color = kDefaultColor;
  double m_resolution = kDefaultResolution;
};
