#include "app/palettes/propertytextview.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/textframecontrol.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/textsetting.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/length/uclength.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/text/qvtextstyle.h"

namespace {

constexpr int kReplaceName = 5256;
constexpr int kLockedNotice = 7554;
constexpr uint32_t kToolCurve = 0x43555256u, kToolLine = 0x4C494E45u;  // 'CURV', 'LINE'

UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

UCRect Extent(QVLayer *layer) {
  RECT r{0, 0, 0, 0};
  if (layer) layer->GetExtentRect(r);
  return UCRect(r.left, r.top, r.right, r.bottom);
}

UCRect Grown(const UCRect &r, int by) { return UCRect(r.left - by, r.top - by, r.right + by, r.bottom + by); }

// Line breaks and the full-width forms the text may hold become a plain layer name.
UCString NameFromText(const QVText &text) {
  UCWideString wide = text.GetString();
  std::u16string plain;
  for (int i = 0; i < wide.GetLength(); ++i) {
    char16_t c = wide[i];
    if (c == u'\r' || c == u'\n') {
      if (!plain.empty() && plain.back() != u' ') plain.push_back(u' ');
      continue;
    }
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
    if (c == 0x3000) c = u' ';
    plain.push_back(c);
  }
  while (!plain.empty() && plain.back() == u' ') plain.pop_back();
  return qvTextToMultiByte(UCWideString(plain.c_str()));
}

int ToneTextCurrent() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_layerPaletteToneTextCurrent : 1;
}

}  // namespace

CPropertyTextView::CPropertyTextView(CPropertyPalette *palette)
    : CPropertyView(palette), m_frameSettings(std::make_unique<QVTextFrameV4Info>()) {}

CPropertyTextView::~CPropertyTextView() {
  if (m_working) End(0);
}

CPageView *CPropertyTextView::PageView() const { return m_window ? m_window->GetPageView() : nullptr; }

void CPropertyTextView::OnEvent(int event, intptr_t, void *) {
  if ((event != 7 && event != 26) || !m_working || m_ending || m_beginning) return;
  // The working frame stands in the page while the edit runs: its own comings and goings end nothing.
  if (event == 7 && m_handler && m_handler->GetPageDocument() &&
      m_handler->GetPageDocument()->GetCurrentLayer() == m_working)
    return;
  End(HasChanges() == 1);
}

RECT CPropertyTextView::GetViewRect() {
  if (!m_dialog || !m_dialog->GetHandle() || (m_edited && m_edited->IsEssentialLocked() == 1)) return GetNoticeRect();
  RECT r{0, 0, 0, 0};
  ::GetWindowRect(m_dialog->GetHandle(), &r);
  return RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

int CPropertyTextView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  // The hand tool holds the page only while an edit runs.
  if (!m_working) return 0;
  request.useTool = 1;
  request.tool = TOOL_REQUEST_HAND;
  return 1;
}

void CPropertyTextView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyTextDlg>();
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey key;
  if (root && key.Open(*root, MakeRegKeyPath("Data", "TextFrameSettingInfo"), UCRegKey::kRead))
    m_frameSettings->RegQueryValueA(key);
}

void CPropertyTextView::DestroyDialogs() {
  if (const UCFilePath *root = GetAppSettingsFolder()) {
    UCRegKey key;
    if (key.Open(*root, MakeRegKeyPath("Data", "TextFrameSettingInfo"), UCRegKey::kWrite))
      m_frameSettings->RegSetValueA(key);
  }
  if (m_dialog) m_dialog->Destroy();
  m_dialog.reset();
}

void CPropertyTextView::ShowAt(const RECT &rect) {
  if (!m_edited) {
    ShowNotice(7553, rect);
    return;
  }
  if (m_edited->IsEssentialLocked() == 1) {
    ShowNotice(kLockedNotice, rect);
    return;
  }
  HideNotice();
  if (!m_dialog) CreateDialogs();
  if (!m_dialog->GetHandle()) m_dialog->Create(PaletteWindow(), rect);
  if (HWND h = m_dialog->GetHandle()) {
    ::MoveWindow(h, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ::ShowWindow(h, SW_SHOW);
  }
  m_shown = 1;
}

void CPropertyTextView::Hide() {
  HideNotice();
  if (m_dialog) m_dialog->Destroy();
  m_shown = 0;
}

int CPropertyTextView::HasChanges() {
  if (m_changed) return 1;
  if (m_working && m_working->GetOffset() != m_savedOffset) return 1;
  if (CTextFrameControl *control = GetTextFrameControl()) return control->IsEdited() ? 1 : 0;
  return 0;
}

void CPropertyTextView::Apply() {
  End(1);
  m_entryEnding = 1;
}

void CPropertyTextView::Cancel() {
  End(0);
  m_entryEnding = 1;
}

// ---- undo copies of the text

void CPropertyTextView::MakeUndoCopies() {
  if (!m_workingText) return;
  m_undoBefore = std::make_unique<QVText>(*m_workingText);
  m_undoCurrent = std::make_unique<QVText>(*m_workingText);
}

void CPropertyTextView::TakeUndoSnapshot() {
  if (!m_undoBefore || !m_undoCurrent || !m_workingText) return;
  *m_undoBefore = *m_undoCurrent;
  *m_undoCurrent = *m_workingText;
}

void CPropertyTextView::SwapUndo() {
  if (!m_undoBefore || !m_undoCurrent || !m_workingText) return;
  std::swap(*m_workingText, *m_undoBefore);
  *m_undoCurrent = *m_workingText;
}

void CPropertyTextView::FreeUndoCopies() {
  m_undoBefore.reset();
  m_undoCurrent.reset();
}

// ---- the page

CTextFrameControl *CPropertyTextView::GetTextFrameControl() const {
  CPageView *view = PageView();
  return view ? dynamic_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME)) : nullptr;
}

uint32_t CPropertyTextView::GetTextFrameToolId() const {
  CTextFrameControl *control = GetTextFrameControl();
  if (!control) return TOOL_REQUEST_HAND;
  if (control->GetMode() == 2) return kToolCurve;
  if (control->GetMode() == 3) return kToolLine;
  return TOOL_REQUEST_HAND;
}

void CPropertyTextView::SetShowImage(int show) {
  if (m_palette) m_palette->SetShowImage(show);
}

void CPropertyTextView::RefreshWordAttributes() {
  // The least text dialog has no attribute controls; the caret's word is all there is to follow.
  if (m_dialog && m_dialog->GetHandle() && m_workingText) ::InvalidateRect(m_dialog->GetHandle(), nullptr, FALSE);
}

int CPropertyTextView::SetWorkingString(const char16_t *text) {
  if (!m_working || !m_workingText) return 0;
  QVTextLayer *layer = m_working->GetFrameTextLayer();
  if (!layer) return 0;
  const int set = layer->SetString(text);
  m_workingText = &layer->GetTextRef();
  TextChanged(1);
  return set;
}

void CPropertyTextView::TextChanged(int snapshot) {
  if (!m_window || !m_working) return;
  QVTextLayer *text = m_working->GetFrameTextLayer();
  if (!text) return;
  CPageView *view = PageView();
  UCRect area;
  UCRect before;
  if (text->GetDrawRect(before)) area = before;
  text->RefreshTextBitmap();
  UCRect after;
  if (text->GetDrawRect(after)) area = Union(area, after);
  CTextFrameControl *control = GetTextFrameControl();
  if (view && view->IsShowTextFrameControl() && control && control->GetAutoFit()) {
    area = Union(area, Grown(Extent(m_working), 10));
    control->SetTextLayer(text, view, 0);
    m_working->FitWork(0, 1, 1);
    control->RefreshFrameHandles();
    area = Union(area, Grown(Extent(m_working), 10));
  }
  if (view) {
    CPageViewRefresh batch(view);
    batch.Begin();
    batch.AddRect(area);
    batch.Flush();
    view->Update(PAGEVIEW_OVERLAY, nullptr);
  }
  if (snapshot) TakeUndoSnapshot();
  m_changed = 1;
}

QVTextFrameV4Layer *CPropertyTextView::MakeWrapper(QVTextLayer *text) {
  QVPageDocument *page = text->GetPageDocument();
  auto *frame = dynamic_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, page, 0));
  if (!frame) return nullptr;
  try {
    frame->SetPageDocument(page);
    frame->Create(text->GetName(), 1, 0);
    frame->SetFrameVisible(0);
    frame->SetNewLayer(1);
    frame->Lock(text->IsLocked());
    QVTextLayer *inner = frame->GetFrameTextLayer();
    inner->SetText(text->GetText(), 0);
    inner->SetOffset(text->GetOffset());
    inner->RefreshTextBitmap();
    // The frame: the text's extent 5 mm larger all round, never thinner than half its other side.
    const UCRect area = text->GetTextAreaForPage(0);
    const double k = 9600.0 / page->GetBaseResolution();
    const double grow = UCLength(5, 2).GetAsPixel(9600);
    double l = area.left * k - grow, t = area.top * k - grow, r = area.right * k + grow, b = area.bottom * k + grow;
    const double w = r - l, h = b - t, cx = (l + r) / 2, cy = (t + b) / 2;
    if (w < h / 2) l = cx - h / 4, r = cx + h / 4;
    if (h < w / 2) t = cy - w / 4, b = cy + w / 4;
    const UCPointD points[8] = {{l, t}, {l, t}, {l, b}, {l, b}, {r, b}, {r, b}, {r, t}, {r, t}};
    if (QVRulerObject *ruler = frame->AddRuler(points, 8, 1, UCLength(1, 2, 600), RulerObjectType(0)))
      ruler->SetDrawMode(3);
    frame->SetUseFit(0);
    frame->RefreshRulerImage();
    return frame;
  } catch (...) {
    delete frame;
    throw;
  }
}

void CPropertyTextView::Begin() {
  if (m_beginning) return;
  m_beginning = 1;
  struct Done {
    int32_t &flag;
    ~Done() { flag = 0; }
  } done{m_beginning};
  PROPERTYTARGET target = GetPropertyTarget();
  QVLayer *current = target.layer;
  const uint32_t kind = current ? current->GetLayerType() : 0;
  if (target.window && (kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4)) {
    if (current == m_edited || current == m_working) {
      if (m_dialog && m_dialog->GetHandle()) ::InvalidateRect(m_dialog->GetHandle(), nullptr, FALSE);
      return;
    }
    if (m_working) End(HasChanges() == 1);
    QVPageDocument *page = target.handler ? target.handler->GetPageDocument() : nullptr;
    if (!page) return;
    QVLayerArray *layers = page->GetLayerArray();
    QVTextFrameV4Layer *working = nullptr;
    if (kind == QVKIND_TEXT) {
      auto *text = static_cast<QVTextLayer *>(current);
      working = MakeWrapper(text);
      if (!working) return;
      if (text->IsNewLayer()) m_newIndent = text->GetPaletteIndent();
      text->SetVisibility(0);
    } else {
      working = dynamic_cast<QVTextFrameV4Layer *>(current->CopyLayer(1, page, 0, 0));
      if (!working) return;
      current->SetVisibility(0);
      QVTextLayer *inner = working->GetFrameTextLayer();
      if (inner && inner->GetWordCount() == 0) {
        UCRectD fit = working->GetFitRect();
        UCRectD centre = fit.IsRectEmpty() ? UCRectD() : working->QVLayer::LayerToPage(fit);
        if (centre.IsRectEmpty()) {
          RECT e{0, 0, 0, 0};
          working->GetExtentRectWithoutTail(e);
          centre = UCRectD(e.left, e.top, e.right, e.bottom);
        }
        const UCRect area = inner->GetTextAreaForPage(0);
        const double k = (inner->GetOffsetResolution() > 0 ? inner->GetOffsetResolution() : page->GetOffsetResolution()) /
                         page->GetBaseResolution();
        inner->OffsetOffset(UCPoint(static_cast<int>(((centre.left + centre.right) - (area.left + area.right)) / 2 * k),
                                    static_cast<int>(((centre.top + centre.bottom) - (area.top + area.bottom)) / 2 * k)));
      }
    }
    // The page shows the working frame in the edited layer's place until the edit ends.
    working->SetPaletteIndent(current->GetPaletteIndent());
    layers->SimpleInsert(working, layers->GetIndex(current) + 1);
    m_working = working;
    m_edited = current;
    m_window = target.window;
    m_handler = target.handler;
    m_changed = 0;
    QVTextLayer *inner = working->GetFrameTextLayer();
    m_workingText = inner ? &inner->GetTextRef() : nullptr;
    if (m_workingText) m_textAtBegin = *m_workingText;
    m_savedOffset = working->GetOffset();
    m_textOffsetAtBegin = inner ? inner->GetOffset() : UCPoint();
    m_savedColour = current->GetMainColor();
    if (inner) inner->SetEdit(1, 0);
    working->GetTextFrameInfo(*m_frameSettings);
    layers->SetCurrentLayer(working, 0, 1);
    MakeUndoCopies();
    if (m_dialog && m_dialog->GetHandle()) ::InvalidateRect(m_dialog->GetHandle(), nullptr, FALSE);
    if (CPageView *view = PageView()) {
      view->UpdateLayerControls(1);
      if (CTextFrameControl *control = GetTextFrameControl()) control->SetEdited(0);
      view->Update(0x30000, nullptr);
    }
    return;
  }
  if (m_working) End(HasChanges() == 1);
  m_window = nullptr;
  m_handler = nullptr;
  m_changed = 0;
}

QVLayer *CPropertyTextView::End(int apply) {
  QVLayer *toCurrent = m_layerToCurrent;
  m_layerToCurrent = nullptr;
  if (m_ending || !m_working) return toCurrent;
  m_ending = 1;
  try {
    FreeUndoCopies();
    const bool emptyNew = m_edited->IsNewLayer() && (!m_workingText || m_workingText->GetWordCount() == 0) &&
                          m_edited->GetLayerType() == QVKIND_TEXT;
    int committed = 0;
    if (apply && !emptyNew) {
      Commit();
      committed = 1;
    } else {
      Discard();
    }
    CPageDocHandler *handler = m_handler;
    CPageView *view = PageView();
    m_changed = 0;
    m_window = nullptr;
    m_handler = nullptr;
    m_working = nullptr;
    m_edited = nullptr;
    m_workingText = nullptr;
    if (m_palette) m_palette->SelectViewByKind(PROPERTY_LAYER);
    if (toCurrent && handler) {
      if (!committed || ToneTextCurrent() == 0) {
        handler->GetPageDocument()->GetLayerArray()->SetCurrentLayer(toCurrent, 0, 0);
        handler->BackupLayer(toCurrent, 1);
      }
    }
    if (view) view->UpdateLayerControls(1);
    if (handler) handler->UpdateAllViews(8, 0x30000, nullptr);
  } catch (...) {
    m_ending = 0;
    throw;
  }
  m_ending = 0;
  return toCurrent;
}

void CPropertyTextView::Commit() {
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  CDoManager *history = m_handler ? m_handler->GetDoManager() : nullptr;
  if (!layers) return;
  const UCString name = m_workingText ? NameFromText(*m_workingText) : UCString();
  CTextFrameControl *control = GetTextFrameControl();
  if (m_edited->GetLayerType() == QVKIND_TEXT) {
    auto *text = static_cast<QVTextLayer *>(m_edited);
    QVTextLayer *inner = m_working->GetFrameTextLayer();
    const QVText edited = inner ? inner->GetText() : m_textAtBegin;
    const UCPoint offset = inner ? inner->GetOffset() : text->GetOffset();
    layers->SimpleDelete(m_working, 0);
    delete m_working;
    m_working = nullptr;
    text->SetVisibility(1);
    text->SetText(edited, 0);
    text->SetOffset(offset);
    text->SetEdit(0, 0);
    text->RefreshTextBitmap();
    if (!name.IsEmpty()) text->SetName(name);
    text->PushModify();
    layers->SetCurrentLayer(text, 0, 1);
    if (control) control->Unbind();
    // A new text was recorded as added when it was made; an existing one records its change here.
    if (!text->IsNewLayer() && history) {
      auto *record = new CDoItemTextLayerSetting(m_handler, text);
      record->SetStates(m_textOffsetAtBegin, m_textAtBegin, offset, edited);
      record->SetNameById(kReplaceName);
      history->AddItem(record);
    }
    text->SetNewLayer(0);
    return;
  }
  if (control) m_working->SetUseFit(control->GetAutoFit());
  m_edited->SetVisibility(1);
  if (QVTextLayer *inner = m_working->GetFrameTextLayer()) inner->SetEdit(0, 0);
  if (!name.IsEmpty()) m_working->SetName(name);
  m_working->SetNewLayer(0);
  QVLayer *edited = m_edited;
  auto *group = new CDoItemMulti(m_handler);
  try {
    group->SetNameById(kReplaceName);
    group->AddChild(CDoItemRestoreLayer::CreateAdded(m_handler, m_working, nullptr));
    group->AddChild(CDoItemRestoreLayer::CreateDeleted(m_handler, edited, nullptr));
  } catch (...) {
    delete group;
    throw;
  }
  page->DeleteLayer(edited, 0);
  m_edited = nullptr;
  layers->SetCurrentLayer(m_working, 0, 1);
  if (history) history->AddItem(group);
  else delete group;
  m_handler->BackupLayer(m_working, 1);
  if (control) control->Unbind();
}

void CPropertyTextView::Discard() {
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  CTextFrameControl *control = GetTextFrameControl();
  if (control) control->Unbind();
  if (!layers) return;
  UCRect area = Union(Grown(Extent(m_working), 120), Grown(Extent(m_edited), 120));
  layers->SimpleDelete(m_working, 0);
  delete m_working;
  m_working = nullptr;
  if (m_edited->IsNewLayer() && m_edited->GetLayerType() == QVKIND_TEXT) {
    // An empty new text leaves the page; its record of being added goes with it.
    QVLayer *gone = m_edited;
    m_edited = nullptr;
    page->DeleteLayer(gone, 1);
    if (QVLayer *current = layers->GetCurrentLayer()) m_handler->BackupLayer(current, 1);
    if (m_palette && m_palette->GetShowImage() == 1) m_handler->UpdateAllViews(254, 0x30000, nullptr);
    return;
  }
  if (auto *text = dynamic_cast<QVTextLayer *>(m_edited)) text->SetEdit(0, 0);
  m_edited->SetVisibility(1);
  layers->SetCurrentLayer(m_edited, 0, 1);
  if (CPageView *view = PageView(); view && !area.IsRectEmpty()) {
    CPageViewRefresh batch(view);
    batch.Begin();
    batch.AddRect(area);
    batch.Flush();
  }
}
