/*
 * Keeps the codec settings in two outside forms: named entries in a preference store and a fixed
 * sequence of values in an archive. Both property classes follow the same pattern, with their own
 * defaults laid over those of the base class, a read and write pair for the store, and Serialize
 * choosing between Read and Write for the archive. The store form is found by name and tolerates
 * absent keys, while the archive form depends on order and width alone. A change to a setting
 * therefore has to be made on both sides of each pair.
 */
#include "jpegutility/cargo/jtproperty.h"

#include <string>

#include "common/archive/ucarchive.h"
#include "common/pref/ucpreferencefile.h"

namespace {

// A null prefix counts as an empty one, so the plain name is then the whole key.
std::string Key(const char *prefix, const char *name) { return std::string(prefix ? prefix : "") + name; }

// Each setting keeps its value when the store lacks the key.
template <class T, class Set>
void ReadInt(UCPreferenceFile &store, const char *prefix, const char *name, Set set) {
  // The value lands in a local first, and the setter runs only when the key was found. T is named
  // by the caller because it selects the store's signed or unsigned form.
  T v{};
  if (store.GetPreferenceFile(Key(prefix, name).c_str(), v)) set(v);
}

}  // namespace

// ---- encoder

JTJpegEncoderProperty::JTJpegEncoderProperty() { Defaults(); }

// Called from the constructor as well as from InitializeImpl, because a virtual call made while
// the base class is being constructed does not reach this class.
void JTJpegEncoderProperty::Defaults() {
  SetForceBaseline(1);
  SetOptimizeHuffmanTable(1);
  SetMessageLevel(-1);
}

// The base class goes first: it resets every setting, including the three that Defaults then
// changes. In the other order its values would replace them.
void JTJpegEncoderProperty::InitializeImpl() {
  JUJpegEncoderProperty::InitializeImpl();
  Defaults();
}

// Values are taken over without a range check; Encode later refuses a property whose IsValid is
// zero.
void JTJpegEncoderProperty::ReadPreference(UCPreferenceFile &store, const char *prefix) {
  try {
    ReadInt<int32_t>(store, prefix, "JpegEncoder_Quality", [&](int32_t v) { SetQuality(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_ForceBaseline", [&](int32_t v) { SetForceBaseline(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_Progressive", [&](int32_t v) { SetProgressive(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_SmoothFactor", [&](int32_t v) { SetSmoothFactor(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_SamplingMethod", [&](int32_t v) { SetSamplingMethod(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_DCTMethod",
                     [&](int32_t v) { SetDCTMethod(static_cast<J_DCT_METHOD>(v)); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_OptimizeHuffmanTable",
                     [&](int32_t v) { SetOptimizeHuffmanTable(v); });
    ReadInt<uint32_t>(store, prefix, "JpegEncoder_MaxMemorySize", [&](uint32_t v) { SetMaxMemorySize(v); });
    ReadInt<uint32_t>(store, prefix, "JpegEncoder_OutputBufferSize", [&](uint32_t v) { SetBufferSize(v); });
    ReadInt<int32_t>(store, prefix, "JpegEncoder_MessageLevel", [&](int32_t v) { SetMessageLevel(v); });
  } catch (...) {
    // Settings read before the failure have already been applied, so the whole object is reset
    // rather than left half loaded. The exception then goes on to the caller.
    Initialize();
    throw;
  }
}

// The key names and the signed or unsigned type of each entry must match ReadPreference. A key
// renamed on one side only would be taken as absent, and the setting would silently keep its old
// value on reading.
void JTJpegEncoderProperty::WritePreference(UCPreferenceFile &store, const char *prefix) const {
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_Quality").c_str(), int32_t(GetQuality()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_ForceBaseline").c_str(), int32_t(IsForceBaseline()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_Progressive").c_str(), int32_t(IsProgressive()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_SmoothFactor").c_str(), int32_t(GetSmoothFactor()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_SamplingMethod").c_str(), int32_t(GetSamplingMethod()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_DCTMethod").c_str(), int32_t(GetDCTMethod()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_OptimizeHuffmanTable").c_str(),
                          int32_t(IsOptimizeHuffmanTable()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_MaxMemorySize").c_str(), uint32_t(GetMaxMemorySize()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_OutputBufferSize").c_str(), uint32_t(GetBufferSize()));
  store.SetPreferenceFile(Key(prefix, "JpegEncoder_MessageLevel").c_str(), int32_t(GetMessageLevel()));
}

// One call serves both directions; the archive's own mode decides which.
void JTJpegEncoderProperty::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

// The order and width of the values are the format, since nothing in the section names them. Ten
// values of four bytes make 40 bytes, after the four byte length that the section puts in front.
void JTJpegEncoderProperty::Write(UCArchive &ar) const {
  ar.BeginSection();
  ar << int32_t(GetQuality()) << int32_t(IsForceBaseline()) << int32_t(IsProgressive()) << int32_t(GetSmoothFactor())
     << int32_t(GetSamplingMethod()) << int32_t(GetDCTMethod()) << int32_t(IsOptimizeHuffmanTable())
     << uint32_t(GetMaxMemorySize()) << uint32_t(GetBufferSize()) << int32_t(GetMessageLevel());
  ar.EndSection();
}

// Mirrors Write value by value. The comma operator finishes the extraction before the setter looks
// at the variable, so v and u can be reused from line to line.
void JTJpegEncoderProperty::Read(UCArchive &ar) {
  ar.BeginSection();
  int32_t v = 0;
  uint32_t u = 0;
  ar >> v, SetQuality(v);
  ar >> v, SetForceBaseline(v);
  ar >> v, SetProgressive(v);
  ar >> v, SetSmoothFactor(v);
  ar >> v, SetSamplingMethod(v);
  ar >> v, SetDCTMethod(static_cast<J_DCT_METHOD>(v));
  ar >> v, SetOptimizeHuffmanTable(v);
  // The two sizes go through the unsigned variable, so values from 0x80000000 up come back
  // unchanged.
  ar >> u, SetMaxMemorySize(u);
  ar >> u, SetBufferSize(u);
  ar >> v, SetMessageLevel(v);
  ar.EndSection();
}

// ---- decoder

JTJpegDecoderProperty::JTJpegDecoderProperty() { Defaults(); }

// At -1 the error manager prints no trace messages, not even those of level 0. The first warning
// of an image is still printed, as that does not depend on the level.
void JTJpegDecoderProperty::Defaults() { SetMessageLevel(-1); }

// Same order as in the encoder: the base class would otherwise overwrite the message level set
// here.
void JTJpegDecoderProperty::InitializeImpl() {
  JUJpegDecoderProperty::InitializeImpl();
  Defaults();
}

// Recovers from a failing store as the encoder does, with a full reset before the exception goes
// on.
void JTJpegDecoderProperty::ReadPreference(UCPreferenceFile &store, const char *prefix) {
  try {
    ReadInt<int32_t>(store, prefix, "JpegDecoder_NoSmooth", [&](int32_t v) { SetNoSmooth(v); });
    ReadInt<int32_t>(store, prefix, "JpegDecoder_DCTMethod",
                     [&](int32_t v) { SetDCTMethod(static_cast<J_DCT_METHOD>(v)); });
    ReadInt<uint32_t>(store, prefix, "JpegDecoder_MaxMemorySize", [&](uint32_t v) { SetMaxMemorySize(v); });
    ReadInt<uint32_t>(store, prefix, "JpegDecoder_OutputBufferSize", [&](uint32_t v) { SetBufferSize(v); });
    ReadInt<int32_t>(store, prefix, "JpegDecoder_MessageLevel", [&](int32_t v) { SetMessageLevel(v); });
  } catch (...) {
    Initialize();
    throw;
  }
}

// The names carry JpegDecoder_ where the encoder has JpegEncoder_, so both properties can be
// stored under one prefix without sharing an entry.
void JTJpegDecoderProperty::WritePreference(UCPreferenceFile &store, const char *prefix) const {
  store.SetPreferenceFile(Key(prefix, "JpegDecoder_NoSmooth").c_str(), int32_t(IsNoSmooth()));
  store.SetPreferenceFile(Key(prefix, "JpegDecoder_DCTMethod").c_str(), int32_t(GetDCTMethod()));
  store.SetPreferenceFile(Key(prefix, "JpegDecoder_MaxMemorySize").c_str(), uint32_t(GetMaxMemorySize()));
  store.SetPreferenceFile(Key(prefix, "JpegDecoder_OutputBufferSize").c_str(), uint32_t(GetBufferSize()));
  store.SetPreferenceFile(Key(prefix, "JpegDecoder_MessageLevel").c_str(), int32_t(GetMessageLevel()));
}

void JTJpegDecoderProperty::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

// Five values of four bytes, 20 in the section, in the order that Read expects.
void JTJpegDecoderProperty::Write(UCArchive &ar) const {
  ar.BeginSection();
  ar << int32_t(IsNoSmooth()) << int32_t(GetDCTMethod()) << uint32_t(GetMaxMemorySize()) << uint32_t(GetBufferSize())
     << int32_t(GetMessageLevel());
  ar.EndSection();
}

void JTJpegDecoderProperty::Read(UCArchive &ar) {
  ar.BeginSection();
  int32_t v = 0;
  uint32_t u = 0;
  ar >> v, SetNoSmooth(v);
  ar >> v, SetDCTMethod(static_cast<J_DCT_METHOD>(v));
  ar >> u, SetMaxMemorySize(u);
  ar >> u, SetBufferSize(u);
  ar >> v, SetMessageLevel(v);
  ar.EndSection();
}
