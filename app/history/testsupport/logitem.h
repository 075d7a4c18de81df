// A record without page data for the tests of the record base and the history: it logs its steps and
// merges like the move records do, with a record of the same kind and key.
#pragma once

#include <string>
#include <vector>

#include "app/history/doitem.h"

struct LogItem : CDoItem {
  LogItem(std::vector<std::string> *log, const char *name, int32_t kind = 0, int32_t key = -1, uint64_t memory = 0)
      : CDoItem(nullptr), log(log), key(key), memory(memory) {
    m_kind = kind;
    SetName(name);
  }
  ~LogItem() override {
    if (log) log->push_back(std::string("~") + Text());
  }
  std::string Text() const { return static_cast<const char *>(GetName()); }
  int32_t CanMerge(CDoItem *next) override {
    auto *n = dynamic_cast<LogItem *>(next);
    return key >= 0 && n && n->GetKind() == GetKind() && n->key == key;
  }
  uint64_t GetUsedMemory(int) override { return memory; }
  void Undo(UNDO_REPORT &report) override {
    if (throwOnUndo) throw 5;
    report.flags |= flags;
    if (log) log->push_back("u" + Text());
  }
  void Redo(UNDO_REPORT &report) override {
    if (throwOnRedo) throw 6;
    report.flags |= flags;
    if (log) log->push_back("r" + Text());
  }
  std::vector<std::string> *log;
  int32_t key;
  uint64_t memory;
  uint32_t flags = 0;
  bool throwOnUndo = false;
  bool throwOnRedo = false;
};
