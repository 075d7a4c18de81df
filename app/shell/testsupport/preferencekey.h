// A key of the person's stored settings, below the preference folder, as a journey leaves or reads it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"

// The key at `path` (such as "Data\\App") opened for reading or writing; the folder is made for a write,
// since a home no program has started in has none.
inline int QvOpenPreferenceKey(UCRegKey &key, const char *path, uint16_t mode) {
  CUserEnvironment env;
  env.Init(CUserEnvironment::INIT_PREFERENCE);
  if (mode == UCRegKey::kWrite) {
    char folder[1024] = {};
    env.GetPreferenceFolder().GetNativePath(folder);
    std::filesystem::create_directories(folder);
  }
  return key.Open(env.GetPreferenceFolder(), path, mode);
}
