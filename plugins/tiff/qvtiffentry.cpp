// The library's entry: the factory the host looks up, and libtiff kept quiet while the library is loaded
// (its messages would go to the host's standard error; failures come back as results).
#include <tiffio.h>

#include <new>

#include "plugins/tiff/qvtiff.h"

namespace {

TIFFErrorHandler g_previousError = nullptr;
TIFFErrorHandler g_previousWarning = nullptr;

__attribute__((constructor)) void Attach() {
  g_previousError = TIFFSetErrorHandler(nullptr);
  g_previousWarning = TIFFSetWarningHandler(nullptr);
}

__attribute__((destructor)) void Detach() {
  TIFFSetErrorHandler(g_previousError);
  TIFFSetWarningHandler(g_previousWarning);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) IQVFPIObject *CreateInstance() { return new (std::nothrow) QVTIFF; }
