// The records behind the story dialogs: what the new-story and insert-page dialogs remember between
// runs, and the checks the ending/start, sheet page-count and page backup dialogs make before they take
// a value.
#pragma once

#include <cstdint>

#include "app/windows/pagedlgdata.h"
#include "common/base/ucalert.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvstorydocument.h"
#include "platform/ulw/ulwtypes.h"

class UCRegKey;

inline constexpr unsigned QVALERT_STORY_PAGE_LIMIT = 0x84800152u;
inline constexpr unsigned QVALERT_STORY_ODD_BEFORE_SPREAD = 0x80800158u;
inline constexpr unsigned QVALERT_STORY_SPREAD_SIDE = 0x80800159u;
inline constexpr unsigned QVALERT_STORY_SHEET_COUNT = 0x82800155u;
inline constexpr int QV_STORY_MAX_PAGES = 99;

// 1 when every spread of the story, walked with this ending and start, begins on the side a spread
// needs (blank entries are left out, and the selected ones with skipSelected).
int qvStorySpreadsFit(const QVStoryDocument &story, int32_t ending, int32_t start, int skipSelected = 0);

class CStoryDlgData {
 public:
  CStoryDlgData();
  // Below the settings root: "Data\PageDlg" and "Data\StoryDlg"; missing values keep the record's.
  void Load(const UCFilePath &root);
  void Save(const UCFilePath &root) const;
  // The same below the application's settings folder; nothing without one.
  void Load();
  void Save() const;

  QVStoryDocument::CREATESTRUCT create;
  CPageDlgViewInfo viewInfo;
  int32_t tabIndex = 0;
  RECT dlgRect{};
  UCString saveName;
};

class CInsertPageDlgData {
 public:
  explicit CInsertPageDlgData(QVStoryDocument *story = nullptr);
  void Load(const UCFilePath &root);
  void Save(const UCFilePath &root) const;
  void Load();
  void Save() const;
  // 1 and stored, or 0 after its alert: more than 99 pages, or an odd count that would shift a spread.
  int SetInsertPages(HWND owner, int32_t count, int32_t front, const QVPageInfo &info, const UCFilePath &path);

  QVStoryDocument *story;
  QVPageInfo pageInfo;
  UCFilePath templatePath;
  CPageDlgViewInfo viewInfo;
  int32_t pageCount = 1;
  int32_t insertFront = 1;
  int32_t tabIndex = 0;
  RECT dlgRect{};
};

class CStoryEndingStartDlgData {
 public:
  // Without a story the defaults; the start is the story's as it reads it (the imposition view's is
  // tied to the ending).
  explicit CStoryEndingStartDlgData(QVStoryDocument *story = nullptr);
  // 1 and stored, or 0 after alert 0x80800159 when a spread would no longer fit its side.
  int SetEndingStart(HWND owner, int32_t ending, int32_t start);

  QVStoryDocument *story;
  int32_t pageEnding;
  int32_t pageStart;
};

class CStoryPageCountDlgData {
 public:
  explicit CStoryPageCountDlgData(int32_t minimum) : minimum(minimum), count(minimum) {}
  // 1 and stored when even and at least the minimum, else 0 after alert 0x82800155.
  int SetPageCount(HWND owner, int32_t count);

  int32_t minimum;
  int32_t count;
};

class CStoryPageBackupDlgData {
 public:
  explicit CStoryPageBackupDlgData(unsigned alertId) { alert.SetAlertID(alertId, 0); }

  UCAlert alert;
  int32_t backup = 1;
};
