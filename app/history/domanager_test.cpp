#include "app/history/domanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A record that logs its steps and may merge with records of the same key.
struct LogItem : CDoItem {
  LogItem(std::vector<std::string> *log, const char *name, int32_t kind = 0, int32_t key = -1, uint64_t memory = 0)
      : CDoItem(nullptr), log(log), key(key), memory(memory) {
    m_kind = kind;
    SetName(name);
  }
  ~LogItem() override {
    if (log) log->push_back(std::string("~") + static_cast<const char *>(GetName()));
  }
  int32_t CanMerge(CDoItem *next) override {
    auto *n = dynamic_cast<LogItem *>(next);
    return key >= 0 && n && n->GetKind() == GetKind() && n->key == key;
  }
  uint64_t GetUsedMemory(int) override { return memory; }
  void Undo(UNDO_REPORT &) override {
    if (throwOnUndo) throw 5;
    log->push_back(std::string("u") + static_cast<const char *>(GetName()));
  }
  void Redo(UNDO_REPORT &) override { log->push_back(std::string("r") + static_cast<const char *>(GetName())); }
  std::vector<std::string> *log;
  int32_t key;
  uint64_t memory;
  bool throwOnUndo = false;
};

std::string Name(int i) { return "s" + std::to_string(i); }

TEST(DoManager, AddCutsRedoTailAndKeepsOrder) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 5; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  h.Undo(nullptr, 1);
  h.Undo(nullptr, 1);
  EXPECT_EQ(h.GetPosition(), 3);
  h.AddItem(new LogItem(&log, "n"));
  EXPECT_EQ(h.GetCount(), 4);
  EXPECT_EQ(h.GetPosition(), 4);
  EXPECT_EQ(h.GetItem(3)->GetName(), "n");
  EXPECT_EQ(h.GetItem(2)->GetName(), "s2");
}

}  // namespace
