// The 3D data block of a 3D layout layer: a header, then tagged chunks of tagged entries, little-endian,
// so a reader steps over what it does not know. The reader walks the locked block in place; the writer
// measures the block first and then fills a buffer of exactly that size.
#pragma once

#include <cstdint>

#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"
#include "common/memory/uchandle.h"

inline constexpr int32_t Z3D_DATA_VERSION = 770;
// The texels one 3D block may unpack, all its textures together: 256 MiB, four textures of 4096 x 4096
// texels of 32 bits. A block claiming more is damaged or hostile; it reads without the textures past it.
inline constexpr uint64_t Z3D_TEXEL_BUDGET = uint64_t{256} << 20;

class TZ3DFilterDataIn {
 public:
  explicit TZ3DFilterDataIn(UCHandle &source);
  TZ3DFilterDataIn(const TZ3DFilterDataIn &) = delete;
  TZ3DFilterDataIn &operator=(const TZ3DFilterDataIn &) = delete;
  virtual ~TZ3DFilterDataIn();

  // Each raises error 38 when the value would pass the end of the block.
  uint8_t ReadByte();
  int32_t ReadInt();
  float ReadFloat();
  double ReadDouble();
  void ReadBytes(void *destination, uint32_t n);
  TZ3DVector ReadVector();
  // The next n bytes in place.
  const unsigned char *Take(uint32_t n);
  void Skip(uint32_t n) { Take(n); }

  void ReadPreviewSettings(TZ3DPreviewSettings &settings, uint32_t end);
  void ReadPreviewExtra(TZ3DPreviewExtra &extra, uint32_t end);
  void ReadScene(TZ3DScene &scene, uint32_t end);
  void ReadObject(TZ3DObject &object, uint32_t end);

  UCHandle &source;
  const unsigned char *data = nullptr;
  uint32_t size = 0;
  uint32_t cursor = 0;
  // What is left of Z3D_TEXEL_BUDGET for this block's textures.
  uint64_t texelBudget = Z3D_TEXEL_BUDGET;

 private:
  void ReadObjectEntries(TZ3DObject &object, uint32_t end);
  void FinishObject(TZ3DObject &object);
  // The sub-tag and the end of the entry's data; a negative length is a damaged block.
  int32_t BeginEntry(uint32_t *entryEnd);
  // Error 38 unless count items of itemSize bytes fit before the end of the block.
  void CheckCount(int32_t count, uint32_t itemSize) const;
};

class TZ3DFilterDataOut {
 public:
  TZ3DFilterDataOut();
  TZ3DFilterDataOut(const TZ3DFilterDataOut &) = delete;
  TZ3DFilterDataOut &operator=(const TZ3DFilterDataOut &) = delete;
  virtual ~TZ3DFilterDataOut();

  void WriteInt(int32_t v);
  void WriteByte(uint8_t v);
  void WriteBool(int32_t v) { WriteByte(v != 0 ? 1 : 0); }
  void WriteFloat(float v);
  void WriteDouble(double v);
  void WriteVector(const TZ3DVector &v);
  void WriteBytes(const void *source, uint32_t n);
  void Reserve(uint32_t n);
  void BeginChunk(int32_t tag);
  void EndChunk();

  void WritePreviewSettings(const TZ3DPreviewSettings &settings);
  void WritePreviewExtra(const TZ3DPreviewExtra &extra);
  void WriteScene(const TZ3DScene &scene);
  // parentPosition: TZ3DScene::IndexOfObject of the object's parent, -1 for none.
  void WriteObject(TZ3DObject &object, int32_t parentPosition);

  UCHandle own;
  uint32_t cursor = 0;
  uint32_t capacity = 0;
  unsigned char *buffer = nullptr;
  int counting = 1;
  uint32_t openLength = 0;

 private:
  void MakeRoom(uint32_t n, int run);
  void IntEntry(int32_t tag, int32_t v);
  void BoolEntry(int32_t tag, int32_t v);
  void DoubleEntry(int32_t tag, double v);
  void VectorEntry(int32_t tag, const TZ3DVector &v);
  void MatrixRows(int32_t firstTag, const TZ3DMatrix &m);
  void TextEntry(int32_t tag, const char *text, int32_t extra);
  // The entry's sub-tag and a length of count items of itemSize bytes plus extra.
  void ArrayHeader(int32_t tag, size_t count, uint32_t itemSize, uint32_t extra = 0);
};

// A damaged block keeps what was read before the damage; a block without the magic changes nothing.
// Failures other than a damaged block leave as exceptions. 0 when the block ended before its end tag,
// so that a caller that takes only whole blocks can tell.
int Read3DSceneFromHandle(TZ3DScene &scene, TZ3DPreviewSettings &settings, TZ3DPreviewExtra &extra,
                           UCHandle &handle);
// 1 on success; on failure 0 and the handle keeps its previous block.
int Write3DSceneToHandle(UCHandle &handle, TZ3DScene &scene, const TZ3DPreviewSettings &settings,
                         const TZ3DPreviewExtra &extra);
