#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

namespace fs = std::filesystem;

// Devices are plain files here, the label links point at them, and the table names them as sources.
struct Mounts {
  fs::path dir = fs::path(testing::TempDir()) / "drives";
  Mounts() {
    fs::remove_all(dir);
    fs::create_directories(dir / "by-label");
    for (const char *device : {"sda1", "sr0", "sdb1", "sr1"}) std::ofstream(dir / device).put('x');
    symlink("../sr0", (dir / "by-label" / "QV\\x20DISC1").c_str());
    symlink((dir / "sr1").c_str(), (dir / "by-label" / "\xe7\xb4\xa0\xe6\x9d\x90").c_str());
    const std::string d = dir.string();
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
    winDriverSetMounts(nullptr, nullptr);
    fs::remove_all(dir);
  }
};

TEST(Drives, TheMountedDevicesAreTheDrivesWithTheirTypes) {
  Mounts mounts;
  const std::string expected("/\0/media/user/QV DISC/\0/mnt/data/\0", 34);
  char buffer[256];
  ASSERT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), expected.size());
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
  EXPECT_FALSE(GetVolumeInformationA("/media/user/QV DISC", label, sizeof label, nullptr, nullptr, nullptr,
                                     nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Drives, TheSystemsTableListsTheRoot) {
  char buffer[4096];
  const DWORD n = GetLogicalDriveStringsA(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, sizeof buffer);
  EXPECT_STREQ(buffer, "/");
  EXPECT_NE(GetDriveTypeA("/"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

}  // namespace
