/*
 * Supplies the encoder, decoder and transcoder settings with defaults, reset, validity tests and
 * equality. Constructors and InitializeImpl draw on the same SET_..._INIT constants, so a reset
 * object equals a new one. The derived resets run the common reset first and then set their own
 * fields. The derived comparisons likewise compare the common part before their own.
 */
#include "jpegutility/codec/juproperty.h"

namespace JPEGTOOL {

// These values are constants known at build time, so a settings object built during static
// start-up in another source already finds them set.
const J_DCT_METHOD JUJpegCommonProperty::SET_DCT_METHOD_INIT = JDCT_ISLOW;
const uint32_t JUJpegCommonProperty::SET_MAX_MEMORY_SIZE_INIT = 0;
const uint32_t JUJpegCommonProperty::SET_BUFFER_SIZE_INIT = 4096;
const int JUJpegCommonProperty::SET_MESSAGE_LEVEL_INIT = 0;

const int JUJpegEncoderProperty::SET_QUALITY_INIT = 75;
const int JUJpegEncoderProperty::SET_FORCE_BASELINE_INIT = 0;
const int JUJpegEncoderProperty::SET_PROGRESSIVE_INIT = 0;
const int JUJpegEncoderProperty::SET_SMOOTH_FACTOR_INIT = 0;
const int JUJpegEncoderProperty::SET_SAMPLING_METHOD_INIT = 0;
const int JUJpegEncoderProperty::SET_OPTIMIZE_HUFFMAN_TABLE_INIT = 0;

const int JUJpegDecoderProperty::SET_NO_SMOOTH_INIT = 0;

const JXFORM_CODE JUJpegTranscoderProperty::SET_TRANSFORM_OPTION_INIT = JXFORM_NONE;
// Trimming is the one transcoder switch on by default. In the IJG transform module it drops the
// partial edge blocks a transform cannot move: a horizontal flip of an image 100 pixels wide with
// 16 pixel blocks keeps 96.
const int JUJpegTranscoderProperty::SET_TRIM_BLOCK_INIT = 1;
const int JUJpegTranscoderProperty::SET_FORCE_GRAYSCALE_INIT = 0;
const JCOPY_OPTION JUJpegTranscoderProperty::SET_COPY_MARKER_OPTION_INIT = JCOPYOPT_COMMENTS;
const int JUJpegTranscoderProperty::SET_PROGRESSIVE_INIT = 0;
const int JUJpegTranscoderProperty::SET_OPTIMIZE_HUFFMAN_TABLE_INIT = 0;
const int JUJpegTranscoderProperty::SET_TRANSFORM_PERFECT_INIT = 0;

JUJpegCommonProperty::JUJpegCommonProperty()
    : m_dctMethod(SET_DCT_METHOD_INIT),
      m_maxMemorySize(SET_MAX_MEMORY_SIZE_INIT),
      m_bufferSize(SET_BUFFER_SIZE_INIT),
      m_messageLevel(SET_MESSAGE_LEVEL_INIT) {}

// Assigns the common part only: the four fields of this class are replaced, while those of a
// derived object stay as they were, so each override must reset its own.
void JUJpegCommonProperty::InitializeImpl() { *this = JUJpegCommonProperty(); }

// The size is unsigned, so zero is the sole value refused; the memory limit, DCT method and
// message level are not tested.
int JUJpegCommonProperty::IsValidImpl() const { return m_bufferSize != 0; }

JUJpegEncoderProperty::JUJpegEncoderProperty() { Defaults(); }

void JUJpegEncoderProperty::Defaults() {
  m_quality = SET_QUALITY_INIT;
  m_forceBaseline = SET_FORCE_BASELINE_INIT;
  m_progressive = SET_PROGRESSIVE_INIT;
  m_smoothFactor = SET_SMOOTH_FACTOR_INIT;
  m_samplingMethod = SET_SAMPLING_METHOD_INIT;
  m_optimizeHuffmanTable = SET_OPTIMIZE_HUFFMAN_TABLE_INIT;
}

void JUJpegEncoderProperty::InitializeImpl() {
  JUJpegCommonProperty::InitializeImpl();
  Defaults();
}

// Bounds are inclusive: quality 0 and 100 pass, 101 gives 0, and a sampling method of 3 fails
// whatever the other fields hold.
int JUJpegEncoderProperty::IsValidImpl() const {
  return JUJpegCommonProperty::IsValidImpl() && m_quality >= 0 && m_quality <= 100 && m_smoothFactor >= 0 &&
         m_smoothFactor <= 100 && m_samplingMethod >= 0 && m_samplingMethod <= 2;
}

JUJpegDecoderProperty::JUJpegDecoderProperty() : m_noSmooth(SET_NO_SMOOTH_INIT) {}

void JUJpegDecoderProperty::InitializeImpl() {
  JUJpegCommonProperty::InitializeImpl();
  m_noSmooth = SET_NO_SMOOTH_INIT;
}

JUJpegTranscoderProperty::JUJpegTranscoderProperty() { Defaults(); }

void JUJpegTranscoderProperty::Defaults() {
  m_transformOption = SET_TRANSFORM_OPTION_INIT;
  m_trimBlock = SET_TRIM_BLOCK_INIT;
  m_forceGrayscale = SET_FORCE_GRAYSCALE_INIT;
  m_copyMarkerOption = SET_COPY_MARKER_OPTION_INIT;
  m_progressive = SET_PROGRESSIVE_INIT;
  m_optimizeHuffmanTable = SET_OPTIMIZE_HUFFMAN_TABLE_INIT;
  m_transformPerfect = SET_TRANSFORM_PERFECT_INIT;
}

void JUJpegTranscoderProperty::InitializeImpl() {
  JUJpegCommonProperty::InitializeImpl();
  Defaults();
}

bool operator==(const JUJpegCommonProperty &a, const JUJpegCommonProperty &b) {
  return a.GetDCTMethod() == b.GetDCTMethod() && a.GetMaxMemorySize() == b.GetMaxMemorySize() &&
         a.GetBufferSize() == b.GetBufferSize() && a.GetMessageLevel() == b.GetMessageLevel();
}
bool operator!=(const JUJpegCommonProperty &a, const JUJpegCommonProperty &b) { return !(a == b); }

// The casts select the common overload; without them the first comparison would pick this same
// operator again and never end.
bool operator==(const JUJpegEncoderProperty &a, const JUJpegEncoderProperty &b) {
  return static_cast<const JUJpegCommonProperty &>(a) == static_cast<const JUJpegCommonProperty &>(b) &&
         a.GetQuality() == b.GetQuality() && a.IsForceBaseline() == b.IsForceBaseline() &&
         a.IsProgressive() == b.IsProgressive() && a.GetSmoothFactor() == b.GetSmoothFactor() &&
         a.GetSamplingMethod() == b.GetSamplingMethod() && a.IsOptimizeHuffmanTable() == b.IsOptimizeHuffmanTable();
}
bool operator!=(const JUJpegEncoderProperty &a, const JUJpegEncoderProperty &b) { return !(a == b); }

bool operator==(const JUJpegDecoderProperty &a, const JUJpegDecoderProperty &b) {
  return static_cast<const JUJpegCommonProperty &>(a) == static_cast<const JUJpegCommonProperty &>(b) &&
         a.IsNoSmooth() == b.IsNoSmooth();
}
bool operator!=(const JUJpegDecoderProperty &a, const JUJpegDecoderProperty &b) { return !(a == b); }

// Switches are compared as stored integers, so a flag set to 1 and one set to 2 differ although
// both are nonzero.
bool operator==(const JUJpegTranscoderProperty &a, const JUJpegTranscoderProperty &b) {
  return static_cast<const JUJpegCommonProperty &>(a) == static_cast<const JUJpegCommonProperty &>(b) &&
         a.GetTransformOption() == b.GetTransformOption() && a.IsTrimBlock() == b.IsTrimBlock() &&
         a.IsForceGrayscale() == b.IsForceGrayscale() && a.GetCopyMarkerOption() == b.GetCopyMarkerOption() &&
         a.IsProgressive() == b.IsProgressive() && a.IsOptimizeHuffmanTable() == b.IsOptimizeHuffmanTable() &&
         a.IsTransformPerfect() == b.IsTransformPerfect();
}
bool operator!=(const JUJpegTranscoderProperty &a, const JUJpegTranscoderProperty &b) { return !(a == b); }

}  // namespace JPEGTOOL
