// What a user who has started the program before leaves behind: no first-start dialog, no question about
// the information service, no requirements or installer offer.
#pragma once

#include <gtest/gtest.h>

#include <ctime>

#include "app/shell/apppreference.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"

inline void WriteReturningUser() {
  CUserEnvironment env;
  env.Init(7);
  UCRegKey app;
  ASSERT_TRUE(app.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "App"), UCRegKey::kWrite));
  app.SetValue(static_cast<int32_t>(0), "ShowInitUI");
  app.Close();
  CAppPreference prefs(&env);
  prefs.m_introductionMode = 0;
  prefs.m_introductionLastTime = static_cast<int64_t>(std::time(nullptr));
  ASSERT_TRUE(prefs.Save());
  UCFilePath startup = env.GetPreferenceFolder();
  startup.CatSubPath("Startup.pff");
  UCPreferenceFile flags;
  ASSERT_TRUE(flags.OpenPreferenceFile(1, startup));
  // Read in order: a missing start time would clear the flags after it.
  flags.SetPreferenceFile("PrevBootTime", static_cast<int32_t>(std::time(nullptr) - 86400));
  flags.SetPreferenceFile("HideRequirementsDlg", static_cast<int32_t>(1));
  flags.SetPreferenceFile("HideMIPromotionDlg", static_cast<int32_t>(1));
}
