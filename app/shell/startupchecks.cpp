// The system check, the requirements and installer dialogs and the start-up information file.
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#include <cstdio>
#include <ctime>
#include <exception>

#include "app/fileio/epswriter.h"
#include "app/materials/materialinstaller.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/tools/qvfpimanager.h"
#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvlpimodule.h"
#include "platform/win/winshell.h"

namespace {

// Rates the machine's memory and free disk into flag bits, decides from them and from remembered
// choices whether to show two start-up dialogs, and fills the two plug-in managers. The choices
// live in CBaseApp members that LoadStartupFlags reads from a preference file and the save methods
// write back. Loading has to come before ShowRequirements and OfferMaterialPacks, or a saved wish
// to hide a dialog has no effect on them.
constexpr uint64_t kMemoryUnit = 131072000ull;
constexpr uint64_t kDiskMinimum = 500000000ull;
constexpr uint64_t kDiskRecommended = 1048576000ull;

// Tries the extended structure first and the plain one if that is refused. When both fail the
// answer is 0, which ComputeSystemCheckFlags counts as an older system with the lower memory
// limits.
DWORD windowsMajorVersion() {
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA *>(&ex))) return ex.dwMajorVersion;
  OSVERSIONINFOA plain{};
  plain.dwOSVersionInfoSize = sizeof plain;
  return GetVersionExA(&plain) ? plain.dwMajorVersion : 0;
}

}  // namespace

// Memory and disk are rated separately and the results combined; 0 means both lie above their
// recommended values. With version 6, 600000000 bytes of memory lie between 524288000 and
// 1048576000 and rate fair, while 400000000 free bytes rate low. A value equal to the minimum is
// fair, and so is one equal to the recommended value.
uint16_t ComputeSystemCheckFlags(DWORD majorVersion, uint64_t totalMemory, uint64_t freeDisk) {
  const bool older = majorVersion <= 5;
  const uint64_t memMinimum = (older ? 2 : 4) * kMemoryUnit;
  const uint64_t memRecommended = (older ? 4 : 8) * kMemoryUnit;
  uint16_t flags = 0;
  if (totalMemory < memMinimum)
    flags |= SYSCHECK_MEMORY_LOW;
  else if (totalMemory <= memRecommended)
    flags |= SYSCHECK_MEMORY_FAIR;
  if (freeDisk < kDiskMinimum)
    flags |= SYSCHECK_DISK_LOW;
  else if (freeDisk <= kDiskRecommended)
    flags |= SYSCHECK_DISK_FAIR;
  return flags;
}

bool IsOSSupported() { return true; }

// An empty record folder counts as no records, and so does a failed folder lookup, so in both
// cases OfferMaterialPacks may still make its offer.
bool HasMaterialInstallRecords() {
  char common[MAX_PATH] = "";
  if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common) != S_OK) return false;
  UCFilePath records(common);
  for (const char *sub : {"VORMAK", "Quillvessel", "Swatchloader", "1.0", "InstallInfo"}) records.CatSubPath(sub);
  return records.IsFolder() && !records.IsFolderEmpty();
}

void CBaseApp::CheckSystem() {
  struct sysinfo info{};
  uint64_t memory = 0;
  // totalram counts units of mem_unit bytes, and widening it first keeps the product from
  // overflowing where unsigned long has 32 bits. If sysinfo fails, memory stays 0 and is rated
  // low.
  if (sysinfo(&info) == 0) memory = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  const uint64_t disk = UCFilePath::GetDiskFreeSpaceA(UCFilePath(windows));
  systemCheckFlags = ComputeSystemCheckFlags(windowsMajorVersion(), memory, disk);
}

void CBaseApp::ShowRequirements() {
  // The check runs even when the dialog is hidden, so systemCheckFlags is fresh either way.
  CheckSystem();
  if (hideRequirementsDlg || systemCheckFlags == 0) return;
  int hide = hideRequirementsDlg;
  RunRequirementsDialog(systemCheckFlags, hide);
  hideRequirementsDlg = hide ? 1 : 0;
}

int CBaseApp::OfferMaterialPacks() {
  if (hideInstallerPromotion || HasMaterialInstallRecords()) return 0;
  int hide = 0;
  const int answer = RunPromotionDialog(hide);
  // The wish to hide the offer is kept whatever the answer was, but only in memory until a save
  // method writes it.
  hideInstallerPromotion = hide ? 1 : 0;
  if (answer != 1) return 0;
  // A started installer ends the process in there; coming back means it could not start, which the
  // person was told, and the program goes on.
  StartMaterialManager(0);
  return 0;
}

UCFilePath CBaseApp::GetStartupFilePath() const {
  if (!userEnvironment) return UCFilePath();
  UCFilePath path = userEnvironment->GetPreferenceFolder();
  path.CatSubPath("Startup.pff");
  return path;
}

void CBaseApp::LoadStartupFlags() {
  int32_t values[3] = {0, 0, 0};
  UCPreferenceFile file;
  if (file.OpenPreferenceFile(0, GetStartupFilePath())) {
    const char *labels[3] = {"PrevBootTime", "HideRequirementsDlg", "HideMIPromotionDlg"};
    // Reading stops at the first label that fails, and the labels after it keep their 0, which
    // means the dialog is not hidden.
    for (int i = 0; i < 3; ++i)
      if (!file.GetPreferenceFile(labels[i], values[i])) break;
  }
  prevBootTime = static_cast<LONG>(values[0]);
  hideRequirementsDlg = values[1] ? 1 : 0;
  hideInstallerPromotion = values[2] ? 1 : 0;
}

void CBaseApp::SaveStartupFlags() {
  UCPreferenceFile file;
  if (!file.OpenPreferenceFile(1, GetStartupFilePath())) return;
  // The time stored is that of this save, not the prevBootTime loaded earlier.
  file.SetPreferenceFile("PrevBootTime", static_cast<int32_t>(std::time(nullptr)));
  file.SetPreferenceFile("HideRequirementsDlg", hideRequirementsDlg);
  file.SetPreferenceFile("HideMIPromotionDlg", hideInstallerPromotion);
}

void CBaseApp::SaveInstallerPromotionFlag() {
  UCPreferenceFile file;
  if (!file.OpenPreferenceFile(1, GetStartupFilePath())) return;
  file.SetPreferenceFile("HideMIPromotionDlg", hideInstallerPromotion);
}

namespace {

// Searches the plug-in folder into the manager; a plug-in problem is told on the standard error and the
// program starts with the plug-ins found before it.
template <class Manager>
void SearchPlugInFolder(Manager &manager, const CUserEnvironment *environment) {
  if (!environment) return;
  try {
    manager.Initialize(environment->GetPlugInFolder());
  } catch (const UCException &e) {
    std::fprintf(stderr, "plug-ins: the search ended with error %d\n", static_cast<int>(e.GetErrorCode()));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "plug-ins: the search ended: %s\n", e.what());
  }
}

}  // namespace

void CBaseApp::CreateFilePlugInManager() {
  filePlugIns = new QVFPIManager;
  // The built-in modules are added after the search, even if it ended early or had no environment
  // to search with.
  SearchPlugInFolder(*filePlugIns, userEnvironment);
  // JPEG pictures (tool icons, tone pictures, materials) are read by the program itself.
  filePlugIns->AddModule(QVFPICreateJPEGModule());
  // EPS is written by the program itself.
  filePlugIns->AddModule(new QVEpsWriteModule);
  if (QVMain *core = QVMain::GetMain()) core->m_fpiManager = filePlugIns;
}

void CBaseApp::CreateFilterPlugInManager() {
  filterPlugIns = new QVLPIManager;
  SearchPlugInFolder(*filterPlugIns, userEnvironment);
  // Menu IDs follow the index, so the third filter gets APP_FILTER_PLUGIN_FIRST_ID + 2; the search
  // must be finished before they are given out.
  for (int i = 0; i < filterPlugIns->GetLPICount(); ++i)
    filterPlugIns->GetLPIModule(static_cast<uint32_t>(i), 0)->SetMenuID(APP_FILTER_PLUGIN_FIRST_ID + i);
  // The core receives the same pointer, so both sides work on one manager.
  if (QVMain *core = QVMain::GetMain()) core->m_lpiManager = filterPlugIns;
}
