#include "core/plugins/qvfpihost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
  int32_t WriteImage(FILEPLUGINRECORD *r) override {
    std::string native;
    if (!ulPathToNative(r->filePath, native)) return QVFPI_RESULT_FAILED;
    std::ofstream(native) << "new";
    return m_result;
  }

 private:
  int32_t &m_result;
};

class NativeModule final : public QVFPIModule {
 public:
  NativeModule() : QVFPIModule(QVFPI_TYPE_WRITE, {"nat"}) {}
  int32_t result = 0;

 protected:
  IQVFPIObject *CreateObject() override { return new NativeWriter(result); }
};

std::string Read(const fs::path &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PlugInWrite, AFileNamedInJapaneseTakesThePlugInsResultAndKeepsNoTemporaryFile) {
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  QVTestMain main;
  const fs::path base = fs::temp_directory_path() / ("qvfpihost_" + std::to_string(getpid()));
  fs::remove_all(base);
  struct Case {
    const char *folder, *name;
  } cases[] = {{"plain", "page.nat"}, {"plain", "原稿.nat"}, {"漫画", "page.nat"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
    const fs::path folder = base / c.folder, file = folder / c.name;
    fs::create_directories(folder);
    std::ofstream(file) << "old";
    std::string programPath;
    ASSERT_TRUE(ulPathFromNative(file.c_str(), programPath));
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(8),
                                                                  UCVOffscreen::DeleteOffscreen);
    image->Create(ucGetVirtualMemory(), 20, 10, 300);
    NativeModule module;
    QVFPIWRITEREQUEST request;
    request.path = UCFilePath(programPath.c_str());
    request.image = image.get();
    // A failing plug-in leaves the old file and nothing beside it.
    module.result = QVFPI_RESULT_FAILED;
    EXPECT_THROW(module.WriteImage(request), UCException);
    EXPECT_EQ(Read(file), "old");
    module.result = 0;
    EXPECT_NO_THROW(module.WriteImage(request));
    EXPECT_EQ(Read(file), "new");
    int files = 0;
    for (const auto &entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1) << "a temporary file stayed beside the written one";
    fs::remove_all(folder);
  }
  fs::remove_all(base);
}

}  // namespace
