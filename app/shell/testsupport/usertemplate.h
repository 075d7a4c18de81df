// A page template of the person's own, put where the program keeps the user's templates after a first
// start, and the page properties of a saved page read back.
#pragma once

#include <filesystem>
#include <string>

#include "app/shell/testsupport/shellhome.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"

// A template of a size no field starts with.
inline QVPageInfo QvStoryTemplate() {
  QVPageInfo info;
  info.SetBaseResolution(350);
  info.SetUnit(2);
  info.SetPageSize(UCLength(182, 2, 350), UCLength(257, 2, 350));
  info.SetAlignPageSize();
  info.SetName(UCString("Story"));
  return info;
}

// Writes it where the program keeps the user's templates.
inline bool QvWriteUserTemplate(const ShellHome &home) {
  namespace fs = std::filesystem;
  // The user data folder is the one holding the tools' settings.
  fs::path templates;
  for (const auto &e : fs::recursive_directory_iterator(home.Data()))
    if (e.is_directory() && e.path().filename() == "Tool" &&
        (templates.empty() || e.path().string().size() < templates.string().size()))
      templates = e.path();
  if (templates.empty()) return false;
  templates = templates.parent_path() / "Page";
  const std::string made = home.Tmp() + "/story";
  fs::create_directories(made);
  {
    QVTestMain core;
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    QVPageDocument page;
    page.ShowProgress(0);
    page.CreateNewPage(QvStoryTemplate(), 1);
    const std::string file = made + "/page.qpg";
    UCFilePath path(file.c_str());
    if (!page.OnSaveDocument(&path)) return false;
  }
  fs::create_directories(templates / "page0001");
  fs::copy(made, templates / "page0001", fs::copy_options::recursive);
  return true;
}

inline QVPageInfo QvSavedPageInfo(const std::string &saved) {
  QVTestMain core;
  QVPageInfo info;
  QVPageDocument::ReadPageInfo(info, UCFilePath(saved.c_str()));
  return info;
}

