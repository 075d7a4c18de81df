/*
 * Line filters are edited on a temporary copy of the layer, and the outcome is either drawn into
 * the source layer as one undo step or dropped. Begin finds the filter on the current layer, loads
 * the presets, sets up the preview and connects the page's filter control; the dialog's edits then
 * go through Recompute. End takes a copy of the edited filter, removes the preview, applies or
 * reverts, and returns to the layer tab. m_filter, m_source and m_target describe the running
 * edit, while m_busy and m_nested guard against re-entry and end the nested loop.
 */
#include "app/palettes/propertyfilterview.h"


#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/canvas/filtercontrol.h"
#include "app/commands/commandtable.h"
#include "app/commands/layercommands.h"
#include "app/dialogs/linefilterdlgs.h"
#include "app/dialogs/propertydialogs.h"
#include "app/fileio/filterplugin.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvfilterlines.h"
#include "core/layers/qvlayerarray.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmem.h"

namespace {

constexpr int kLocked = 7554;
constexpr int kDefaultPresetName = 11362;

// Null without a window, without a page view, or when the view's filter slot holds another kind of
// control, so callers test the result.
CFilterControl *filterControl(CPageWindow *window) {
  CPageEditView *view = window ? window->GetPageView() : nullptr;
  return view ? dynamic_cast<CFilterControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_FILTER)) : nullptr;
}

uint32_t drawingColour() {
  CBaseApp *app = GetApp();
  CAppColorSet *colours = app ? app->GetColorSlots() : nullptr;
  // Opaque black stands in when there is no application or colour set.
  return colours ? colours->GetCurrentDisplayColor() : 0xFF000000u;
}

// Guards against damaged preset files: an unknown unit, a NaN or infinite number, or a negative
// resolution rejects the whole record. A resolution of 0 passes.
int sensibleLength(const UCLength &l) {
  return l.unit >= -1 && l.unit <= 9 && std::isfinite(l.data) && std::isfinite(l.resolution) && l.resolution >= 0;
}

int sensible(const QVFilterSLData &d) {
  return sensibleLength(d.LineLength) && sensibleLength(d.LineWidth) && sensibleLength(d.CenterLength) &&
         sensibleLength(d.LineLag);
}

int sensible(const QVFilterCLData &d) {
  return sensibleLength(d.LineLength) && sensibleLength(d.LineWidth) && sensibleLength(d.IntervalDist) &&
         sensibleLength(d.Gap) && sensibleLength(d.Distance) && sensibleLength(d.AdjustCurve);
}

// A preset is the record's keys in its own preference file; "Name" marks one that was written.
template <class Data>
int readPreset(UCPreferenceFile &file, UCString &name, Data &data) {
  UCString text;
  if (!file.GetPreferenceFile("Name", text)) return 0;
  // Read into a local record first, so a failure leaves the caller's name and data as they were.
  Data read;
  read.RegQueryValueA(file, 0);
  if (!sensible(read)) return 0;
  name = read.Name;
  data = read;
  return 1;
}

template <class Data>
void writePreset(UCPreferenceFile &file, const UCString &name, const Data &data) {
  Data copy = data;
  std::memset(copy.Name, 0, sizeof copy.Name);
  // The cleared buffer and the length of one less keep the name terminated: a field of 32 bytes
  // takes at most 31 characters, and a longer name is cut.
  std::strncpy(copy.Name, name.GetStr(), sizeof copy.Name - 1);
  copy.RegSetValueA(file, 0);
}

}  // namespace

int ReadLinePreset(UCPreferenceFile &file, UCString &name, QVFilterSLData &data) {
  return readPreset(file, name, data);
}
int ReadLinePreset(UCPreferenceFile &file, UCString &name, QVFilterCLData &data) {
  return readPreset(file, name, data);
}
void WriteLinePreset(UCPreferenceFile &file, const UCString &name, const QVFilterSLData &data) {
  writePreset(file, name, data);
}
void WriteLinePreset(UCPreferenceFile &file, const UCString &name, const QVFilterCLData &data) {
  writePreset(file, name, data);
}

// ---- the base

CPropertyFilterView::CPropertyFilterView(CPropertyPalette *palette) : CPropertyView(palette) {}

CPropertyFilterView::~CPropertyFilterView() = default;

RECT CPropertyFilterView::GetViewRect() { return m_notice ? GetNoticeRect() : DialogRect(m_dialog.get()); }

int CPropertyFilterView::GetToolRequest(PROPERTYTOOLREQUEST &request) {
  request.useTool = 1;
  request.tool = TOOL_REQUEST_HAND;
  return 1;
}

void CPropertyFilterView::DestroyDialogs() { m_dialog.reset(); }

int CPropertyFilterView::CanLeave() { return m_dialog ? m_dialog->CanLeave() : 1; }

void CPropertyFilterView::ShowAt(const RECT &rect) {
  if (m_notice) {
    ShowNotice(kLocked, rect);
    return;
  }
  ShowDialog(m_dialog.get(), rect);
  // Only a shown dialog isolates the layer; behind the locked-layer notice the page stays as it
  // is.
  Isolate();
}

void CPropertyFilterView::Hide() {
  if (m_notice) {
    HideNotice();
    // The notice stands for a locked layer until the view begins again.
    m_notice = 1;
    return;
  }
  HideDialog(m_dialog.get(), 1);
}

// The source layer is looked up as well, so an edit whose layer has left the page no longer counts
// as changed.
int CPropertyFilterView::HasChanges() { return m_filter && GetSourceLayer() && m_filter->IsModify() ? 1 : 0; }

void CPropertyFilterView::Isolate() {
  CPageWindow *window = Window();
  if (!m_palette || !window) return;
  // The visible layers are collected before any is hidden; collected afterwards, the hidden ones
  // would be missing from the record.
  m_palette->GetImage().CollectVisibleLayers(window);
  if (m_palette->GetShowImage() == 0) m_palette->GetImage().SetOthersVisible(window, ShownLayer(), 0, 1);
}

// While an edit runs the preview stands in for the source, so it is the layer to keep visible;
// before and after, it is the source itself.
QVLayer *CPropertyFilterView::ShownLayer() const {
  QVLayer *preview = m_filter ? m_filter->GetLayer() : nullptr;
  return preview ? preview : GetSourceLayer();
}

void CPropertyFilterView::SetEditMode(int mode) {
  if (!m_filter || !GetSourceLayer()) return;
  if (auto *lines = dynamic_cast<QVFilterLineBase *>(m_filter)) lines->SetCurrentTool(mode);
  if (CFilterControl *control = filterControl(Window())) {
    // The two views map modes differently. In the stream view 1 gives click mode 0, 2 and 3 give
    // 1, and any other mode leaves it alone; in the other view everything except 1 gives click
    // mode 1.
    if (dynamic_cast<CPropertyStreamView *>(this)) {
      if (mode == 1) control->SetClickMode(0);
      if (mode == 2 || mode == 3) control->SetClickMode(1);
    } else {
      control->SetClickMode(mode != 1);
    }
  }
  if (CPageEditView *view = Window() ? Window()->GetPageView() : nullptr) view->Update(0x10000, nullptr);
}

void CPropertyFilterView::Recompute(int markModified) {
  if (!m_filter || !GetSourceLayer()) return;
  UCWaitCursor wait;
  m_filter->DoFilter(1);
  if (CPageDocHandler *handler = Handler()) handler->UpdateAllViews(254, 0x30000, nullptr);
  // Set after the run, and only for a change by the user: Begin passes 0 because its first drawing
  // is not an edit.
  if (markModified) m_filter->SetModify(1);
}

void CPropertyFilterView::SetShowImage(int flag) {
  if (!m_palette) return;
  m_palette->GetImage().SetOthersVisible(Window(), ShownLayer(), flag, 1);
  m_palette->SetShowImage(flag);
}

// Kind 3 with number 7 gives SLine007.pff in the SL folder, kind 1 gives CLine007.pff in CL. An
// empty path means an unknown kind, no user folder, or a folder that could not be made. A preset
// root that has been set takes the place of the user's data folder.
UCFilePath CPropertyFilterView::GetPresetPath(uint32_t filterKind, int number, int create) {
  const char *sub = filterKind == 1 ? "CL" : filterKind == 3 ? "SL" : nullptr;
  if (!sub) return UCFilePath();
  UCFilePath folder = m_presetRoot;
  if (folder.IsEmpty()) {
    CBaseApp *app = GetApp();
    CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
    if (!env) return UCFilePath();
    env->GetUserDataPath(folder, UE_FILTER, create);
  }
  if (folder.IsEmpty()) return UCFilePath();
  folder += sub;
  if (create && !folder.IsExistence()) {
    try {
      folder.CreateFolder2();
    } catch (const UCException &) {
      return UCFilePath();
    }
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s%03d.%s", filterKind == 1 ? "CLine" : "SLine", number, "pff");
  folder += name;
  return folder;
}

int CPropertyFilterView::OpenPresetFile(UCPreferenceFile &file, uint32_t filterKind, int number, int forWriting) {
  // The folder is created even for reading. An exception while opening counts as a file that is
  // not there.
  const UCFilePath path = GetPresetPath(filterKind, number, 1);
  if (path.IsEmpty()) return 0;
  try {
    return file.OpenPreferenceFile(forWriting ? 1 : 0, path);
  } catch (const UCException &) {
    return 0;
  }
}

int CPropertyFilterView::DeletePresetFile(uint32_t filterKind, int number) {
  const UCFilePath path = GetPresetPath(filterKind, number, 0);
  // The 0 for a missing file is what stops the clean-up loop in SavePresets.
  if (path.IsEmpty() || !path.IsExistence()) return 0;
  return ulRemoveFile(path);
}

void CPropertyFilterView::EnterNestedLoop() {
  CBaseApp *app = GetApp();
  // A second call while a loop is running returns at once, so there is one loop for each view.
  if (!app || m_nested) return;
  m_nested = 1;
  app->RunWhile(&m_nested);
  // The loop also ends on quit, or when the page went away: the edit then ends as cancelled.
  if (m_nested) End(0);
  m_nested = 0;
}

void CPropertyFilterView::CreatePreviewLayer(QVFilter *filter, CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  auto *source = page ? dynamic_cast<QVBitmapLayer *>(page->GetCurrentLayer()) : nullptr;
  if (!source) return;
  // The copy is owned here until it goes into the page, so the early return for a copy of the
  // wrong type frees it.
  std::unique_ptr<QVLayer> copy(source->CopyLayer(1, page, 0, 0));
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(copy.get());
  if (!bitmap) return;
  bitmap->SetFilter(filter);
  source->SetVisibility(0);
  copy->SetVisibility(1);
  copy->SetSettingTemp(1);
  QVLayer *work = copy.release();
  // The copy goes in next to its source and becomes the current layer; Begin relies on that to
  // find it again through GetCurrentLayer.
  page->InsertLayer(work, nullptr, source);
  page->GetLayerArray()->SetCurrentLayer(work, 1, 1);
}

void CPropertyFilterView::RemovePreviewLayer(QVFilter *filter, CPageView *view, int applying) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  if (!filter || !page) return;
  // Both layers are taken from the filter before Finalize, while it is still bound to them.
  QVLayer *preview = filter->GetLayer();
  QVLayer *source = filter->GetCurrentLayer();
  if (source) source->SetVisibility(1);
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(preview);
  if (bitmap) bitmap->SetVisibility(0);
  (void)applying;  // the preview's filter goes with it: the caller has taken what it keeps
  filter->Finalize();
  // The source becomes current again before the preview is deleted, so the page's current layer is
  // never the one being removed. The checks on the preview skip a filter that worked directly on
  // its source and a layer already gone from the page.
  if (source) page->GetLayerArray()->SetCurrentLayer(source, 1, 1);
  if (bitmap && bitmap != source && page->GetLayerArray()->IsContainLayer(bitmap)) page->DeleteLayer(bitmap, 1);
}

// Everything from an earlier edit is cleared first, so each early return leaves the view without a
// filter, and the other methods then do nothing.
void CPropertyFilterView::Begin(uint32_t filterKind) {
  m_target.Clear();
  m_filter = nullptr;
  m_source = nullptr;
  m_reserved = 0;
  m_notice = 0;
  const PROPERTYTARGET t = GetPropertyTarget();
  if (!t.window || m_busy || !t.layer) return;
  QVLayer *current = t.layer;
  // A locked or hidden layer cannot be edited: the view shows its notice instead of the dialog,
  // and no preview is made.
  if (current->IsEssentialLocked() || !current->IsEssentialVisibility()) m_notice = 1;
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(current);
  QVFilter *filter = bitmap ? bitmap->GetFilter() : nullptr;
  if (!bitmap || m_notice || !filter || filter->GetType() != filterKind) return;
  // The page's current layer is the preview copy while an edit runs; its filter works on the source.
  auto *source = dynamic_cast<QVBitmapLayer *>(filter->GetCurrentLayer() ? filter->GetCurrentLayer() : current);
  m_source = source ? source : bitmap;
  m_target.Keep(t.window, t.handler, m_source);
  m_filter = filter;
  CBaseApp *app = GetApp();
  CCommandTable *table = app ? app->GetCommandTable() : nullptr;
  const int replaying = table && table->IsReplaying();
  // A filter bound to its layers has been set up already, by the filter command or an earlier Begin.
  const int initialised = filter->GetLayer() != nullptr;
  // Preset 0 replaces the filter's values only for a new filter that the command has already set
  // up. A replayed command keeps its recorded values, and an existing filter keeps the layer's.
  LoadPresets(initialised && filter->GetNewFilter() && !replaying);
  QVPageDocument *page = t.handler->GetPageDocument();
  if (!initialised) {
    const UCRect pageRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel());
    // This makes the preview the page's current layer, so the next line gets the copy and not the
    // source.
    CreatePreviewLayer(filter, t.window->GetPageView());
    QVLayer *preview = page->GetCurrentLayer();
    filter->Initialize(dynamic_cast<QVBitmapLayer *>(preview), m_source, filter->GetNewFilter(), pageRect,
                       page->GetBaseResolution(), t.handler->GetSelectArea(),
                       m_palette ? m_palette->GetRenderLevel() : 0);
    filter->SetInitOffset(m_source->GetFilterOffset().x, m_source->GetFilterOffset().y);
    filter->SetInitOpen(0);
  }
  // After LoadPresets, which may change the values, and before the dialog can: these are the
  // values a cancelled edit returns to.
  SaveParameters();
  if (auto *lines = dynamic_cast<QVFilterLineBase *>(filter)) lines->SetFullColor(drawingColour());
  if (m_dialog) {
    if (!m_dialog->IsValid() && PaletteWindow()) m_dialog->CreateInPalette(PaletteWindow());
    m_dialog->Refresh();
  }
  if (CPageEditView *view = t.window->GetPageView()) {
    if (CFilterControl *control = filterControl(t.window)) {
      control->SetEdited(0);
      view->SetViewFlag(0, 1, 1);
      control->SetHandleCount(1);
      control->SetPlacing(0);
      control->SetFilter(filter);
      control->SetClickMode(qvFilterTool(filter) != 1);
      RECT client{};
      if (HWND hwnd = *view) ::GetClientRect(hwnd, &client);
      UCPoint centre;
      // The handle starts at the middle of what the window shows, moved into the layer's frame, or
      // into the page if the frame is empty. Right and bottom are exclusive: with an area from 0
      // to 200, a centre of 250 becomes 199.
      view->WindowToPagePoint(centre, (client.left + client.right) / 2, (client.top + client.bottom) / 2);
      UCRect area = m_source->GetFrameArea();
      if (area.IsRectEmpty()) area = UCRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel());
      if (centre.x < area.left) centre.x = area.left;
      if (centre.x >= area.right) centre.x = area.right - 1;
      if (centre.y < area.top) centre.y = area.top;
      if (centre.y >= area.bottom) centre.y = area.bottom - 1;
      auto *lines = dynamic_cast<QVFilterLineBase *>(filter);
      // A line filter that is not opening for the first time has a position of its own, which
      // replaces the centre worked out above.
      if (!filter->GetInitOpen() && lines) centre = lines->GetCtrlPos() + filter->GetInitOffsetOnPage();
      control->SetHandlePoint(0, centre);
      filter->SetCtrlPos(centre);
    }
  }
  Recompute(0);
  // Last, because it settles the flag after the first drawing. A new filter counts as changed from
  // the start, even if nobody touches a value.
  filter->SetModify(filter->GetNewFilter() ? 1 : 0);
}

int CPropertyFilterView::End(int applying) {
  // Choosing the layer tab at the end can lead back into this view; the flag turns such a call
  // away.
  if (m_busy) return 0;
  m_busy = 1;
  int result = 0;
  // A quit closes the page windows before the edit's loop ends, and the source layer may have left its
  // page: then nothing of the edit is left to touch.
  CPageWindow *window = Window();
  CPageDocHandler *handler = Handler();
  if (!handler) {
    m_target.Clear();
    m_filter = nullptr;
    m_source = nullptr;
  }
  if (!m_reserved && m_filter && handler) {
    int hint = 0x20000;
    if (m_palette && m_palette->GetShowImage() == 0) {
      m_palette->GetImage().SetOthersVisible(window, ShownLayer(), 1, 0);
      hint = 0x30000;
    }
    // Read before the flag is cleared, since the choice to revert further down depends on it.
    const int modified = m_filter->IsModify();
    m_filter->SetModify(0);
    QVFilter *newFilter = m_filter->GetNewFilter();
    QVFilter *filter = m_filter;
    CPageEditView *view = window->GetPageView();
    // The preview's filter is the one edited; the layer keeps or takes a copy of it.
    std::unique_ptr<QVFilter> edited(QVFilter::CreateFilter(filter->GetType()));
    // Copied before the preview is removed, because the filter being edited goes away with that
    // layer. From here on the values live in this copy.
    if (edited) edited->Copy(*filter);
    QVPageDocument *page = handler->GetPageDocument();
    RemovePreviewLayer(filter, view, applying);
    QVFilter *kept = m_source->GetFilter();
    if (applying && edited) {
      UCWaitCursor wait;
      // FilterData reads through m_filter, so it has to point at the surviving copy for
      // SavePresets to store the applied values as preset 0.
      m_filter = edited.get();
      SavePresets(1);
      auto group = std::make_unique<CDoItemMulti>(handler);
      UCString name;
      GetUndoName(name);
      group->SetName(name);
      // Made before the layer's filter is changed, so that the step can hold the state to go back
      // to.
      group->AddChild(new CDoItemLayerFilter(handler, m_source));
      QVFilter *target = edited.get();
      // A filter of the same type is updated in place. Otherwise the layer takes ownership of the
      // copy, and target stays valid because release gives up the pointer without deleting the
      // object.
      if (kept && kept->GetType() == edited->GetType()) {
        kept->Copy(*edited);
        target = kept;
      } else {
        m_source->SetFilter(edited.release());
      }
      // This time the filter is bound to the source itself with no second layer, so the final run
      // draws into the real image.
      target->Initialize(m_source, nullptr, nullptr, target->GetPageRect(), page->GetBaseResolution(),
                         handler->GetSelectArea(), 0);
      // The image step keeps what the layer held before the lines went in.
      handler->BackupLayer(m_source, 0);
      target->DoFilter(0);
      target->Finalize();
      CDoItemBitmapLayer::RecordInto(group.get(), m_source, UCRect(0, 0, m_source->GetWidth(), m_source->GetHeight()));
      handler->GetDoManager()->AddItem(group.release());
      m_source->PushModify();
      OnApplied();
    } else if (modified && !newFilter) {
      // Only a changed filter that the layer already had needs its values back; a new one went
      // away with the preview.
      RevertFilterData();
    }
    (void)kept;
    FreePresets();
    // The control still refers to the preview's filter, which no longer exists.
    if (CFilterControl *control = filterControl(window)) control->SetFilter(nullptr);
    if (view) view->SetViewFlag(0, 0, 1);
    // A closed folder shows its stored picture of what it holds: taken while the preview copy stood in
    // for the layer, it would hide the outcome until a step of the history refreshed it.
    QVLayerArray *layers = page->GetLayerArray();
    for (int i = 0; i < layers->GetCount(); ++i)
      if (auto *folder = dynamic_cast<QVFolderLayer *>(layers->GetLayer(i));
          folder && folder->IsNormalFolderLayer() && folder->CanUsePreview(0u))
        folder->RefreshPreview(0);
    handler->UpdateAllViews(8, hint, nullptr);
  }
  // After applying, m_filter may point at the local copy, which ended with the block above.
  m_filter = nullptr;
  // Done while m_busy is still set, so leaving this tab does not start a second End.
  if (m_palette) result = m_palette->SelectViewByKind(PROPERTY_LAYER);
  m_busy = 0;
  m_nested = 0;
  return result;
}

// ---- the two line views

template <class Data>
CPropertyLineView<Data>::CPropertyLineView(CPropertyPalette *palette, uint32_t filterKind, int titleId)
    : CPropertyFilterView(palette), m_filterKind(filterKind), m_titleId(titleId) {}

template <class Data>
void CPropertyLineView<Data>::GetTitle(UCString &out) {
  out = PropertyString(m_titleId);
}

// Null when there is no filter or when it is of the other kind; callers test for that before they
// read or write.
template <class Data>
Data *CPropertyLineView<Data>::FilterData() const {
  if constexpr (std::is_same_v<Data, QVFilterSLData>) {
    auto *f = dynamic_cast<QVFilterStreamLine *>(m_filter);
    return f ? &f->m_slData : nullptr;
  } else {
    auto *f = dynamic_cast<QVFilterConcentrateLine *>(m_filter);
    return f ? &f->m_clData : nullptr;
  }
}

template <class Data>
void CPropertyLineView<Data>::SaveParameters() {
  if (Data *d = FilterData()) m_saved = *d;
}

template <class Data>
void CPropertyLineView<Data>::RevertFilterData() {
  // The source layer's own filter goes back to the values the edit began with.
  QVFilter *own = m_source ? m_source->GetFilter() : nullptr;
  QVFilter *keep = m_filter;
  // FilterData works on m_filter, so the layer's own filter is put there for a moment and the
  // edited one is restored afterwards.
  m_filter = own;
  if (Data *d = FilterData()) *d = m_saved;
  m_filter = keep;
}

// Files are read by number until one is missing: with 0, 1 and 3 on disk, 0 and 1 are read. A
// missing or unreadable file 0 becomes a default entry, so the list always has its first preset. A
// later unreadable file is skipped, and those after it move down one place.
template <class Data>
void CPropertyLineView<Data>::LoadPresets(int overwrite) {
  m_presets.clear();
  std::vector<LINEFILTERPRESET<Data>> read;
  for (int number = 0;; ++number) {
    UCPreferenceFile file;
    if (!OpenPresetFile(file, m_filterKind, number, 0)) {
      if (number > 0) break;
      read.push_back(LINEFILTERPRESET<Data>{});
      read.back().name = PropertyString(kDefaultPresetName);
      continue;
    }
    LINEFILTERPRESET<Data> preset;
    int ok = 0;
    try {
      ok = readPreset(file, preset.name, preset.data);
    } catch (const UCException &) {
      ok = 0;
    }
    if (ok) {
      read.push_back(preset);
    } else if (number == 0) {
      read.push_back(LINEFILTERPRESET<Data>{});
      read.back().name = PropertyString(kDefaultPresetName);
    }
    // File names carry three digits, so 999 is the highest number.
    if (number >= 999) break;
  }
  if (read.empty()) {
    read.push_back(LINEFILTERPRESET<Data>{});
    read.back().name = PropertyString(kDefaultPresetName);
  }
  m_presets = std::move(read);
  m_presetCount = static_cast<int32_t>(m_presets.size());
  if (overwrite)
    if (Data *d = FilterData()) *d = m_presets[0].data;
}

// With takeCurrent the filter's values go into entry 0 before anything is written. The result is 1
// only when every preset has been written and renamed.
template <class Data>
int CPropertyLineView<Data>::SavePresets(int takeCurrent) {
  if (takeCurrent && !m_presets.empty())
    if (Data *d = FilterData()) m_presets[0].data = *d;
  // Each preset goes to a file of its own beside its number first: a failure leaves every old file.
  std::vector<UCFilePath> written;
  int ok = 1;
  for (size_t i = 0; i < m_presets.size(); ++i) {
    const UCFilePath path = GetPresetPath(m_filterKind, static_cast<int>(i), 1);
    if (path.IsEmpty()) {
      ok = 0;
      break;
    }
    UCFilePath temporary = path;
    temporary = UCFilePath(UCString(static_cast<const char *>(path)) + ".new");
    try {
      UCPreferenceFile file;
      // A file left over from an interrupted save is removed, so the new one starts empty.
      if (temporary.IsExistence() && !UCFileOperation::IsFolder(temporary)) ulRemoveFile(temporary);
      if (!file.OpenPreferenceFile(1, temporary)) {
        ok = 0;
        break;
      }
      writePreset(file, m_presets[i].name, m_presets[i].data);
      file.ClosePreferenceFile();
      // Listed only once it is closed; the clean-up below removes the files in this list.
      written.push_back(temporary);
    } catch (const UCException &) {
      ok = 0;
      break;
    }
  }
  if (!ok) {
    for (const UCFilePath &p : written) ulRemoveFile(p);
    return 0;
  }
  // Reached only when every preset was written, so the position in the list is also the preset's
  // number.
  for (size_t i = 0; i < written.size(); ++i) {
    const UCFilePath path = GetPresetPath(m_filterKind, static_cast<int>(i), 0);
    if (!ulRenameFile(written[i], path)) return 0;
  }
  // Removes the files of presets that have been deleted: with files 0 to 4 and three presets left,
  // 3 and 4 go and the missing 5 ends the loop. Without this, LoadPresets would bring the deleted
  // ones back.
  for (int number = static_cast<int>(m_presets.size());; ++number)
    if (!DeletePresetFile(m_filterKind, number)) break;
  return 1;
}

// The template's members are defined in this source file, so the two record types in use are
// instantiated here for other sources to link against.
template class CPropertyLineView<QVFilterSLData>;
template class CPropertyLineView<QVFilterCLData>;

CPropertyStreamView::CPropertyStreamView(CPropertyPalette *palette)
    : CPropertyLineView(palette, QVFILTER_SPEED_LINE, 7514) {}

void CPropertyStreamView::CreateDialogs() {
  // Only the object is made here, and only once; its window follows in Begin, when the palette has
  // one.
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyStreamDlg>(this);
}

CPropertyConcentrateView::CPropertyConcentrateView(CPropertyPalette *palette)
    : CPropertyLineView(palette, QVFILTER_FOCUS_LINE, 7512) {}

void CPropertyConcentrateView::CreateDialogs() {
  if (!m_dialog) m_dialog = std::make_unique<CWPropertyConcentrateDlg>(this);
}

// ---- the plug-in tab

void CPropertyPlugInView::SetModuleTitle(const UCString &filterName) { m_title = filterName; }

void CPropertyPlugInView::Rerun(CPageView *view, QVBitmapLayer *layer) {
  // Runs the module the layer itself holds, with an undo step; without a layer nothing happens.
  if (layer) RunFilterPlugInWithUndo(layer->GetLPIModule(), view, layer);
}
