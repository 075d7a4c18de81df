// The material pack installer is a program of its own: the main program starts it in its manager mode,
// hands it what it needs to know of this program as KEY=VALUE arguments and ends; the installer starts
// the program again when it is done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the start reads of the program, copied before the shutdown deletes where it came from.
struct MATERIALMANAGERSTART {
  std::string programFolder;  // native paths
  std::string programFile;
  std::string userDataFolder;
  uint32_t editionKind = 0;
  int32_t languageKind = 0;
  int hasPreferences = 0;
  int32_t memoryFolderSetting = 0;
  std::string memoryFolderPath;
  int32_t memoryAllocateProcess = 0;
  int32_t memoryAllocatePercent = 0;
  std::string version = "4.0.0";
};

inline constexpr uint32_t kAlertInstallerMissing = 0x808001F1u;
inline constexpr uint32_t kAlertProgramPathTooLong = 0x808001DCu;
inline constexpr uint32_t kAlertStartInstaller = 0xD0800046u;
inline constexpr int kMaterialManagerPathLimit = 200;

// The installer's file beside the program.
std::string MaterialManagerPath(const std::string &programFolder);
// The arguments after the installer's own path, one KEY=VALUE each, in the installer's order.
std::vector<std::string> MaterialManagerArguments(const MATERIALMANAGERSTART &start);

// Starts the installer from the settings given; quit shuts the application down (ask 1 only) and
// answers 0 when it refused. Returns only when the program goes on running; otherwise the process
// ends inside it.
void StartMaterialManagerWith(const MATERIALMANAGERSTART &start, int ask, const std::function<int()> &quit);

// ask 1 from the palette's command (asks and shuts down first), 0 from the start-up notice.
void StartMaterialManager(int ask);
