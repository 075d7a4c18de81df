#include "app/windows/pagedochandler.h"

#include <memory>

#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvtonelayer.h"

QVLayer *CPageDocHandler::CreateToneLayer(CPageView *view, const QVTone &tone, QVLayer *, const UCRect *, int, int,
                                          int) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return nullptr;
  _LAYER_PROP prop;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, 259);
  UCString name = prop.name;
  page->GetLayerArray()->GetUniqueLayerName(name, view ? view->GetTargetLayer() : nullptr);
  const double resolution = page->GetPageInfo()->GetBaseResolution();
  std::unique_ptr<QVLayer> layer(page->CreateNewLayer(0, 0, 1, resolution, name, QVKIND_TONE, static_cast<uint32_t>(-1)));
  auto *toneLayer = dynamic_cast<QVToneLayer *>(layer.get());
  if (!toneLayer) return nullptr;
  toneLayer->SetScreenTone(tone);
  return layer.release();
}
