// Reads arbitrary bytes as a filter plug-in's preset list file: lists the names, reads every preset's
// block, removes the first and adds one, as a preset dialog would.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/plugins/qvfilterrecord.h"
#include "core/plugins/qvfpfiltering.h"

namespace {

// Supplies the input as the preset file for whatever name is asked. Deleting and writing do
// nothing, so the run leaves no file behind, and each read hands over the same original bytes even
// after a preset was removed or added.
class Process : public QVFPFilterProcess {
 public:
  Process(const uint8_t *data, size_t size) : QVFPFilterProcess("Fuzz", "", 1, 1), m_file(data, data + size) {}
  int IsExistParamFile(const char *) override { return 1; }
  void DeleteParamFile(const char *) override {}
  void WriteParamFile(const QVFPParam &, const char *) override {}
  int ReadParamFile(QVFPParam &block, const char *) override {
    block.SetBytes(m_file.data(), static_cast<int32_t>(m_file.size()));
    return 1;
  }
  void ReadParamResource(QVFPParam &, const char *) override {}

 private:
  std::basic_string<uint8_t> m_file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  Process process(data, size);
  QVFPFilterPreset presets;
  QVFPTMemory<char[QVFP_NAME_SIZE]> names;
  presets.GetNameList(names);
  volatile uint32_t sink = 0;
  for (int32_t i = 0; i < names.GetCount(); ++i) {
    // The length is bounded because a name may fill its whole slot with no terminator. Adding to
    // the volatile sink keeps the reads from being optimised away.
    sink = sink + static_cast<uint32_t>(strnlen(names[i], QVFP_NAME_SIZE));
    QVFPParam block;
    presets.GetParam(i, block);
    for (int32_t j = 0; j < block.GetSize(); ++j) sink = sink + block.GetData()[j];
  }
  // Called even when the list came out empty, so removing an index that does not exist is
  // exercised too.
  presets.RemoveParam(0);
  QVFPParam settings;
  QVFPSetParam(settings, 7).AddInt(1, 2);
  presets.AddParam("fuzz", settings);
  presets.GetNameList(names);
  return 0;
}
