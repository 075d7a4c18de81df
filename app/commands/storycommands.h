// The Story menu: opening, closing and stepping through the pages of a story (storycommands.cpp),
// adding, copying, clearing and deleting pages (storypagecommands.cpp), the story views
// (storyviewcommands.cpp) and the story settings (storysettingscommands.cpp). None records undo except
// the crop-mark change; every change of the story is written to its file at once.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"
#include "platform/ulw/ulwtypes.h"

class CStoryDocHandler;
class QVStoryDocument;
class QVStoryLayer;
class UCFilePath;

// Alerts of the family.
inline constexpr unsigned QVALERT_STORY_WINDOW_LIMIT = 0x808001EDu;
inline constexpr unsigned QVALERT_STORY_APPEND_PAGE = 0xD0800020u;
inline constexpr unsigned QVALERT_STORY_DELETE_SPREAD = 0x80800151u;
inline constexpr unsigned QVALERT_STORY_FOLDER_LOCKED = 0x42800387u;
inline constexpr unsigned QVALERT_STORY_BACKUP_CLEAR = 0x50800018u;
inline constexpr unsigned QVALERT_STORY_BACKUP_DELETE = 0x50800019u;
inline constexpr unsigned QVALERT_STORY_BACKUP_TOMBOW = 0x5080001Du;
inline constexpr unsigned QVALERT_STORY_TO_NORMAL = 0xD080001Cu;
inline constexpr unsigned QVALERT_STORY_ENDING_IMPOSITION = 0x8080015Cu;
inline constexpr unsigned QVALERT_STORY_PAGE_OPEN = 0x80800156u;
inline constexpr unsigned QVALERT_STORY_OLD_PAGE = 0xD080004Cu;

// A menu code of four characters, the first in the high byte.
constexpr int32_t StoryMenuCode(const char (&c)[5]) {
  return static_cast<int32_t>((static_cast<uint32_t>(c[0]) << 24) | (static_cast<uint32_t>(c[1]) << 16) |
                              (static_cast<uint32_t>(c[2]) << 8) | static_cast<uint32_t>(c[3]));
}
// The main frame, which owns the family's alerts and questions.
HWND StoryAlertOwner();
// 1 when a selected entry is a page (not a blank entry).
int StoryHasSelectedPage(const QVStoryDocument &story);

class CCommandStoryBase : public CCommandBase {
 public:
  // code: the menu's four characters, first character in the high byte.
  CCommandStoryBase(int32_t id, int32_t stepText, int32_t code);
  int32_t stepText;

 protected:
  static CPageWindow *StoryWindow(const COMMAND_CONTEXT *context);
  static QVStoryDocument *Story(CPageWindow *window);
  // Enabled while an entry of the context's story is selected.
  static int32_t StateWhileSelected(const COMMAND_CONTEXT *context);
  // 1 after the read-only alert.
  static int RefuseReadOnly(QVStoryDocument &story);
  // 1 after the page-limit alert, when the story would pass 99 pages.
  static int RefusePageLimit(QVStoryDocument &story, int addedPages);
  // 1 after the imposition-view alert.
  static int RefuseImposition(QVStoryDocument &story);
  static int Alert(unsigned alertId, const char *a1 = "", const char *a2 = "");
  // The story's file rewritten and every view of it told.
  static void StoryChanged(CStoryDocHandler &handler);
  // The same when a change failed part way, so that the file matches the page folders left; a second
  // failure gives way to the first.
  static void SaveAfterFailure(CStoryDocHandler &handler);
};

// ---- pages and stepping

class CCommandStoryOpenPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryOpenPage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryOpenPageNewWnd : public CCommandStoryOpenPage {
 public:
  explicit CCommandStoryOpenPageNewWnd(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryClosePage : public CCommandStoryBase {
 public:
  explicit CCommandStoryClosePage(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandStoryNextPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryNextPage(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t GetState(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryPrevPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryPrevPage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// ---- page management

class CCommandStoryCopyPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryCopyPage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryClearPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryClearPage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryDeletePage : public CCommandStoryBase {
 public:
  explicit CCommandStoryDeletePage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryInsertNewPage : public CCommandStoryBase {
 public:
  explicit CCommandStoryInsertNewPage(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryInsertSelect : public CCommandStoryBase {
 public:
  explicit CCommandStoryInsertSelect(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

// The pages of a story that share one page file: every window showing it closes its page (saved, or
// discarded when discard is set). 1 done; any other answer stops the caller.
int ClosePageWindowsOfFile(const UCFilePath &pageFile, int discard);
// The material name of an entry's page backup.
void MakePageBackupName(UCString &out, const QVStoryDocument &story, int index, int isDouble);
// The backup question: 6 for Yes with keepCopy set from its option.
int AskPageBackup(unsigned alertId, int32_t &keepCopy);
// Stores the page file as a material of the material library.
void StorePageBackup(const UCFilePath &pageFile, const UCString &name);

// ---- views

class CCommandStoryViewList : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewList(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryViewListFit : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewListFit(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryViewPageInfo : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewPageInfo(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryViewTombow : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewTombow(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryViewNormal : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewNormal(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryViewForme : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewForme(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Both thumbnail qualities: 0 high speed (40224), 1 high quality (40225).
class CCommandStoryViewMode : public CCommandStoryBase {
 public:
  explicit CCommandStoryViewMode(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t Mode() const { return stepText == 1024 ? 0 : 1; }
};

// ---- settings

class CCommandStorySettings : public CCommandStoryBase {
 public:
  explicit CCommandStorySettings(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

class CCommandStoryEndingStart : public CCommandStoryBase {
 public:
  explicit CCommandStoryEndingStart(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandStoryChangeTombow : public CCommandStoryBase {
 public:
  // allPages 1: "STORY_TOMBOW"; 0: the selected pages.
  CCommandStoryChangeTombow(int32_t id, int32_t allPages);
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
  uint32_t allPages;
};

class CCommandStoryMemo : public CCommandStoryBase {
 public:
  explicit CCommandStoryMemo(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};
