// Reads arbitrary bytes as every form of command parameter record: the first byte picks the byte order
// and the form, the rest is the record. A record that reads writes again and reads back to the same
// bytes; one that does not is left as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/commands/exportdata.h"
#include "app/commands/filecommanddata.h"
#include "app/commands/importdata.h"
#include "app/commands/storycommanddata.h"
#include "app/commands/editpaintdata.h"
#include "app/commands/filterdata.h"
#include "app/commands/layerfolderdata.h"
#include "app/commands/layermergedata.h"
#include "app/commands/layernewdata.h"
#include "app/commands/layerrecords.h"
#include "app/commands/layertypechangedata.h"
#include "app/commands/rulercommanddata.h"
#include "app/commands/selectdata.h"
#include "app/commands/toolreplaydata.h"
#include "app/commands/transformdata.h"
#include "app/commands/testsupport/testcommanddata.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmem.h"

namespace {

using Make = CCommandDataBase *(*)();

// Each command's records join here.
const Make kForms[] = {
    [] { return static_cast<CCommandDataBase *>(new CTestCommandData); },
    [] { return static_cast<CCommandDataBase *>(new CEmptyCommandData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandStoryClosePageData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandStoryInsertSelectData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandStoryEndingStartData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandStoryChangeTombowData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandLayerNewData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandExtraLayerPropertyData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandDistortionTransformData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandDistortionMeshData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandEditSelectPaintData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandEditRegistToneData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandExtraRegistToneData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFilterConcentrateLineData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFilterStreamLineData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFileNewPageData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFileOpenData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFileImportImageFileData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFileImportPSDData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFile2DLTData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandFileExportData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandLayerFolderringData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandTransformData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandTransformMeshData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandSelectColorData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandSelectExpandData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandToolSelectFaceData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandToolSelectFreeData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandToolSelectMagicWandData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandToolLayerMoveData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandLayerMergeData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandLayerRasterizeData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandLayerTypeChangeData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandRulerCreateGuideData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandRulerFrameLineSeparateData); },
    [] { return static_cast<CCommandDataBase *>(new CCommandRulerFrameLineExpandData); },
};

// Serializes the record into a fresh memory archive and returns a copy of the bytes, so the result
// outlives the local archive. These byte vectors are how records are compared here, so a
// comparison sees only what Serialize writes out. An order of 8 gives a big-endian archive and any
// other value a little-endian one.
std::vector<unsigned char> Stored(CCommandDataBase &record, uint32_t order) {
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  record.Serialize(out);
  return std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetDataSize());
}

// Loads the record from a raw byte range through an archive of its own. It catches nothing, so a
// UCException thrown by Serialize reaches the caller, which decides whether a refusal is
// acceptable. Bytes left over after the record are not checked.
void Read(CCommandDataBase &record, const unsigned char *data, size_t size, uint32_t order) {
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // An input of one byte leaves an empty record, so size can be 0 here. The block is then one byte
  // long, but Attach is still told 0, and the record meets an archive with no data.
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  // The byte order has to be set before Serialize runs, since the values are read in it. It must
  // be the same order that Stored was given, or the bytes would not read back to the same values.
  ar.SetEndianMode(order);
  record.Serialize(ar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Records that carry images make them in the virtual memory, as the program does.
  static const bool ready = [] {
    // The static initializer runs on the first call only, ahead of the size check, so the memory
    // exists before a record is made and later inputs share it.
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  // Bit 0 picks the order, and the other seven bits pick the form.
  const uint32_t order = (data[0] & 1) ? 8 : 4;
  // The shifted byte is 0 to 127, and the remainder keeps it inside the table. With the 36 forms
  // listed, a first byte of 75 has bit 0 set, giving order 8, and 75 >> 1 = 37, which wraps to
  // index 1, CEmptyCommandData. Inserting a form in the middle changes which record a saved input
  // selects, and forms past the 128th could not be reached.
  const Make make = kForms[(data[0] >> 1) % (sizeof kForms / sizeof kForms[0])];
  std::unique_ptr<CCommandDataBase> record(make());
  // Taken from the newly made record before any input touches it, and in the same order as the
  // later writes, so the refusal check can compare byte for byte.
  const std::vector<unsigned char> before = Stored(*record, order);
  try {
    Read(*record, data + 1, size - 1, order);
  } catch (const UCException &) {
    // A read that throws halfway must not leave some fields changed, so the record has to store
    // exactly what it did before. Only UCException counts as a refusal; another exception type
    // would escape and end the run.
    if (Stored(*record, order) != before) std::abort();
    return 0;
  }
  // The reference is the record's own output and not the input, because the input may carry
  // trailing bytes that the record never writes back.
  const std::vector<unsigned char> once = Stored(*record, order);
  std::unique_ptr<CCommandDataBase> back(make());
  // This read stands outside the try block on purpose of the check: a record that refuses its own
  // output throws uncaught and stops the run.
  Read(*back, once.data(), once.size(), order);
  if (Stored(*back, order) != once) std::abort();
  return 0;
}
