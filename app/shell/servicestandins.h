// The least of the thumbnail caches, the item-link lists, the material installer and
// the 3D layout layer's host callbacks that the application object needs to start and stop (the tool
// manager is app/shell/toolmanager.h, the command table app/commands); each is replaced by its own area.
#pragma once

#include <cstdint>

#include "app/commands/commandtable.h"
#include "app/shell/toolmanager.h"
#include "app/tools/penop.h"
#include "common/path/ucfilepath.h"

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

