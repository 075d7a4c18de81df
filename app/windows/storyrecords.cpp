/*
 * Holds the values behind the story dialogs, stores them under the settings root and checks them
 * before they are accepted. Load and Save split a record in two: the page part goes through the
 * page dialog's record, the rest into a key of the dialog's own. The setters test the new values
 * against the story or a minimum, show an alert and answer 0 on refusal, and store nothing until
 * every check has passed. The side on which spreads may start is worked out in one function from
 * entry order, ending and start.
 */
#include "app/windows/storyrecords.h"

#include <cstdio>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvstorypage.h"

namespace {

void alert(HWND owner, unsigned id, const char *a1 = "", const char *a2 = "") {
  UCAlert a;
  a.SetAlertID(id, 0, a1, a2);
  a.doAlert(owner);
}

// The page dialog's part of a record ("Data\\PageDlg"), through the page dialog's own record, so that its
// other values stay as they were; missing values keep the caller's.
void loadPageDlg(const UCFilePath &root, QVPageInfo &info, int32_t *structure, UCFilePath &path,
                 CPageDlgViewInfo &view) {
  CPageDlgData page;
  // The caller's values go in before loading, so whatever the stored record lacks comes back
  // unchanged. If loading fails, the caller's variables are not touched.
  page.info.pageInfo = info;
  if (structure) page.info.structure = *structure;
  page.info.templatePath = path;
  page.viewInfo = view;
  if (!page.LoadFrom(root)) return;
  info = page.info.pageInfo;
  // A caller without a structure of its own, such as the insert dialog, passes null and does not
  // receive the stored one.
  if (structure) *structure = page.info.structure;
  path = page.info.templatePath;
  view = page.viewInfo;
}

void savePageDlg(const UCFilePath &root, const QVPageInfo &info, const int32_t *structure, const UCFilePath &path,
                 const CPageDlgViewInfo &view) {
  CPageDlgData page;
  // Read before writing, so the save puts back the page dialog's other values. The answer is not
  // needed: with no record yet, the defaults are written.
  page.LoadFrom(root);
  page.info.pageInfo = info;
  if (structure) page.info.structure = *structure;
  page.info.templatePath = path;
  page.viewInfo = view;
  page.SaveTo(root);
}

}  // namespace

int qvStorySpreadsFit(const QVStoryDocument &story, int32_t ending, int32_t start, int skipSelected) {
  // Spreads start on an even page position for these pairs, on an odd one otherwise.
  const bool even = (ending == 1 && start != 0) || (ending == 0 && start == 1) || (ending != 0 && ending != 1);
  int position = 0;
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    const QVStoryLayer *e = story.GetLayer(i);
    // Blank entries, and selected ones on request, take up no position, as if they were not in the
    // story.
    if (e->IsBlank() || (skipSelected && e->IsSelected())) continue;
    if (e->IsDoubleStructure()) {
      // Positions count from 0. A spread behind one single sits at position 1: it fits ending 1
      // with start 0, which wants odd, but not ending 1 with start 1.
      if ((position % 2 == 0) != even) return 0;
      position += 2;
    } else {
      ++position;
    }
  }
  return 1;
}

// ---- new story ------------------------------------------------------------------------------------

CStoryDlgData::CStoryDlgData() = default;

void CStoryDlgData::Load(const UCFilePath &root) {
  // The page part comes first because both records carry the structure: the story dialog's own
  // value is read later and wins. It also stays loaded when the key below cannot be opened.
  loadPageDlg(root, create.pageInfo, &create.pageStructure, create.templateFolder, viewInfo);
  UCRegKey reg;
  if (!reg.Open(root, "Data\\StoryDlg", UCRegKey::kRead)) return;
  QVStoryDocument::CREATESTRUCT &c = create;
  reg.GetValue(c.title, "Title");
  reg.GetValue(c.author, "Author");
  reg.GetValue(c.pageEnding, "Ending");
  reg.GetValue(c.pageStart, "Start");
  reg.GetValue(c.pageStructure, "Structure");
  reg.GetValue(c.pageCount, "PageCount");
  reg.GetValue(c.titlePos, "TitlePos");
  reg.GetValue(c.authorPos, "AuthorPos");
  reg.GetValue(c.numberPos, "NumberPos");
  reg.GetValue(c.viewNombre, "ViewNombre");
  reg.GetValue(c.nombrePos, "NombrePos");
  reg.GetValue(c.nombreFontSize, "NombreFontSize");
  reg.GetValue(c.nombreFont, "NombreFont");
  reg.GetValue(c.nombreLeft, "NombreLeft");
  reg.GetValue(c.nombreRight, "NombreRight");
  reg.GetValue(c.startNumber, "StartNumber");
  reg.GetValue(c.resetNombre, "ResetNombre");
  reg.GetValue(c.resetInfo, "ResetInfo");
  reg.GetValue(c.reset, "Reset");
  reg.GetValue(dlgRect, "DlgRect");
  reg.GetValue(saveName, "SaveName");
}

// Value names and types must match those in Load, or a setting is written that is never read back.
void CStoryDlgData::Save(const UCFilePath &root) const {
  savePageDlg(root, create.pageInfo, &create.pageStructure, create.templateFolder, viewInfo);
  UCRegKey reg;
  if (!reg.Open(root, "Data\\StoryDlg", UCRegKey::kWrite)) return;
  const QVStoryDocument::CREATESTRUCT &c = create;
  reg.SetValue(c.title.GetStr(), "Title");
  reg.SetValue(c.author.GetStr(), "Author");
  reg.SetValue(c.pageEnding, "Ending");
  reg.SetValue(c.pageStart, "Start");
  reg.SetValue(c.pageStructure, "Structure");
  reg.SetValue(c.pageCount, "PageCount");
  reg.SetValue(c.titlePos, "TitlePos");
  reg.SetValue(c.authorPos, "AuthorPos");
  reg.SetValue(c.numberPos, "NumberPos");
  reg.SetValue(c.viewNombre, "ViewNombre");
  reg.SetValue(c.nombrePos, "NombrePos");
  reg.SetValue(c.nombreFontSize, "NombreFontSize");
  reg.SetValue(c.nombreFont.GetStr(), "NombreFont");
  reg.SetValue(c.nombreLeft.GetStr(), "NombreLeft");
  reg.SetValue(c.nombreRight.GetStr(), "NombreRight");
  reg.SetValue(c.startNumber, "StartNumber");
  reg.SetValue(c.resetNombre, "ResetNombre");
  reg.SetValue(c.resetInfo, "ResetInfo");
  reg.SetValue(c.reset, "Reset");
  reg.SetValue(dlgRect, "DlgRect");
  reg.SetValue(saveName.GetStr(), "SaveName");
}

void CStoryDlgData::Load() {
  // Without a settings folder the record keeps the values it has.
  if (const UCFilePath *root = GetAppSettingsFolder()) Load(*root);
}

void CStoryDlgData::Save() const {
  if (const UCFilePath *root = GetAppSettingsFolder()) Save(*root);
}

// ---- insert pages ---------------------------------------------------------------------------------

CInsertPageDlgData::CInsertPageDlgData(QVStoryDocument *story) : story(story) {}

void CInsertPageDlgData::Load(const UCFilePath &root) {
  loadPageDlg(root, pageInfo, nullptr, templatePath, viewInfo);
  UCRegKey reg;
  if (!reg.Open(root, "Data\\InsertPageDlg", UCRegKey::kRead)) return;
  reg.GetValue(pageCount, "PageCount");
  reg.GetValue(insertFront, "InsertFront");
  reg.GetValue(dlgRect, "DlgRect");
}

void CInsertPageDlgData::Save(const UCFilePath &root) const {
  // Null for the structure leaves the page dialog's stored structure as it was.
  savePageDlg(root, pageInfo, nullptr, templatePath, viewInfo);
  UCRegKey reg;
  if (!reg.Open(root, "Data\\InsertPageDlg", UCRegKey::kWrite)) return;
  reg.SetValue(pageCount, "PageCount");
  reg.SetValue(insertFront, "InsertFront");
  reg.SetValue(dlgRect, "DlgRect");
}

void CInsertPageDlgData::Load() {
  if (const UCFilePath *root = GetAppSettingsFolder()) Load(*root);
}

void CInsertPageDlgData::Save() const {
  if (const UCFilePath *root = GetAppSettingsFolder()) Save(*root);
}

// Checks the choice against the story and takes it over whole or not at all; a record without a
// story accepts any choice.
int CInsertPageDlgData::SetInsertPages(HWND owner, int32_t count, int32_t front, const QVPageInfo &info,
                                       const UCFilePath &path) {
  if (story) {
    if (count + story->GetPageCount() > QV_STORY_MAX_PAGES) {
      alert(owner, QVALERT_STORY_PAGE_LIMIT, CBaseApp::GetAppName(), "99");
      return 0;
    }
    // An odd number of single pages would move every later spread to the other side.
    if (count % 2 != 0) {
      const int first = story->GetFirstSelectedIndex();
      // The search starts where the new pages would go. With single, spread, single and the spread
      // selected, one page in front meets the spread and is refused; behind it the search starts
      // at index 2 and passes. Without a selection the whole story is searched.
      for (int i = first < 0 ? 0 : first + (front ? 0 : 1); i < story->GetLayerCount(0); ++i) {
        if (story->GetLayer(i)->GetStructure() == 0) {
          alert(owner, QVALERT_STORY_ODD_BEFORE_SPREAD);
          return 0;
        }
      }
    }
  }
  pageCount = count;
  insertFront = front;
  pageInfo = info;
  templatePath = path;
  return 1;
}

// ---- ending and start -----------------------------------------------------------------------------

CStoryEndingStartDlgData::CStoryEndingStartDlgData(QVStoryDocument *story)
    : story(story),
      pageEnding(story ? story->GetPageEnding() : QVStoryDocument::GetDefaultPageEnding()),
      pageStart(story ? story->GetPageStart() : QVStoryDocument::GetDefaultPageStart()) {}

int CStoryEndingStartDlgData::SetEndingStart(HWND owner, int32_t ending, int32_t start) {
  // Without a story there are no spreads to place, so any pair is taken.
  if (story && !qvStorySpreadsFit(*story, ending, start)) {
    alert(owner, QVALERT_STORY_SPREAD_SIDE);
    return 0;
  }
  pageEnding = ending;
  pageStart = start;
  return 1;
}

// ---- sheet page count -----------------------------------------------------------------------------

int CStoryPageCountDlgData::SetPageCount(HWND owner, int32_t n) {
  // With a minimum of 8, for example, 6 is too small and 9 is odd, while 8 and 10 pass.
  if (n < minimum || n % 2 != 0) {
    // Enough for any 32-bit number: the longest has 11 characters with its sign, plus the closing
    // zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(minimum));
    alert(owner, QVALERT_STORY_SHEET_COUNT, text);
    return 0;
  }
  count = n;
  return 1;
}
