// The colour-management engine: a chain of ICC profile transforms that converts one pixel at a time.
// Channels travel as floats in 0..1 whatever the colour space (CMYK too), or as bytes 0..255 through the
// byte form, which runs the engine's quicker table form of the chain: a colour comes out within a few
// levels of the float form, though an ink split may differ more where the separation bends.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// ICC rendering intents; kIccUnknownIntent takes each profile's own default.
using icRenderingIntent = uint32_t;
inline constexpr icRenderingIntent kIccPerceptual = 0;
inline constexpr icRenderingIntent kIccRelativeColorimetric = 1;
inline constexpr icRenderingIntent kIccSaturation = 2;
inline constexpr icRenderingIntent kIccAbsoluteColorimetric = 3;
inline constexpr icRenderingIntent kIccUnknownIntent = 0x3F3F3F3F;
// The unknown colour space: the chain's ends follow its profiles.
inline constexpr uint32_t kIccUnknownSpace = 0x3F3F3F3F;

class CIccCmm {
 public:
  // Status words: 0 is success.
  enum : int32_t { kOk = 0, kBadProfile = 1, kBadChain = 2, kNotBegun = 3 };

  explicit CIccCmm(uint32_t sourceSpace = kIccUnknownSpace, uint32_t destinationSpace = kIccUnknownSpace,
                   bool firstInput = true);
  ~CIccCmm();
  CIccCmm(const CIccCmm &) = delete;
  CIccCmm &operator=(const CIccCmm &) = delete;

  // Appends the profile's transform; interpolation and table kind 0 (linear, colour) are the only ones.
  int32_t AddXform(const char *profilePath, icRenderingIntent intent = kIccUnknownIntent, int interpolation = 0,
                   int lutType = 0);
  // Links the chain; needs two profiles at least.
  int32_t Begin();
  // One pixel: as many channels as the chain's input space has in, as many as its output space has out.
  // destination and source may be the same buffer.
  int32_t Apply(float *destination, const float *source) const { return Apply(destination, source, 1); }
  // pixels pixels packed one after the other, channels as above; the buffers either the same or apart.
  int32_t Apply(float *destination, const float *source, uint32_t pixels) const;
  // The same on bytes, one per channel (CMYK 0 = no ink); RGB and CMYK ends only. Thread-safe.
  int32_t ApplyBytes(uint8_t *destination, const uint8_t *source, uint32_t pixels) const;

  int GetXformCount() const { return static_cast<int>(m_profiles.size()); }
  int GetInputChannels() const { return m_inChannels; }
  int GetOutputChannels() const { return m_outChannels; }

 private:
  void Release();
  void *Link(uint32_t inFormat, uint32_t outFormat) const;

  std::vector<void *> m_profiles;  // lcms profile handles, owned
  std::vector<uint32_t> m_intents;
  void *m_transform = nullptr;
  mutable void *m_byteTransform = nullptr;  // made on first use
  mutable std::once_flag m_byteOnce;
  int m_inChannels = 0;
  int m_outChannels = 0;
  bool m_inCmyk = false;
  bool m_outCmyk = false;
  uint32_t m_byteIn = 0, m_byteOut = 0;  // the byte form's formats; 0 where it has none
};
