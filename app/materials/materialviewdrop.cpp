// What other windows drop onto the material view (material items, layers, story pages), the file
// imports, and the making of page and layer materials.
#include <algorithm>
#include <new>

#include "app/controls/resourceid.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/materialpalette.h"
#include "app/materials/materialview.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storyview.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvlayerarray.h"

namespace {

// The highest register result kept as a failure. MaterialFailureAlert's table needs an entry for
// each number up to it, so the two must grow together.
constexpr int kRegisterOther = 4;
// The string resource that names the sub-folder CreateMaterials uses in mode 1.
constexpr int kTextPageMaterialFolder = 4793;

// Shows the wait cursor for the life of the object and puts the former one back on every way out,
// exceptions included. Copying is forbidden because each copy would restore the cursor once more.
class WaitCursor {
 public:
  WaitCursor() : m_old(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(m_old); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;

 private:
  HCURSOR m_old;
};

HCURSOR DropCursor() {
  // Loaded once, on first use. A failed load is remembered as well, and the arrow is then used
  // each time.
  static HCURSOR cursor = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  return cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
}

uint16_t MaterialKindOf(CBrowseItem &item) {
  // Zero stands for anything that is not a material or has no material information, so callers can
  // compare kinds without a null check.
  MATERIALFOLDERINFO *info = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
  return info ? info->materialKind : 0;
}

void AppendToUserList(CBrowseItem &item) { CSharedItemLink()->Append(&item, 1); }

int PathLength(const UCFilePath &path) {
  UCString full;
  path.GetFullPath(full);
  return full.GetLength();
}

UCFilePath TemporaryFolder() {
  // The user environment's folder comes first; the Windows temporary folder serves when there is
  // no application, no environment or no folder set in it.
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr)
    if (!env->GetTempFolder().IsEmpty()) return env->GetTempFolder();
  char buffer[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, buffer);
  return UCFilePath(buffer);
}

// A UCException while deleting is swallowed. RegisterInto calls this inside a catch block, where a
// new exception would take the place of the one about to be rethrown.
void RemoveScratch(const UCFilePath &folder) {
  try {
    if (folder.IsExistence()) folder.Delete(0);
  } catch (const UCException &) {
  }
}

}  // namespace

// Turns a set of failures into one alert. Bit n of met stands for register result n, and the
// lowest one set wins: 12 has bits 2 and 3, so the refusal is reported and the missing frames are
// not. Zero means there is nothing to report.
uint32_t MaterialFailureAlert(unsigned met) {
  static const uint32_t alerts[] = {0, MATERIALVIEW_ALERT_REGISTER_FAILED, MATERIALVIEW_ALERT_REGISTER_REFUSED,
                                    MATERIALVIEW_ALERT_NO_FRAMES, MATERIALVIEW_ALERT_REGISTER_OTHER};
  for (int kind = 1; kind <= kRegisterOther; ++kind)
    if (met & (1u << kind)) return alerts[kind];
  return 0;
}

// ---------------------------------------------------------------- drop feedback and drops

int CMaterialView::DragOver(int kind, int phase, UCPoint, void *, void *source) {
  // Kind 1 brings items of another material view, kind 2 the active page and kind 3 a story view.
  // A return of 0 leaves the drag unhandled, while 1 means the cursor has been set here, even if
  // it is the no-entry one.
  if (kind < 1 || kind > 3) return 0;
  if (!m_shown || (kind == 1 && source == this)) return 0;
  const int virtualKind = m_shown->GetVirtualKind();
  // Items from a view go only to certain list-backed folders, whereas pages and stories need a
  // real user material folder in which new materials can be made.
  const bool acceptable = kind == 1 ? (virtualKind == 3 || virtualKind == 4 || virtualKind == 14 ||
                                       virtualKind == 15 || virtualKind == 17 || virtualKind == 18)
                                    : m_shown->GetStoreKind() == STOREKIND_USER_MATERIAL;
  int highlight = m_dropHighlight;
  if (phase == kLeave) {
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    highlight = 0;
  } else {
    SetCursor(acceptable ? DropCursor() : LoadCursorA(nullptr, IDC_NO));
    highlight = acceptable ? 1 : 0;
  }
  // A drag reports over and over while the mouse moves, so the view is painted again only when the
  // highlight really changes.
  if (highlight != m_dropHighlight) {
    m_dropHighlight = highlight;
    Render();
    Present(nullptr);
  }
  return 1;
}

int CMaterialView::Drop(int kind, UCPoint, void *, void *source) {
  if (!m_shown) return 0;
  // The red frame is taken away before any check, so it also goes when the drop is refused below.
  if (m_dropHighlight) {
    m_dropHighlight = 0;
    Render();
    Present(nullptr);
  }
  if (kind == 1) {
    if (source == this) return 0;
    auto *from = static_cast<CMaterialView *>(source);
    if (!from) return 1;
    WaitCursor wait;
    return DropOnLinkFolder(*from);
  }
  if (kind == 2 || kind == 3) {
    if (m_shown->GetStoreKind() != STOREKIND_USER_MATERIAL) return 0;
    // Tested before anything is created: the new materials go below this path, so their own paths
    // become longer than it is.
    if (m_shown->GetPath().IsEmpty() || PathLength(m_shown->GetPath()) > kMaxTargetPath) {
      ShowAlert(MATERIALVIEW_ALERT_PATH_TOO_LONG, nullptr);
      return 0;
    }
    // A story drop takes its document from the source, but a page drop ignores the source and uses
    // the active page window. With wholePage at 0, the page gives its selected layers and not the
    // page itself.
    if (kind == 3) {
      auto *story = static_cast<CStoryView *>(source);
      if (story && story->GetStoryDocument()) CreateMaterials(story->GetStoryDocument(), nullptr, nullptr, "", "", 0, 0, nullptr);
    } else if (CPageWindow *window = GetActivePageWindow()) {
      if (QVPageDocument *page = window->GetPageDocument()) CreateMaterials(nullptr, page, nullptr, "", "", 0, 0, nullptr);
    }
    return 1;
  }
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  return 0;
}

// Items of another view dropped on a list-backed folder: favourites take tones or materials, the link
// folders of outside services take the one suitable material.
int CMaterialView::DropOnLinkFolder(CMaterialView &from) {
  const int virtualKind = m_shown->GetVirtualKind();
  // The pointers still belong to the other view; they are only looked at or passed to a list here.
  std::vector<CBrowseItem *> chosen;
  for (int i = 0; i < from.GetItemCount(); ++i)
    if (from.IsSelected(i)) chosen.push_back(from.GetItem(i));
  if (virtualKind == VIRTUAL_TONE_FAVORITES || virtualKind == VIRTUAL_MATERIAL_FAVORITES) {
    // The other view does the adding, as it holds the items and their selection, while the
    // category comes from the folder shown in this one. The 1 limits it to items that suit the
    // category.
    from.AddSelectedToFavourites(ShownLinkCategory(), 1);
    return 1;
  }
  const int category = ShownLinkCategory();
  // This folder takes as many items as fit, so each one accepted is saved and announced by itself.
  // The kinds further down hold a single item.
  if (virtualKind == 15) {
    CItemLink list(category, 1);
    for (CBrowseItem *item : chosen) {
      const int store = item->GetStoreKind();
      if ((store == STOREKIND_USER_TONE || store == STOREKIND_USER_MATERIAL) && list.Append(item, 1)) {
        list.Save();
        ContentChanged();
        Fire(kEventFolders, nullptr);
      }
    }
    return 1;
  }
  if (virtualKind != 14 && virtualKind != 17 && virtualKind != 18) return 1;
  CBrowseItem *suitable = nullptr;
  bool unsuited = false;
  // The first item that fits ends the search, in the order of the other view. Only materials that
  // do not fit set unsuited: for kind 17 a dropped image material leads to an alert, while a tone
  // alone is passed over silently.
  for (CBrowseItem *item : chosen) {
    const uint16_t materialKind = MaterialKindOf(*item);
    bool fits = false;
    if (virtualKind == 14) {
      const int store = item->GetStoreKind();
      // Any user tone will do for kind 14, but a material must be one of the five story, page or
      // layer kinds.
      fits = store == STOREKIND_USER_TONE ||
             (store == STOREKIND_USER_MATERIAL && item->IsMaterial() &&
              (materialKind == MATERIAL_KIND_STORY || materialKind == MATERIAL_KIND_PAGE_FILE ||
               materialKind == MATERIAL_KIND_LAYER || materialKind == MATERIAL_KIND_LAYER_SET ||
               materialKind == MATERIAL_KIND_PAGE));
    } else {
      fits = item->IsMaterial() &&
             materialKind == (virtualKind == 17 ? MATERIAL_KIND_WEB_DATA : MATERIAL_KIND_COPIER_DATA);
    }
    if (fits) {
      suitable = item;
      break;
    }
    if (item->IsMaterial()) unsuited = true;
  }
  if (suitable && virtualKind == 17) {
    // Web data from a later edition than the service reads is refused.
    unsigned char version = 0;
    MATERIALFOLDERINFO *info = suitable->GetMaterialInfo();
    // A version that cannot be read counts as unsuited too. The test comes before the list is
    // cleared, so a refused drop leaves the former entry in place.
    if (!info || !ReadDataFileVersion(info->mainFilePath, version) || version >= 200) {
      ShowAlert(MATERIALVIEW_ALERT_UNSUITED, nullptr);
      return 1;
    }
  }
  if (!suitable) {
    if (unsuited) ShowAlert(MATERIALVIEW_ALERT_UNSUITED, nullptr);
    return 1;
  }
  // The chosen item replaces whatever the list held before; it is not added to it.
  CItemLink list(category, 1);
  list.Clear();
  list.Append(suitable, 1);
  list.Save();
  ContentChanged();
  Fire(kEventFolders, nullptr);
  return 1;
}

// Adds this view's selected items to a favourites list and returns how many were accepted.
// DropOnLinkFolder calls it on the view the items come from, not on the one they are dropped on.
int CMaterialView::AddSelectedToFavourites(int category, int onlyMatching) {
  const bool tones = category == ITEMLINK_TONE_FAVORITE;
  StopThumbnails();
  CItemLink favourites(category, 1);
  int added = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    CBrowseItem *item = m_items[static_cast<size_t>(i)];
    // m_selected runs parallel to m_items, one byte for each item. Virtual items are left out
    // whatever onlyMatching says.
    if (!m_selected[static_cast<size_t>(i)] || item->IsVirtual()) continue;
    if (onlyMatching && !(tones ? item->IsTone() : item->IsMaterial())) continue;
    if (favourites.Append(item, 1)) {
      // Saved before the event is sent, because a view that receives kEventChanged looks the item
      // up in its list through ListHolds.
      favourites.Save();
      Fire(kEventChanged, item);
      ++added;
    }
  }
  StartThumbnails();
  if (added) {
    UCString count;
    count.Format("%d", added);
    ShowAlert(MATERIALVIEW_ALERT_FAVORITES_ADDED, count.GetStr());
  }
  return added;
}

// ---------------------------------------------------------------- imports

// New items listed selected at the end, the others unselected, scrolled into view.
void CMaterialView::AddMadeItems(const std::vector<CBrowseItem *> &made) {
  // Takes over the items: they enter the view's own list, so the caller must not delete them
  // afterwards. The old selection is cleared first, which leaves just the new items selected.
  std::fill(m_selected.begin(), m_selected.end(), uint8_t{0});
  for (CBrowseItem *item : made) {
    AppendItem(item, 1);
    Fire(kEventChanged, item);
  }
  // The scroll range has to cover the new rows before scrolling to the end, or the view would stop
  // short of them.
  UpdateScrollBars();
  Scroll(1, 0, kScrollEnd, 0);
  Render();
  Present(nullptr);
  ContentChanged();
}

void CMaterialView::ImportTones(const std::vector<UCFilePath> &files) {
  if (!m_shown || m_shown->GetPath().IsEmpty() || !m_shown->IsToneFolder()) return;
  const UCFilePath target = m_shown->GetPath();
  // Thumbnail work is stopped while the item list changes. Each way out from here, the rethrow
  // included, has to start it again.
  StopThumbnails();
  std::vector<CBrowseItem *> made;
  int failed = 0;
  try {
    for (const UCFilePath &file : files) {
      CBrowseItem source(file);
      UCFilePath copied;
      // A file that is no tone or cannot be copied only sets the flag, and the remaining files
      // still get their turn. A single alert at the end stands for all of them.
      if (source.IsTone() && source.CopyInto(target, nullptr, &copied)) made.push_back(new CBrowseItem(copied));
      else failed = 1;
    }
  } catch (...) {
    // The items are not yet in the view at this point, so they must be freed here. AddMadeItems is
    // called outside the try block, which keeps this clean-up from freeing items the view already
    // owns.
    for (CBrowseItem *item : made) delete item;
    StartThumbnails();
    throw;
  }
  if (!made.empty()) AddMadeItems(made);
  StartThumbnails();
  if (failed) ShowAlert(MATERIALVIEW_ALERT_IMPORT_TONE, nullptr);
}

void CMaterialView::ImportFiles(const std::vector<UCFilePath> &files, std::vector<CBrowseItem *> *madeOut,
                                const UCFilePath *given) {
  UCFilePath target;
  // A given folder takes precedence over the shown one, and if it does not exist or is no folder
  // the import ends without an alert.
  if (given) {
    if (!given->IsExistence() || !given->IsFolder()) return;
    target = *given;
  } else if (m_shown) {
    target = m_shown->GetPath();
  }
  if (target.IsEmpty()) return;
  StopThumbnails();
  std::vector<CBrowseItem *> made;
  int failedCopy = 0, refused = 0;
  try {
    for (const UCFilePath &file : files) {
      CBrowseItem source(file);
      // Tones are copied as they are; any other file is registered, which gives it a material
      // folder of its own and an entry in the user's list.
      if (source.IsTone()) {
        UCFilePath copied;
        if (source.CopyInto(target, nullptr, &copied)) made.push_back(new CBrowseItem(copied));
        else failedCopy = 1;
        continue;
      }
      // Descriptors and tone folder marks are parts of folders, never materials of their own.
      if (file.IsExtensionFile("fif") || file.IsExtensionFile("mfd")) continue;
      MATERIALFOLDERINFO info;
      const int result = info.Register(target, file, nullptr);
      if (result == MATERIAL_REGISTERED) {
        UCFilePath folder;
        info.GetFolderPath(folder);
        auto *item = new CBrowseItem(folder);
        AppendToUserList(*item);
        made.push_back(item);
      } else if (result == MATERIAL_REGISTER_FAILED) {
        failedCopy = 1;
      } else if (result == MATERIAL_REGISTER_REFUSED) {
        refused = 1;
      }
    }
  } catch (...) {
    // Frees only the item objects. Files already copied or registered stay on disk.
    for (CBrowseItem *item : made) delete item;
    StartThumbnails();
    throw;
  }
  if (madeOut)
    for (CBrowseItem *item : made) madeOut->push_back(item);
  if (!made.empty()) {
    if (m_shown && target == m_shown->GetPath()) {
      AddMadeItems(made);
    } else {
      for (CBrowseItem *item : made) {
        Fire(kEventChanged, item);
        delete item;
      }
    }
  }
  StartThumbnails();
  // One alert at most: a failed copy or registration comes before a refusal.
  if (failedCopy) ShowAlert(MATERIALVIEW_ALERT_REGISTER_FAILED, nullptr);
  else if (refused) ShowAlert(MATERIALVIEW_ALERT_REGISTER_REFUSED, nullptr);
}

// ---------------------------------------------------------------- making materials

uint32_t CMaterialView::RegisterInto(const UCFilePath &folder, QVStoryDocument *story, QVPageDocument *page,
                                QVLayerPtrArray *layers, const char *name, const char *description, int wholePage,
                                int mode, std::vector<CBrowseItem *> &made) {
  // Registers everything it can and gathers the failures as bits, so one bad page or layer does
  // not stop the others. The source is chosen in a fixed order: given layers, then a story, then a
  // page, whole or by its selected layers.
  unsigned failures = 0;
  // Codes outside 1 to 4 are dropped, so a shift never goes beyond the bits MaterialFailureAlert
  // reads.
  auto note = [&](int kind) {
    if (kind >= 1 && kind <= kRegisterOther) failures |= 1u << kind;
  };
  // Shared ending of all the branches. A null or empty name or description keeps what the
  // registration set, and the folder information is written again only if one of them was given.
  // New items go into made, which the caller has to list or free.
  auto made1 = [&](MATERIALFOLDERINFO &info, int result) {
    if (result != MATERIAL_REGISTERED) {
      note(result);
      return;
    }
    const bool renamed = name && *name, described = description && *description;
    if (renamed) info.name = name;
    if (described) info.keywords = description;
    if (renamed || described) info.Write();
    UCFilePath materialFolder;
    info.GetFolderPath(materialFolder);
    auto *item = new CBrowseItem(materialFolder);
    AppendToUserList(*item);
    Fire(kEventChanged, item);
    made.push_back(item);
  };
  if (layers) {
    MATERIALFOLDERINFO info;
    made1(info, info.RegisterLayers(folder, *layers));
  } else if (story && !page) {
    QVStoryLayerPtrArray &entries = story->GetLayerArray();
    for (int i = 0; i < entries.GetSize(); ++i) {
      QVStoryLayer *entry = entries[i];
      // Takes part only if the entry is selected, is not blank and has an existing page; the rest
      // are skipped without counting as failures.
      if (!entry || !entry->IsSelected() || entry->IsBlank() || !entry->IsExistencePage()) continue;
      UCFilePath pageFile;
      entry->GetPageFilePath(pageFile);
      const UCString pageName = MakePageMaterialName(story, i, 0);
      MATERIALFOLDERINFO info;
      // In mode 1 the page is opened and made into a page material; otherwise its file is
      // registered as it is. A page that does not open is noted and the loop moves on.
      if (mode == 1) {
        QVPageDocument opened;
        if (!opened.OnOpenDocument(pageFile)) {
          note(MATERIAL_REGISTER_FAILED);
          continue;
        }
        made1(info, info.RegisterPageMaterial(folder, &opened, pageName));
      } else {
        made1(info, info.Register(folder, pageFile, pageName));
      }
    }
  } else if (page && wholePage) {
    // The page as it stands, saved as a copy into a scratch folder of its own that goes afterwards.
    UCFilePath scratch = TemporaryFolder(), pageFile;
    if (!scratch.GetSequencialFilePath(TemporaryFolder(), 4, nullptr, "page")) {
      note(MATERIAL_REGISTER_FAILED);
      return MaterialFailureAlert(failures);
    }
    try {
      scratch.CreateFolder();
      pageFile.GetSequencialFilePath(scratch, 4, "qpg", "page");
      const uint16_t saveMode = page->GetSaveMode();
      page->SetSaveMode(UCDOC_SAVE_COPY);
      const int saved = page->OnSaveDocument(&pageFile);
      page->SetSaveMode(saveMode);
      if (!saved) {
        note(MATERIAL_REGISTER_FAILED);
      } else {
        CBaseApp *app = GetApp();
        // 75 dpi is used when there is no application or no preferences. The thumbnail is made
        // before the registration because the scratch copy is deleted right after it.
        const double dpi = app && app->GetPreferences() ? app->GetPreferences()->GetThumbnailDPI() : 75.0;
        page->CreateThumbnailFile(dpi, &pageFile);
        MATERIALFOLDERINFO info;
        if (mode == 1) {
          QVPageDocument opened;
          if (opened.OnOpenDocument(pageFile)) made1(info, info.RegisterPageMaterial(folder, &opened, nullptr));
          else note(MATERIAL_REGISTER_FAILED);
        } else {
          made1(info, info.Register(folder, pageFile, nullptr));
        }
      }
    } catch (...) {
      // The scratch folder goes on this path as well as on the normal one below, so a failed
      // registration leaves no copy behind.
      RemoveScratch(scratch);
      throw;
    }
    RemoveScratch(scratch);
  } else if (page && !wholePage) {
    // Each selected layer outside a selected folder, with the layers of its folder below it.
    QVLayerArray &array = *page->GetLayerArray();
    for (int i = array.GetCount() - 1; i >= 0; --i) {
      QVLayer *layer = array.GetLayer(i);
      if (!layer || !layer->IsSelected()) continue;
      QVLayerPtrArray upper;
      // A layer inside a selected folder is left out because the folder's own group already brings
      // it along. With a folder and two layers in it all selected, one material comes out instead
      // of three.
      array.GetUpperIndentLayer(layer, upper);
      bool inSelectedFolder = false;
      for (int j = 0; j < upper.GetSize(); ++j) inSelectedFolder = inSelectedFolder || upper[j]->IsSelected();
      if (inSelectedFolder) continue;
      QVLayerPtrArray group;
      array.GetLowerIndentLayer(layer, 1, group);
      MATERIALFOLDERINFO info;
      made1(info, info.RegisterLayers(folder, group));
    }
  }
  return MaterialFailureAlert(failures);
}

// Settles the target folder, has RegisterInto make the materials, then lists them if that folder
// is the shown one. Mode 1 uses a fixed sub-folder of the user materials and ignores given;
// otherwise given comes before the shown folder.
void CMaterialView::CreateMaterials(QVStoryDocument *story, QVPageDocument *page, QVLayerPtrArray *layers,
                                    const char *name, const char *description, int wholePage, int mode,
                                    const UCFilePath *given) {
  WaitCursor wait;
  UCFilePath folder;
  uint32_t alert = 0;
  if (mode == 1) {
    folder = GetMaterialFolders().userMaterial;
    UCString sub;
    sub.LoadStringA(kTextPageMaterialFolder);
    folder.CatSubPath(sub);
    if (!folder.IsExistence()) {
      try {
        folder.CreateFolder();
      } catch (const UCException &) {
      }
      if (folder.IsExistence()) {
        Fire(kEventFolders, nullptr);
        Refresh();
      }
    }
    if (!folder.IsExistence()) return;
    // The palette is asked to show the folder before anything is made; whether this view then
    // shows it is settled further down by comparing the paths.
    SelectTreeFolder(folder);
  } else if (given) {
    folder = *given;
    if (!folder.IsExistence()) {
      try {
        folder.CreateFolder();
      } catch (const UCException &) {
      }
    }
    // With the alert already set nothing is registered, but the run goes on to the end so that the
    // alert is shown.
    if (!folder.IsExistence()) alert = MATERIALVIEW_ALERT_REGISTER_FAILED;
  } else if (m_shown) {
    folder = m_shown->GetPath();
  }
  if (folder.IsEmpty() && !alert) return;
  StopThumbnails();
  // Declared outside the try block on purpose: items made before an exception are still listed or
  // freed below.
  std::vector<CBrowseItem *> made;
  try {
    if (!alert) alert = RegisterInto(folder, story, page, layers, name, description, wholePage, mode, made);
  } catch (const UCException &e) {
    ShowAlert(e.GetAlertID(), e.GetAlert().GetArgument(0), e.GetErrorCode());
  } catch (const std::bad_alloc &) {
    ShowAlert(UC_ALERT_SYSTEM_ERROR, nullptr, 8);
  } catch (...) {
    if (const DWORD code = GetLastError()) ShowAlert(UC_ALERT_SYSTEM_ERROR, nullptr, static_cast<int>(code));
  }
  if (!made.empty()) {
    // Items made for another folder are freed here; other views have learned of them from the
    // event RegisterInto sent for each.
    const bool here = m_shown && folder == m_shown->GetPath();
    if (here) {
      m_dropHighlight = 0;
      std::fill(m_selected.begin(), m_selected.end(), uint8_t{0});
      for (CBrowseItem *item : made) AppendItem(item, 1);
      UpdateScrollBars();
      Scroll(1, 0, kScrollEnd, 0);
      Render();
      if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      ContentChanged();
    } else {
      for (CBrowseItem *item : made) delete item;
    }
  }
  if (alert) ShowAlert(alert, nullptr);
  StartThumbnails();
}

void CMaterialView::SelectTreeFolder(const UCFilePath &folder) {
  CBaseApp *app = GetApp();
  // Nothing happens when the palette is not there or is of another class, since the cast then
  // gives null.
  if (auto *palette = app ? dynamic_cast<CMaterialPalette *>(app->FindPalette(PALETTE_MATERIAL)) : nullptr)
    palette->ShowFolder(folder);
}

// ---------------------------------------------------------------- application events

// Whether the item belongs in the shown folder: in its list for the list-backed ones (only text
// materials, or only page materials, for the two views of the user's list), else in its folder.
bool CMaterialView::BelongsToShown(CBrowseItem &item) {
  if (!m_shown) return false;
  const int virtualKind = m_shown->GetVirtualKind();
  // The two views of the user's list filter by kind first, and an item that passes must still be
  // found in the list itself.
  if (virtualKind == kVirtualUserTexts || virtualKind == kVirtualUserPages) {
    MATERIALFOLDERINFO *info = item.IsMaterial() ? item.GetMaterialInfo() : nullptr;
    if (!info) return false;
    if (virtualKind == kVirtualUserTexts ? !info->IsTextMaterial() : info->materialKind != MATERIAL_KIND_PAGE) return false;
  }
  // A category of zero means the shown folder is not backed by a list, and the item's parent
  // folder is compared instead. Only direct children belong: an item one folder deeper does not.
  if (const int category = ShownLinkCategory()) return ListHolds(category, item);
  if (m_shown->GetPath().IsEmpty()) return false;
  UCFilePath folder;
  item.GetPath().GetFolderPath(folder);
  return folder == m_shown->GetPath();
}

// Compares with IsSame, so another object for the same item counts as held. Empty entries are
// skipped.
bool CMaterialView::ListHolds(int category, const CBrowseItem &item) {
  const CSharedItemLink list(category);
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetAt(i) && list->GetAt(i)->IsSame(item)) return true;
  return false;
}

void CMaterialView::OnEvent(int type, intptr_t, void *pointer) {
  // Only the changed and removed events use the pointer as an item; the other two known events
  // ignore it.
  auto *item = static_cast<CBrowseItem *>(pointer);
  switch (type) {
    case kEventChanged: {
      if (!item || !item->Exists()) return;
      const bool qualifies = BelongsToShown(*item);
      StopThumbnails();
      int listed = -1;
      for (int i = 0; i < GetItemCount() && listed < 0; ++i)
        if (m_items[static_cast<size_t>(i)]->IsSame(*item)) listed = i;
      // An item already listed is only refreshed, even if it no longer qualifies; taking it out is
      // left to the removal events.
      if (listed >= 0) {
        m_items[static_cast<size_t>(listed)]->Invalidate();
        RedrawItem(listed);
      } else if (qualifies) {
        // The view adds a copy of its own, because the item belongs to the sender, which may free
        // it straight after the event, as ImportFiles does.
        AppendItem(new CBrowseItem(*item), 0);
        UpdateScrollBars();
        RedrawItem(GetItemCount() - 1);
        ContentChanged();
      }
      StartThumbnails();
      return;
    }
    case kEventRemoved: {
      if (!item) return;
      const int virtualKind = m_shown ? m_shown->GetVirtualKind() : 0;
      const bool listBacked = (virtualKind >= VIRTUAL_TONE_FAVORITES && virtualKind <= VIRTUAL_MATERIAL_FOUND) ||
                              virtualKind == 14 || virtualKind == 15 || virtualKind == 17 || virtualKind == 18;
      // Whether the item stays depends on the folder: a list-backed one keeps it while its list
      // holds it, a real one while it exists on disk. Taking a material off the favourites thus
      // removes its row there but not in its own folder.
      if (listBacked ? ListHolds(ShownLinkCategory(), *item) : item->Exists() != 0) return;
      int found = -1;
      for (int i = 0; i < GetItemCount() && found < 0; ++i)
        if (m_items[static_cast<size_t>(i)]->IsSame(*item)) found = i;
      StopThumbnails();
      if (found >= 0) RemoveItemAt(found);
      UpdateScrollBars();
      Render();
      Present(nullptr);
      ContentChanged();
      StartThumbnails();
      return;
    }
    case kEventDeleted: {
      bool removed = false;
      // Runs backwards so that a removal does not shift items still to be looked at. With 2 and 3
      // gone, it removes 3, then 2; going forwards, the old 3 would slip into place 2 and be
      // missed.
      for (int i = GetItemCount() - 1; i >= 0; --i) {
        CBrowseItem &listed = *m_items[static_cast<size_t>(i)];
        if (listed.IsVirtual() || listed.Exists()) continue;
        // Thumbnails are stopped only at the first removal, so an event that concerns nothing in
        // this view does not disturb them.
        if (!removed) StopThumbnails();
        RemoveItemAt(i);
        removed = true;
      }
      if (removed) {
        UpdateScrollBars();
        Render();
        Present(nullptr);
        ContentChanged();
        StartThumbnails();
      }
      return;
    }
    case kEventFolders: Refresh(); return;
    default: return;
  }
}
