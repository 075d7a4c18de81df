/*
 * Tests the 3D data files through real files in a test folder. The factory files must read back as
 * scenes, content that is no 3D data must give 0, and a block that ends early must raise an
 * end-of-file error naming the file. The refusal tests start from a good factory file and damage
 * its bytes, and a small marker block shows that the caller's handle was not replaced.
 */
#include "app/3d/z3ddatafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/3d/z3ddata.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

namespace z3ddatafile_test {

namespace {

void WriteBytes(const std::string &native, const std::string &bytes) {
  std::ofstream out(native, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string &native) {
  std::ifstream in(native, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Z3DDataFile, TheFactoryFilesReadBackAsScenes) {
  UCTestFolder folder;
  WriteFactory3DData(folder.PathOf("3d"));
  for (const char *name : {"Box", "Steps", "Room"}) {
    SCOPED_TRACE(name);
    UCHandle block;
    ASSERT_EQ(Read3DDataFile(folder.PathOf(std::string("3d/") + name + "." + k3DDataExtension), block), 1);
    auto *data = static_cast<TZ3DData *>(Create3DData(block));
    EXPECT_EQ(data->valid, 1);
    EXPECT_FALSE(data->scene.objects.empty());
    Free3DData(data);
  }
}

TEST(Z3DDataFile, WhatIsNo3DDataIsRefusedAndTheHandleKept) {
  UCTestFolder folder;
  WriteFactory3DData(folder.PathOf("3d"));
  const std::string whole = ReadBytes(folder.Native("3d/Box.z3d"));
  ASSERT_GT(whole.size(), 40u);
  std::string noMagic = whole;
  // One changed byte leaves the size and the rest intact, so only the magic check can refuse this
  // file.
  noMagic[0] = 'X';
  // The first 8 bytes are the magic and the version; eight zero bytes then stand for the end tag
  // and its length. This block reads whole, so it reaches the check for an empty scene.
  std::string noObject = whole.substr(0, 8) + std::string(8, '\0');
  const struct {
    const char *name;
    std::string bytes;
  } cases[] = {{"empty", ""}, {"short", "TZ3D"}, {"no magic", noMagic}, {"no object", noObject}};
  UCHandle kept;
  // Three bytes is no size a block could have, so finding it again proves that the handle was not
  // touched.
  kept.Alloc(3);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder.Native("bad.z3d"), c.bytes);
    EXPECT_EQ(Read3DDataFile(folder.PathOf("bad.z3d"), kept), 0);
    EXPECT_EQ(kept.GetMemSize(), 3u);
  }
  // A file that cannot be opened raises an error, unlike one whose content is refused with 0.
  EXPECT_THROW(Read3DDataFile(folder.PathOf("missing.z3d"), kept), UCException);
}

// A layout of four objects cut anywhere before its end tag, even inside it, is refused whole with words
// that name it.
TEST(Z3DDataFile, ACutBlockIsRefusedWithItsName) {
  UCTestFolder folder;
  WriteFactory3DData(folder.PathOf("3d"));
  const std::string whole = ReadBytes(folder.Native("3d/Room.z3d"));
  ASSERT_GT(whole.size(), 200u);
  UCHandle kept;
  kept.Alloc(3);
  // The block closes with 8 zero bytes, of which the first 4 are the end tag. Leaving off 9 bytes
  // cuts the last object's chunk by one, and leaving off 6 keeps only half of the tag. Sixteen
  // bytes stop right after the first chunk's header.
  for (const size_t length : {size_t(16), whole.size() / 2, whole.size() - 100, whole.size() - 9, whole.size() - 6}) {
    SCOPED_TRACE(length);
    WriteBytes(folder.Native("cut.z3d"), whole.substr(0, length));
    try {
      Read3DDataFile(folder.PathOf("cut.z3d"), kept);
      ADD_FAILURE() << "the cut block was taken";
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), int(ERROR_HANDLE_EOF));
      UCString message;
      e.GetAlertMessage(message);
      EXPECT_STREQ(message, "cut.z3d could not be read.\nThe file ends before its data do.");
    }
    EXPECT_EQ(kept.GetMemSize(), 3u);
  }
}

}  // namespace z3ddatafile_test
