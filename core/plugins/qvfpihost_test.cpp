/*
 * Runs a module's WriteImage against a writer defined here that puts "new" on disk and then
 * returns whatever result the test has set. For each Japanese-named file the same module writes
 * twice, first failing and then succeeding, and the file's text and its folder are checked.
 */
#include "core/plugins/qvfpihost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/file/testsupport/ucjapanesenames.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvfpiobjectbase.h"
#include "platform/ulw/ulfile.h"

namespace {

namespace fs = std::filesystem;

// A writer that opens its file by the path's native name, as every plug-in does that goes through the
// program's file calls (the TIFF plug-in among them).
class NativeWriter final : public QVFPIObjectBase {
 public:
  explicit NativeWriter(int32_t &result) : m_result(result) {}
  int32_t GetType(uint32_t *type) override { return *type = QVFPI_TYPE_WRITE, 0; }
  int32_t GetCaption(char *caption) override { return std::snprintf(caption, QVFPI_TEXT_SIZE, "Native"), 0; }
  int32_t GetExtensions(char *list) override { return std::snprintf(list, QVFPI_TEXT_SIZE, "nat"), 0; }
  int32_t GetFileType(uint32_t *, int32_t) override { return 0; }
  // The bytes go out before the result is returned, so a failing run has already written "new"
  // somewhere when the module learns of the failure.
  int32_t WriteImage(FILEPLUGINRECORD *r) override {
    std::string native;
    if (!ulPathToNative(r->filePath, native)) return QVFPI_RESULT_FAILED;
    std::ofstream(native) << "new";
    return m_result;
  }

 private:
  // Refers to the module's own field, so a result set between two writes is seen by the next one;
  // the module must outlive the writer.
  int32_t &m_result;
};

class NativeModule final : public QVFPIModule {
 public:
  NativeModule() : QVFPIModule(QVFPI_TYPE_WRITE, {"nat"}) {}
  int32_t result = 0;

 protected:
  IQVFPIObject *CreateObject() override { return new NativeWriter(result); }
};

TEST(PlugInWrite, AFileNamedInJapaneseTakesThePlugInsResultAndKeepsNoTemporaryFile) {
  // Created only if nothing earlier in the process has done so; the image below takes its memory
  // from here.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  uc_japanese_names::ForEachJapaneseNamedFile(".nat", [](const fs::path &file, const UCFilePath &path) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(8),
                                                                  UCVOffscreen::DeleteOffscreen);
    image->Create(ucGetVirtualMemory(), 20, 10, 300);
    NativeModule module;
    QVFPIWRITEREQUEST request;
    request.path = path;
    request.image = image.get();
    // A failing plug-in leaves the old file and nothing beside it.
    module.result = QVFPI_RESULT_FAILED;
    // The failing write has to come first: the file still holds "old" then, so a replaced file
    // would show.
    EXPECT_THROW(module.WriteImage(request), UCException);
    EXPECT_EQ(uc_japanese_names::ReadText(file), "old");
    module.result = 0;
    EXPECT_NO_THROW(module.WriteImage(request));
    EXPECT_EQ(uc_japanese_names::ReadText(file), "new");
    // Counted after both writes, so a leftover of either one is caught.
    EXPECT_EQ(uc_japanese_names::FilesIn(file.parent_path()), 1) << "a temporary file stayed beside the written one";
  });
}

}  // namespace
