// The screen tone a tone layer draws with, as far as its settings are copied, compared and put back:
// its name, type, the two angle words, the repeat size of pattern tones, the image resolution of image
// tones, its screening, density, line count and noise. Reading the tone's image is noted only. The
// screen-tone classes replace it.
#pragma once

#include <cstdint>
#include <memory>

#include "common/archive/ucarchive.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class UCVOffscreen;

class QVTone {
 public:
  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  int32_t GetToneType() const { return m_type; }
  void SetToneType(int32_t type) { m_type = type; }
  // Word 0 is the angle of line tones (type 1), word 1 that of the others.
  int32_t GetAngle(int word) const { return m_angle[word & 1]; }
  void SetAngle(int word, int32_t degrees) { m_angle[word & 1] = degrees; }
  double GetRepeatSize() const { return m_repeatSize; }
  void SetRepeatSize(double size) { m_repeatSize = size; }
  double GetImageResolution() const { return m_imageResolution; }
  void SetImageResolution(double resolution) { m_imageResolution = resolution; }
  // Lines per inch.
  double GetLine() const { return m_line; }
  void SetLine(double line) { m_line = line; }
  int32_t GetLineCount() const { return static_cast<int32_t>(m_line); }
  void SetLineCount(int32_t count) { m_line = count; }
  int32_t GetScreeningType() const { return m_screeningType; }
  void SetScreeningType(int32_t type) { m_screeningType = type; }
  int32_t GetDensity() const { return m_density; }
  void SetDensity(int32_t density) { m_density = density; }
  int32_t GetNoiseSize() const { return m_noiseSize; }
  uint32_t GetNoiseDw() const { return m_noiseDw; }
  void SetNoise(int32_t size, uint32_t value) {
    m_noiseSize = size;
    m_noiseDw = value;
  }
  void ReadImageInfo(int, void *) { ++m_imageReads; }
  void ReadImageInfo(int flag) { ReadImageInfo(flag, nullptr); }
  // How the tone shows on screen: 1 automatic, 2 gray, 3 dots; 0 until one is chosen.
  int32_t GetViewType() const { return m_viewType; }
  void SetViewType(int32_t type) { m_viewType = type; }
  int GetImageReads() const { return m_imageReads; }
  uint64_t GetUsedMemory(int) const { return sizeof(QVTone) + static_cast<uint64_t>(m_name.GetLength()); }

  // A pattern tone's pattern and its mask (1 opaque); the tone owns them, copies share them.
  void SetPatternOffscreen(UCVOffscreen *pattern, UCVOffscreen *mask);
  UCVOffscreen *GetPatternOffscreen() const { return m_pattern.get(); }
  UCVOffscreen *GetPatternMask() const { return m_mask.get(); }
  const UCFilePath &GetFilePath() const { return m_path; }
  void SetFilePath(const UCFilePath &path) { m_path = path; }
  // Writes the tone and its pattern to its file path, through a temporary file beside it.
  void Save();

  // One section: every stored word of the tone.
  void Serialize(UCArchive &ar) {
    ar.BeginSection();
    if (ar.IsSaving()) {
      ar << m_name << m_type << m_screeningType << m_angle[0] << m_angle[1] << m_density << m_line << m_noiseSize
         << m_noiseDw << m_repeatSize << m_imageResolution;
    } else {
      ar >> m_name >> m_type >> m_screeningType >> m_angle[0] >> m_angle[1] >> m_density >> m_line >> m_noiseSize >>
          m_noiseDw >> m_repeatSize >> m_imageResolution;
    }
    ar.EndSection();
  }

  // What makes two tone layers one screen: the same type, screening, angles and density, and the same
  // line count or, for a noise screening (7), the same noise.
  int IsEqualTone(const QVTone &other) const {
    if (m_type != other.m_type || m_screeningType != other.m_screeningType || m_angle[0] != other.m_angle[0] ||
        m_angle[1] != other.m_angle[1] || m_density != other.m_density)
      return 0;
    if (m_screeningType == 7) return m_noiseSize == other.m_noiseSize && m_noiseDw == other.m_noiseDw;
    return m_line == other.m_line;
  }
  bool operator==(const QVTone &o) const {
    return m_name == o.m_name && IsEqualTone(o) && m_noiseSize == o.m_noiseSize && m_noiseDw == o.m_noiseDw &&
           m_repeatSize == o.m_repeatSize && m_imageResolution == o.m_imageResolution;
  }

 private:
  UCString m_name;
  int32_t m_type = 0;
  int32_t m_angle[2] = {0, 0};
  double m_repeatSize = 0;
  double m_imageResolution = 0;
  double m_line = 60;
  int32_t m_screeningType = 0;
  int32_t m_density = 0;
  int32_t m_noiseSize = 0;
  uint32_t m_noiseDw = 0;
  int m_imageReads = 0;
  int32_t m_viewType = 0;
  std::shared_ptr<UCVOffscreen> m_pattern, m_mask;
  UCFilePath m_path;
};
