#include "app/palettes/propertytextview.h"

#include "app/canvas/textframecontrol.h"
#include "app/dialogs/propertytextdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/tool.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerobject.h"
#include "core/text/qvtextframev4info.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr int kNotice = 7553, kLockedNotice = 7554;
constexpr int kRecordName = 6022;
constexpr int kBalloonRecordName = 5256;
constexpr uint32_t kToolCurve = 0x43555256u, kToolLine = 0x4C494E45u;  // 'CURV', 'LINE'

int isEditable(const QVLayer *l) {
  return l && (l->GetLayerType() == QVKIND_TEXT || l->IsBalloonLayer() == 1) && !l->IsEssentialLocked();
}

// Line breaks and the full-width forms the text may hold become a plain layer name.
UCString nameFromText(const QVText &text) {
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

// The caret and the selection say where the person is, not what the text holds.
bool sameWords(const QVText &a, const QVText &b) {
  QVText x(a), y(b);
  x.ClearEditSelection(), y.ClearEditSelection();
  x.SetCaretIndex(0), y.SetCaretIndex(0);
  return x == y;
}

// The step that made this layer and nothing else.
bool madeAlone(CDoItem *item, QVLayer *layer) {
  auto *group = dynamic_cast<CDoItemMulti *>(item);
  if (group && group->GetChildCount() == 1) item = group->GetChild(0);
  auto *made = dynamic_cast<CDoItemRestoreLayer *>(item);
  return made && made->GetRestoreLayer() == layer && !made->IsRemoved();
}

int toneTextCurrent() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_layerPaletteToneTextCurrent : 1;
}

int openFrameSettings(UCRegKey &key, uint16_t mode) {
  const UCFilePath *root = GetAppSettingsFolder();
  return root && key.Open(*root, MakeRegKeyPath("Data", "TextFrameSettingInfo"), mode);
}

}  // namespace

CPropertyTextView::CPropertyTextView(CPropertyPalette *palette)
    : CPropertyView(palette), m_frameSettings(std::make_unique<QVTextFrameV4Info>()) {}

void CPropertyTextView::OnEvent(int event, intptr_t, void *data) {
  // Another tool ends the editing as a click beside the text does, but for the one that draws the
  // balloon's tail for its control.
  if (event == TOOLEVENT_TOOL_CHANGED && !m_ending) {
    // The tab's own hand tool, and the person's tool coming back after it, end nothing.
    CPropertyPalette *palette = GetPalette();
    if (palette && palette->IsSelecting()) return;
    const CTool *tool = static_cast<const CTool *>(data);
    const uint32_t frameTool = GetTextFrameToolId();
    if (tool && frameTool != TOOL_REQUEST_HAND && tool->GetKindId() == frameTool) return;
    // A tool the person takes on the tool palette stays theirs when the tab is left.
    if (m_layer) EndEditing(1);
    if (palette && palette->GetCurrentView() == this) palette->ReleaseHeldTool();
    return;
  }
  // A command on the page or a change of its layers ends the editing first, keeping what changed.
  if ((event != 7 && event != 26) || !m_layer || m_ending) return;
  if (event == 7 && data == m_layer) return;
  EndEditing(HasChanges());
}

int CPropertyTextView::IsFrameMode() const {
  return m_layer && m_frame && m_layer->GetLayerType() == QVKIND_TEXT && m_frame->IsFrameVisible() ? 1 : 0;
}

int CPropertyTextView::HasChanges() {
  if (!m_layer || !m_text) return 0;
  if (m_modified || !sameWords(m_text->GetText(), m_before) || m_text->GetOffset() != m_beforeOffset) return 1;
  CTextFrameControl *control = GetTextFrameControl();
  return control && control->IsEdited() ? 1 : 0;
}

void CPropertyTextView::Apply() {
  EndEditing(1);
  m_entryEnding = 1;
}

void CPropertyTextView::Cancel() {
  EndEditing(0);
  m_entryEnding = 1;
}

CTextFrameControl *CPropertyTextView::GetTextFrameControl() {
  CPageView *view = GetPageView();
  return view ? dynamic_cast<CTextFrameControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME)) : nullptr;
}

uint32_t CPropertyTextView::GetTextFrameToolId() {
  CTextFrameControl *control = GetTextFrameControl();
  if (control && control->GetMode() == 2) return kToolCurve;
  if (control && control->GetMode() == 3) return kToolLine;
  return TOOL_REQUEST_HAND;
}

CPropertyTextView::~CPropertyTextView() {
  m_hiding = 1;
  EndEditing(1);
  m_dialog.reset();
}

RECT CPropertyTextView::GetViewRect() {
  if (m_layer && m_dialog && m_dialog->IsValid()) return DialogRect(m_dialog.get());
  return GetNoticeRect();
}

void CPropertyTextView::CreateDialogs() {
  if (!m_dialog) {
    m_dialog = std::make_unique<CWPropertyTextDlg>();
    m_dialog->SetView(this);
  }
  if (HWND palette = PaletteWindow()) m_dialog->CreateInPalette(palette);
  UCRegKey key;
  if (openFrameSettings(key, UCRegKey::kRead)) m_frameSettings->RegQueryValueA(key);
}

void CPropertyTextView::DestroyDialogs() {
  m_hiding = 1;
  EndEditing(1);
  m_hiding = 0;
  UCRegKey key;
  if (openFrameSettings(key, UCRegKey::kWrite)) m_frameSettings->RegSetValueA(key);
  m_dialog.reset();
}

CTextStyleList *CPropertyTextView::GetTextStyles() {
  if (!m_styles) {
    m_styles = std::make_unique<CTextStyleList>();
    m_styles->Load();
  }
  return m_styles.get();
}

QVText *CPropertyTextView::GetWorkingText() { return m_text ? &m_text->GetTextRef() : nullptr; }

CPageView *CPropertyTextView::GetPageView() {
  return m_window && ::IsWindow(m_windowHandle) ? m_window->GetPageView() : nullptr;
}

QVLayer *CPropertyTextView::GetWorkingLayer() { return m_frame; }

std::unique_ptr<QVTextFrameV4Layer> CPropertyTextView::MakeWrapper(QVPageDocument *page, QVTextLayer *text) {
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 1, page, 0));
  auto *typed = dynamic_cast<QVTextFrameV4Layer *>(made.get());
  if (!typed) return nullptr;
  made.release();
  std::unique_ptr<QVTextFrameV4Layer> frame(typed);
  frame->SetPageDocument(page);
  frame->Create(text->GetName(), 1, 0);
  frame->SetFrameVisible(0);
  frame->SetNewLayer(1);
  frame->Lock(text->IsLocked());
  frame->SetPaletteIndent(text->GetPaletteIndent());
  QVTextLayer *inner = frame->GetFrameTextLayer();
  if (!inner) return nullptr;
  inner->SetMainColor(text->GetMainColor());
  inner->SetSubColor(text->GetSubColor());
  inner->SetTextAttribute(text->GetTextAttribute());
  inner->SetText(text->GetText(), 0);
  inner->RefreshTextBitmap();
  inner->SetOffset(text->GetOffset());

  RECT e{0, 0, 0, 0};
  text->GetExtentRect(e);
  const UCPointD a = frame->QVRulerFunction::PageToLayer(UCPointD(e.left, e.top));
  const UCPointD b = frame->QVRulerFunction::PageToLayer(UCPointD(e.right, e.bottom));
  const double gap = UCLength(5, 2, 9600).GetAsPixel(9600);
  double l = a.x - gap, t = a.y - gap, r = b.x + gap, btm = b.y + gap;
  const double cx = (l + r) / 2, cy = (t + btm) / 2;
  // A frame around one short line would be a sliver that no pointer can take hold of.
  if (r - l < (btm - t) / 2) l = cx - (btm - t) / 4, r = cx + (btm - t) / 4;
  if (btm - t < (r - l) / 2) t = cy - (r - l) / 4, btm = cy + (r - l) / 4;
  // Each corner twice, so the sides stay straight however the outline is smoothed.
  const UCPointD corners[8] = {{l, t}, {l, t}, {l, btm}, {l, btm}, {r, btm}, {r, btm}, {r, t}, {r, t}};
  std::unique_ptr<QVRulerObject> box(QVRuler::CreateRulerObject(1));
  if (!box) return nullptr;
  for (const UCPointD &c : corners) box->AddVertex(c);
  box->SetClosed(1);
  box->SetLineWidth(UCLength(1, 2, 600));
  box->SetDrawMode(3);
  frame->AddRulerObject2(box.release());
  return frame;
}

int CPropertyTextView::BeginEditing(const PROPERTYTARGET &t) {
  if (!m_requested || !isEditable(t.layer) || !t.handler || !t.window) return 0;
  CPageView *view = t.window->GetPageView();
  QVPageDocument *page = t.handler->GetPageDocument();
  // Another preview (a transform, a new tone) holds the page view.
  if (!view || !page || t.handler->GetPreviewLayer()) return 0;
  m_requested = 0;
  std::unique_ptr<QVTextFrameV4Layer> frame;
  QVTextLayer *source = nullptr;
  if (t.layer->GetLayerType() == QVKIND_TEXT) {
    source = dynamic_cast<QVTextLayer *>(t.layer);
    if (source) frame = MakeWrapper(page, source);
  } else if (auto *balloon = dynamic_cast<QVTextFrameV4Layer *>(t.layer)) {
    source = balloon->GetFrameTextLayer();
    QVLayer *copy = balloon->CopyLayer(1, page, 0, 0);
    frame.reset(dynamic_cast<QVTextFrameV4Layer *>(copy));
    if (!frame) delete copy;
    if (frame) {
      frame->SetVisibility(1);
      frame->Lock(balloon->IsLocked());
      frame->SetNewLayer(balloon->IsNewLayer());
      frame->SetName(balloon->GetName());
      balloon->GetTextFrameInfo(*m_frameSettings);
    }
  }
  QVTextLayer *text = frame ? frame->GetFrameTextLayer() : nullptr;
  if (!source || !text) return 0;
  const bool balloon = frame->IsBalloonLayer() == 1 && t.layer->IsBalloonLayer() == 1;
  if (balloon && text->GetWordCount() == 0) {
    // An empty balloon's caret starts in the middle of where its words will go.
    RECT area{0, 0, 0, 0};
    const UCRectD fit = frame->GetFitRect();
    if (!fit.IsRectEmpty()) {
      const UCRectD page = frame->QVLayer::LayerToPage(fit);
      area = RECT{static_cast<LONG>(page.left), static_cast<LONG>(page.top), static_cast<LONG>(page.right),
                  static_cast<LONG>(page.bottom)};
    } else {
      frame->GetExtentRectWithoutTail(area);
    }
    const UCRect now = text->GetTextAreaForPage(0);
    const double k = page->GetBaseResolution() > 0 ? page->GetOffsetResolution() / page->GetBaseResolution() : 1.0;
    const double dx = (area.left + area.right) / 2.0 - (now.left + now.right) / 2.0;
    const double dy = (area.top + area.bottom) / 2.0 - (now.top + now.bottom) / 2.0;
    text->OffsetOffset(UCPoint(static_cast<int32_t>(dx * k), static_cast<int32_t>(dy * k)));
  }
  m_window = t.window;
  m_windowHandle = static_cast<HWND>(*t.window);
  // Held until the editing ends: a page window closed meanwhile leaves the working frame in the handler.
  m_handler = t.handler;
  m_handler->AddRef();
  m_layer = t.layer;
  m_frame = frame.get();
  m_text = text;
  m_modified = 0;
  m_before = source->GetText();
  m_beforeOffset = source->GetOffset();
  m_wasVisible = t.layer->IsVisibility();
  m_historyAtBegin = t.layer->IsNewLayer() == 1 ? t.handler->GetDoManager()->GetPosition() : -1;
  t.layer->SetVisibility(0);
  view->SetPreviewLayer(frame.release());
  // A balloon's words grow about the middle they started from, so that they stay inside its fit area.
  text->SetCentering(balloon);
  text->SetEdit(1, 0);
  text->SetInput(1);
  QVText &words = text->GetTextRef();
  words.SetCaretIndex(words.GetWordCount());
  m_undo.Start(words);
  endKeysEnabled = 1;
  if (m_palette) {
    m_palette->GetImage().CollectVisibleLayers(m_window);
    // The folders around the hidden layer stay shown: the page draws the working frame in its place.
    if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(m_window, m_layer, 0, 1);
  }
  if (CTextFrameControl *control = GetTextFrameControl()) {
    view->UpdateLayerControls(1);
    control->SetEdited(0);
  }
  // The page view leaves its keys to the text while it is edited.
  if (m_dialog && m_dialog->IsValid()) CPageEditView::SetInlineTextWindow(m_dialog->GetEdit());
  m_handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

void CPropertyTextView::DropWorkingFrame(CPageView *view, int destroy) {
  QVTextFrameV4Layer *frame = m_frame;
  m_frame = nullptr, m_text = nullptr;
  if (m_handler && m_handler->GetPreviewLayer() == frame) {
    if (view)
      view->SetPreviewLayer(nullptr);
    else
      m_handler->SetPreviewLayer(nullptr);
  }
  if (destroy) delete frame;
}

void CPropertyTextView::ForgetEditing() {
  m_layer = nullptr, m_frame = nullptr, m_text = nullptr;
  m_window = nullptr, m_handler = nullptr, m_windowHandle = nullptr;
  m_modified = 0;
  m_historyAtBegin = -1;
  m_shown = UCRect();
}

int CPropertyTextView::Commit(CPageView *view) {
  CPageDocHandler *handler = m_handler;
  QVPageDocument *page = handler->GetPageDocument();
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *layer = m_layer;
  QVTextFrameV4Layer *frame = m_frame;
  const UCString name = nameFromText(m_text->GetText());
  const bool renamed = !sameWords(m_text->GetText(), m_before) && !name.IsEmpty() && !(layer->GetName() == name);
  CTextFrameControl *control = GetTextFrameControl();

  if (layer->IsBalloonLayer() != 1 && !IsFrameMode()) {
    auto *text = dynamic_cast<QVTextLayer *>(layer);
    const QVText words = m_text->GetText();
    const UCPoint offset = m_text->GetOffset();
    text->SetVisibility(m_wasVisible);
    auto naming = std::make_unique<CDoItemLayerProperty>(handler, text);
    text->SetText(words, 0);
    text->GetTextRef().ClearEditSelection();
    text->SetOffset(offset);
    text->RefreshTextBitmap();
    // A text made by this editing is one step, its making: undone it goes whole, redone it comes back
    // with its words, as the layer itself is kept by that step.
    CDoManager *history = handler->GetDoManager();
    const bool made = text->IsNewLayer() == 1 && m_historyAtBegin > 0 && history->GetPosition() == m_historyAtBegin &&
                      madeAlone(history->GetItem(m_historyAtBegin - 1), text);
    std::unique_ptr<CDoItem> record;
    if (!made) {
      auto item = std::make_unique<CDoItemTextLayerSetting>(handler, text);
      item->SetStates(m_beforeOffset, m_before, text->GetOffset(), text->GetText());
      record = std::move(item);
    }
    if (renamed) {
      text->SetName(name);
      if (record) {
        auto group = std::make_unique<CDoItemMulti>(handler);
        group->AddChild(record.release());
        group->AddChild(naming.release());
        record = std::move(group);
      }
    }
    text->PushModify();
    DropWorkingFrame(view, 1);
    layers->SetCurrentLayer(text, 0, 0);
    if (control) control->Unbind();
    if (record) {
      record->SetNameById(kRecordName);
      history->AddItem(record.release());
    }
    text->SetNewLayer(0);
    handler->BackupLayer(text, 1);
    return 1;
  }

  // The copy takes the balloon's place in one step, as the new balloon takes the text's; an undo brings
  // the layer itself back.
  if (control) frame->SetUseFit(control->GetAutoFit());
  layer->SetVisibility(m_wasVisible);
  DropWorkingFrame(view, 0);
  if (renamed) frame->SetName(name);
  frame->SetNewLayer(0);
  frame->SetPaletteIndent(layer->GetPaletteIndent());
  const int index = layers->GetIndex(layer);
  std::unique_ptr<QVTextFrameV4Layer> owned(frame);
  layers->ForceInsert(frame, index, -1);
  owned.release();
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(kBalloonRecordName);
  group->AddChild(CDoItemRestoreLayer::CreateAdded(handler, frame, nullptr));
  group->AddChild(CDoItemRestoreLayer::CreateDeleted(handler, layer, nullptr));
  layers->ForceDelete(layer, 0);
  layers->SetCurrentLayer(frame, 0, 0);
  if (control) control->Unbind();
  frame->PushModify();
  handler->GetDoManager()->AddItem(group.release());
  handler->BackupLayer(frame, 1);
  return 1;
}

void CPropertyTextView::Discard(CPageView *view) {
  CPageDocHandler *handler = m_handler;
  QVLayer *layer = m_layer;
  CDoManager *history = handler->GetDoManager();
  DropWorkingFrame(view, 1);
  layer->SetVisibility(m_wasVisible);
  // A new text dropped goes again, as if the click had not been: its making is undone and forgotten, so
  // that no redo brings back a layer the person never kept.
  if (layer->IsNewLayer() == 1 && m_historyAtBegin > 0 && history->GetPosition() == m_historyAtBegin &&
      madeAlone(history->GetItem(m_historyAtBegin - 1), layer)) {
    history->Undo(view, 0);
    history->DropUndone();
    if (QVLayer *current = handler->GetPageDocument() ? handler->GetPageDocument()->GetCurrentLayer() : nullptr)
      handler->BackupLayer(current, 1);
  }
  if (CTextFrameControl *control = GetTextFrameControl()) control->Unbind();
}

void CPropertyTextView::EndEditing(int keep) {
  if (!m_layer || m_ending) return;
  struct Hold {
    CPageDocHandler *handler;
    ~Hold() { handler->Release(); }
  } hold{m_handler};
  // Taken at once, so that an editing ending early leaves nothing for the next one.
  QVLayer *toCurrent = m_layerToCurrent;
  m_layerToCurrent = nullptr;
  // A page window closed while its text was edited: the editing is dropped, and the page, which may live
  // on in another window, shows the layer again.
  if (!m_windowHandle || !::IsWindow(m_windowHandle)) {
    if (m_dialog && m_dialog->IsValid()) {
      m_dialog->GetWordPage().GetInputEdit().EndInput();
      m_dialog->EndEditing(0);
    }
    if (m_dialog && CPageEditView::GetInlineTextWindow() == m_dialog->GetEdit()) CPageEditView::SetInlineTextWindow(nullptr);
    if (QVPageDocument *page = m_handler->GetPageDocument())
      if (page->GetLayerArray()->GetIndex(m_layer) >= 0) m_layer->SetVisibility(m_wasVisible);
    DropWorkingFrame(nullptr, 1);
    ForgetEditing();
    return;
  }
  m_ending = 1;
  CPageView *view = GetPageView();
  // The layers hidden for the editing show again.
  if (m_palette && m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(m_window, m_layer, 1, 0);
  if (m_dialog && m_dialog->IsValid()) {
    m_dialog->GetWordPage().GetInputEdit().EndInput();
    m_dialog->EndEditing(keep);
  }
  if (m_dialog && CPageEditView::GetInlineTextWindow() == m_dialog->GetEdit()) CPageEditView::SetInlineTextWindow(nullptr);
  m_styles.reset();
  CPageDocHandler *handler = m_handler;
  QVPageDocument *page = handler->GetPageDocument();
  m_text->SetInput(0);
  m_text->SetEdit(0, 0);
  m_text->SetCentering(0);
  int committed = 0;
  if (!page || page->GetLayerArray()->GetIndex(m_layer) < 0) {
    // An undo of the page took the layer out meanwhile: there is nothing to record.
    DropWorkingFrame(view, 1);
    if (CTextFrameControl *control = GetTextFrameControl()) control->Unbind();
  } else {
    const bool changed = !sameWords(m_text->GetText(), m_before) || m_text->GetOffset() != m_beforeOffset ||
                         m_modified || (GetTextFrameControl() && GetTextFrameControl()->IsEdited());
    const bool emptyNew = m_layer->IsNewLayer() == 1 && m_text->GetWordCount() == 0;
    if (keep && changed && (!emptyNew || m_layer->IsBalloonLayer() == 1 || IsFrameMode()))
      committed = Commit(view);
    else
      Discard(view);
  }
  ForgetEditing();
  // The layer current before a new text was made comes back unless the committed text is to stay current.
  if (page && toCurrent && page->GetLayerArray()->GetIndex(toCurrent) >= 0 && (!committed || toneTextCurrent() == 0)) {
    page->GetLayerArray()->SetCurrentLayer(toCurrent, 0, 0);
    handler->BackupLayer(toCurrent, 1);
  }
  m_ending = 0;
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  // The palette goes back to the layer tab, which gives the person's tool back in place of the hand.
  // Within the tab's own update (another layer to edit next) the tab stays and shows its notice.
  if (m_hiding || !m_palette || m_palette->IsBusy() || m_palette->GetCurrentView() != this) return;
  if (!m_updating && m_palette->SelectViewByKind(PROPERTY_LAYER)) return;
  if (m_dialog) {
    HideDialog(m_dialog.get(), 0);
    m_notice = 1;
    m_palette->ShowView(this, -1, 1);
  }
}

void CPropertyTextView::Update() {
  const PROPERTYTARGET t = GetPropertyTarget();
  if (m_layer && t.layer != m_layer) {
    struct Updating {
      int32_t &flag;
      ~Updating() { flag = 0; }
    } updating{m_updating};
    m_updating = 1;
    EndEditing(1);
  }
  if (!m_layer && m_dialog && m_dialog->IsValid() && isEditable(t.layer)) BeginEditing(t);
  if (m_layer) {
    if (m_notice) {
      HideNotice();
      if (m_palette) m_palette->ShowView(this, -1, 1);
    } else if (m_dialog) {
      m_dialog->UpdateControls();
    }
    return;
  }
  if (m_notice) return;
  if (m_dialog) HideDialog(m_dialog.get(), 0);
  m_notice = 1;
  if (m_palette) m_palette->ShowView(this, -1, 1);
}

void CPropertyTextView::ShowAt(const RECT &rect) {
  if (!m_layer) {
    const PROPERTYTARGET t = GetPropertyTarget();
    if (m_dialog && m_dialog->IsValid()) BeginEditing(t);
  }
  if (m_layer && m_dialog) {
    HideNotice();
    ShowDialog(m_dialog.get(), rect);
    m_dialog->UpdateControls();
    RedrawText();
  } else {
    if (m_dialog) HideDialog(m_dialog.get(), 0);
    const PROPERTYTARGET t = GetPropertyTarget();
    const bool locked = t.layer && (t.layer->GetLayerType() == QVKIND_TEXT || t.layer->IsBalloonLayer() == 1) &&
                        t.layer->IsEssentialLocked();
    ShowNotice(locked ? kLockedNotice : kNotice, rect);
  }
}

void CPropertyTextView::Hide() {
  m_hiding = 1;
  EndEditing(1);
  m_hiding = 0;
  if (m_dialog) HideDialog(m_dialog.get(), 0);
  HideNotice();
}

void CPropertyTextView::RefreshWordAttributes() {
  if (!m_dialog || !m_layer) return;
  m_dialog->RefreshWordPage();
  m_dialog->GetFramePage().ShowControlMode();
}

UCRect CPropertyTextView::ShownArea() const {
  UCRect area = m_text ? m_text->GetTextAreaForPage(0) : UCRect();
  if (m_frame && m_frame->IsFrameVisible()) {
    RECT e{0, 0, 0, 0};
    m_frame->GetExtentRect(e);
    UCRect frame(e.left, e.top, e.right, e.bottom);
    frame.InflateRect(10, 10);
    area |= frame;
  }
  return area;
}

void CPropertyTextView::RefreshText(int pushSnapshot) {
  if (!m_text || !m_handler) return;
  // Only where the words and their balloon were and are is drawn again: a page of panels, ink and tones
  // drawn whole with every key could not keep up with the typing.
  UCRect changed = m_shown | ShownArea();
  m_text->RefreshTextBitmap();
  // A balloon that fits its text grows and shrinks with the typing.
  QVTextFrameV4Layer *balloon = m_frame;
  CPageView *view = GetPageView();
  CTextFrameControl *control = GetTextFrameControl();
  if (balloon && view && view->IsShowTextFrameControl() && control && control->GetAutoFit() == 1) {
    control->SetTextLayer(m_text, view, 0);
    CTextFrameControl::FitToText(*balloon);
    control->RefreshFrameHandles();
  }
  m_shown = ShownArea();
  changed |= m_shown;
  if (view) {
    CPageViewRefresh refresh(view);
    refresh.Begin();
    refresh.AddRect(changed);
    refresh.Flush();
    view->Update(PAGEVIEW_OVERLAY, nullptr);
  }
  if (pushSnapshot) PushUndoSnapshot();
}

// The caret and the selection are drawn over the page in its own window only.
void CPropertyTextView::RedrawText() {
  if (CPageView *view = GetPageView()) view->Update(PAGEVIEW_OVERLAY, nullptr);
}

void CPropertyTextView::PushUndoSnapshot() {
  if (QVText *text = GetWorkingText()) m_undo.Push(*text);
}

void CPropertyTextView::SwapUndoSnapshot() {
  if (QVText *text = GetWorkingText()) m_undo.Swap(*text);
}

int CPropertyTextView::GetOtherLayersVisible() { return m_palette ? m_palette->GetShowImage() : m_othersVisible; }

void CPropertyTextView::SetOtherLayersVisible(int visible) {
  m_othersVisible = visible ? 1 : 0;
  if (!m_palette) return;
  m_palette->SetShowImage(m_othersVisible);
  if (!m_window) return;
  CPropertyViewImage &image = m_palette->GetImage();
  if (!visible) image.CollectVisibleLayers(m_window);
  image.SetOthersVisible(m_window, m_layer, visible, 1);
}
