// The least of the command table, the pen operations, the thumbnail caches, the
// item-link lists, the material installer and the 3D layout layer's host callbacks that the application
// object needs to start and stop (the tool manager is app/shell/toolmanager.h); each is replaced by its
// own area.
#pragma once

#include <cstdint>

#include "app/shell/toolmanager.h"
#include "common/path/ucfilepath.h"

class CDocWindow;
class CPageWindow;
class CCommandTable;

// What the command table is told with every query and execution.
struct QVCOMMANDCONTEXT {
  CCommandTable *table;
  intptr_t value;
  CDocWindow *topDocWindow;
  CPageWindow *activePageWindow;
};

class CCommandTable {
 public:
  CCommandTable() = default;
  virtual ~CCommandTable() = default;
  // 4: no command object answers the id.
  virtual int GetState(const QVCOMMANDCONTEXT &, int, intptr_t &) { return 4; }
  virtual int Execute(const QVCOMMANDCONTEXT &, int) { return 4; }
  int IsBusy() const { return m_busy; }
  void SetBusy(int busy) { m_busy = busy; }
  int32_t GetFlagWord() const { return m_flagWord; }

 private:
  int32_t m_busy = 0;
  int32_t m_flagWord = 0;
};

class CPenOp {
 public:
  virtual ~CPenOp() = default;
};

class CThumbnailCacheList {
 public:
  virtual ~CThumbnailCacheList() = default;
  void Initialize(const UCFilePath &) {}
};

class CItemLink {
 public:
  CItemLink(int category, int load) : m_category(category) { (void)load; }
  virtual ~CItemLink() = default;
  int Load() { return 1; }
  void Rebuild(const UCFilePath &) {}
  void Save() {}
  int GetCategory() const { return m_category; }

 private:
  int32_t m_category;
};

// The material pack installer; 1 when it was started.
int StartSwatchloader(int argument);

class QV3DLTLayerInfo {
 public:
  using CallBack = int (*)(void *);
  static void SetCallBack(CallBack expand, CallBack free, CallBack third);
};
