// The installer's engine under test: the user interface as a recording, alerts answered from a queue,
// the records and the install folder in a fresh data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/winuser.h"
#include "swatchloader/engine/mtinstaller.h"
#include "swatchloader/shared/mttexts.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"

namespace mttest {

inline std::vector<std::string> g_alerts;  // the texts shown, in order
inline std::vector<int> g_answers;         // answers to questions, in order; Yes once they run out

inline int RecordingBox(HWND, const char *text, const char *, UINT) {
  g_alerts.push_back(text);
  if (g_answers.empty()) return IDYES;
  const int answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

// The user interface as a recording: drives and labels given, folder choices queued, a cancel after so
// many polls, free space set.
struct FakeInstaller : MTInstaller {
  std::vector<std::pair<std::string, std::string>> drives;  // root, label
  std::vector<std::string> chosen;
  int cancelAfter = -1;  // polls before IsCancelled answers 1
  int polls = 0;
  uint64_t freeBytes = uint64_t(100) << 30;
  int64_t lastUnits = 0;
  std::vector<std::string> shown;  // ShowProgress and phase texts

  void EnumerateSourceDrives(MTFilePathArray &roots) override {
    for (const auto &d : drives) roots.Append(UCFilePath(d.first.c_str()));
  }
  void GetVolumeLabel(UCString &label, const UCFilePath &root) override {
    for (const auto &d : drives)
      if (d.first == static_cast<const char *>(root)) label = d.second.c_str();
  }
  int ChooseFolder(UCFilePath &folder, const char *) override {
    if (chosen.empty()) return 0;
    folder = chosen.front().c_str();
    chosen.erase(chosen.begin());
    return 1;
  }
  int IsCancelled() override { return cancelAfter >= 0 && ++polls > cancelAfter; }
  void ShowProgress(int show) override { shown.push_back(show ? "show" : "hide"); }
  void StepProgress(int, int64_t units) override { lastUnits = units; }
  uint64_t GetFreeSpace(const UCFilePath &) override { return freeBytes; }
};

struct Engine : ::testing::Test {
  MTDataHome home;
  HMODULE module = ulGetModuleHandle(reinterpret_cast<const void *>(&RecordingBox));
  UCMessageBoxProc previous = nullptr;
  std::unique_ptr<FakeInstaller> installer;
  std::string packs, target;

  void SetUp() override {
    ulSetUILanguage(LANG_ID_ENGLISH);
    qvResAttachModule(module, MTMODULE_INSTALLER);
    previous = ucSetMessageBoxProc(RecordingBox);
    g_alerts.clear();
    g_answers.clear();
    packs = home.path + "/packs";
    target = home.path + "/install";
    std::filesystem::create_directories(target);
    Restart();
  }
  void TearDown() override {
    installer.reset();
    ucSetMessageBoxProc(previous);
    qvResDetachModule(module);
  }
  // A new engine, as the next start of the installer makes.
  void Restart() {
    installer = std::make_unique<FakeInstaller>();
    MTLoadTextTable(installer->GetMessageTable(), module);
    installer->m_appName = "Quillvessel";
    installer->m_appVersion = "4.5.0";
    installer->m_appGrade = "SPRIG";
    installer->m_appLanguage = "ENGLISH";
    installer->m_installPath = target.c_str();
  }
  std::string Text(unsigned id, const char *argument = nullptr) {
    UCString t;
    installer->GetMessageTable().LoadStringA(t, static_cast<int>(id));
    std::string s = t.GetStr();
    if (argument) s.replace(s.find("%s"), 2, argument);
    return s;
  }
  // A pack in folder mode, read as the installer reads it.
  void Read(MATERIALINFO &pack, const std::string &root) {
    EXPECT_EQ(installer->ReadPackInfo(pack, UCFilePath(root.c_str()), 0), 1) << root;
    pack.installed = installer->GetInstallInfo().Find(installer->m_installPath, pack.uniqueId.GetStr()) >= 0;
  }
  int Records() {
    MTInstallInfo records;
    records.Load();
    return records.GetCount();
  }
};

}  // namespace mttest
