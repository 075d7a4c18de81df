// Guide placement with the guide tool and the clearing of guides.
#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/rulercommanddata.h"
#include "app/commands/rulercommands.h"
#include "app/history/doitem.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windows.h"

namespace {

constexpr int kClearGuideName = 5346;
constexpr int kUpdateBoth = 0x30000;

// The guide layers the user can change, in page order.
std::vector<QVGuideLayer *> editableGuideLayers(QVPageDocument *page) {
  std::vector<QVGuideLayer *> out;
  QVLayerArray *layers = page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    // Hidden and locked layers are passed over, so clearing leaves their guides in place and they
    // do not enable the command.
    if (l->GetLayerType() != QVKIND_GUIDE || !l->IsEssentialVisibility() || l->IsEssentialLocked()) continue;
    if (auto *g = dynamic_cast<QVGuideLayer *>(l)) out.push_back(g);
  }
  return out;
}

// So that the page is drawn before the tool takes the input.
void dispatchPaints() {
  // Just paint and erase messages are taken out of the queue, and input stays there for the tool.
  // The loops end when none is pending, which relies on each window validating its area when it
  // paints.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

// Gives null for a layer without ruler functions and for a null layer, so callers test the result
// and not the layer type.
QVRulerFunction *RulersOf(QVLayer *layer) { return dynamic_cast<QVRulerFunction *>(layer); }

int RefreshRulers(QVLayer *layer) {
  QVRulerFunction *rulers = RulersOf(layer);
  return rulers ? rulers->RefreshRulerImage() : 0;
}

RULERPAGE::RULERPAGE(const COMMAND_CONTEXT *context) {
  window = context ? context->pageWindow : nullptr;
  // page is set last and just when the handler has a document, so a set page means that window and
  // handler are there too. It says nothing about view, which has to be tested on its own.
  if (!window) return;
  handler = window->GetPageDocHandler();
  view = window->GetPageView();
  QVPageDocument *doc = handler ? handler->GetPageDocument() : nullptr;
  if (doc) page = doc;
}

CCommandRulerCreateGuide::CCommandRulerCreateGuide(int32_t i, int32_t d)
    : CCommandBase(i), direction(static_cast<uint32_t>(d)) {
  // One class serves two commands: direction 0 is 660, and any other value is 661.
  commandCode = direction == 0 ? 660 : 661;
}

int32_t CCommandRulerCreateGuide::GetState(const COMMAND_CONTEXT *context) {
  return RULERPAGE(context).page ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandRulerCreateGuide::CreateData() { return new CCommandRulerCreateGuideData; }

CCommandDataBase *CCommandRulerCreateGuide::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandRulerCreateGuideData>(data);
}

int32_t CCommandRulerCreateGuide::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.window || !p.view || !p.page) return COMMAND_FAILED;
  UCLength position;
  const auto *replayed = dynamic_cast<const CCommandRulerCreateGuideData *>(context->data);
  // Without usable replayed data the user places the guide with the tool. Both paths end in a
  // position and share the code that adds the guide.
  if (!TakesReplayedData(context) || !replayed) {
    CBaseApp *app = GetApp();
    CToolManager *tools = app ? app->GetToolManager() : nullptr;
    if (!tools) return COMMAND_FAILED;
    MODALREQUEST request;
    request.flags = MODAL_HIDE_PALETTES | MODAL_DISABLE_DOCUMENTS;
    request.keepDocument = p.window;
    app->SetModalMode(1, &request);
    // The capture is taken before pending paints are handled and the tool starts. Each way out
    // below releases it again.
    p.view->SetCapture(nullptr);
    dispatchPaints();
    UCPoint at;
    int placed = 0;
    // An exception from the tool must still end the modal state, the tool and the capture before
    // it goes on. Otherwise the application would stay locked.
    try {
      tools->BeginGuideTool();
      tools->GetGuideTool()->direction = static_cast<int>(direction);
      tools->RunGuideTool();
    } catch (...) {
      app->SetModalMode(0, &request);
      tools->EndGuideTool();
      p.view->ReleaseCapture();
      throw;
    }
    app->SetModalMode(0, &request);
    // The result is read before EndGuideTool, while the tool is still running its session. If
    // nothing was placed, the command is cancelled with no guide added.
    if (CCreateGuideTool *tool = tools->GetGuideTool()) placed = tool->GetResult(at);
    tools->EndGuideTool();
    p.view->ReleaseCapture();
    if (!placed) return COMMAND_CANCELLED;
    // Direction 0 uses the y of the point and the other direction the x. The pixel value is tied
    // to the page's base resolution, so it can be converted to a length.
    position = UCLength(direction == 0 ? at.y : at.x, 0, p.page->GetPageInfo()->GetBaseResolution());
  } else {
    position = UCLength(replayed->position, 2, 0);
  }
  QVGuideLayer::_tagGUIDEDATA guide;
  guide.position = position;
  guide.orientation = direction == 0 ? 0 : 1;
  guide.selected = 0;
  int index = -1;
  p.handler->AddGuide(guide, 0, UCLength(), &index);
  p.handler->UpdateAllViews(0, kUpdateBoth, nullptr);
  CCommandRulerCreateGuideData used;
  // Stored in unit 2, the unit the replay path reads, so a replayed guide does not depend on the
  // resolution of the page it was recorded on.
  used.position = position.GetAs(2);
  RecordStep(context, &used);
  return COMMAND_DONE;
}

CCommandRulerClearGuide::CCommandRulerClearGuide(int32_t i) : CCommandBase(i) { commandCode = 662; }

int32_t CCommandRulerClearGuide::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return APPCMD_DISABLED;
  // One guide on one editable layer is enough, selected or not.
  for (QVGuideLayer *g : editableGuideLayers(p.page))
    if (g->GetGuideCount() > 0) return APPCMD_ENABLED;
  return APPCMD_DISABLED;
}

int32_t CCommandRulerClearGuide::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  auto group = std::make_unique<CDoItemMulti>(p.handler);
  group->SetNameById(kClearGuideName);
  const std::vector<QVGuideLayer *> layers = editableGuideLayers(p.page);
  // The mode holds for all layers together. If layer A has 5 guides with 1 selected and layer B
  // has 3 with none selected, just that 1 guide goes and B is skipped. With no selection at all,
  // all 8 go.
  int selectedMode = 0;
  for (QVGuideLayer *g : layers)
    if (g->GetSelectedGuideCount() > 0) selectedMode = 1;
  try {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
      QVGuideLayer *g = *it;
      if ((selectedMode ? g->GetSelectedGuideCount() : g->GetGuideCount()) == 0) continue;
      // The record is made before the guides are deleted, so that it holds the state to return to.
      auto *record = new CDoItemGuide(p.handler, g);
      try {
        if (selectedMode)
          g->DeleteGuide();
        else
          g->DeleteAllGuide();
      } catch (...) {
        // A deletion that breaks off may have removed some guides already, so its record still
        // joins the group before the error goes on to the outer handler.
        g->PushModify();
        group->AddChild(record);
        throw;
      }
      g->PushModify();
      group->AddChild(record);
    }
  } catch (const UCException &) {
    // What was cleared before the error stays one step.
  }
  const int done = group->GetChildCount() > 0;
  // The history takes over the group as a single step. If no layer had anything to clear, the
  // group is freed and the command reports failure.
  if (done) p.handler->GetDoManager()->AddItem(group.release());
  p.handler->UpdateAllViews(0, kUpdateBoth, nullptr);
  if (!done) return COMMAND_FAILED;
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
