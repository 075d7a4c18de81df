// The parameters of the codecs: the common ones of every libjpeg object, and one class each for the
// encoder, the decoder and the transcoder. Setters store any value; IsValid is the separate test.
#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace JPEGTOOL {

// The lossless transforms and marker copies, numbered as the IJG transform module numbers them.
enum JXFORM_CODE {
  JXFORM_NONE = 0,
  JXFORM_FLIP_H,
  JXFORM_FLIP_V,
  // Mirrors about the diagonal from top left to bottom right, so width and height change places,
  // as they do for JXFORM_TRANSVERSE and the 90 and 270 degree turns.
  JXFORM_TRANSPOSE,
  JXFORM_TRANSVERSE,
  JXFORM_ROT_90,
  JXFORM_ROT_180,
  JXFORM_ROT_270,
};
// Stored as 0, 1 and 2; in the IJG module the middle one keeps the COM markers and drops the other
// extra ones.
enum JCOPY_OPTION { JCOPYOPT_NONE = 0, JCOPYOPT_COMMENTS, JCOPYOPT_ALL };

// Base of the three settings classes. Initialize and IsValid are plain functions that hand over to
// protected virtuals, so a call through a reference to this class still resets or tests the whole
// derived object. Assigning through such a reference is different: it carries over the four common
// fields alone.
class JUJpegCommonProperty {
 public:
  // The value stands in the .cpp, so code that includes this header can read the constant at run
  // time but cannot use it as an array bound or case label.
  static const J_DCT_METHOD SET_DCT_METHOD_INIT;
  static const uint32_t SET_MAX_MEMORY_SIZE_INIT;
  static const uint32_t SET_BUFFER_SIZE_INIT;
  static const int SET_MESSAGE_LEVEL_INIT;

  JUJpegCommonProperty();
  JUJpegCommonProperty(const JUJpegCommonProperty &) = default;
  JUJpegCommonProperty &operator=(const JUJpegCommonProperty &) = default;
  virtual ~JUJpegCommonProperty() = default;

  void Initialize() { InitializeImpl(); }
  int IsValid() const { return IsValidImpl(); }

  void SetDCTMethod(J_DCT_METHOD v) { m_dctMethod = v; }
  J_DCT_METHOD GetDCTMethod() const { return m_dctMethod; }
  void SetMaxMemorySize(uint32_t v) { m_maxMemorySize = v; }
  uint32_t GetMaxMemorySize() const { return m_maxMemorySize; }
  void SetBufferSize(uint32_t v) { m_bufferSize = v; }
  uint32_t GetBufferSize() const { return m_bufferSize; }
  void SetMessageLevel(int v) { m_messageLevel = v; }
  int GetMessageLevel() const { return m_messageLevel; }

 protected:
  virtual void InitializeImpl();
  // A derived override has to call this one as well, or a zero buffer size would pass.
  virtual int IsValidImpl() const;

 private:
  J_DCT_METHOD m_dctMethod;
  uint32_t m_maxMemorySize;
  uint32_t m_bufferSize;
  int m_messageLevel;
};

// Encoder settings, the one derived class with an IsValidImpl of its own, since quality, smoothing
// and sampling method have ranges to keep.
class JUJpegEncoderProperty : public JUJpegCommonProperty {
 public:
  static const int SET_QUALITY_INIT;
  static const int SET_FORCE_BASELINE_INIT;
  static const int SET_PROGRESSIVE_INIT;
  static const int SET_SMOOTH_FACTOR_INIT;
  static const int SET_SAMPLING_METHOD_INIT;
  static const int SET_OPTIMIZE_HUFFMAN_TABLE_INIT;

  JUJpegEncoderProperty();

  void SetQuality(int v) { m_quality = v; }
  int GetQuality() const { return m_quality; }
  void SetForceBaseline(int v) { m_forceBaseline = v; }
  int IsForceBaseline() const { return m_forceBaseline; }
  void SetProgressive(int v) { m_progressive = v; }
  int IsProgressive() const { return m_progressive; }
  void SetSmoothFactor(int v) { m_smoothFactor = v; }
  int GetSmoothFactor() const { return m_smoothFactor; }
  void SetSamplingMethod(int v) { m_samplingMethod = v; }
  int GetSamplingMethod() const { return m_samplingMethod; }
  void SetOptimizeHuffmanTable(int v) { m_optimizeHuffmanTable = v; }
  int IsOptimizeHuffmanTable() const { return m_optimizeHuffmanTable; }

 protected:
  void InitializeImpl() override;
  int IsValidImpl() const override;

 private:
  // Shared by the constructor and InitializeImpl. A new field needs a line here and one in
  // operator==, or it starts undefined and differences in it go unnoticed.
  void Defaults();

  int m_quality;
  int m_forceBaseline;
  int m_progressive;
  int m_smoothFactor;
  int m_samplingMethod;
  int m_optimizeHuffmanTable;
};

// Adds one switch and no test of its own, so IsValid answers for the common fields alone.
class JUJpegDecoderProperty : public JUJpegCommonProperty {
 public:
  static const int SET_NO_SMOOTH_INIT;

  JUJpegDecoderProperty();

  void SetNoSmooth(int v) { m_noSmooth = v; }
  int IsNoSmooth() const { return m_noSmooth; }

 protected:
  void InitializeImpl() override;

 private:
  int m_noSmooth;
};

// Settings for lossless transforms. No range test is added: IsValid looks at the buffer size and
// accepts any transform or marker option.
class JUJpegTranscoderProperty : public JUJpegCommonProperty {
 public:
  static const JXFORM_CODE SET_TRANSFORM_OPTION_INIT;
  static const int SET_TRIM_BLOCK_INIT;
  static const int SET_FORCE_GRAYSCALE_INIT;
  static const JCOPY_OPTION SET_COPY_MARKER_OPTION_INIT;
  static const int SET_PROGRESSIVE_INIT;
  static const int SET_OPTIMIZE_HUFFMAN_TABLE_INIT;
  static const int SET_TRANSFORM_PERFECT_INIT;

  JUJpegTranscoderProperty();

  void SetTransformOption(JXFORM_CODE v) { m_transformOption = v; }
  JXFORM_CODE GetTransformOption() const { return m_transformOption; }
  void SetTrimBlock(int v) { m_trimBlock = v; }
  int IsTrimBlock() const { return m_trimBlock; }
  void SetForceGrayscale(int v) { m_forceGrayscale = v; }
  int IsForceGrayscale() const { return m_forceGrayscale; }
  void SetCopyMarkerOption(JCOPY_OPTION v) { m_copyMarkerOption = v; }
  JCOPY_OPTION GetCopyMarkerOption() const { return m_copyMarkerOption; }
  void SetProgressive(int v) { m_progressive = v; }
  int IsProgressive() const { return m_progressive; }
  void SetOptimizeHuffmanTable(int v) { m_optimizeHuffmanTable = v; }
  int IsOptimizeHuffmanTable() const { return m_optimizeHuffmanTable; }
  void SetTransformPerfect(int v) { m_transformPerfect = v; }
  int IsTransformPerfect() const { return m_transformPerfect; }

 protected:
  void InitializeImpl() override;

 private:
  void Defaults();

  JXFORM_CODE m_transformOption;
  int m_trimBlock;
  int m_forceGrayscale;
  JCOPY_OPTION m_copyMarkerOption;
  int m_progressive;
  int m_optimizeHuffmanTable;
  int m_transformPerfect;
};

// The overload follows the declared types, not the real ones: two encoder settings compared
// through common references are equal once the four common fields agree, whatever their qualities.
bool operator==(const JUJpegCommonProperty &a, const JUJpegCommonProperty &b);
bool operator!=(const JUJpegCommonProperty &a, const JUJpegCommonProperty &b);
bool operator==(const JUJpegEncoderProperty &a, const JUJpegEncoderProperty &b);
bool operator!=(const JUJpegEncoderProperty &a, const JUJpegEncoderProperty &b);
bool operator==(const JUJpegDecoderProperty &a, const JUJpegDecoderProperty &b);
bool operator!=(const JUJpegDecoderProperty &a, const JUJpegDecoderProperty &b);
bool operator==(const JUJpegTranscoderProperty &a, const JUJpegTranscoderProperty &b);
bool operator!=(const JUJpegTranscoderProperty &a, const JUJpegTranscoderProperty &b);

}  // namespace JPEGTOOL
