// Finding tones or materials below folders by name, keywords, kind and line count, on a worker that
// reports to a window by posted messages; and a synchronous gathering of materials by kind.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/materials/materialfolders.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/thread/ucthread.h"
#include "platform/win/windef.h"

class CBrowseItem;

struct SEARCHCONDITION {
  int32_t useName = 1;
  int32_t useKeyword = 0;
  int32_t useKind = 0;
  int32_t useLineRange = 0;  // tones only
  UCString name;
  UCString keyword;
  int32_t wholeName = 0;
  int32_t matchCase = 0;
  int32_t subFolders = 1;
  int32_t allKeywords = 0;
  int32_t toneType1 = 1;
  int32_t toneType2 = 0;
  int32_t toneType3 = 0;
  int32_t toneType45 = 0;
  double lineLower = 60.0;
  double lineUpper = 60.0;
  uint16_t materialKinds = 0;
  int32_t carried = 0;  // taken over, never looked at
  int32_t textMaterialsOnly = 0;
  int32_t combineWithOr = 0;
};

// The message the worker posts; the code is in the low 16 bits of wParam.
inline constexpr UINT SEARCHMATERIAL_MESSAGE = 0x1401;
enum : int {
  SEARCHMATERIAL_STARTED = 1,
  SEARCHMATERIAL_ENDED = 2,
  SEARCHMATERIAL_FOUND = 4,   // lParam: a new item of the hit, the receiver's
  SEARCHMATERIAL_FOLDER = 8,  // lParam: a new item of the folder about to be searched, the receiver's
};
inline constexpr unsigned SEARCHMATERIAL_ALERT_NO_NAME = 0x80800177u;
inline constexpr unsigned SEARCHMATERIAL_ALERT_NO_KEYWORD = 0x80800178u;
inline constexpr unsigned SEARCHMATERIAL_ALERT_NO_TONE_TYPE = 0x80800179u;
inline constexpr unsigned SEARCHMATERIAL_ALERT_LINE_RANGE = 0x8080017Au;
inline constexpr unsigned SEARCHMATERIAL_ALERT_NO_MATERIAL_KIND = 0x8080017Bu;

class CSearchMaterialThread : public UCThread {
 public:
  enum : int32_t { MODE_TONES = 0, MODE_MATERIALS = 1 };

  CSearchMaterialThread();
  ~CSearchMaterialThread() override;
  CSearchMaterialThread(const CSearchMaterialThread &) = delete;
  CSearchMaterialThread &operator=(const CSearchMaterialThread &) = delete;

  // 1 when taken; 0 after an alert shown over owner, or when nothing is asked for.
  int SetCondition(HWND owner, int32_t mode, const SEARCHCONDITION &condition);
  // Takes the paths over (the array is left empty) and drops the last search's folders and results.
  void SetFolders(int32_t mode, UCTPtrArray<UCFilePath *> &folders);
  void SetNotifyWindow(HWND window) { m_window = window; }
  // A thread of an earlier search is waited for and closed first.
  int Start();
  void Stop() { m_stop.fetch_add(1); }
  int IsBusy() const { return m_busy.load(); }
  // The hits, for the owner once the end was posted.
  UCTPtrArray<CBrowseItem *> &GetResults() { return m_results; }
  const SEARCHCONDITION &GetCondition() const { return m_condition; }

  // The tests a child goes through; public for the dialogs that preview a condition.
  int IsMaterialHit(CBrowseItem &item) const;
  int IsToneHit(CBrowseItem &item) const;

 protected:
  int RunThread(void *param) override;

 private:
  int SearchFolder(const UCFilePath &folder);
  void Post(int code, CBrowseItem *item) const;

  HWND m_window = nullptr;
  int32_t m_mode = MODE_TONES;
  SEARCHCONDITION m_condition;
  std::atomic<int32_t> m_stop{0};
  std::atomic<int> m_busy{0};
  UCTPtrArray<UCFilePath *> m_folders;
  UCTPtrArray<CBrowseItem *> m_results;
  CEnteredFolders m_entered;  // the worker's own
};

// The name test: the text's words (split at spaces and ideographic spaces), any one found in name; or,
// with wholeName, name equal to the text.
int MatchSearchName(const char *text, const char *name, int wholeName, int matchCase);
// The keyword test, without regard to case: any word found, or with all every word.
int MatchSearchKeywords(const char *text, const char *keywords, int all);

// Gathers the materials below folder whose kind fits kinds (and layerKind for layer materials) into
// out, which owns them; unique skips a path already there, firstOnly takes one per folder. The count
// added.
int CollectMaterialsByKind(UCTPtrArray<CBrowseItem *> &out, const UCFilePath &folder, uint32_t kinds,
                           uint32_t layerKind, int unique, int firstOnly);
