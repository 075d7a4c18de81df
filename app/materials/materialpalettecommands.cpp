// The material palette's commands: their states over the shown folder and the selection, and their work.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/controls/ucwbrowsefolder.h"
#include "app/controls/ucwfiledialog.h"
#include "app/dialogs/materialfinddlg.h"
#include "app/dialogs/materialfolderdlg.h"
#include "app/dialogs/tonefolderdlg.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialinstaller.h"
#include "app/materials/materialpalette.h"
#include "app/materials/materialsearch.h"
#include "app/materials/tonefolder.h"
#include "app/commands/commandtable.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/render/qvimageconvert.h"
#include "core/tones/qvtone.h"
#include "platform/win/winshell.h"

namespace {

// The first and last ids also bound the range that GetCommandState and DoCommand accept, so a new
// command has to lie between them. The numbers 41022 to 41029 are the sort commands, which
// SortKeyOf maps.
enum : int {
  kCommandPasteFile = 41000, kCommandCut = 41002, kCommandCopy = 41003, kCommandPaste = 41004, kCommandFavorite = 41005, kCommandSetting = 41006,
  kCommandRename = 41007, kCommandDelete = 41008, kCommandSelectAll = 41009, kCommandDeselect = 41010, kCommandOpen = 41011, kCommandOpenShell = 41012,
  kCommandNewTone = 41013, kCommandNewFolder = 41014, kCommandImport = 41016, kCommandExport = 41018, kCommandFind = 41019, kCommandOldFolder = 41020,
  kCommandInstall = 41021, kCommandDescending = 41030,
};
constexpr int kEventChanged = 18, kEventFolders = 21;
constexpr int kPropertyMaterialTab = 15;

// Gives 0 for an id that is no sort command, which callers use as the test. The keys are bits of
// the view's sort flags, so they can be masked against them.
uint16_t SortKeyOf(int id) {
  switch (id) {
    case 41022: return MATERIALSORT_NAME;
    case 41023: return MATERIALSORT_SIZE;
    case 41024: return MATERIALSORT_TYPE;
    case 41025: return MATERIALSORT_DATE;
    case 41026: return MATERIALSORT_DESCRIPTION;
    case 41027: return MATERIALSORT_DENSITY;
    case 41028: return MATERIALSORT_LINES;
    case 41029: return MATERIALSORT_ANGLE;
    default: return 0;
  }
}

// A null item gives false, so callers can pass the shown folder without checking it. Materials are
// folders on disk too, which is why IsOpenableFolder has to exclude them.
bool IsRealFolder(CBrowseItem *item) { return item && !item->IsVirtual() && item->IsFolder(); }
bool IsOpenableFolder(CBrowseItem *item) { return IsRealFolder(item) && !item->IsMaterial(); }
// Null and virtual items both give STOREKIND_NONE. A test such as store == STOREKIND_USER_TONE
// therefore also proves that the item exists, and StateOf relies on this when it uses the folder
// after that test.
int StoreOf(CBrowseItem *item) { return item && !item->IsVirtual() ? item->GetStoreKind() : STOREKIND_NONE; }
// A tone file that does not read is no tone to the item, but it still decides the paste command.
bool IsToneFile(CBrowseItem &item) { return !item.IsVirtual() && item.GetPath().IsExtensionFile("tne"); }

int PathLength(const UCFilePath &path) {
  UCString full;
  path.GetFullPath(full);
  return full.GetLength();
}

int State(bool enabled) { return enabled ? APPCMD_ENABLED : APPCMD_DISABLED; }

// Shows the alert over the main window, or without an owner when there is no application, and
// returns the chosen button, which DeleteSelection compares with IDYES. A null argument becomes an
// empty string.
int Alert(uint32_t id, const char *argument = "", int code = 0) {
  UCAlert alert;
  alert.SetAlertID(id, code, argument ? argument : "");
  CBaseApp *app = GetApp();
  return alert.doAlert(app ? app->GetMainWindow() : nullptr);
}

// Callers pass items that live on their own stack, so a handler may use the item during the event
// but must not keep the pointer.
void Fire(int type, CBrowseItem *item, CEventHandler *sender) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, item, sender);
}

// Null when there is no application, when the palette has not been made, or when the one found is
// of another type; callers have to check.
CPropertyPalette *PropertyPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

}  // namespace

int CMaterialPalette::GetCommandState(int id) {
  if (id < kCommandPasteFile || id > kCommandDescending) return CPaletteWindow::GetCommandState(id);
  CBaseApp *app = GetApp();
  // The busy test comes before the installer, so a running command disables that too. The
  // installer in turn comes before the window and view tests, since it needs neither.
  if (app && app->GetCommandTable() && app->GetCommandTable()->IsBusy()) return APPCMD_DISABLED;
  if (id == kCommandInstall) return APPCMD_ENABLED;
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !m_view) return APPCMD_DISABLED;
  return StateOf(id);
}

// Works out the state from the shown folder and the selection. The caller must have checked that
// m_view exists, as it is used at once; the shown folder may be null.
int CMaterialPalette::StateOf(int id) {
  CMaterialView &v = *m_view;
  CBrowseItem *c = v.GetShownFolder();
  const int count = v.GetItemCount();
  // The -1 keeps "no folder shown" apart from VIRTUAL_NONE, which is a real folder, so a
  // comparison with VIRTUAL_NONE fails when there is no folder.
  const int virtualKind = c ? c->GetVirtualKind() : -1;
  const int store = StoreOf(c);
  auto anySelected = [&](auto test) {
    for (int i = 0; i < count; ++i)
      if (v.IsSelected(i) && test(*v.GetItem(i))) return true;
    return false;
  };
  auto toneOrMaterial = [](CBrowseItem &item) { return item.IsTone() || item.IsMaterial(); };
  auto unprotected = [](CBrowseItem &item) { return !item.IsProtected(); };
  if (const uint16_t key = SortKeyOf(id)) {
    // These three keys sort by properties of tones, so they are offered only where the view lists
    // tones. A key in use shows as checked.
    if (key & (MATERIALSORT_DENSITY | MATERIALSORT_LINES | MATERIALSORT_ANGLE))
      if (!v.IsToneContext()) return APPCMD_DISABLED;
    return (v.GetSortFlags() & key) ? APPCMD_CHECKED : APPCMD_ENABLED;
  }
  switch (id) {
    case kCommandPasteFile: {
      CPageWindow *window = GetActivePageWindow();
      if (!window || !count) return APPCMD_DISABLED;
      // The first selected item with a clear answer decides. A tone file settles it either way, by
      // whether its tone can be had; other items that cannot be pasted are passed over. With a
      // plain folder and then an image material selected, the command is enabled through the
      // image.
      for (int i = 0; i < count; ++i) {
        if (!v.IsSelected(i)) continue;
        CBrowseItem &item = *v.GetItem(i);
        if (IsToneFile(item)) return State(item.GetTone() != nullptr);
        const MATERIALFOLDERINFO *info = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
        if (!info) continue;
        switch (info->materialKind) {
          case MATERIAL_KIND_LAYER:
          case MATERIAL_KIND_IMAGE:
          case MATERIAL_KIND_TONE:
          case MATERIAL_KIND_LAYER_SET: return APPCMD_ENABLED;
          // A page material needs the page itself as the target, so it does not count while a
          // layer is being edited; the search then goes on to the next selected item.
          case MATERIAL_KIND_PAGE: {
            CPageEditView *page = window->GetPageView();
            if (page && !page->IsTargetLayer()) return APPCMD_ENABLED;
            break;
          }
          default: break;
        }
      }
      return APPCMD_DISABLED;
    }
    // Both need a tone or material selected in a real folder; cutting also needs the user's tone
    // store. In a factory tone folder, for example, copying is possible and cutting is not.
    case kCommandCut:
    case kCommandCopy:
      return State(c && count && anySelected(toneOrMaterial) && virtualKind != VIRTUAL_TONE_ROOT &&
                   virtualKind != VIRTUAL_MATERIAL_ROOT && IsRealFolder(c) &&
                   (id == kCommandCopy || store == STOREKIND_USER_TONE));
    case kCommandPaste:
      return State(v.GetClipboardCount() && v.GetClipboardKind() == 1 && store == STOREKIND_USER_TONE &&
                   c->IsToneFolder());
    case kCommandFavorite:
      // The store test is a range, so it depends on the order of the STOREKIND values: those
      // between factory tone and factory material count as well.
      return State(IsRealFolder(c) && anySelected([](CBrowseItem &item) {
                     const int s = StoreOf(&item);
                     return !item.IsVirtual() && s >= STOREKIND_FACTORY_TONE && s <= STOREKIND_FACTORY_MATERIAL;
                   }));
    case kCommandSetting:
      return State(anySelected([](CBrowseItem &item) {
        return item.IsTone() || item.IsMaterial() || item.IsToneFolder() || item.IsIconFolder();
      }));
    case kCommandRename: return State(anySelected(unprotected));
    case kCommandDelete:
      if (!c) return APPCMD_DISABLED;
      // In the favourites, histories and search results any selection will do, since what is
      // listed there is an entry and not the folder's own content. A real folder needs at least
      // one unprotected item. The range depends on the order of the VIRTUAL values.
      if (virtualKind >= VIRTUAL_TONE_FAVORITES && virtualKind <= VIRTUAL_MATERIAL_FOUND)
        return State(v.CountSelected() > 0);
      return State(IsRealFolder(c) && anySelected(unprotected));
    case kCommandSelectAll: return State(count > 0);
    case kCommandDeselect: return State(v.CountSelected() > 0);
    case kCommandOpen: {
      CBrowseItem *first = v.GetFirstSelected();
      return State(first && (first->IsVirtual() || IsOpenableFolder(first)));
    }
    case kCommandOpenShell:
      // Either the shown folder or a selected one can be opened; DoCommand prefers the selected
      // one.
      return State(count && (IsRealFolder(c) || anySelected([](CBrowseItem &item) { return IsOpenableFolder(&item); })));
    case kCommandNewTone: {
      if (!c || c->IsVirtual() || !c->IsToneFolder()) return APPCMD_DISABLED;
      CToneFolder *folder = c->GetToneFolder();
      // A tone folder without folder data counts as unlocked; only data that says locked disables
      // the command.
      return State(!folder || !folder->IsLocked());
    }
    case kCommandNewFolder: return State(virtualKind == VIRTUAL_NONE && IsRealFolder(c) && store == STOREKIND_USER_TONE);
    case kCommandImport: return State(store == STOREKIND_USER_TONE && c->IsToneFolder());
    case kCommandExport: return State(IsRealFolder(c) && store == STOREKIND_USER_TONE && v.CountSelected() > 0);
    case kCommandFind:
      return State(virtualKind == VIRTUAL_TONE_ROOT || virtualKind == VIRTUAL_MATERIAL_ROOT ||
                   (IsRealFolder(c) && store >= STOREKIND_FACTORY_TONE && store <= STOREKIND_FACTORY_MATERIAL));
    case kCommandOldFolder: {
      const UCFilePath old = GetMaterialFolders().oldTone;
      // The folder has to exist on disk at this moment, so the toggle is disabled without it,
      // whatever the stored setting says.
      if (old.IsEmpty() || !old.IsFolder()) return APPCMD_DISABLED;
      return m_showV3Folder ? APPCMD_CHECKED : APPCMD_ENABLED;
    }
    case kCommandDescending: return (v.GetSortFlags() & MATERIALSORT_DESCENDING) ? APPCMD_CHECKED : APPCMD_ENABLED;
    default: return APPCMD_DISABLED;
  }
}

int CMaterialPalette::DoCommand(int id) {
  // The state is worked out again here, so a command sent past a disabled button or menu entry
  // does nothing and returns 0. The cases below can then rely on what StateOf checked, such as a
  // shown folder for the new tone.
  if (id < kCommandPasteFile || id > kCommandDescending || !(GetCommandState(id) & 1)) return 0;
  // Handled before the view is touched, because this is the one command that can be enabled while
  // m_view is null.
  if (id == kCommandInstall) {
    StartMaterialManager(1);
    return 1;
  }
  CMaterialView &v = *m_view;
  if (const uint16_t key = SortKeyOf(id)) {
    v.Sort(key, 1);
  } else {
    switch (id) {
      case kCommandPasteFile: PasteOntoPage(); break;
      case kCommandCut: v.CutOrCopy(1); break;
      case kCommandCopy: v.CutOrCopy(0); break;
      case kCommandPaste: v.Paste(); break;
      case kCommandFavorite: {
        const int store = StoreOf(v.GetShownFolder());
        // The store of the shown folder picks the list for the whole selection: the factory
        // materials go to the material favourites, and any other store goes to the tone
        // favourites.
        v.AddSelectedToFavourites(store == STOREKIND_FACTORY_MATERIAL ? ITEMLINK_MATERIAL_FAVORITE : ITEMLINK_TONE_FAVORITE, 0);
        break;
      }
      case kCommandSetting: ItemSettings(); break;
      case kCommandRename:
        // Only one name can be edited at a time, so the first unprotected item gets the edit field
        // and the rest of the selection is left alone. The inner break ends the loop, the outer
        // one the switch.
        for (int i = 0; i < v.GetItemCount(); ++i)
          if (v.IsSelected(i) && !v.GetItem(i)->IsProtected()) {
            v.BeginRename(i);
            break;
          }
        break;
      case kCommandDelete: DeleteSelection(); break;
      case kCommandSelectAll:
      case kCommandDeselect:
        if (id == kCommandSelectAll) v.SelectAll();
        else v.DeselectAll();
        v.PostCommandToParent(4);
        break;
      // Runs the same path as a double click on the first selected item, so both ways of opening
      // stay alike.
      case kCommandOpen: OnViewClick(v.GetFirstSelected(), 1); break;
      case kCommandOpenShell: {
        CBrowseItem *folder = nullptr;
        // The first selected folder that can be opened wins; the shown folder is used only when
        // the selection holds none. A selected material does not count as a folder here.
        for (int i = 0; i < v.GetItemCount() && !folder; ++i)
          if (v.IsSelected(i) && IsOpenableFolder(v.GetItem(i))) folder = v.GetItem(i);
        if (!folder && IsRealFolder(v.GetShownFolder())) folder = v.GetShownFolder();
        if (folder) folder->Open();
        break;
      }
      case kCommandNewTone:
        // The new tone is started before the tab is brought up, so the tab shows it at once. When
        // the tab is already the current one, it is updated and shown instead of being selected
        // again.
        if (CPropertyPalette *property = PropertyPalette()) {
          if (CPropertyMaterialView *material = property->GetMaterialView())
            material->StartNewTone(v.GetShownFolder()->GetPath());
          if (property->GetCurrentViewKind() == kPropertyMaterialTab) {
            property->Update(0, nullptr);
            property->Show();
          } else {
            property->SelectViewByKind(kPropertyMaterialTab);
          }
        }
        break;
      case kCommandNewFolder: NewFolder(); break;
      case kCommandImport: ImportToneFiles(); break;
      case kCommandExport: ExportSelection(); break;
      case kCommandFind: Search(); break;
      case kCommandOldFolder:
        m_showV3Folder = m_showV3Folder ? 0 : 1;
        // The tree's listing reads the stored setting.
        SaveMaterialSettings();
        v.Refresh();
        RefreshTree(1);
        break;
      case kCommandDescending:
        // The first argument names the flags to clear and the second those to set, so the two
        // calls turn the descending bit off and on and leave the sort key alone.
        if (v.GetSortFlags() & MATERIALSORT_DESCENDING) v.ChangeSortFlags(MATERIALSORT_DESCENDING, 0, 1);
        else v.ChangeSortFlags(0, MATERIALSORT_DESCENDING, 1);
        break;
      default: break;
    }
  }
  // Commands can change the selection, the content or the sorting, so buttons and information line
  // are brought up to date in one place after all of them.
  if (m_hWnd) {
    UpdateButtons();
    UpdateInfoLine();
  }
  return 1;
}

// Pastes the first selected tone or material onto the active page. Each failing step returns
// before the record and the event, so only a paste that worked is remembered and announced.
void CMaterialPalette::PasteOntoPage() {
  CPageWindow *window = GetActivePageWindow();
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  CPageEditView *page = window ? window->GetPageView() : nullptr;
  if (!handler || !page || handler->GetEditMode() == 1) return;
  CBrowseItem *item = nullptr;
  for (int i = 0; i < m_view->GetItemCount() && !item; ++i)
    if (m_view->IsSelected(i) && (m_view->GetItem(i)->IsTone() || m_view->GetItem(i)->IsMaterial()))
      item = m_view->GetItem(i);
  if (!item) return;
  if (item->IsMaterial()) {
    const MATERIALFOLDERINFO *info = item->GetMaterialInfo();
    // The pointer is over the palette: the material goes to the middle of what the page view shows.
    RECT client{};
    ::GetClientRect(*page, &client);
    // The middle is taken in window pixels and then converted, so scrolling and scale are
    // respected: a client area of 800 by 600 gives the page point under (400, 300).
    UCPoint centre;
    page->WindowToPagePoint(centre, (client.left + client.right) / 2, (client.top + client.bottom) / 2);
    if (!info || !info->PasteToPage(page, nullptr, 1, centre)) return;
    // The record is saved only after the paste has succeeded; the tone branch keeps its own record
    // in the same way.
    CItemLink record(ITEMLINK_MATERIAL_RECORD, 1);
    record.Append(item, 1);
    record.Save();
  } else {
    // The tone is given its file's path before the layer is made from it. An item whose tone
    // cannot be had skips this, and the next call decides whether anything is added.
    if (QVTone *tone = item->GetTone()) tone->SetDocumentFilePath(item->GetPath());
    if (!AddToneLayerFromMaterial(page, nullptr, item)) return;
    CItemLink record(ITEMLINK_TONE_RECORD, 1);
    record.Append(item, 1);
    record.Save();
  }
  Fire(kEventChanged, item, this);
}

void CMaterialPalette::ReloadAfterChange(CBrowseItem *item) {
  // The view and the tree are read again before the event goes out, so a handler that looks at the
  // palette finds the new state.
  m_view->Refresh();
  // The base class call is spelled out because the tree's own GetSelectedItem returns the item,
  // while the node is needed here.
  m_tree.RefreshChildren(m_tree.UCWTreeViewCtrl::GetSelectedItem(), m_showV3Folder);
  Fire(kEventFolders, item, this);
}

void CMaterialPalette::ClearPropertyMaterial() {
  CPropertyPalette *property = PropertyPalette();
  CPropertyMaterialView *material = property ? property->GetMaterialView() : nullptr;
  // A tone being made there is the person's unsaved work.
  if (!material || material->IsNewTone()) return;
  material->ClearItem();
  // The item is let go in any case, but redrawing is left out unless the material tab is in front
  // in a visible, unshaded palette.
  if (property->GetCurrentViewKind() == kPropertyMaterialTab && property->IsValid() && property->IsVisible() &&
      !property->IsShaded())
    property->Update(0, nullptr);
}

// Sends the one selected item to the right editor: tones and materials to the property palette,
// tone folders and picture folders to dialogs of their own. The order matters, because the first
// kind that fits ends the method.
void CMaterialPalette::ItemSettings() {
  // With several items selected nothing opens, since each of the editors handles one item.
  if (m_view->CountSelected() != 1) return;
  CBrowseItem *item = m_view->GetFirstSelected();
  CBaseApp *app = GetApp();
  HWND owner = app ? app->GetMainWindow() : m_hWnd;
  if (item->IsTone() || item->IsMaterial()) {
    item->ShowInProperty(0);
    return;
  }
  if (item->IsToneFolder()) {
    CToneFolder *folder = item->GetToneFolder();
    CWToneFolderDlg dialog(item->GetPath(), CWToneFolderDlg::MODE_RENAME);
    dialog.m_iconIndex = folder ? folder->GetIconIndex() : 0;
    // The icon and the name are remembered before the dialog so that only what changed is written
    // afterwards.
    const int32_t icon = dialog.m_iconIndex;
    const UCString name = item->GetDisplayName();
    if (dialog.DoModal(owner) != IDOK) return;
    // The icon is written before the rename below, while the folder is still under its old path.
    if (folder && dialog.m_iconIndex != icon) {
      folder->SetIconIndex(dialog.m_iconIndex);
      folder->Write();
    }
    // The rename is done on a copy. The view lists its items again in ReloadAfterChange, so the
    // event gets an object that does not belong to the view.
    CBrowseItem changed(*item);
    if (std::strcmp(dialog.m_name.GetStr(), name.GetStr()) != 0) changed.Rename(dialog.m_name.GetStr());
    ReloadAfterChange(&changed);
    return;
  }
  if (!item->IsIconFolder()) return;
  CWMaterialFolderDlg dialog(CWMaterialFolderDlg::MODE_SETTINGS);
  const UCString name = item->GetDisplayName();
  dialog.m_name = name;
  item->GetFolderIconPath(dialog.m_picturePath);
  item->GetPath().GetFolderPath(dialog.m_parentFolder);
  if (dialog.DoModal(owner) != IDOK) return;
  // Only a longer name can break the limit. The new length is the old path plus the growth: a path
  // of 200 with a name going from 5 to 12 characters gives 207. The check stands before the
  // picture is written, so a refusal leaves the folder as it was.
  if (dialog.m_name.GetLength() > name.GetLength() &&
      PathLength(item->GetPath()) + dialog.m_name.GetLength() - name.GetLength() > CMaterialView::kMaxTargetPath) {
    Alert(MATERIALVIEW_ALERT_PATH_TOO_LONG);
    return;
  }
  // The picture stays the folder's when the dialog gives none; the default picture otherwise.
  if (UCVOffscreen *picture = dialog.GetPicture()) qvOffscreenToJPEG(dialog.m_picturePath, 0, picture, 100);
  else WriteFolderIcon(item->GetPath(), nullptr);
  CBrowseItem changed(*item);
  if (std::strcmp(dialog.m_name.GetStr(), name.GetStr()) != 0) changed.Rename(dialog.m_name.GetStr());
  changed.Reset();
  ReloadAfterChange(&changed);
}

// Asks first, with a text that fits the place, then lets the view delete. The virtual roots and
// the factory stores are refused here again, whatever the command's state was.
void CMaterialPalette::DeleteSelection() {
  CBrowseItem *c = m_view->GetShownFolder();
  if (!c) return;
  const int kind = c->GetVirtualKind();
  const int store = StoreOf(c);
  if (kind == VIRTUAL_TONE_ROOT || kind == VIRTUAL_MATERIAL_ROOT) return;
  if (IsRealFolder(c) && (store == STOREKIND_FACTORY_TONE || store == STOREKIND_FACTORY_MATERIAL)) return;
  const int selected = m_view->CountSelected();
  if (!selected) return;
  // One pair of texts for each sort of place, starting with the pair for real folders. A single
  // item is named in the text, several are counted: three selected favourites give 0xD2800013 with
  // "3", one gives 0xD2800012 with its name.
  uint32_t one = 0xD2800016u, several = 0xD2800017u;
  if (kind == VIRTUAL_TONE_FAVORITES || kind == VIRTUAL_MATERIAL_FAVORITES) one = 0xD2800012u, several = 0xD2800013u;
  else if (kind == VIRTUAL_TONE_HISTORY || kind == VIRTUAL_MATERIAL_HISTORY) one = 0xD2800014u, several = 0xD2800015u;
  else if (kind == VIRTUAL_TONE_FOUND || kind == VIRTUAL_MATERIAL_FOUND) one = 0xD2800032u, several = 0xD2800033u;
  UCString argument;
  if (selected == 1) argument = m_view->GetFirstSelected()->GetDisplayName();
  else argument.Format("%d", selected);
  if (Alert(selected == 1 ? one : several, argument.GetStr()) != IDYES) return;
  UCWaitCursor wait;
  // The preview is halted so that it does not work on a file while that file is deleted. Both
  // calls have the same condition, so a hidden preview is neither stopped nor started.
  if (m_showPreview && m_preview) m_preview->StopPreview();
  m_view->DeleteSelected();
  if (m_showPreview && m_preview) m_preview->StartPreview();
}

// Expects a shown folder, which the command's state guarantees. The length of the parent's path is
// checked before the dialog, so nobody types a name for a folder that would be refused.
void CMaterialPalette::NewFolder() {
  CBrowseItem *c = m_view->GetShownFolder();
  if (PathLength(c->GetPath()) > CMaterialView::kMaxTargetPath) {
    Alert(MATERIALVIEW_ALERT_PATH_TOO_LONG);
    return;
  }
  CBaseApp *app = GetApp();
  CWToneFolderDlg dialog(c->GetPath(), CWToneFolderDlg::MODE_NEW);
  if (dialog.DoModal(app ? app->GetMainWindow() : m_hWnd) != IDOK) return;
  CToneFolder folder;
  if (!folder.Create(dialog.m_resultPath, dialog.m_iconIndex)) return;
  CBrowseItem made(dialog.m_resultPath);
  // Here the event goes out before the tree and the view are read again, the reverse of
  // ReloadAfterChange, so a handler must not expect the new folder in them yet.
  Fire(kEventChanged, &made, this);
  m_tree.RefreshChildren(m_tree.UCWTreeViewCtrl::GetSelectedItem(), m_showV3Folder);
  m_view->Refresh();
}

// Adds the chosen files to the list without emptying it first, and returns 0 when cancelled or
// when there is no user environment. The folder is remembered only after OK, so cancelling keeps
// the earlier one.
int CMaterialPalette::ChooseToneFiles(std::vector<UCFilePath> &files) {
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment) return 0;
  CInitialFolder initial(CInitialFolder::GENERAL, *environment);
  initial.Load();
  UCString start;
  initial.GetPath().GetFullPath(start);
  UCWFileDialog dialog;
  dialog.InitFromResource(1, 1007, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, start.GetStr(), 1, app->GetMainWindow());
  if (dialog.DoModal() != IDOK) return 0;
  UCFilePath folder;
  dialog.GetFolderPath(folder);
  initial.SetPath(folder);
  initial.Save();
  for (int i = 0; i < dialog.GetPathCount(); ++i) {
    UCFilePath path;
    dialog.GetFilePath(path, i);
    files.push_back(path);
  }
  return !files.empty();
}

void CMaterialPalette::ImportToneFiles() {
  // Checked before the files are asked for, so a folder whose path is too long is refused before
  // the person has chosen anything.
  if (PathLength(m_view->GetShownFolder()->GetPath()) > CMaterialView::kMaxTargetPath) {
    Alert(MATERIALVIEW_ALERT_PATH_TOO_LONG);
    return;
  }
  std::vector<UCFilePath> files;
  if (!ChooseToneFiles(files)) return;
  m_view->ImportTones(files);
}

int CMaterialPalette::ChooseExportFolder(UCFilePath &folder) {
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment) return 0;
  CInitialFolder initial(CInitialFolder::GENERAL, *environment);
  initial.Load();
  char path[MAX_PATH] = {};
  UCString start;
  initial.GetPath().GetFullPath(start);
  // The buffer starts zeroed and one byte is held back, so the text stays terminated even when a
  // long start folder is cut. The same buffer carries the chosen path back from the dialog.
  std::strncpy(path, start.GetStr(), sizeof path - 1);
  UCString title;
  title.LoadStringA(4729);
  if (ucwBrowseForFolder(app->GetMainWindow(), path, 0, title.GetStr(), 1, nullptr) != 1) return 0;
  folder = UCFilePath(path);
  return 1;
}

void CMaterialPalette::ExportSelection() {
  UCFilePath destination;
  if (!ChooseExportFolder(destination)) return;
  CBrowseItem target(destination);
  // The root test comes first so that a whole drive is accepted as a target even if it counts as a
  // system item; other system folders are refused.
  if (!destination.IsRoot() && target.IsSystemItem()) {
    Alert(0x80800175u);
    return;
  }
  // The folder is remembered only once it has passed the check, so a refused one does not become
  // the next starting place.
  if (CBaseApp *app = GetApp(); app && app->GetUserEnvironment()) {
    CInitialFolder initial(CInitialFolder::GENERAL, *app->GetUserEnvironment());
    initial.Load();
    initial.SetPath(destination);
    initial.Save();
  }
  UCWaitCursor wait;
  // The shell wants the sources as one text, each path closed by a null and the list by one more:
  // "C:\a", null, "C:\b", null, null. A std::string can hold those nulls, where building it as a C
  // string would stop at the first.
  std::string from;
  for (int i = 0; i < m_view->GetItemCount(); ++i) {
    if (!m_view->IsSelected(i)) continue;
    UCString full;
    m_view->GetItem(i)->GetPath().GetFullPath(full);
    from.append(full.GetStr());
    from.push_back('\0');
  }
  from.push_back('\0');
  UCString to;
  destination.GetFullPath(to);
  std::string toList(to.GetStr());
  toList.push_back('\0');
  SHFILEOPSTRUCTA op{};
  op.hwnd = m_hWnd;
  op.wFunc = FO_COPY;
  op.pFrom = from.c_str();
  op.pTo = toList.c_str();
  // The copy asks nothing and shows no progress. A name already present at the target gets a new
  // name for the copy, so files there are not overwritten.
  op.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_RENAMEONCOLLISION | FOF_SILENT;
  SHFileOperationA(&op);
}

void CMaterialPalette::Search() {
  CMaterialView &v = *m_view;
  CBrowseItem *c = v.GetShownFolder();
  // The array holds paths made with new and they are freed through DeleteAll, so a return added
  // after the array is filled has to call freeRoots first.
  UCTPtrArray<UCFilePath *> roots;
  for (int i = 0; i < v.GetItemCount(); ++i)
    if (v.IsSelected(i) && IsOpenableFolder(v.GetItem(i))) roots.Add(new UCFilePath(v.GetItem(i)->GetPath()));
  const int kind = c ? c->GetVirtualKind() : VIRTUAL_NONE;
  // Selected folders narrow the search. Without any, a root place stands for both its stores,
  // factory and user, and a real folder for itself; another virtual place gives no roots and the
  // search ends.
  if (!roots.GetSize()) {
    const MaterialFolders f = GetMaterialFolders();
    if (kind == VIRTUAL_TONE_ROOT || kind == VIRTUAL_MATERIAL_ROOT) {
      const UCFilePath &factory = kind == VIRTUAL_TONE_ROOT ? f.factoryTone : f.factoryMaterial;
      const UCFilePath &user = kind == VIRTUAL_TONE_ROOT ? f.userTone : f.userMaterial;
      if (!factory.IsEmpty()) roots.Add(new UCFilePath(factory));
      if (!user.IsEmpty()) {
        // The user's store may not have been made yet, so it is created before it is searched.
        if (!user.IsFolder()) EnsureMaterialFolder(user);
        roots.Add(new UCFilePath(user));
      }
    } else if (IsRealFolder(c)) {
      roots.Add(new UCFilePath(c->GetPath()));
    }
  }
  auto freeRoots = [&] { roots.DeleteAll(); };
  if (!roots.GetSize()) return;
  // The shown place decides between tones and materials, and with that the dialog, the stored list
  // and the place for the results. The selected folders play no part in it.
  const bool tones = kind == VIRTUAL_TONE_ROOT || StoreOf(c) == STOREKIND_FACTORY_TONE || StoreOf(c) == STOREKIND_USER_TONE;
  CBaseApp *app = GetApp();
  HWND owner = app ? app->GetMainWindow() : m_hWnd;
  int answer = IDCANCEL;
  // The dialog is given the same search object that gets its folders below and is run by the
  // progress dialog.
  if (tones) answer = static_cast<int>(CWFindToneDlg(m_search.get()).DoModal(owner));
  else answer = static_cast<int>(CWFindMaterialDlg(m_search.get()).DoModal(owner));
  if (answer != IDOK) {
    freeRoots();
    return;
  }
  const int32_t category = tones ? ITEMLINK_TONE_FIND : ITEMLINK_MATERIAL_FIND;
  {
    // The earlier results are cleared only after OK, so cancelling the dialog keeps them.
    CItemLink found(category, 1);
    found.Clear();
    found.Save();
  }
  CBrowseItem place;
  place.SetVirtual(tones ? VIRTUAL_TONE_FOUND : VIRTUAL_MATERIAL_FOUND);
  // The results place is selected before the listing begins, so the found items land in the view
  // of that place and not in the folder shown before. As the stored list was cleared first, it
  // opens without the old results.
  m_tree.SelectItem(place);
  m_search->SetFolders(tones ? CSearchMaterialThread::MODE_TONES : CSearchMaterialThread::MODE_MATERIALS, roots);
  freeRoots();
  // Opens a listing that EndListing has to close. Every exception below is caught for that reason:
  // one that escaped would leave the view in the middle of its listing.
  v.BeginListing(category);
  try {
    // Each found item goes straight into the view through this callback, so the list grows while
    // the progress dialog is up. The lambda holds a reference to the view, which outlives the
    // dialog.
    CWFindDlg progress(m_search.get(), [&v](CBrowseItem *item) { v.AddItem(item); });
    progress.DoModal(owner);
  } catch (UCException &e) {
    // An exception without an error code ends the search silently, and what was found so far stays
    // listed.
    if (e.GetErrorCode()) e.doAlert(owner);
  } catch (std::bad_alloc &) {
    Alert(0xFFFFFFFFu, "", 8);
  } catch (...) {
    // The error is read first in the handler, before another call can change it; zero means there
    // is nothing to report.
    if (const DWORD error = GetLastError()) Alert(0xFFFFFFFFu, "", static_cast<int>(error));
  }
  v.EndListing();
}
