// Reads arbitrary bytes as one of the core library's stored forms: the document head, page geometry,
// the output details' archive groups, the write settings and the print settings' document form. The
// first byte picks the form (low four bits) and the byte order (bit 4). Whatever reads without error
// must write and read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "core/documents/qvdocument.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "platform/ulw/ulmem.h"

namespace {

void Load(UCArchiveMem &ar, const uint8_t *data, size_t size, uint32_t order) {
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (!h) std::abort();
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  ar.SetEndianMode(order);
}

// Writes with write, then reads the bytes back with read; a failure there is a finding.
template <class Write, class Read>
void RoundTrip(uint32_t order, Write &&write, Read &&read) {
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  write(out);
  UCArchiveMem in(UCARCHIVE_LOAD, 0);
  Load(in, out.GetData(), out.GetDataSize(), order);
  try {
    read(in);
  } catch (const UCException &) {
    std::abort();
  }
  if (in.GetPosition() != out.GetDataSize()) std::abort();
}

class Head : public QVDocument {
 public:
  Head() : QVDocument(0, 0x51565047, 0x500) {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const int form = data[0] & 0x0F;
  const uint32_t order = (data[0] & 0x10) ? 8u : 4u;
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  Load(ar, data + 1, size - 1, order);
  try {
    switch (form) {
      case 0:
        QVDocument::ReadVersionInfoStatic(ar, 0x51565047, 0x500);
        break;
      case 1: {
        Head doc;
        doc.ReadVersionInfo(ar);
        RoundTrip(order, [&](UCArchive &o) { doc.WriteVersionInfo(o); }, [&](UCArchive &i) { Head().ReadVersionInfo(i); });
        break;
      }
      case 2: {
        QVPageInfo page;
        page.Read(ar);
        RoundTrip(order, [&](UCArchive &o) { page.Write(o); }, [&](UCArchive &i) { QVPageInfo().Read(i); });
        break;
      }
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: {
        QVOutputDetails d;
        switch (form) {
          case 3: d.ReadBaseInfo(ar); break;
          case 4: d.ReadPSDInfo(ar); break;
          case 5: d.ReadSubsetInfo(ar); break;
          case 6: d.ReadLumoraAttributeInfo(ar); break;
          case 7: d.ReadFPISettingsInfo(ar); break;
          default: d.ReadAll(ar); break;
        }
        RoundTrip(order, [&](UCArchive &o) { d.WriteAll(o); }, [&](UCArchive &i) { QVOutputDetails().ReadAll(i); });
        break;
      }
      case 9: {
        QVWriteSettings w;
        w.ReadForSettings(ar);
        RoundTrip(order, [&](UCArchive &o) { w.WriteForSettings(o); },
                  [&](UCArchive &i) { QVWriteSettings().ReadForSettings(i); });
        break;
      }
      default: {
        QVPrintSettings p;
        int32_t word = 0;
        p.ReadForDocument(ar, word);
        RoundTrip(order, [&](UCArchive &o) { p.WriteForDocument(o, word); }, [&](UCArchive &i) {
          int32_t w = 0;
          QVPrintSettings().ReadForDocument(i, w);
        });
        break;
      }
    }
  } catch (const UCException &) {
  }
  return 0;
}
