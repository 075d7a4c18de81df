#include "core/documents/qvstorydocument.h"

#include <algorithm>
#include <cmath>

#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagecombine.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvsavejournal.h"
#include "core/documents/qvstoryinfo.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtext.h"
#include "platform/win/winmsg.h"
#include "platform/win/winuser.h"

namespace {

constexpr uint32_t kCoreTextStoryName = 3000;

int32_t LocaleCode() {
  const QVMain *main = QVMain::GetMain();
  return main ? main->m_localeCode : 0;
}

int PagesOf(const QVStoryLayer *e) { return e->IsDoubleStructure() ? 2 : 1; }

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

// ---- new-story record -------------------------------------------------------------------------------

void QVStoryDocument::CREATESTRUCT::Init() {
  parentFolder.Empty();
  folderName = "";
  qvLoadCoreText(folderName, kCoreTextStoryName);
  title = author = subTitle = "";
  storyNumber = 0;
  pageEnding = GetDefaultPageEnding();
  pageStart = GetDefaultPageStart();
  pageStructure = 1;
  pageCount = 1;
  spare = 1;
  pageInfo = QVPageInfo();
  templateFolder.Empty();
  thumbnailResolution = 37.5;
  titlePos = authorPos = 0;
  numberPos = 2;
  viewNombre = 1;
  nombrePos = 1;
  nombreFontSize = QVMain::GetDefaultNombreFontSize();
  GetDefaultNombreFont(nombreFont);
  nombreLeft = nombreRight = "";
  startNumber = resetNombre = resetInfo = 1;
  reset = 0;
}

// ---- construction -----------------------------------------------------------------------------------

QVStoryDocument::QVStoryDocument()
    : QVDocument(QVMain::GetMain() ? QVMain::GetMain()->m_productCode : 0, QVSTORY_FILE_TYPE, QVSTORY_VERSION),
      m_pageEnding(GetDefaultPageEnding()),
      m_pageStart(GetDefaultPageStart()),
      m_nombreFontSize(QVMain::GetDefaultNombreFontSize()) {
  GetDefaultNombreFont(m_nombreFont);
}

QVStoryDocument::~QVStoryDocument() { Destroy(); }

int32_t QVStoryDocument::GetDefaultPageEnding() { return LocaleCode() == 3 ? 0 : 1; }
int32_t QVStoryDocument::GetDefaultPageStart() { return LocaleCode() == 3 ? 1 : 0; }

// The face new texts take: the product's own, else the default text face when installed, else the table's.
void QVStoryDocument::GetDefaultNombreFont(UCString &out) { out = QVText::GetDefaultFontName(); }

int32_t QVStoryDocument::GetPageStart() const {
  if (m_pageView == 1) return m_pageEnding != 0 ? 0 : 1;
  return m_pageStart;
}

void QVStoryDocument::SetPageView(int32_t view) {
  m_pageView = view;
  for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i]->Select(0);
}

int32_t QVStoryDocument::GetPageCount() const {
  return m_pageView == 1 ? m_pageCount + GetBlankPageCount() : m_pageCount;
}

void QVStoryDocument::SetPageInfo(const QVPageInfo &info) {
  m_pageInfo = info;
  m_pageInfo.ModifyPageMode(QVPAGEMODE_RIGHT_PAGE | QVPAGEMODE_LEFT_PAGE, QVPAGEMODE_LEFT_PAGE);
}

// ---- entries ----------------------------------------------------------------------------------------

QVStoryLayer *QVStoryDocument::GetLayer(int index) const { return m_entries.GetAt(index); }

int QVStoryDocument::GetLayerCount(int visibleOnly) const {
  if (!visibleOnly || m_pageView == 1) return m_entries.GetSize();
  return m_entries.GetSize() - GetBlankPageCount();
}

int QVStoryDocument::GetBlankPageCount() const {
  int n = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) n += m_entries[i]->IsBlank() ? 1 : 0;
  return n;
}

int QVStoryDocument::IsIncludeStructure() const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i]->IsDoubleStructure()) return 1;
  return 0;
}

void QVStoryDocument::AddStoryLayer(QVStoryLayer *entry) {
  m_entries.Add(entry);
  ++m_pageCount;
}

void QVStoryDocument::DeleteLayer(int index) {
  QVStoryLayer *e = GetLayer(index);
  if (!e) return;
  if (!e->IsBlank()) m_pageCount -= PagesOf(e);
  delete e;
  m_entries.RemoveAt(index);
}

void QVStoryDocument::Destroy() {
  for (int i = 0; i < m_entries.GetSize(); ++i) delete m_entries[i];
  m_entries.SetSize(0);
}

void QVStoryDocument::GetFolderPath(UCFilePath &out) const {
  UCFilePath path;
  GetDocumentFilePath(path);
  path.GetFolderPath(out);
}

void QVStoryDocument::SetFolderPath(const UCFilePath &folder) {
  UCFilePath path;
  GetDocumentFilePath(path);
  UCString name;
  path.GetFileName(name);
  UCFilePath moved(folder);
  moved.CatSubPath(name.GetStr());
  SetDocumentFilePath(moved);
  PointEntriesAt(folder);
}

void QVStoryDocument::PointEntriesAt(const UCFilePath &folder) {
  for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i]->SetStoryFolderPath(folder);
}

// ---- page numbers -----------------------------------------------------------------------------------

int QVStoryDocument::PageToIndex(int page) const {
  int first = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    const QVStoryLayer *e = m_entries[i];
    if (m_pageView != 1 && e->IsBlank()) continue;
    const int pages = PagesOf(e);
    if (page >= first && page < first + pages) return i;
    first += pages;
  }
  return -1;
}

int QVStoryDocument::IndexToPage(int index, int skipBlank) const {
  int page = 0;
  for (int i = 0; i < index && i < m_entries.GetSize(); ++i) {
    const QVStoryLayer *e = m_entries[i];
    if (e->IsBlank() && skipBlank == 1) continue;
    page += PagesOf(e);
  }
  return page;
}

QVStoryLayer *QVStoryDocument::GetLayerFromPage(int page) const { return GetLayer(PageToIndex(page)); }

int QVStoryDocument::GetPageNumberFromLayer(int &page, const QVStoryLayer *entry, int skipBlank) const {
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    if (m_entries[i] == entry) {
      page = IndexToPage(i, skipBlank);
      return 1;
    }
  }
  return 0;
}

int QVStoryDocument::GetPageNumberFromDocument(int &page, const QVPageDocument *pageDocument, int skipBlank) const {
  if (!pageDocument) return 0;
  UCFilePath path;
  pageDocument->GetDocumentFilePath(path);
  const QVStoryLayer *e = GetLayerFromPageFile(path);
  return e ? GetPageNumberFromLayer(page, e, skipBlank) : 0;
}

QVStoryLayer *QVStoryDocument::GetLayerFromPageFile(const UCFilePath &path) const {
  if (path.IsEmpty()) return nullptr;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    QVStoryLayer *e = m_entries[i];
    if (e->IsBlank()) continue;
    UCFilePath file;
    e->GetPageFilePath(file);
    if (!file.IsEmpty() && file.IsExistence() && file == path) return e;
  }
  return nullptr;
}

// ---- book layout ------------------------------------------------------------------------------------

int QVStoryDocument::IsLeftPage(int page) const {
  const int32_t s = GetPageStart(), e = m_pageEnding;
  const bool odd = (page % 2) != 0;
  if (e == 0) return (s == 0 && !odd) || (s != 0 && odd);
  return (s == 1 && odd) || (s != 1 && !odd);
}

int QVStoryDocument::GetBookLayout(int n, int flag) const {
  const int32_t s = GetPageStart(), e = m_pageEnding;
  const bool odd = (n % 2) != 0;
  bool right = false;
  if ((e == 0 || e == 1) && (s == 0 || s == 1)) right = s == 1 ? odd : !odd;
  if (flag == 0) return right ? QVPAGEMODE_RIGHT_PAGE : QVPAGEMODE_LEFT_PAGE;
  return right ? 1 : 0;
}

int QVStoryDocument::CanCombine(int n) const {
  const bool left = GetBookLayout(n, 0) == QVPAGEMODE_LEFT_PAGE;
  int partner;
  if (left) {
    partner = m_pageEnding == 1 ? n - 1 : n + 1;
  } else {
    partner = m_pageEnding == 1 ? n + 1 : n - 1;
  }
  if (partner < 1 || partner > GetPageCount()) return 0;
  return GetBookLayout(n, 0) != GetBookLayout(partner, 0) ? 1 : 0;
}

int QVStoryDocument::GetFormeMinPageCount() const {
  int n = m_pageCount;
  const int32_t s = m_pageStart, e = m_pageEnding;
  if ((e == 0 && s == 0) || (e == 1 && s == 1)) ++n;
  n += n % 2;
  return std::max(n, 4);
}

void QVStoryDocument::AlignPageLeftRight() {
  int n = 1;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    QVStoryLayer *e = m_entries[i];
    const int pages = e->IsBlank() ? 1 : PagesOf(e);
    if (!e->IsBlank()) {
      const uint32_t side = e->IsDoubleStructure() ? QVPAGEMODE_LEFT_PAGE : static_cast<uint32_t>(GetBookLayout(n, 0));
      if ((e->GetPageInfo()->GetPageMode() & side) == 0) {
        QVPageInfo info(*e->GetPageInfo());
        info.ModifyPageMode(QVPAGEMODE_LEFT_PAGE | QVPAGEMODE_RIGHT_PAGE, side);
        e->ChangePageInfo(info);
      }
    }
    n += pages;
  }
}

void QVStoryDocument::GetInsertTextPos(QVPageDocument *page, QVPageView *view, int n, QVLayer *layer,
                                       const UCRect &previous) {
  if (!page) return;
  const UCRect area(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel());
  page->GetInsertTextPos(view, area, GetBookLayout(n, 0), layer, previous);
}

// ---- selection --------------------------------------------------------------------------------------

int QVStoryDocument::GetSelectedLayerCount() const {
  int n = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    const QVStoryLayer *e = m_entries[i];
    if ((m_pageView == 1 || !e->IsBlank()) && e->IsSelected()) ++n;
  }
  return n;
}

int QVStoryDocument::GetFirstSelectedIndex() const {
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    const QVStoryLayer *e = m_entries[i];
    if ((m_pageView == 1 || !e->IsBlank()) && e->IsSelected()) return i;
  }
  return -1;
}

QVStoryLayer *QVStoryDocument::GetSelectedLayer(int i) const {
  for (int k = 0; k < m_entries.GetSize(); ++k) {
    QVStoryLayer *e = m_entries[k];
    if ((m_pageView == 1 || !e->IsBlank()) && e->IsSelected() && i-- == 0) return e;
  }
  return nullptr;
}

QVStoryLayer *QVStoryDocument::GetCurrentLayer() const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i]->IsCurrent()) return m_entries[i];
  return nullptr;
}

void QVStoryDocument::SelectPage(int page, int select, int keepOthers) {
  QVStoryLayer *target = GetLayerFromPage(page);
  if (!target) return;
  target->Select(select);
  if (keepOthers) return;
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i] != target) m_entries[i]->Select(0);
  if (select) target->SetCurrent();
}

void QVStoryDocument::ClickPage(int page) {
  const int clicked = PageToIndex(page);
  QVStoryLayer *target = GetLayer(clicked);
  if (!target) return;
  auto visible = [&](int i) { return m_pageView == 1 || !m_entries[i]->IsBlank(); };
  if (KeyDown(VK_SHIFT) && GetSelectedLayerCount() > 0) {
    int anchor = -1;
    for (int i = 0; i < clicked; ++i)
      if (visible(i) && m_entries[i]->IsSelected()) {
        anchor = i;
        break;
      }
    if (anchor < 0) {
      for (int i = m_entries.GetSize() - 1; i >= clicked; --i)
        if (visible(i) && m_entries[i]->IsSelected()) {
          anchor = i;
          break;
        }
    }
    SelectPage(page, 1, 0);
    const int from = std::min(anchor, clicked), to = std::max(anchor, clicked);
    for (int i = from; i <= to; ++i)
      if (visible(i) && i != clicked) m_entries[i]->Select(1);
    return;
  }
  if (KeyDown(VK_CONTROL)) {
    target->Select(!target->IsSelected());
    return;
  }
  SelectPage(page, 1, 0);
}

// ---- page operations --------------------------------------------------------------------------------

QVStoryLayer *QVStoryDocument::NewEntry(int32_t structure, const QVPageInfo &info) {
  UCFilePath folder;
  GetFolderPath(folder);
  auto *e = new QVStoryLayer(folder, 1);
  e->SetStructure(structure);
  e->SetPageInfo(info);
  return e;
}

void QVStoryDocument::InsertEntries(std::vector<QVStoryLayer *> &made, int position) {
  const int before = m_entries.GetSize();
  for (size_t k = 0; k < made.size(); ++k) {
    if (position >= 0 && position < before) {
      m_entries.InsertAt(position + static_cast<int>(k), made[k]);
    } else {
      m_entries.Add(made[k]);
    }
  }
  made.clear();
}

void QVStoryDocument::SaveInPlace() { OnSaveDocument(nullptr); }

int QVStoryDocument::InsertPage(int count, int position, int32_t structure) {
  return InsertNewEntries(count, position, structure, m_pageInfo, nullptr);
}

int QVStoryDocument::InsertPageFromInfo(int count, int position, const QVPageInfo &info) {
  QVPageInfo single(info);
  single.SetStructure(1, 1);
  return InsertNewEntries(count, position, 1, single, nullptr);
}

int QVStoryDocument::InsertPageFromFile(int count, int position, const UCFilePath *templateFolder) {
  return InsertNewEntries(count, position, 1, m_pageInfo, templateFolder);
}

int QVStoryDocument::InsertNewEntries(int count, int position, int32_t structure, const QVPageInfo &info,
                                      const UCFilePath *templateFolder) {
  UCWaitCursor wait;
  std::vector<QVStoryLayer *> made;
  try {
    for (int i = 0; i < count; ++i) {
      made.push_back(NewEntry(structure, info));
      if (templateFolder && !templateFolder->IsEmpty()) made.back()->CopyPageTemplateFolder(*templateFolder);
    }
  } catch (...) {
    for (QVStoryLayer *e : made) delete e;
    throw;
  }
  InsertEntries(made, position);
  m_pageCount += structure == 0 ? 2 * count : count;
  AlignPageLeftRight();
  PushModify();
  SaveInPlace();
  return 1;
}

QVStoryLayer *QVStoryDocument::InsertSinglePage(int position, int createPage) {
  QVStoryLayer *e = NewEntry(1, m_pageInfo);
  if (position >= 0 && position < m_entries.GetSize()) {
    m_entries.InsertAt(position, e);
  } else {
    m_entries.Add(e);
  }
  ++m_pageCount;
  if (createPage == 1 && !e->IsExistencePage()) e->CreatePage();
  return e;
}

int QVStoryDocument::CreateAllPage(int withStoryInfo) {
  for (int i = 0; i < m_entries.GetSize(); ++i) {
    QVStoryLayer *e = m_entries[i];
    if (e->IsBlank()) continue;
    if (!e->IsExistencePage()) e->CreatePage();
    if (withStoryInfo != 1) continue;
    UCFilePath path;
    e->GetPageFilePath(path);
    QVPageDocument page;
    page.ShowProgress(0);
    page.OnOpenDocument(path);
    page.SetStoryInfo(this, 0, 0, 0, 0, 1);
    if (!page.IsReadOnly()) page.OnSaveDocument(nullptr);
  }
  return 1;
}

int QVStoryDocument::CombinePage(int index, double thumbnailResolution) {
  QVStoryLayer *asked = GetLayer(index);
  if (!asked || asked->IsBlank()) return 0;
  const int32_t s = GetPageStart(), e = m_pageEnding;
  int c = 0;
  for (int i = 0; i < index; ++i)
    if (!m_entries[i]->IsBlank()) c += PagesOf(m_entries[i]);
  const int p = GetPageCount();
  if (asked->IsDoubleStructure()) return 0;
  const bool last = index == m_entries.GetSize() - 1;
  int partner;
  if ((e != 0 && e != 1) || e != s) {
    if (index == 0 || (p % 2 == 0 && last)) return 0;
    partner = c % 2 != 0 ? c + 1 : c - 1;
  } else {
    if (p % 2 != 0 && last) return 0;
    partner = c % 2 == 0 ? c + 1 : c - 1;
  }
  if (partner < 0) return 0;
  const int leftPage = e != 0 ? std::max(c, partner) : std::min(c, partner);
  const int rightPage = e != 0 ? std::min(c, partner) : std::max(c, partner);
  const int leftIndex = PageToIndex(leftPage), rightIndex = PageToIndex(rightPage);
  QVStoryLayer *left = GetLayer(leftIndex), *right = GetLayer(rightIndex);
  if (!left || !right || left == right) return 0;
  if (left->IsDoubleStructure() || right->IsDoubleStructure() || left->IsBlank() || right->IsBlank()) return 0;

  const QVPageInfo *li = left->GetPageInfo(), *ri = right->GetPageInfo();
  if (li->GetBaseResolution() != ri->GetBaseResolution()) return 0;
  // Lengths compared in hundredths of a millimetre, so that 0.3 itself is within.
  auto apart = [](const UCLength &a, const UCLength &b) {
    return std::lround(std::fabs(a.GetAs(2) - b.GetAs(2)) * 100.0) > 30;
  };
  if (apart(li->GetWidth(), ri->GetWidth()) || apart(li->GetHeight(), ri->GetHeight())) return 0;

  UCWaitCursor wait;
  UCFilePath folder;
  GetFolderPath(folder);
  auto *spread = new QVStoryLayer(folder, 1);
  try {
    spread->SetStructure(0);
    if (left->IsExistencePage() || right->IsExistencePage()) {
      UCFilePath leftFile, rightFile;
      left->GetPageFilePath(leftFile);
      right->GetPageFilePath(rightFile);
      QVPageDocument page;
      page.ShowProgress(0);
      QVPageCombineWork work;
      work.CombinePage(page, *asked->GetPageInfo(), left->IsExistencePage() ? &leftFile : nullptr,
                       right->IsExistencePage() ? &rightFile : nullptr);
      UCFilePath target;
      spread->GetPageFilePath(target);
      page.SetDocumentFilePath(target);
      page.OnSaveDocument(nullptr);
      page.CreateThumbnailFile(thumbnailResolution, nullptr);
      spread->SetPageInfo(*page.GetPageInfo());
    } else {
      QVPageInfo info(*asked->GetPageInfo());
      info.SetStructure(0, 1);
      spread->SetPageInfo(info);
    }
  } catch (...) {
    spread->DeletePage(0);
    delete spread;
    throw;
  }
  left->DeletePage(0);
  right->DeletePage(0);
  const int at = std::min(leftIndex, rightIndex);
  delete left;
  delete right;
  m_entries.RemoveAt(std::max(leftIndex, rightIndex));
  m_entries.RemoveAt(at);
  m_entries.InsertAt(at, spread);
  PushModify();
  SaveInPlace();
  return 1;
}

int QVStoryDocument::ChangeViewMode(int32_t mode, int leastPages) {
  if (mode == m_pageView) return 0;
  if (mode == 1) {
    for (int i = 0; i < m_entries.GetSize(); ++i) m_entries[i]->SetAlignIndex(i);
    int least = leastPages - m_pageCount;
    const int32_t s = m_pageStart, e = m_pageEnding;
    if ((e == 0 && s == 0) || (e == 1 && s == 1)) {
      auto *blank = new QVStoryLayer;
      blank->SetPageInfo(m_pageInfo);
      m_entries.InsertAt(0, blank);
      --least;
    }
    for (; least > 0; --least) {
      auto *blank = new QVStoryLayer;
      blank->SetPageInfo(m_pageInfo);
      m_entries.Add(blank);
    }
  } else {
    for (int i = m_entries.GetSize() - 1; i >= 0; --i) {
      if (m_entries[i]->IsBlank()) {
        delete m_entries[i];
        m_entries.RemoveAt(i);
      } else {
        m_entries[i]->SetMemo("", 1);
      }
    }
    const int n = m_entries.GetSize();
    for (int i = 0; i < n; ++i) {
      int smallest = i;
      for (int k = i + 1; k < n; ++k)
        if (m_entries[k]->GetAlignIndex() <= m_entries[smallest]->GetAlignIndex()) smallest = k;
      if (smallest != i) std::swap(m_entries[i], m_entries[smallest]);
    }
    for (int i = 0; i < n; ++i) m_entries[i]->SetAlignIndex(0);
  }
  m_pageView = mode;
  AlignPageLeftRight();
  PushModify();
  SaveInPlace();
  return 1;
}
