// The undo history of one page: records in order with a position, count and memory limits, merging of
// consecutive records, and the gathering of a stroke's pieces into one step by a window timer.
#pragma once

#include <cstdint>

#include "app/history/doitem.h"
#include "app/shell/appcommand.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CPageDocHandler;
class CPageView;
class QVLayer;

// Window timers of the page view: gathering, and the hand-over to the stroke-correction manager.
inline constexpr unsigned DOMANAGER_GATHER_TIMER = 16003;
inline constexpr unsigned DOMANAGER_TRACKING_TIMER = 16009;
// Reported record memory the history keeps at most (the newest entry always stays).
inline constexpr uint64_t DOMANAGER_MEMORY_BUDGET = 0x10000000;

class CDoManager;

// The update code the page's views get after a step; wholeView 1 when the code is for the whole view.
int32_t UndoReportUpdateCode(const UNDO_REPORT &report, int strokesSelected, int &wholeView);

// For the page view's timer handler: the gathering timer kills itself and flushes, the stroke-correction
// timer kills itself. 1 when the id was one of them.
int DoHandleHistoryTimer(CDoManager *history, HWND window, unsigned id);

class CDoManager : public CEventHandler {
 public:
  struct _DOITEMENTRY {
    CDoItem *record;
    QVLayer *layer;
  };
  struct _DELAYREFRESH {
    QVLayer *layer;
    int32_t kind;
  };

  explicit CDoManager(CPageDocHandler *owner);
  ~CDoManager() override;
  CDoManager(const CDoManager &) = delete;
  CDoManager &operator=(const CDoManager &) = delete;

  // Takes ownership; record must not be null.
  void AddItem(CDoItem *record);
  void Undo(CPageView *view, int refresh);
  void Redo(CPageView *view, int refresh);
  void JumpTo(CPageView *view, int target, int refresh);
  // Gathers a change of layer inside rect (layer pixels); window owns the gathering timers.
  void DelayRecord(HWND window, QVLayer *layer, const UCRect &rect, int stringId);
  void FlushDelayed();
  void Clear();
  void AddDelayedRefresh(QVLayer *layer, int32_t kind);
  int GetRedoEntry(_DOITEMENTRY &entry) const;
  // Forgets the steps undone past the position, so that no redo brings them back.
  void DropUndone();

  void OnEvent(int type, intptr_t value, void *pointer) override;

  CPageDocHandler *GetOwner() const { return m_owner; }
  int GetCount() const { return m_entries.GetSize(); }
  int GetPosition() const { return m_position; }
  int GetLimit() const { return m_limit; }
  const UCString &GetBaseName() const { return m_baseName; }
  const _DOITEMENTRY &GetEntry(int i) const { return m_entries[i]; }
  CDoItem *GetItem(int i) const { return i >= 0 && i < GetCount() ? m_entries[i].record : nullptr; }
  int HasPendingChange() const { return m_pending != nullptr; }
  const UCTArray<_DELAYREFRESH> &GetDelayedRefreshes() const { return m_refreshes; }

 private:
  struct Pending {
    QVLayer *layer;
    int32_t stringId;
    UCRect rect;
  };

  void DeleteEntry(int i);
  void CutRedoTail();
  void TrimToBudget();
  void Finish(UNDO_REPORT &report, CPageView *view, QVLayer *currentBefore, int refresh);
  void WorkOffRefreshes(UNDO_REPORT &report);
  void UpdateHistoryPalette(int hint);

  CPageDocHandler *m_owner;
  UCTArray<_DOITEMENTRY> m_entries;
  int32_t m_position = 0;
  int32_t m_limit = 30;
  UCString m_baseName;
  Pending *m_pending = nullptr;
  UCTArray<_DELAYREFRESH> m_refreshes;
};
