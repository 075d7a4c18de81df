// A file-format plug-in that answers the image reader with whatever the input says: the facts its Open
// reports (size, depth, colour mode, resolutions, a profile path), the answers of its steps and the pixels
// it hands over, read through every operation of the reader that takes a file's facts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "app/commands/layerrecords.h"
#include "app/fileio/fpiimagereader.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvfpiobjectbase.h"
#include "platform/icc/testsupport/icctestprofiles.h"

namespace {

// The input taken in order; zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  double Double() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(Byte()) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }

 private:
  const uint8_t *m_data;
  size_t m_size;
  size_t m_at = 0;
};

struct Answers {
  int32_t width, height, bitCount, colorMode;
  double imageResolution, fileResolution;
  int32_t results[5];
  char profile[300];
  uint8_t pixels[64];
};

// A declared result is mostly success, sometimes the cancel, sometimes another code.
int32_t ResultOf(uint8_t b) {
  if (b < 200) return 0;
  if (b < 230) return QVFPI_RESULT_CANCELLED;
  return b;
}

class FuzzObject final : public QVFPIObjectBase {
 public:
  explicit FuzzObject(const Answers &a) : m_a(a) {}
  int32_t GetType(uint32_t *type) override { return *type = QVFPI_TYPE_READ, 0; }
  int32_t GetCaption(char *caption) override { return std::snprintf(caption, QVFPI_TEXT_SIZE, "Fuzz"), 0; }
  int32_t GetExtensions(char *list) override { return std::snprintf(list, QVFPI_TEXT_SIZE, "fz"), 0; }
  int32_t GetFileType(uint32_t *, int32_t) override { return 0; }
  int32_t Open(FILEPLUGINRECORD *r) override {
    r->width = m_a.width;
    r->height = m_a.height;
    r->bitCount = m_a.bitCount;
    r->colorMode = m_a.colorMode;
    r->imageResolution = m_a.imageResolution;
    r->fileResolution = m_a.fileResolution;
    std::memcpy(r->profilePath, m_a.profile, sizeof r->profilePath);
    return m_a.results[0];
  }
  int32_t BeginRead(FILEPLUGINRECORD *) override { return m_a.results[1]; }
  int32_t PrepareRead(FILEPLUGINRECORD *) override { return m_a.results[2]; }
  int32_t ReadImage(FILEPLUGINRECORD *r) override {
    if (m_a.results[3]) return m_a.results[3];
    IUCOffscreen *image = r->layer ? r->layer->GetOffscreen() : nullptr;
    if (!image) return QVFPI_RESULT_FAILED;
    image->Lock(1);
    const int bits = image->GetBitCount();
    // Whole block rows through the addresses, as plug-ins write them, from the input's pixels.
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); x += 256) {
        image->MoveCursor(x, y);
        unsigned char *row = image->GetCurrentAddress();
        if (!row) continue;
        // Packed depths hold several pixels a byte.
        const int n = (std::min(256, image->GetWidth() - x) * bits + 7) / 8;
        for (int i = 0; i < n; ++i) row[i] = m_a.pixels[(i + y) % sizeof m_a.pixels];
      }
    image->Unlock();
    return 0;
  }
  int32_t EndRead(FILEPLUGINRECORD *) override { return m_a.results[4]; }

 private:
  const Answers &m_a;
};

class FuzzModule final : public QVFPIModule {
 public:
  explicit FuzzModule(const Answers &a) : QVFPIModule(QVFPI_TYPE_READ, {"fz"}), m_a(a) {}

 protected:
  IQVFPIObject *CreateObject() override { return new (std::nothrow) FuzzObject(m_a); }

 private:
  const Answers &m_a;
};

const std::string &Folder() {
  static const std::string folder = "/tmp/fuzz_fpireader_" + std::to_string(getpid());
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QVTestMain core;
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    mkdir(Folder().c_str(), 0700);
    // A temporary folder of the run's own: the reader deletes profiles a plug-in names there.
    mkdir((Folder() + "/tmp").c_str(), 0700);
    setenv("TMPDIR", (Folder() + "/tmp").c_str(), 1);
    const std::string rgb = Folder() + "/rgb.icc", cmyk = Folder() + "/cmyk.icc";
    icctest::WriteSrgb(rgb);
    icctest::WriteCmyk(cmyk);
    core->m_rgbProfile = rgb.c_str();
    core->m_cmykProfile = cmyk.c_str();
    return true;
  }();
  (void)ready;
  Bytes in(data, size);
  Answers a{};
  // Sizes the program would make are bounded here only to keep runs short.
  a.width = in.Int() % 700;
  a.height = in.Int() % 700;
  a.bitCount = in.Int();
  a.colorMode = in.Int();
  a.imageResolution = in.Double();
  a.fileResolution = in.Double();
  for (int32_t &r : a.results) r = ResultOf(in.Byte());
  for (char &c : a.profile) c = static_cast<char>(in.Byte());
  for (uint8_t &p : a.pixels) p = in.Byte();
  const int32_t asked[] = {0, -1, 32, 24, 8, 1, in.Int()};
  // Profiles on for some inputs and off for others.
  const bool profiles = in.Byte() & 1;
  if (!profiles) core->m_cmykProfile = UCFilePath();

  FuzzModule module(a);
  CFPIImageReader reader(&module);
  const UCFilePath path((Folder() + "/image.fz").c_str());
  for (int32_t bits : asked) {
    READFILE_INFO request;
    request.path = path;
    request.bitCount = bits;
    request.progress = 0;
    request.abort = 0;
    try {
      UCVOffscreen::DeleteOffscreen(reader.Read(request));
    } catch (const UCException &) {
    } catch (const std::bad_alloc &) {
    }
  }
  double resolution = 0;
  int w = 0, h = 0, b = 0;
  reader.ReadInfo(path, resolution, w, h, b);
  FILEPLUGINRECORD record{};
  try {
    reader.GetFileInfo(path, &record, 0);
  } catch (const UCException &) {
  }
  if (!profiles) core->m_cmykProfile = (Folder() + "/cmyk.icc").c_str();
  return 0;
}
