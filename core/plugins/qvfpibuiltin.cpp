/*
 * Supplies two modules the program registers itself: a JPEG reader and a module for tests. Each
 * creates a plug-in object on demand, and the host's sequences in QVFPIModule drive that object
 * over a shared FILEPLUGINRECORD, first Open, then the read steps, or the write steps alone. The
 * JPEG object decodes the whole picture in Open, describes it in the record and keeps it, so that
 * ReadImage only has to copy pixels. The test object keeps its counters, logs and preset answers
 * in its module, where a test can set and inspect them.
 */
#include "core/plugins/qvfpibuiltin.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/plugins/qvfpiobjectbase.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulerror.h"

namespace {


// Copies the source's pixels into the offscreen row by row, a block row at a time when the depths match.
void CopyInto(IUCOffscreen *target, UCVOffscreen *source) {
  const int w = source->GetWidth(), h = source->GetHeight();
  const int bytes = source->GetBitCount() / 8;
  // A 1-bit depth gives 0 bytes (1 / 8), so even two 1-bit images go pixel by pixel below: memcpy
  // can't handle pixels smaller than a byte.
  const bool same = target->GetBitCount() == source->GetBitCount() && bytes > 0;
  UCVOffscreenAutoLock lock(source, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      int count = 0;
      const unsigned char *s = source->GetSpan(x, y, count);
      // The row advances by count, so a count of 0 would loop for ever.
      if (count <= 0) break;
      target->MoveCursor(x, y);
      if (same) {
        if (unsigned char *t = target->GetCurrentAddress()) {
          // A null span stands for blank paper, which is 0 in an 8-bit image and 0xFF in the
          // colour depths.
          if (s)
            std::memcpy(t, s, static_cast<size_t>(count * bytes));
          else
            std::memset(t, bytes == 1 ? 0 : 0xFF, static_cast<size_t>(count * bytes));
        }
      } else {
        for (int i = 0; i < count; ++i) {
          // The source cursor is set for each pixel, while the target's was set once at the start
          // of the span and steps along with NextCursorX.
          source->MoveCursor(x + i, y);
          target->Set24BitColor(source->Get24BitColor());
          target->NextCursorX();
        }
      }
      x += count;
    }
}

// Owns the decoded picture from Decode until the next Decode or the destructor.
class JPEGObject final : public QVFPIObjectBase {
 public:
  ~JPEGObject() override { UCVOffscreen::DeleteOffscreen(m_image); }
  // The comma operator stores the type first and then yields 0, the success result; the methods
  // below use the same form.
  int32_t GetType(uint32_t *type) override { return *type = QVFPI_TYPE_READ, 0; }
  int32_t GetCaption(char *caption) override { return std::snprintf(caption, QVFPI_TEXT_SIZE, "JPEG"), 0; }
  int32_t GetExtensions(char *list) override { return std::snprintf(list, QVFPI_TEXT_SIZE, "jpg;jpeg"), 0; }
  // An index other than 0 leaves the code untouched and still reports success.
  int32_t GetFileType(uint32_t *code, int32_t index) override {
    if (index == 0) *code = 0x4A504547;  // 'JPEG'
    return 0;
  }
  int32_t Open(FILEPLUGINRECORD *record) override {
    return QVFPIGuarded([&] {
      const int32_t result = Decode(record);
      if (result != 0) return result;
      record->width = m_image->GetWidth();
      record->height = m_image->GetHeight();
      record->bitCount = m_image->GetBitCount();
      record->colorMode = m_image->GetBitCount() == 8 ? 0 : 3;
      record->imageCount = 1;
      // The file's density is not trusted; the host gives its own resolution.
      record->imageResolution = -1.0;
      return int32_t{0};
    });
  }
  int32_t ReadImage(FILEPLUGINRECORD *record) override {
    return QVFPIGuarded([&] {
      // After a successful Open the picture is already here; it is decoded now only when there is
      // none.
      if (!m_image) {
        const int32_t result = Decode(record);
        if (result != 0) return result;
      }
      IUCOffscreen *target = record->layer ? record->layer->GetOffscreen() : nullptr;
      if (!target) return QVFPI_RESULT_FAILED;
      target->Lock(1);
      try {
        CopyInto(target, m_image);
      } catch (...) {
        // The lock must be given back on the way out by exception as well, before the error
        // travels on.
        target->Unlock();
        throw;
      }
      target->Unlock();
      return int32_t{0};
    });
  }

 private:
  int32_t Decode(FILEPLUGINRECORD *record) {
    UCVOffscreen::DeleteOffscreen(m_image);
    // Cleared before decoding, so that an exception from the decoder can't leave a pointer the
    // destructor would delete a second time.
    m_image = nullptr;
    int error = 0;
    m_image = qvJPEGToOffscreen(UCFilePath(record->filePath), -1, record->abort, &error);
    // Half a picture is not placed as if it were the whole.
    if (m_image && error == int(ERROR_HANDLE_EOF)) {
      UCVOffscreen::DeleteOffscreen(m_image);
      m_image = nullptr;
      return error;
    }
    if (m_image) return 0;
    // A raised abort counts as a cancel even when the decoder reported some other error.
    if (error == UC_ERR_CANCEL || (record->abort && record->abort->IsAbort())) return QVFPI_RESULT_CANCELLED;
    // No picture and no error code still has to fail: a 0 here would make Open use a null image.
    return error ? error : int32_t(UC_ERR_FILE_FORMAT);
  }

  UCVOffscreen *m_image = nullptr;
};

class JPEGModule final : public QVFPIModule {
 public:
  JPEGModule() : QVFPIModule(QVFPI_TYPE_READ, {"jpg", "jpeg"}, "JPEG") {}

 protected:
  IQVFPIObject *CreateObject() override { return new (std::nothrow) JPEGObject; }
};

// Holds its module by reference, so the module must outlive every object it creates.
class TestObject final : public QVFPIObjectBase {
 public:
  TestObject(QVFPITestModule &module, int width, int height) : m_module(module), m_width(width), m_height(height) {}
  int32_t GetType(uint32_t *type) override { return *type = m_module.GetType(), 0; }
  int32_t GetCaption(char *caption) override { return std::snprintf(caption, QVFPI_TEXT_SIZE, "Test"), 0; }
  int32_t GetExtensions(char *list) override { return list[0] = '\0', 0; }
  int32_t GetFileType(uint32_t *, int32_t) override { return 0; }
  int32_t Open(FILEPLUGINRECORD *record) override {
    record->width = m_width;
    record->height = m_height;
    record->bitCount = 8;
    record->imageResolution = m_module.resolution;
    return 0;
  }
  int32_t ReadImage(FILEPLUGINRECORD *record) override {
    // Counted before the preset answer, so failed reads show up in the counter too.
    ++m_module.reads;
    if (m_module.readResult) return m_module.readResult;
    IUCOffscreen *image = record->layer->GetOffscreen();
    image->Lock(1);
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; x += 256) {
        // Each address is used for at most 256 pixels, then fetched again: a width of 300 is
        // filled as 256 and 44.
        image->MoveCursor(x, y);
        if (unsigned char *row = image->GetCurrentAddress())
          std::memset(row, 127, static_cast<size_t>(std::min(256, m_width - x)));
      }
    image->Unlock();
    return 0;
  }
  int32_t BeginWrite(FILEPLUGINRECORD *) override {
    if (m_module.GetType() & QVFPI_TYPE_LAYERED) m_module.steps.push_back("begin");
    return 0;
  }
  int32_t PrepareWrite(FILEPLUGINRECORD *) override {
    if (!(m_module.GetType() & QVFPI_TYPE_LAYERED)) return 0;
    // Logged before the answer, so a preset failure leaves "prepare" in the steps with no "end"
    // after it.
    m_module.steps.push_back("prepare");
    return m_module.prepareResult;
  }
  int32_t EndWrite(FILEPLUGINRECORD *record) override {
    if (!(m_module.GetType() & QVFPI_TYPE_LAYERED)) return 0;
    m_module.steps.push_back("end");
    std::FILE *f = std::fopen(record->filePath, "wb");
    if (!f) return QVFPI_RESULT_FAILED;
    std::fprintf(f, "layers %zu\n", m_module.records.size());
    if (std::fclose(f) != 0) return QVFPI_RESULT_FAILED;
    ++m_module.writes;
    return 0;
  }
  int32_t WriteImage(FILEPLUGINRECORD *record) override {
    // Tested before the plain write type: a module with both bits logs its layers here and writes
    // its file only in EndWrite.
    if (m_module.GetType() & QVFPI_TYPE_LAYERED) return Log(*record);
    if (!(m_module.GetType() & QVFPI_TYPE_WRITE)) return QVFPI_RESULT_FAILED;
    if (m_module.writeResult) return m_module.writeResult;
    std::FILE *f = std::fopen(record->filePath, "wb");
    if (!f) return QVFPI_RESULT_FAILED;
    std::fprintf(f, "image %d x %d\n", record->width, record->height);
    if (std::fclose(f) != 0) return QVFPI_RESULT_FAILED;
    ++m_module.writes;
    return 0;
  }

 private:
  int32_t Log(const FILEPLUGINRECORD &record) {
    QVFPITestRecord entry;
    // A shallow copy: its pointers, such as layer and filePath, are good only during the write, so
    // what a test needs later is copied out below.
    entry.record = record;
    if (IUCLayer *layer = record.layer) {
      entry.hasLayer = 1;
      char name[256] = "";
      layer->GetName(name, sizeof name);
      entry.name = name;
      layer->GetRect(&entry.rect);
      entry.opacity = layer->GetOpacity();
      if (IUCOffscreen *image = layer->GetOffscreen()) {
        entry.hasImage = 1;
        entry.imageWidth = image->GetWidth();
        entry.imageHeight = image->GetHeight();
        entry.imageBits = image->GetBitCount();
        if (entry.imageBits == 32) {
          image->Lock(0);
          image->MoveCursor(0, 0);
          entry.firstPixel = image->Get32BitColor();
          image->Unlock();
        }
      }
    }
    // The length is bounded by the field, in case the text fills it without a terminator.
    entry.textInfoFolder = std::string(record.textInfoFolder, strnlen(record.textInfoFolder, sizeof record.textInfoFolder));
    m_module.records.push_back(entry);
    return m_module.writeResult;
  }

  QVFPITestModule &m_module;
  int m_width, m_height;
};

}  // namespace

QVFPIModule *QVFPICreateJPEGModule() { return new JPEGModule; }

QVFPITestModule::QVFPITestModule(uint32_t type, std::vector<std::string> extensions, int width, int height)
    : QVFPIModule(type, std::move(extensions)), m_width(width), m_height(height) {}

UCVOffscreen *QVFPITestModule::ReadImage(const QVFPIREADREQUEST &request) {
  // A missing file still counts as a read but gives null, where the base sequence would go on to
  // open it.
  if (!request.path.IsExistence()) {
    ++reads;
    return nullptr;
  }
  return QVFPIModule::ReadImage(request);
}

IQVFPIObject *QVFPITestModule::CreateObject() { return new (std::nothrow) TestObject(*this, m_width, m_height); }
