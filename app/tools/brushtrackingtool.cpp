/*
 * Puts a temporary pen and a temporary raster layer in place while this tool is current, so that
 * sample strokes leave the artwork alone. Activate builds the pen with its parameters, links it to
 * the tracking manager and inserts the layer; Deactivate undoes these steps, with the layer first
 * and the pen's deletion last. m_input is set only when that setup went through, and Deactivate
 * relies on it to know whether there is anything to undo. The page, the layer and the ID of the
 * previously current layer are remembered between the two calls.
 */
#include "app/tools/brushtrackingtool.h"

#include "app/shell/baseapp.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/toolmanager.h"
#include "app/tools/tooltable.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvrasterv3layer.h"

namespace {
constexpr uint32_t kSampleTool = ToolFourCC("BRTS");
constexpr uint32_t kTrackingTool = ToolFourCC("BRTK");
// An empty-named raster layer that prints nowhere.
constexpr uint32_t kSamplingKind = 5, kSamplingPrint = 3;

// Null when there is no application or tool manager and no test override is set, so callers check
// the result.
CBrushTrackingMng *manager() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  return CBrushTrackingMng::Get(tools ? tools->GetBrushTrackingMng() : nullptr);
}
}  // namespace

CBTSampleToolParam::CBTSampleToolParam() {
  m_descriptor = FindToolKindInfo(kSampleTool);
  m_general.AddFlags(0x10000);
  m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  m_sampling.SetFlags(0x30007);
  m_sampling.m_samplingOn = 1;
  m_sampling.m_samplingLevel = 4.0;
  m_sampling.m_samplingViewScale = 1;
  m_sampling.m_samplingBySpeed = 0;
}

CBTSampleTool::CBTSampleTool() : CPenToolBase(PenKind::pen, kSampleTool) {}

CBrushTrackingTool::CBrushTrackingTool()
    : CTool(TOOLDESCRIPTOR{0, kTrackingTool, "brushTracking", "CBrushTrackingTool"}) {
  m_hidden = 1;
}

// The manager holds a plain pointer to the sample tool, so the link is cleared before the tool is
// deleted.
CBrushTrackingTool::~CBrushTrackingTool() {
  if (CBrushTrackingMng *m = manager(); m && m_sample) m->SetSampleTool(nullptr);
  delete m_sample;
  delete m_sampleParam;
  // The page may be closed before the tools go, so a layer still made is left to it.
}

CPageWindow *CBrushTrackingTool::pageWindow() const { return m_windowForTests ? m_windowForTests : GetActivePageWindow(); }

// The deletes clear what an activation that stopped at the parameter check left behind, as
// Deactivate skips those objects while m_input is null.
int CBrushTrackingTool::Activate() {
  delete m_sample;
  delete m_sampleParam;
  m_input = nullptr;
  m_sample = new CBTSampleTool;
  m_sampleParam = m_sample->CreateParam();
  m_sample->SetParam(m_sampleParam);
  m_sample->Initialize();
  // The pen blocks are this program's brush blocks for line tools.
  if (!dynamic_cast<CPenToolParamBase *>(m_sampleParam)) return CTool::Activate();
  m_input = m_sample;
  if (CBrushTrackingMng *m = manager()) m->SetSampleTool(m_sample);
  CreateSamplingLayer();
  return m_sample->Activate();
}

// With m_input null only the base class is told. Otherwise the manager is unlinked before the
// sample tool is shut down and deleted, so it never points to a freed tool.
int CBrushTrackingTool::Deactivate() {
  if (m_input) {
    RemoveSamplingLayer();
    if (CBrushTrackingMng *m = manager()) {
      m->GetTracking().ResetCollector();
      m->SetSampleTool(nullptr);
    }
    m_sample->Deactivate();
    m_sample->Terminate();
    delete m_sampleParam;
    delete m_sample;
    m_sampleParam = nullptr;
    m_sample = nullptr;
    m_input = nullptr;
  }
  return CTool::Deactivate();
}

void CBrushTrackingTool::CreateSamplingLayer() {
  CPageWindow *window = pageWindow();
  QVPageDocument *page = window ? window->GetPageDocument() : nullptr;
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (!current) return;
  QVLayer *layer = page->CreateNewLayer(page->GetWidthAsPixel(), page->GetHeightAsPixel(), page->GetDefBitCount(),
                                        page->GetBaseResolution(), "", kSamplingKind, kSamplingPrint);
  if (!layer) return;
  // A new 8-bit layer is traced as a tone, which leaves a sample stroke unseen on screen: shown as grey.
  layer->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
  CPageEditView *view = window->GetPageView();
  QVLayer *target = view ? view->GetTargetLayer() : nullptr;
  // Index -1 stands for no usable target. With one, the new layer goes in at the target's index,
  // indented one step deeper: a target at indent 2 gives 3.
  const int index = target ? page->GetLayerArray()->GetIndex(target) : -1;
  if (target && index >= 0) {
    layer->SetPaletteIndent(target->GetPaletteIndent() + 1);
    page->InsertLayer(layer, index, 1);
  } else {
    page->InsertLayer(layer, -1, 1);
  }
  m_samplingLayer = layer;
  m_samplingPage = page;
  // An ID is kept instead of a pointer, because that layer may be gone by the time the sampling
  // layer is removed.
  m_previousLayerId = current->GetLayerID();
  if (CPageDocHandler *handler = window->GetPageDocHandler()) handler->BackupLayer(layer, 0);
}

void CBrushTrackingTool::RemoveSamplingLayer() {
  if (!m_samplingLayer || !m_samplingPage) return;
  QVPageDocument *page = m_samplingPage;
  // The earlier layer becomes current before the sampling layer is deleted; if its ID is no longer
  // found, the current layer is left as it is.
  if (QVLayer *previous = page->GetLayerArray()->FindLayerID(m_previousLayerId)) page->SetCurrentLayer(previous);
  CPageWindow *window = pageWindow();
  // Another page may be active by now, so the handler is used only if its window still shows the
  // remembered page.
  if (window && window->GetPageDocument() == page)
    if (CPageDocHandler *handler = window->GetPageDocHandler()) handler->BackupLayer(page->GetCurrentLayer(), 0);
  if (page->GetLayerArray()->IsContainLayer(m_samplingLayer)) page->DeleteLayer(m_samplingLayer, 1);
  m_samplingLayer = nullptr;
  m_samplingPage = nullptr;
}
