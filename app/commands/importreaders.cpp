#include "app/commands/importreaders.h"

#include <string>

#include "app/commands/layerrecords.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"

namespace {

constexpr unsigned kAlertNoPlugInForFile = 0x0080013Cu;

}  // namespace

int32_t ImportPsdFile(CPSDFile &, int32_t readImage, CPageView *view, const UCFilePath &path) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (!handler || !handler->GetPageDocument()) return 3;
  QVFPIManager *plugins = GetFilePlugIns();
  QVFPIModule *module = plugins ? plugins->GetFPIModule(path, QVFPI_TYPE_READ) : nullptr;
  if (!module) {
    UCAlert alert;
    alert.SetAlertID(kAlertNoPlugInForFile, 0);
    alert.doAlert(static_cast<HWND>(*view));
    return 3;
  }
  READFILE_INFO request;
  request.path = path;
  request.resolution = handler->GetPageDocument()->GetPageInfo()->GetBaseResolution();
  UCVOffscreen *image = CFPIImageReader(module).Read(request);
  if (!image) return 3;
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  int placed = 0;
  if (!handler->ImportImage(view, 3, image, name, [&placed](QVLayer *) { placed = 1; })) return 3;
  CBaseApp *app = GetApp();
  if (readImage && app) {
    app->RunWhile(&app->placingImage);
  } else {
    handler->EndTransform(1, 0);
  }
  return placed ? 1 : 2;
}
