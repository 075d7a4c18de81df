/*
 * Moves one 3D data block between a disk file and memory. Reading checks the size and the magic,
 * then parses the block into a throwaway scene, and sets the caller's handle only after that has
 * worked. Writing builds the whole block in memory, stores it in a ".part" file beside the target
 * and renames that over it. The factory writer builds three small scenes out of boxes and sends
 * each through the same write path.
 */
#include "app/3d/z3ddatafile.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/3d/z3ddata.h"
#include "app/3d/z3dfilterdata.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"
#include "common/base/ucexception.h"
#include "common/base/ucreadfailure.h"
#include "common/file/ucfile.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winbase.h"

namespace {

// A block is at least its magic, its version and the end chunk's tag.
constexpr DWORD kSmallestBlock = 12;
// Far beyond any scene a person builds; a larger file is not taken into memory.
constexpr int64_t kLargestBlock = int64_t{256} << 20;

std::string Native(const UCFilePath &path) {
  std::string native;
  // The std::filesystem calls need the native form of a path, while UCFile takes a UCFilePath; a
  // path that cannot be converted raises an error here.
  if (!ulPathToNative(static_cast<const char *>(path), native)) ucThrowError(UC_ERR_FILE_FORMAT);
  return native;
}

UCFilePath Child(const UCFilePath &folder, const char *name) {
  UCFilePath out(folder);
  out.CatSubPath(name);
  return out;
}

TZ3DFace Face(int a, int b, int c, const TZ3DVector &normal) {
  TZ3DFace f;
  f.index0 = a;
  f.index1 = b;
  f.index2 = c;
  f.faceNormal = f.worldFaceNormal = normal;
  return f;
}

// A box from low to high on each axis, outward-facing.
TZ3DObject *AddBox(TZ3DScene &scene, const char *name, const TZ3DVector &low, const TZ3DVector &high) {
  TZ3DObject *o = scene.AddObject();
  o->SetName(name);
  // Corner k has the high x when bit 0 is set, the high y for bit 1 and the high z for bit 2:
  // corner 5 is high x, low y, high z. The side table below depends on this numbering.
  for (int k = 0; k < 8; ++k) o->AddVertex({k & 1 ? high.x : low.x, k & 2 ? high.y : low.y, k & 4 ? high.z : low.z});
  const struct {
    int a, b, c, d;
    TZ3DVector n;
  } sides[6] = {{0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},  {0, 1, 5, 4, {0, -1, 0}},
                {2, 6, 7, 3, {0, 1, 0}},  {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}}};
  // Each side lists its corners in order round the rim, so both triangles turn the same way: 0, 2,
  // 3, 1 gives 0-2-3 and 0-3-1, whose winding agrees with the normal (0, 0, -1).
  for (const auto &s : sides) {
    o->AddFace(Face(s.a, s.b, s.c, s.n));
    o->AddFace(Face(s.a, s.c, s.d, s.n));
  }
  o->FinishLoad();
  o->StoreInitialPose();
  return o;
}

}  // namespace

int Read3DDataFile(const UCFilePath &path, UCHandle &handle) {
  UCFile file;
  file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  const int64_t length = file.GetLength();
  // Tested before the buffer is made, so an oversized file costs no memory. The limits also
  // guarantee the four magic bytes compared below and a length that fits the 32-bit casts.
  if (length < kSmallestBlock || length > kLargestBlock) {
    file.Close();
    return 0;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  file.Read(bytes.data(), static_cast<DWORD>(length));
  file.Close();
  if (std::memcmp(bytes.data(), "TZ3D", 4) != 0) return 0;
  UCHandle block;
  block.Alloc(static_cast<uint32_t>(length));
  std::memcpy(block.GetHandle(), bytes.data(), bytes.size());
  // Only a block that reads whole into a scene of at least one object is taken.
  TZ3DScene scene;
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
  settings.SetDefaults();
  extra.SetDefaults();
  int whole = 0;
  try {
    // A result of 0 means the block ended early, which is raised below with the file's name; other
    // errors of the reader arrive as exceptions and count as no 3D data.
    whole = Read3DSceneFromHandle(scene, settings, extra, block);
  } catch (const UCException &) {
    return 0;
  }
  if (!whole) {
    UCString name;
    path.GetFileName(name);
    ucThrowReadFailure(static_cast<int>(ERROR_HANDLE_EOF), name.GetStr());
  }
  if (scene.objects.empty()) return 0;
  // The caller's handle is set only here, so each refusal above leaves it as it was.
  handle = block;
  return 1;
}

void Write3DDataFile(const UCFilePath &path, TZ3DScene &scene) {
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
  settings.SetDefaults();
  extra.SetDefaults();
  UCHandle block;
  if (!Write3DSceneToHandle(block, scene, settings, extra)) ucThrowError(UC_ERR_FILE_FORMAT);
  const std::string target = Native(path);
  // The partial file lies in the target's own folder, so the rename replaces the earlier file
  // without copying between volumes.
  const std::string partial = target + ".part";
  std::string partialText;
  if (!ulPathFromNative(partial.c_str(), partialText)) ucThrowError(UC_ERR_FILE_FORMAT);
  const UCFilePath partialPath(partialText.c_str());
  std::error_code failed;
  try {
    UCFile file;
    file.Create(partialPath, 0, 0, static_cast<int>(GENERIC_WRITE), 0, CREATE_ALWAYS, 0);
    file.Write(block.GetHandle(), static_cast<DWORD>(block.GetMemSize()));
    // Closing belongs inside the try: the rename must not start before the file is closed, and a
    // failure here must also remove the partial file.
    file.Close();
  } catch (...) {
    // The error_code form does not throw when the removal fails, so the exception being handled is
    // the one that goes on to the caller.
    std::filesystem::remove(partial, failed);
    throw;
  }
  std::filesystem::rename(partial, target, failed);
  if (failed) {
    std::filesystem::remove(partial, failed);
    ucThrowError(UC_ERR_FILE_FORMAT);
  }
}

void WriteFactory3DData(const UCFilePath &folder) {
  std::filesystem::create_directories(Native(folder));
  {
    TZ3DScene scene;
    AddBox(scene, "box", {-6, -6, -6}, {6, 6, 6});
    Write3DDataFile(Child(folder, "Box.z3d"), scene);
  }
  {
    TZ3DScene scene;
    for (int step = 0; step < 4; ++step) {
      const std::string name = "step " + std::to_string(step + 1);
      // Each step starts where the one before it ends in height and begins 4 further along z: step
      // 2 spans y -2 to 1 and z 0 to 8.
      AddBox(scene, name.c_str(), {-8, -8.0 + 3 * step, -8.0 + 4 * step}, {8, -5.0 + 3 * step, 8});
    }
    Write3DDataFile(Child(folder, "Steps.z3d"), scene);
  }
  {
    TZ3DScene scene;
    // The pieces meet without overlapping: the walls and the table start at y -6, the top of the
    // floor, and the left wall stops at z 9, where the back wall begins.
    AddBox(scene, "floor", {-10, -7, -10}, {10, -6, 10});
    AddBox(scene, "back wall", {-10, -6, 9}, {10, 8, 10});
    AddBox(scene, "left wall", {-10, -6, -10}, {-9, 8, 9});
    AddBox(scene, "table", {-3, -6, -3}, {3, -2, 3});
    Write3DDataFile(Child(folder, "Room.z3d"), scene);
  }
}
