/*
 * Checks the drive and volume calls against a made-up mount table, so that results do not depend
 * on the machine's own disks. A fixture builds a temporary directory of device files and label
 * links, hands a table to winDriverSetMounts and withdraws it when it goes. Two tests read drives,
 * types, labels and file systems from that table, and a third swaps tables under a listening
 * window and compares the broadcasts it hears. The last has no fixture and reads the system's own
 * table.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

namespace fs = std::filesystem;

// Devices are plain files here, the label links point at them, and the table names them as sources.
struct Mounts {
  fs::path dir = fs::path(testing::TempDir()) / "drives";
  Mounts() {
    // Clears what a run that ended early may have left; symlink fails on a name that is already
    // there.
    fs::remove_all(dir);
    fs::create_directories(dir / "by-label");
    for (const char *device : {"sda1", "sr0", "sdb1", "sr1"}) std::ofstream(dir / device).put('x');
    // The link name spells its space as a backslash and x20, which the label test expects back as
    // a plain space. This link is relative and the next absolute, so both forms have to lead to
    // the device.
    symlink("../sr0", (dir / "by-label" / "QV\\x20DISC1").c_str());
    symlink((dir / "sr1").c_str(), (dir / "by-label" / "\xe7\xb4\xa0\xe6\x9d\x90").c_str());
    const std::string d = dir.string();
    // The fields before the lone "-" vary in number ("shared:5" is there or not), so type and
    // source can only be found from the dash. The mount point spells its space as octal \040. The
    // last entry mounts over the one before it, and the damaged line has to be passed over.
    const std::string table = "22 1 8:1 / / rw - ext4 " + d + "/sda1 rw\n"
                              "23 22 0:5 / /proc rw - proc proc rw\n"
                              "24 22 0:6 / /run rw nosuid shared:5 - tmpfs tmpfs rw\n"
                              "30 22 11:0 / /media/user/QV\\040DISC ro shared:9 - iso9660 " + d + "/sr0 ro\n"
                              "31 22 8:17 / /mnt/data rw - ext4 " + d + "/sdb1 rw\n"
                              "32 31 11:1 / /mnt/data ro - udf " + d + "/sr1 ro\n"
                              "damaged line\n";
    winDriverSetMounts(table.c_str(), (dir / "by-label").c_str());
  }
  ~Mounts() {
    // The table goes before the files it names, and the last test needs it gone.
    winDriverSetMounts(nullptr, nullptr);
    fs::remove_all(dir);
  }
};

TEST(Drives, TheMountedDevicesAreTheDrivesWithTheirTypes) {
  Mounts mounts;
  // The length is passed because the text holds zero bytes: 2 for the root, 21 for the disc and 11
  // for the data mount make 34.
  const std::string expected("/\0/media/user/QV DISC/\0/mnt/data/\0", 34);
  char buffer[256];
  ASSERT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), expected.size());
  // One byte more than the returned count is compared: the empty string that closes the list is
  // written but not counted.
  EXPECT_EQ(std::string(buffer, expected.size() + 1), expected + '\0');
  EXPECT_EQ(GetLogicalDriveStringsA(expected.size(), buffer), expected.size() + 1) << "too small: the size needed";

  const struct {
    const char *root;
    UINT type;
  } cases[] = {
      {"/", DRIVE_FIXED},
      {"/media/user/QV DISC/", DRIVE_CDROM},
      {"/media/user/QV DISC", DRIVE_CDROM},
      {"/mnt/data/", DRIVE_CDROM},  // the disc mounted over the disk hides it
      {"/media/user", DRIVE_NO_ROOT_DIR},
      {"/proc", DRIVE_NO_ROOT_DIR},
      {"/run", DRIVE_NO_ROOT_DIR},
      {"", DRIVE_NO_ROOT_DIR},
  };
  for (const auto &c : cases) EXPECT_EQ(GetDriveTypeA(c.root), c.type) << c.root;
}

TEST(Drives, VolumesAnswerTheirLabelsInCp932AndTheirFileSystems) {
  Mounts mounts;
  const struct {
    const char *root;
    const char *label;
    const char *fileSystem;
  } cases[] = {
      {"/media/user/QV DISC/", "QV DISC1", "iso9660"},
      {"/mnt/data", "\x91\x66\x8d\xde", "udf"},
      {"/", "", "ext4"},
  };
  for (const auto &c : cases) {
    // The question marks show up if a buffer is left untouched, which matters for the root: its
    // device has no label link and must give an empty label.
    char label[64] = "?", fileSystem[16] = "?";
    DWORD serial = 1, length = 1, flags = 1;
    ASSERT_TRUE(GetVolumeInformationA(c.root, label, sizeof label, &serial, &length, &flags, fileSystem,
                                      sizeof fileSystem))
        << c.root;
    EXPECT_STREQ(label, c.label) << c.root;
    EXPECT_STREQ(fileSystem, c.fileSystem) << c.root;
  }
  char label[8];
  EXPECT_FALSE(GetVolumeInformationA("/nowhere", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // "QV DISC1" has eight characters and needs nine bytes with its terminator, one more than the
  // buffer has.
  EXPECT_FALSE(GetVolumeInformationA("/media/user/QV DISC", label, sizeof label, nullptr, nullptr, nullptr,
                                     nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

std::vector<std::string> g_heard;

LRESULT listener(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DEVICECHANGE) {
    const auto *v = reinterpret_cast<const DEV_BROADCAST_VOLUME *>(l);
    g_heard.push_back((w == DBT_DEVICEARRIVAL ? "came" : w == DBT_DEVICEREMOVECOMPLETE ? "went" : "?") +
                      std::string(v->dbcv_devicetype == DBT_DEVTYP_VOLUME ? " volume" : " other") +
                      ((v->dbcv_flags & DBTF_MEDIA) ? " disc" : ""));
    return TRUE;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST(Drives, TopLevelWindowsHearVolumesComeAndGo) {
  Mounts mounts;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "QvDriveListener";
  wc.lpfnWndProc = listener;
  RegisterClassExA(&wc);
  // Created after the fixture has set its table, so the fixture's own volumes are not heard as
  // arrivals.
  HWND window = CreateWindowExA(0, "QvDriveListener", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const std::string d = mounts.dir.string();
  const std::string base = "22 1 8:1 / / rw - ext4 " + d + "/sda1 rw\n";
  // Each step is compared with the table of the step before, so their order matters. A repeated
  // table says nothing, and in the last step the removal is heard before the arrival.
  const struct {
    std::string table;
    std::vector<std::string> heard;
  } steps[] = {
      {base, {"went volume disc", "went volume disc"}},  // from the fixture's two discs
      {base + "30 22 11:0 / /media/disc ro - iso9660 " + d + "/sr0 ro\n", {"came volume disc"}},
      {base + "30 22 11:0 / /media/disc ro - iso9660 " + d + "/sr0 ro\n", {}},
      {base + "30 22 11:0 / /media/disc ro - iso9660 " + d + "/sr0 ro\n40 22 0:9 / /tmp/x rw - tmpfs tmpfs rw\n",
       {}},  // not a drive
      {base + "31 22 8:17 / /mnt/stick rw - vfat " + d + "/sdb1 rw\n", {"went volume disc", "came volume"}},
  };
  for (const auto &step : steps) {
    g_heard.clear();
    winDriverSetMounts(step.table.c_str(), (mounts.dir / "by-label").c_str());
    // No messages are pumped in between: the broadcast has to reach the window before
    // winDriverSetMounts returns.
    EXPECT_EQ(g_heard, step.heard) << step.table;
  }
  DestroyWindow(window);
}

TEST(Drives, TheSystemsTableListsTheRoot) {
  char buffer[4096];
  const DWORD n = GetLogicalDriveStringsA(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, sizeof buffer);
  // The comparison stops at the first zero byte, so it checks only that the root comes first.
  EXPECT_STREQ(buffer, "/");
  EXPECT_NE(GetDriveTypeA("/"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

}  // namespace
