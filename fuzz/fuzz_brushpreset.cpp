// Reads arbitrary bytes as the values of a brush preset: every block loads without a fault, corrects
// itself into its ranges and writes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/tools/brushparam.h"
#include "app/tools/brushpatternparam.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulfile.h"

namespace {
// A private directory for this process, made once and used again by every run. mkdtemp writes the
// final name into its argument, so pattern has to be a writable array. The native form serves
// fopen, the converted one the preference file.
struct Folder {
  std::string native;
  UCFilePath preset, copy;
  Folder() {
    char pattern[] = "/tmp/qvfuzzpreset-XXXXXX";
    native = mkdtemp(pattern);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    preset = p.c_str();
    preset.CatSubPath("preset.pff");
    copy = p.c_str();
    copy.CatSubPath("copy.pff");
  }
};
}  // namespace

// Writes the input out as a preset file, loads each block from it, corrects them, and aborts if a
// checked value is still out of range. A file that does not open ends the run quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Folder folder;
  FILE *f = std::fopen((folder.native + "/preset.pff").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  CBrushToolParam brush;
  brush.m_general.AddFlags(0x50004);
  brush.m_shape.AddFlags(0x8 | 0x10 | 0x20);
  brush.m_shape.SetDefault();
  brush.m_color.AddFlags(0x11000);
  CBrushAirbrushParam air;
  air.AddFlags(0x30000);
  CBrushStrokeParam stroke;
  stroke.AddFlags(0x10000);
  CBrushSamplingParam sampling;
  sampling.AddFlags(0x30006);
  CFloodParam flood;
  flood.SetFlags(0x7F);
  CShapeOpParam op;
  op.SetFlags(0x1);
  {
    UCPreferenceFile in;
    try {
      if (!in.OpenPreferenceFile(0, folder.preset)) return 0;
    } catch (...) {
      return 0;
    }
    // If a read throws, the brush stays partly filled and the run goes on, since correcting has to
    // cope with that state too. The loads below are outside the try, so an exception from them is
    // a failure.
    try {
      brush.ReadValues(in);
      brush.ReadExtra(in);
    } catch (...) {
    }
    air.Load(in);
    // Takes the brush size just read, so the brush must be loaded first; the size has not been
    // corrected yet.
    stroke.Load(in, brush.m_general.m_size);
    sampling.Load(in);
    flood.Load(in);
    op.Load(in);
  }
  // Correction comes after all loading and before the checks, as the values may be anything until
  // then.
  brush.CorrectWrongValue();
  air.CorrectWrongValue();
  stroke.CorrectWrongValue();
  sampling.CorrectWrongValue();
  flood.CorrectWrongValue();
  op.CorrectWrongValue();
  if (brush.m_shape.m_headType < 0 || brush.m_shape.m_headType > 3) std::abort();
  if (flood.m_referLayerType < 0 || flood.m_referLayerType > 3) std::abort();
  // Each curve must have 2 to 8 points before its count is handed to the table builders below.
  if (brush.m_pressureCurve.count < 2 || brush.m_pressureCurve.count > 8) std::abort();
  if (brush.m_tiltCurve.count < 2 || brush.m_tiltCurve.count > 8) std::abort();
  BuildPressureTable(brush.m_pressureCurve.points, brush.m_pressureCurve.count);
  BuildTiltTable(brush.m_tiltCurve.points, brush.m_tiltCurve.count);
  try {
    UCPreferenceFile out;
    // Goes to a second file, so the input stays as it was. Failing to open or write it is no error
    // here.
    if (out.OpenPreferenceFile(1, folder.copy)) {
      brush.WriteValues(out);
      brush.WriteExtra(out);
      flood.Save(out);
    }
  } catch (...) {
  }
  return 0;
}
