// The information service's answer: any bytes split into a page address and a date, and the page
// address checked before the shell would see it.
#include <cstddef>
#include <cstdint>

#include "app/shell/introduction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  UCString page, date;
  if (ParseInformationAnswer(reinterpret_cast<const char *>(data), size, page, date)) {
    IsOpenablePageAddress(page);
    EncodeQueryValue(date);
  }
  return 0;
}
