/*
 * Keeps one story usable while page windows, a thumbnail worker and the export work on it. A
 * change of the entries is first checked and refused with an alert if need be; then the loader is
 * paused, the document changed and the views updated before the loader goes on. Saving hands page
 * documents to the story as one unit, then brings recent paths and thumbnails into line. The two
 * free functions at the end turn a page number into a page document, from an open window or from
 * disk. The record of open pages links these parts, so it is used under the lock.
 */
#include "app/windows/storydochandler.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storyrecords.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvstorydocument.h"

namespace {

HWND alertOwner() {
  CBaseApp *app = GetApp();
  UCWindow *frame = app ? app->GetMainFrame() : nullptr;
  return frame ? frame->operator HWND() : nullptr;
}

}  // namespace

CStoryDocHandler::CStoryDocHandler() { m_lock.Initialize(); }

UCString CStoryDocHandler::GetDisplayName() const {
  UCString name;
  if (!m_story) return name;
  // A new story goes by its new-document name even when it has a file name; if that name is empty,
  // the next line falls back to the file name.
  if (!m_story->GetDocumentFileName(name) || name.GetLength() == 0 || isNewStory) m_story->GetNewDocumentName(name);
  if (name.GetLength() == 0) m_story->GetDocumentFileName(name);
  UCFilePath bare(name.GetStr());
  // Only the story extension is cut: "Trip.qst" shows as "Trip", while a new story named "Part
  // 1.5" keeps its ending.
  if (bare.IsExtensionFile("qst")) {
    bare.ChangeExtension("");
    bare.GetFileName(name);
  }
  return name;
}

CStoryDocHandler::~CStoryDocHandler() {
  // The loader was given references to the story, the lock and the view list, so it must go while
  // all three still exist.
  delete m_loader;
  delete m_story;
}

void CStoryDocHandler::SetDocument(QVStoryDocument *story) {
  // Handing in the document already held must do nothing, or the code below would delete it and
  // keep the dead pointer.
  if (story == m_story) return;
  delete m_loader;
  m_loader = nullptr;
  delete m_story;
  m_story = story;
  if (m_story) m_loader = new CStoryThumbnailLoader(*m_story, m_lock, m_storyViews);
}

void CStoryDocHandler::AddStoryView(HWND view) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  // A view is listed once however often it is added, so a single removal is enough.
  if (std::find(m_storyViews.begin(), m_storyViews.end(), view) == m_storyViews.end()) m_storyViews.push_back(view);
}

void CStoryDocHandler::RemoveStoryView(HWND view) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  m_storyViews.erase(std::remove(m_storyViews.begin(), m_storyViews.end(), view), m_storyViews.end());
}

void CStoryDocHandler::StopThumbnailLoader() {
  if (m_loader) m_loader->Stop();
}

void CStoryDocHandler::RestartThumbnailLoader() {
  if (m_loader) m_loader->Start();
}

void CStoryDocHandler::OnPageSaved(QVStoryLayer *entry) {
  // The pause comes before the guard, so Stop is called without the lock held: waiting for a
  // worker that itself waits for the lock would never end. On the way out the guard goes first,
  // then the loader restarts.
  LoaderPause pause(*this);
  UCCriticalSectionAutoLeave guard(&m_lock);
  if (entry) entry->ClearThumbnail();
}

int CStoryDocHandler::SaveWithOpenPages() {
  std::vector<QVPageDocument *> pages;
  for (const OpenPage &open : GetOpenPages()) {
    QVPageDocument *page = open.page ? open.page->GetPageDocument() : nullptr;
    // Two windows can show the same document, which must be saved just once.
    if (page && page->IsModified() && std::find(pages.begin(), pages.end(), page) == pages.end())
      pages.push_back(page);
  }
  return pages.empty() ? 1 : SaveWithPages(std::move(pages));
}

int CStoryDocHandler::SaveWithPages(std::vector<QVPageDocument *> pages) {
  if (!m_story) return 0;
  LoaderPause pause(*this);
  int saved = 0;
  std::exception_ptr failure;
  // Saving moves a page to another path, so the old paths are taken first. Each page gets a slot,
  // even an empty one, to keep before[i] paired with pages[i].
  std::vector<UCFilePath> before;
  for (QVPageDocument *page : pages) {
    before.emplace_back();
    if (page) page->GetDocumentFilePath(before.back());
  }
  // The exception is held back so that a throw and a plain failure answer both mark the pages
  // modified before the caller hears of it.
  try {
    saved = m_story->SaveWithPages(pages);
  } catch (...) {
    failure = std::current_exception();
  }
  if (saved != 1) {
    // A page saved before the failure lies in a folder the story file does not list yet: it is
    // saved again with the story.
    for (QVPageDocument *page : pages) page->PushModify();
    if (failure) std::rethrow_exception(failure);
    return 0;
  }
  // A saved page lies in a new folder now: the recent files follow it.
  CBaseApp *app = GetApp();
  if (CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr) {
    for (size_t i = 0; i < pages.size(); ++i) {
      UCFilePath now;
      // A page without an earlier path has no recent entry to rename.
      if (pages[i] && pages[i]->GetDocumentFilePath(now) && !before[i].IsEmpty())
        environment->RenameRecentPath(before[i], now);
    }
  }
  UCCriticalSectionAutoLeave guard(&m_lock);
  for (const OpenPage &open : m_openPages)
    if (std::find(pages.begin(), pages.end(), open.page->GetPageDocument()) != pages.end())
      open.entry->ClearThumbnail();
  return 1;
}

// ---- entries --------------------------------------------------------------------------------------

int CStoryDocHandler::CanChangeEntries() {
  if (!m_story) return 0;
  // The read-only test comes first and returns, so a story that is read-only and in imposition
  // view shows one alert, not two.
  if (m_story->IsReadOnly()) {
    const UCString name = GetDisplayName();
    UCAlert a;
    a.SetAlertID(QVALERT_STORY_READ_ONLY, 0, name);
    a.doAlert(alertOwner());
    return 0;
  }
  if (m_story->GetPageView() == 1) {
    UCAlert a;
    a.SetAlertID(QVALERT_STORY_IMPOSITION, 0);
    a.doAlert(alertOwner());
    return 0;
  }
  return 1;
}

// Answers 1 when the pages do not fit. From 98 pages, one more gives 99 and passes; a spread gives
// 100 and is refused. The alert holds the limit as text, which must change along with the
// constant. It needs a story, so callers run CanChangeEntries first.
int CStoryDocHandler::ShowPageLimit(int pages) {
  if (m_story->GetPageCount() + pages <= QV_STORY_MAX_PAGES) return 0;
  UCAlert a;
  a.SetAlertID(QVALERT_STORY_PAGE_LIMIT, 0, CBaseApp::GetAppName(), "99");
  a.doAlert(alertOwner());
  return 1;
}

int CStoryDocHandler::InsertNewPage(int index) {
  if (!CanChangeEntries()) return 3;
  // In front of a spread a pair keeps it on its side.
  int pages = 1;
  // For entries single, spread, single, index 1 has the spread at or behind it and gets two pages;
  // index 2 has none and gets one.
  for (int i = std::max(index, 0); i < m_story->GetLayerCount(0); ++i)
    if (m_story->GetLayer(i)->IsDoubleStructure()) pages = 2;
  if (ShowPageLimit(pages)) return 3;
  LoaderPause pause(*this);
  m_story->InsertPage(pages, index, 1);
  UpdateAllViews(nullptr, 0, nullptr);
  return 1;
}

int CStoryDocHandler::ImportPageFile(const UCFilePath &path) {
  if (!m_story) return 3;
  QVPageInfo info;
  try {
    // Only a page file has a page's head; anything else is refused before the story changes.
    QVPageDocument::ReadPageInfo(info, path);
  } catch (UCException &e) {
    e.doAlert(alertOwner());
    return 3;
  }
  // The file has been checked by now, so a file that is no page brings its own alert even when the
  // story is read-only.
  if (!CanChangeEntries()) return 3;
  const int pages = info.GetStructure() == 0 ? 2 : 1;
  if (ShowPageLimit(pages)) return 3;

  UCFilePath folder;
  m_story->GetFolderPath(folder);
  LoaderPause pause(*this);
  auto *entry = new QVStoryLayer(folder, 1);
  try {
    UCFilePath pageFolder, target, layers, sourceLayers;
    entry->GetPageFolderPath(pageFolder);
    UCString name;
    path.GetFileName(name);
    target = pageFolder;
    target.CatSubPath(name.GetStr());
    UCFilePath::CopyFileA(target, path, 0);
    path.GetFolderPath(sourceLayers);
    const UCString layerFolder = QVPageDocument::GetLayerFolderName(path);
    sourceLayers.CatSubPath(layerFolder.GetStr());
    // The layer folder is optional: a page file without one is copied alone.
    if (sourceLayers.IsFolder()) {
      layers = pageFolder;
      layers.CatSubPath(layerFolder.GetStr());
      UCFilePath::CopyFolder(layers, sourceLayers, 0);
    }
    entry->SetStructure(info.GetStructure());
    entry->SetPageInfo(info);
  } catch (...) {
    // The entry is not in the story's array yet, so it must be freed here. The rethrow unwinds
    // through the pause, which restarts the loader.
    entry->DeletePage(0);
    delete entry;
    throw;
  }
  // With the first of three entries selected the page lands at index 1. If the selected entry is
  // the last, Add puts the page in the same place an insert would.
  const int first = m_story->GetFirstSelectedIndex();
  if (first >= 0 && first + 1 < m_story->GetLayerCount(0)) {
    m_story->GetLayerArray().InsertAt(first + 1, entry);
  } else {
    m_story->GetLayerArray().Add(entry);
  }
  // The page count is kept apart from the array and is raised by pages, not entries: three singles
  // and an imported spread make 5.
  m_story->SetPageCount(m_story->GetPageCount() + pages);
  m_story->PushModify();
  m_story->OnSaveDocument(nullptr);
  UpdateAllViews(nullptr, 0, nullptr);
  return 1;
}

int CStoryDocHandler::HasUniformPages() {
  if (!m_story) return 0;
  const QVPageInfo *base = m_story->GetPageInfo();
  const double resolution = base->GetBaseResolution();
  for (int i = 0; i < m_story->GetLayerCount(0); ++i) {
    QVStoryLayer *e = m_story->GetLayer(i);
    // Entries without a page are passed over, so a story with no pages at all counts as uniform.
    if (e->IsBlank() || !e->IsExistencePage()) continue;
    QVPageInfo single(*e->GetPageInfo());
    // A spread is compared by the size of one of its pages; the copy leaves the entry's own record
    // untouched.
    single.SetStructure(1, 1);
    if (single.GetBaseResolution() != resolution) return 0;
    if (!QVPageInfo::IsEqualLength(single.GetWidth(), base->GetWidth(), resolution, 0.1) ||
        !QVPageInfo::IsEqualLength(single.GetHeight(), base->GetHeight(), resolution, 0.1))
      return 0;
  }
  return 1;
}

// ---- open pages -----------------------------------------------------------------------------------

void CStoryDocHandler::AddOpenPage(QVStoryLayer *entry, CPageDocHandler *page) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  m_openPages.push_back(OpenPage{entry, page});
}

// Removes one record and stops, so a page handler added twice is still found until its second
// removal.
void CStoryDocHandler::RemoveOpenPage(CPageDocHandler *page) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  for (auto it = m_openPages.begin(); it != m_openPages.end(); ++it)
    if (it->page == page) {
      m_openPages.erase(it);
      return;
    }
}

// Hands out a copy, so the caller can walk it without holding the lock.
std::vector<CStoryDocHandler::OpenPage> CStoryDocHandler::GetOpenPages() {
  UCCriticalSectionAutoLeave guard(&m_lock);
  return m_openPages;
}

CPageDocHandler *CStoryDocHandler::FindOpenPage(const QVStoryLayer *entry) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  for (const OpenPage &p : m_openPages)
    if (p.entry == entry) return p.page;
  return nullptr;
}

QVStoryLayer *CStoryDocHandler::FindOpenEntry(const CPageDocHandler *page) {
  UCCriticalSectionAutoLeave guard(&m_lock);
  for (const OpenPage &p : m_openPages)
    if (p.page == page) return p.entry;
  return nullptr;
}

int CStoryDocHandler::IsAnyPageOpen() {
  UCCriticalSectionAutoLeave guard(&m_lock);
  return m_openPages.empty() ? 0 : 1;
}

// ---- page documents of a story --------------------------------------------------------------------

namespace {

QVPageDocument *storyPage(CStoryDocHandler *handler, QVPageView *view, int page, int &read,
                          const UCTArray<uint32_t> *kinds, int withStoryInfo) {
  read = 0;
  if (!handler) return view ? view->GetPageDocument() : nullptr;
  QVStoryDocument *story = handler->GetStoryDocument();
  // Page numbers count a spread as two: with single, spread, single, pages 2 and 3 both lead to
  // the second entry.
  QVStoryLayer *entry = story ? story->GetLayerFromPage(page - 1) : nullptr;
  if (!entry || entry->IsBlank()) return nullptr;
  UCFilePath file;
  {
    // The open-page lookup and the reading of the path form one step under the lock. FindOpenPage
    // enters the same lock again on this thread, so it must allow re-entry.
    UCCriticalSectionAutoLeave guard(&handler->GetLock());
    if (CPageDocHandler *open = handler->FindOpenPage(entry)) return open->GetPageDocument();
    entry->GetPageFilePath(file);
  }
  if (file.IsEmpty() || !file.IsExistence()) return nullptr;
  std::unique_ptr<QVPageDocument> doc(new QVPageDocument);
  doc->ShowProgress(0);
  // The filter has to be set before the document is opened, since opening is what reads the
  // layers.
  if (kinds) doc->SetReadLayerType(*kinds);
  if (!doc->OnOpenDocument(file)) return nullptr;
  if (withStoryInfo) doc->SetStoryInfo(story, 1, 1, 1, 1, 0);
  // Set only once the file has been read, so every earlier return leaves 0 and the caller deletes
  // nothing.
  read = 1;
  return doc.release();
}

}  // namespace

QVPageDocument *GetOutputPageDocument(CStoryDocHandler *story, QVPageView *view, int page, int, int &opened) {
  return storyPage(story, view, page, opened, nullptr, 1);
}

QVPageDocument *GetStoryPageDocument(CStoryDocHandler *story, QVPageView *view, int page, int, int &loaded,
                                     const UCTArray<uint32_t> *kinds) {
  return storyPage(story, view, page, loaded, kinds, 0);
}
