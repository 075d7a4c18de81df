/*
 * Turns a 3D scene with its preview settings into one binary block and back. The block is a magic,
 * a version and a row of chunks closed by a zero tag; each chunk has a tag and a length, and holds
 * entries framed the same way. The reader moves a cursor through the locked block and jumps to
 * each stated end, which steps over unknown tags. The writer runs the same body twice, first only
 * counting bytes, then storing them in a buffer of the measured size. Texels packed while counting
 * stay with their textures until the second pass has written them.
 */
#include "app/3d/z3dfilterdata.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "common/base/ucexception.h"

namespace {

constexpr unsigned char kMagic[4] = {'T', 'Z', '3', 'D'};
// Added to each growth in MakeRoom, so that many small writes do not each reallocate.
constexpr uint32_t kGrowth = 4u * 1024u * 1024u;

// This error code marks a block that ends early: Read3DSceneFromHandle turns it into a result of 0
// and lets other codes through.
[[noreturn]] void ThrowTruncated() { ucThrowError(static_cast<int>(ERROR_HANDLE_EOF), static_cast<unsigned>(-1)); }

// The block is little-endian whatever the machine.
uint32_t LoadU32(const unsigned char *p) {
  // The lowest byte comes first: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t LoadU64(const unsigned char *p) { return uint64_t(LoadU32(p)) | uint64_t(LoadU32(p + 4)) << 32; }
void StoreU32(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// A texture record the reader can trust: any other leaves the texture empty.
bool SoundTextureRecord(int32_t width, int32_t height, int32_t bits, int32_t rowBytes) {
  if (width <= 0 || height <= 0) return false;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // A row may be longer than its pixels need, but not shorter: 10 pixels of 24 bits need 30 bytes,
  // so 32 passes and 28 does not. The 64-bit products keep large values from wrapping past the
  // tests.
  if (int64_t(rowBytes) < int64_t(width) * bits / 8) return false;
  return uint64_t(rowBytes) * uint64_t(height) <= Z3D_TEXEL_BUDGET;
}

// Drops faces that name a vertex outside the list; answers each old face's new position, -1 when dropped.
std::vector<int32_t> DropBrokenFaces(TZ3DObject &o) {
  const int64_t nv = int64_t(o.localVertices.size());
  std::vector<int32_t> map(o.faces.size(), -1);
  size_t kept = 0;
  // Faces are closed up in place; kept never runs ahead of i, so no unread face is overwritten.
  // With the middle one of three faces broken, the map becomes 0, -1, 1.
  for (size_t i = 0; i < o.faces.size(); ++i) {
    const TZ3DFace &f = o.faces[i];
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && f.Index(k) >= 0 && f.Index(k) < nv;
    if (!inside) continue;
    map[i] = static_cast<int32_t>(kept);
    if (kept != i) o.faces[kept] = f;
    ++kept;
  }
  o.faces.resize(kept);
  return map;
}

// Drops edges whose faces or vertices are not there (after the faces were trimmed) and renumbers faces.
void DropBrokenEdges(TZ3DObject &o, const std::vector<int32_t> &faceMap) {
  const int64_t nv = int64_t(o.localVertices.size());
  const int64_t nf = int64_t(o.faces.size());
  // Edges carry face positions from before the trimming, so they go through the map. The
  // comparison with nf covers a face list that has become shorter since the map was made.
  const auto mapFace = [&](int32_t face) -> int32_t {
    if (face < 0 || size_t(face) >= faceMap.size()) return -1;
    return faceMap[size_t(face)] < nf ? faceMap[size_t(face)] : -1;
  };
  size_t kept = 0;
  for (const TZ3DEdge &e : o.edges) {
    TZ3DEdge out = e;
    out.face0 = mapFace(e.face0);
    // A negative second face is kept as it is and does not drop the edge. With the map 0, -1, 1,
    // an edge on faces 2 and -1 becomes one on 1 and -1, while an edge on faces 0 and 1 is
    // dropped.
    out.face1 = e.face1 < 0 ? e.face1 : mapFace(e.face1);
    if (out.face0 < 0 || (e.face1 >= 0 && out.face1 < 0)) continue;
    if (e.vertex0 < 0 || e.vertex0 >= nv || e.vertex1 < 0 || e.vertex1 >= nv) continue;
    o.edges[kept++] = out;
  }
  o.edges.resize(kept);
}

}  // namespace

// ---- reader

TZ3DFilterDataIn::TZ3DFilterDataIn(UCHandle &src) : source(src) {
  // The block stays locked as long as the reader lives, because data points straight into it. A
  // handle that is not valid is not locked, and the destructor unlocks only when data was set.
  if (source.IsValid()) {
    data = static_cast<const unsigned char *>(source.Lock());
    size = source.GetMemSize();
  }
}

TZ3DFilterDataIn::~TZ3DFilterDataIn() {
  if (data != nullptr) source.Unlock();
}

// Bounds check for the Read methods, which get their bytes here; the pointer returned is good only
// while the block is locked.
const unsigned char *TZ3DFilterDataIn::Take(uint32_t n) {
  // Written as a subtraction because cursor + n could wrap in 32 bits. With a size of 100 and the
  // cursor at 96, taking 8 compares 96 with 92 and throws.
  if (n > size || cursor > size - n) ThrowTruncated();
  const unsigned char *p = data + cursor;
  cursor += n;
  return p;
}

uint8_t TZ3DFilterDataIn::ReadByte() { return *Take(1); }
int32_t TZ3DFilterDataIn::ReadInt() { return static_cast<int32_t>(LoadU32(Take(4))); }
float TZ3DFilterDataIn::ReadFloat() {
  const uint32_t bits = LoadU32(Take(4));
  float v;
  // Copying the bits keeps the exact value and avoids reading an integer through a float pointer.
  std::memcpy(&v, &bits, 4);
  return v;
}
double TZ3DFilterDataIn::ReadDouble() {
  const uint64_t bits = LoadU64(Take(8));
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
void TZ3DFilterDataIn::ReadBytes(void *destination, uint32_t n) {
  const unsigned char *p = Take(n);
  if (n != 0) std::memcpy(destination, p, n);
}
TZ3DVector TZ3DFilterDataIn::ReadVector() {
  TZ3DVector v;
  v.x = ReadDouble();
  v.y = ReadDouble();
  v.z = ReadDouble();
  return v;
}

// Reads an entry's tag and length, leaves the cursor on the first payload byte and reports where
// the payload ends. The caller must set the cursor to that end afterwards, however much it has
// read.
int32_t TZ3DFilterDataIn::BeginEntry(uint32_t *entryEnd) {
  const int32_t tag = ReadInt();
  const int32_t length = ReadInt();
  // A negative length would lead back into data already read.
  if (length < 0) ThrowTruncated();
  *entryEnd = cursor + static_cast<uint32_t>(length);
  // A sum below the cursor means the length wrapped past 32 bits, which would send the reader
  // backwards.
  if (*entryEnd < cursor) ThrowTruncated();
  return tag;
}

// Refuses a count whose items could not fit into the rest of the block, before memory is spent on
// them: 1000 vertices of 24 bytes need 24000 bytes still ahead. It is called right after a
// successful read, so the cursor is not past size and the subtraction cannot wrap. Zero and
// negative counts pass, and the loops that use them then do nothing.
void TZ3DFilterDataIn::CheckCount(int32_t count, uint32_t itemSize) const {
  if (count > 0 && uint64_t(count) * itemSize > uint64_t(size - cursor)) ThrowTruncated();
}

void TZ3DFilterDataIn::ReadPreviewSettings(TZ3DPreviewSettings &s, uint32_t end) {
  // Entry 21 replaces this count and has to come before entry 22 to take effect; without it a full
  // set of pairs is expected.
  int32_t pairCount = Z3D_POINT_PAIRS;
  while (cursor < end) {
    uint32_t entryEnd = 0;
    const int32_t tag = BeginEntry(&entryEnd);
    switch (tag) {
      case 1: s.tag1Value = ReadInt(); break;
      case 14: s.tag14Value = ReadInt(); break;
      case 2: s.outlineWidth = ReadInt(); break;
      case 3: s.tag3Value = ReadInt(); break;
      case 4: s.tag4Value = ReadInt(); break;
      case 23: s.tag23Flag = ReadByte() != 0; break;
      case 18: s.tag18Flag = ReadByte() != 0; break;
      case 19: s.tag19Flag = ReadByte() != 0; break;
      case 20: s.tag20Value = ReadInt(); break;
      case 21: pairCount = ReadInt(); break;
      case 22:
        for (int32_t i = 0; i < pairCount && i < Z3D_POINT_PAIRS; ++i) {
          s.pointPairs[i].a = ReadFloat();
          s.pointPairs[i].b = ReadFloat();
        }
        for (int32_t i = Z3D_POINT_PAIRS; i < pairCount; ++i) Skip(8);
        break;
      case 15: s.tag15Flag = ReadByte() != 0; break;
      case 16: s.tag16Flag = ReadByte() != 0; break;
      case 17: s.tag17Value = ReadInt(); break;
      case 5: s.lightAngles = ReadVector(); break;
      case 6: s.toneLevelCount = ReadInt(); break;
      case 7: s.tag7Value = ReadDouble(); break;
      case 8:
      case 9: {
        const bool levels = tag == 8;
        int32_t *slots = levels ? s.toneLevels : s.tonePercents;
        int32_t i = 0;
        // The number of values comes from entry 6, which must therefore come first, as the writer
        // arranges. Slots that are not read are filled, levels with 0 and percents with 100: a
        // count of 3 reads three values and fills the rest.
        for (; i < s.toneLevelCount && i < Z3D_TONE_SLOTS; ++i) slots[i] = ReadInt();
        for (; i < Z3D_TONE_SLOTS; ++i) slots[i] = levels ? 0 : 100;
        break;
      }
      case 12: s.tag12Value = ReadInt(); break;
      case 13: s.tag13Value = ReadInt(); break;
      case 24: s.tag24Value = ReadInt(); break;
      case 25: s.tag25Value = ReadInt(); break;
      case 28: s.renderFlags = ReadInt(); break;
      case 29: s.tag29Value = ReadInt(); break;
      case 30: s.tag30Value = ReadInt(); break;
      case 31: s.tag31Value = ReadInt(); break;
      case 32: s.tag32Value = ReadInt(); break;
      case 33: s.tag33Value = ReadInt(); break;
      case 34: s.tag34Value = ReadInt(); break;
      case 35: s.tag35Value = ReadInt(); break;
      case 36: s.tag36Value = ReadInt(); break;
      case 37: s.tag37Value = ReadInt(); break;
      case 38: s.baseColor = static_cast<uint32_t>(ReadInt()); break;
      default: break;
    }
    // Going to the stated end steps over unknown tags and any payload a case did not read, so the
    // next entry starts in the right place.
    cursor = entryEnd;
  }
}

void TZ3DFilterDataIn::ReadPreviewExtra(TZ3DPreviewExtra &extra, uint32_t end) {
  while (cursor < end) {
    uint32_t entryEnd = 0;
    switch (BeginEntry(&entryEnd)) {
      case 128: extra.tag128Value = ReadInt(); break;
      case 129: extra.tag129Value = ReadInt(); break;
      default: break;
    }
    cursor = entryEnd;
  }
}

void TZ3DFilterDataIn::ReadScene(TZ3DScene &scene, uint32_t end) {
  while (cursor < end) {
    uint32_t entryEnd = 0;
    // Where the payload will start: the tag and the length take 8 bytes, and the cursor has not
    // yet moved past them.
    const uint32_t start = cursor + 8;
    switch (BeginEntry(&entryEnd)) {
      case 257:
        scene.cameraAngles = ReadVector();
        scene.cameraAngles.WrapAngles();
        scene.cameraDirty = 1;
        break;
      case 258:
        scene.fieldOfView = ReadDouble();
        scene.cameraDirty = 1;
        break;
      case 259: scene.zoom = ReadDouble(); break;
      case 260: scene.SetEyeOffset(ReadVector()); break;
      case 263: scene.eyePosition = ReadVector(); break;
      case 264: scene.target = ReadVector(); break;
      case 261:
        scene.frameOffset.x = ReadDouble();
        scene.frameOffset.y = ReadDouble();
        scene.cameraDirty = 1;
        break;
      case 262: {
        // The payload is a text followed by a 4-byte value: a length of 7 means 3 text bytes and
        // the value. An entry too short to hold the value is passed over.
        const uint32_t length = entryEnd - start;
        if (length < 4) break;
        const unsigned char *bytes = Take(length - 4);
        std::vector<char> text(bytes, bytes + (length - 4));
        // The stored text may lack its terminator, so one is added; a second one does no harm to a
        // C string.
        text.push_back('\0');
        const int32_t value = ReadInt();
        scene.AddNameEntry(text.data(), value);
        break;
      }
      case 272: scene.viewCode = ReadInt(); break;
      case 273: scene.grids[0].visible = ReadByte(); break;
      case 274: scene.grids[1].visible = ReadByte(); break;
      case 275: scene.grids[2].visible = ReadByte(); break;
      default: break;
    }
    cursor = entryEnd;
  }
}

// The object already belongs to the scene when its entries are read, so it stays there after a
// failed read; that is why it is finished on both paths before the error goes on.
void TZ3DFilterDataIn::ReadObject(TZ3DObject &o, uint32_t end) {
  // An object cut short is finished all the same, so that no face names a vertex it does not have.
  try {
    ReadObjectEntries(o, end);
  } catch (const UCException &) {
    FinishObject(o);
    throw;
  }
  FinishObject(o);
}

// The order matters: faces are trimmed before FinishLoad works on the object, and edges come last
// because they are checked against the face list as FinishLoad leaves it.
void TZ3DFilterDataIn::FinishObject(TZ3DObject &o) {
  const std::vector<int32_t> faceMap = DropBrokenFaces(o);
  o.FinishLoad();
  DropBrokenEdges(o, faceMap);
}

void TZ3DFilterDataIn::ReadObjectEntries(TZ3DObject &o, uint32_t end) {
  // The counts arrive in entries of their own (1, 2 and 785) and size the arrays that follow. An
  // array that comes before its count is read as empty.
  int32_t nv = 0;
  int32_t nf = 0;
  int32_t ne = 0;
  // Collects matrix rows across several entries, since each entry holds just one row; both stored
  // matrices are gathered here in turn.
  TZ3DMatrix working;
  while (cursor < end) {
    uint32_t entryEnd = 0;
    const uint32_t start = cursor + 8;
    const int32_t tag = BeginEntry(&entryEnd);
    // Entries 770 to 773 address the faces that 769 made.
    const size_t faceItems = nf > 0 ? std::min(o.faces.size(), size_t(nf)) : 0;
    switch (tag) {
      case 257:
      case 258: {
        const uint32_t length = entryEnd - start;
        // Taken in place first, so a damaged length cannot ask for more memory than the block holds.
        const unsigned char *bytes = Take(length);
        std::vector<char> text(bytes, bytes + length);
        text.push_back('\0');
        if (tag == 257)
          o.SetName(text.data());
        else
          o.SetLabel(text.data());
        break;
      }
      case 261: o.flagA = ReadByte() != 0; break;
      case 262: o.flagB = ReadByte() != 0; break;
      // Only the position is kept, because the parent may come later in the block. BuildObjectTree
      // makes the links once all objects have been read.
      case 290: o.parentIndex = ReadInt(); break;
      case 273: {
        const TZ3DVector v = ReadVector();
        const double in[3] = {v.x, v.y, v.z};
        double scale[3];
        double sign[3];
        // A negative scale is split into a sign and a size: (-2, 1, 3) becomes the signs (-1, 1,
        // 1) and the scale (2, 1, 3). WriteObject multiplies them together again.
        for (int i = 0; i < 3; ++i) {
          sign[i] = in[i] < 0 ? -1 : 1;
          scale[i] = in[i] < 0 ? -in[i] : in[i];
        }
        o.mirrorSigns = {sign[0], sign[1], sign[2]};
        o.SetScale({scale[0], scale[1], scale[2]});
        break;
      }
      case 274: o.SetRotation(ReadVector()); break;
      case 275: o.SetTranslation(ReadVector()); break;
      case 276:
      case 277:
      case 278:
      case 279:
      case 308:
      case 309:
      case 310:
      case 311: {
        // Tag 278 gives row 2 and tag 309 row 1. The matrix is taken over with its last row, 279
        // or 311, so the other three rows must come before it.
        const int row = (tag - (tag < 300 ? 276 : 308));
        for (int c = 0; c < 4; ++c) working.m[row][c] = ReadDouble();
        if (tag == 279) o.baseMatrix = working;
        if (tag == 311) o.pivotMatrix = working;
        break;
      }
      case 305: o.baseScale = ReadVector(); break;
      case 306: o.baseRotation = ReadVector(); break;
      case 307: o.baseTranslation = ReadVector(); break;
      case 1:
        nv = ReadInt();
        // A vertex is three doubles, hence 24 bytes; a face in entry 2 is three 4-byte indices,
        // hence 12.
        CheckCount(nv, 24);
        break;
      case 2:
        nf = ReadInt();
        CheckCount(nf, 12);
        break;
      case 513:
        // Both lists are emptied first, so a repeated entry replaces the vertices instead of
        // adding to them.
        o.localVertices.clear();
        o.worldVertices.clear();
        for (int32_t i = 0; i < nv; ++i) o.AddVertex(ReadVector());
        break;
      case 769:
        o.faces.clear();
        for (int32_t i = 0; i < nf; ++i) {
          TZ3DFace f;
          f.Clear();
          f.index0 = ReadInt();
          f.index1 = ReadInt();
          f.index2 = ReadInt();
          o.AddFace(f);
        }
        break;
      case 770:
        for (size_t i = 0; i < faceItems; ++i) o.faces[i].faceNormal = o.faces[i].worldFaceNormal = ReadVector();
        break;
      case 771:
        for (size_t i = 0; i < faceItems; ++i)
          for (int k = 0; k < 3; ++k) o.faces[i].vertexNormals[k] = o.faces[i].worldVertexNormals[k] = ReadVector();
        break;
      case 772:
        for (size_t i = 0; i < faceItems; ++i)
          for (int k = 0; k < 3; ++k) {
            // Each corner begins with a 4-byte field that is not used here; the writer puts a zero
            // there. With two doubles after it, a corner takes 20 bytes and a face 60.
            Skip(4);
            o.faces[i].texCoords[k].u = ReadDouble();
            o.faces[i].texCoords[k].v = ReadDouble();
          }
        break;
      case 773:
        for (size_t i = 0; i < faceItems; ++i) o.faces[i].materialIndex = ReadInt();
        break;
      case 785:
        ne = ReadInt();
        CheckCount(ne, 16);
        // All edges are made here as zeros; entry 786 then fills them and cannot add more.
        o.edges.assign(ne > 0 ? size_t(ne) : 0, TZ3DEdge{0, 0, 0, 0});
        break;
      case 786:
        for (size_t i = 0; i < o.edges.size() && i < size_t(ne > 0 ? ne : 0); ++i) {
          o.edges[i].face0 = ReadInt();
          o.edges[i].face1 = ReadInt();
          o.edges[i].vertex0 = ReadInt();
          o.edges[i].vertex1 = ReadInt();
        }
        break;
      case 1025: o.textureEnabled = ReadByte() != 0; break;
      case 1026: o.SetContrast(ReadInt()); break;
      case 1027: o.SetBrightness(ReadInt()); break;
      case 1028: {
        const int32_t nm = ReadInt();
        // Each material needs a 16-byte record in entry 1029, so the count is held against that
        // before any material is made.
        CheckCount(nm, 16);
        for (int32_t i = 0; i < nm; ++i) o.AddMaterial();
        break;
      }
      case 1029:
        for (TZ3DMaterial *m : o.materials) {
          const int32_t width = ReadInt();
          const int32_t height = ReadInt();
          const int32_t bits = ReadInt();
          const int32_t rowBytes = ReadInt();
          m->texture.FreePixels();
          // All four numbers have been read by now, so skipping a bad record still leaves the
          // cursor on the next material's record.
          if (!SoundTextureRecord(width, height, bits, rowBytes)) continue;
          m->texture.width = width;
          m->texture.height = height;
          m->texture.bitsPerPixel = bits;
          m->texture.rowBytes = rowBytes;
        }
        break;
      case 1030: {
        const int32_t position = ReadInt();
        const int32_t n = ReadInt();
        // Refused before the cast, which would turn a negative size into a huge unsigned one.
        if (n < 0) ThrowTruncated();
        const unsigned char *packed = Take(static_cast<uint32_t>(n));
        // The packed bytes have been taken already, so a position that names no material is passed
        // over without upsetting the reading.
        if (position >= 0 && size_t(position) < o.materials.size()) {
          TZ3DTexture &t = o.materials[size_t(position)]->texture;
          // The unpacked size follows from the record in entry 1029, which must come first: 192
          // bytes a row and 64 rows make 12288 bytes.
          const uint64_t bytes = uint64_t(uint32_t(t.rowBytes)) * uint32_t(t.height);
          // The block's textures together stay within the budget; one past it is left out.
          if (bytes > texelBudget) {
            t.FreePixels();
          } else {
            t.Unpack(packed, static_cast<uint32_t>(n), static_cast<uint32_t>(bytes));
            // The budget is charged only when unpacking produced pixels.
            if (t.pixels != nullptr) texelBudget -= bytes;
          }
        }
        break;
      }
      case 1031: o.textureMirrorV = ReadByte() != 0; break;
      case 1032: o.textureMirrorU = ReadByte() != 0; break;
      case 1033: o.textureRotate = ReadByte() != 0; break;
      case 1281: o.codeB = ReadInt(); break;
      case 1282: {
        const int32_t nx = ReadInt();
        for (int32_t i = 0; i < nx; ++i) {
          TZ3DExtraRecord r;
          r.id = ReadInt();
          // The three vectors are stored in the order third, second, first, and WriteObject writes
          // them the same way; changing one side alone would swap them.
          r.third = ReadVector();
          r.second = ReadVector();
          r.first = ReadVector();
          o.AddExtraRecord(r);
        }
        break;
      }
      case 1537: o.auxiliary = ReadInt(); break;
      // Two tags fill the same field; the writer uses only 291.
      case 260:
      case 291: o.nameIndex = ReadInt(); break;
      case 292: o.codeA = ReadInt(); break;
      case 293: o.faceLimit = ReadInt(); break;
      case 1795: o.SetDoubleSided(ReadByte() != 0, 0); break;
      case 1796: o.SetInsideOut(ReadByte() != 0, 0); break;
      case 1793: o.axisMarker = ReadByte() != 0; break;
      case 1794: o.useStoredBase = ReadByte() != 0; break;
      case 1797: o.fromRuler = ReadByte() != 0; break;
      case 1798: o.rulerValue = ReadByte() != 0; break;
      default: break;
    }
    cursor = entryEnd;
  }
}

// Adds the block's contents to the scene. The result is 0 when the block ends early, and what was
// read until then stays in the scene. A block without the magic gives 1 and changes nothing, so a
// caller who needs to tell the two apart must check the magic itself, as Read3DDataFile does.
// Errors other than the early end are passed on.
int Read3DSceneFromHandle(TZ3DScene &scene, TZ3DPreviewSettings &settings, TZ3DPreviewExtra &extra,
                          UCHandle &handle) {
  TZ3DFilterDataIn in(handle);
  try {
    if (in.size < 4) ThrowTruncated();
    if (std::memcmp(in.data, kMagic, 4) != 0) return 1;
    in.cursor = 4;
    if (in.size < 8) ThrowTruncated();
    const int32_t version = in.ReadInt();
    if (version != Z3D_DATA_VERSION) scene.legacyVersion = version;
    // The scene may already hold objects; the texture rule at the end must touch only those added
    // here.
    const size_t firstNew = scene.objects.size();
    for (;;) {
      const int32_t tag = in.ReadInt();
      // The zero tag ends the block, and the length the writer puts after it is not read.
      if (tag == 0) break;
      const int32_t length = in.ReadInt();
      if (length < 0) ThrowTruncated();
      const uint32_t start = in.cursor;
      const uint32_t end = start + static_cast<uint32_t>(length);
      if (end < start) ThrowTruncated();
      switch (tag) {
        case 1: in.ReadPreviewSettings(settings, end); break;
        case 2: in.ReadScene(scene, end); break;
        case 3: in.ReadObject(*scene.AddObject(), end); break;
        case 4: in.ReadPreviewExtra(extra, end); break;
        default: break;
      }
      // The next chunk starts where this one's length says, even if the entries inside stopped
      // short of it or ran past it.
      in.cursor = end;
    }
    scene.ComputeBox();
    // Blocks older than the texture switch show their objects untextured unless they are shaded.
    const bool old = version != 0 && static_cast<uint32_t>(version) < uint32_t(Z3D_DATA_VERSION);
    // This waits until all chunks are read, because the render flags come from the settings chunk,
    // which may stand anywhere in the block. A version of 0 does not count as old.
    if (old && (settings.renderFlags & Z3D_RENDER_SHADED) == 0)
      for (size_t i = firstNew; i < scene.objects.size(); ++i) scene.objects[i]->textureEnabled = 0;
  } catch (const UCException &e) {
    if (e.GetErrorCode() != static_cast<int>(ERROR_HANDLE_EOF)) throw;
    return 0;
  }
  return 1;
}

// ---- writer

TZ3DFilterDataOut::TZ3DFilterDataOut() : own(nullptr, 0, 1) {}

TZ3DFilterDataOut::~TZ3DFilterDataOut() {
  // Write3DSceneToHandle detaches the block once it is whole, so one still held here belongs to a
  // write that did not finish.
  if (own.IsValid()) {
    if (own.GetLockCount() > 0) own.Unlock();
    own.Free();
  }
  cursor = capacity = 0;
  buffer = nullptr;
}

void TZ3DFilterDataOut::Reserve(uint32_t n) {
  // Nothing is allocated while counting, so the measuring pass needs no memory for the block.
  if (capacity >= n || counting) return;
  if (own.IsValid()) {
    // Reallocating may move the memory, so the lock is released first and the address fetched
    // again below. Positions in the block are therefore kept as offsets, not as pointers.
    own.Unlock();
    own.ReAlloc(n);
  } else {
    own.Alloc(n);
  }
  buffer = static_cast<unsigned char *>(own.Lock());
  capacity = n;
}

void TZ3DFilterDataOut::MakeRoom(uint32_t n, int run) {
  if (n > UINT32_MAX - cursor) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  if (cursor + n <= capacity) return;
  // A long run grows the buffer by its own size plus the reserve, while small writes double it: an
  // empty buffer becomes 4 MiB with the first integer and then 12 MiB. The 64-bit sums let the
  // test below catch sizes beyond 32 bits.
  const uint64_t want = run ? uint64_t(capacity) + n + kGrowth : uint64_t(capacity) * 2 + kGrowth;
  const uint64_t need = std::max<uint64_t>(want, uint64_t(cursor) + n);
  if (need > UINT32_MAX) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  Reserve(static_cast<uint32_t>(need));
}

// While counting only the cursor moves. Both passes must therefore make the same calls in the same
// order, or the measured size would not match what is written.
void TZ3DFilterDataOut::WriteInt(int32_t v) {
  if (!counting) {
    MakeRoom(4, 0);
    StoreU32(buffer + cursor, static_cast<uint32_t>(v));
  }
  cursor += 4;
}

void TZ3DFilterDataOut::WriteByte(uint8_t v) {
  if (!counting) {
    MakeRoom(1, 0);
    buffer[cursor] = v;
  }
  cursor += 1;
}

void TZ3DFilterDataOut::WriteFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteInt(static_cast<int32_t>(bits));
}

void TZ3DFilterDataOut::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  // The low half goes first, as LoadU64 expects.
  WriteInt(static_cast<int32_t>(static_cast<uint32_t>(bits)));
  WriteInt(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void TZ3DFilterDataOut::WriteVector(const TZ3DVector &v) {
  WriteDouble(v.x);
  WriteDouble(v.y);
  WriteDouble(v.z);
}

void TZ3DFilterDataOut::WriteBytes(const void *source, uint32_t n) {
  if (!counting && n != 0) {
    MakeRoom(n, 1);
    std::memcpy(buffer + cursor, source, n);
  }
  // MakeRoom makes this test too, but it is not called while counting, so the measuring pass needs
  // its own.
  if (n > UINT32_MAX - cursor) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  cursor += n;
}

void TZ3DFilterDataOut::BeginChunk(int32_t tag) {
  WriteInt(tag);
  // The length is not known yet, so a zero holds its place and its offset is kept for EndChunk.
  // There is one such offset, so a chunk must be closed before the next one is opened.
  openLength = cursor;
  WriteInt(0);
}

void TZ3DFilterDataOut::EndChunk() {
  // The length covers the payload alone, without its own 4 bytes: a length field at 12 and a
  // cursor at 100 give 84.
  if (!counting) StoreU32(buffer + openLength, cursor - openLength - 4);
}

void TZ3DFilterDataOut::IntEntry(int32_t tag, int32_t v) {
  WriteInt(tag);
  WriteInt(4);
  WriteInt(v);
}

void TZ3DFilterDataOut::BoolEntry(int32_t tag, int32_t v) {
  WriteInt(tag);
  WriteInt(1);
  WriteBool(v);
}

void TZ3DFilterDataOut::DoubleEntry(int32_t tag, double v) {
  WriteInt(tag);
  WriteInt(8);
  WriteDouble(v);
}

void TZ3DFilterDataOut::VectorEntry(int32_t tag, const TZ3DVector &v) {
  WriteInt(tag);
  WriteInt(24);
  WriteVector(v);
}

void TZ3DFilterDataOut::MatrixRows(int32_t firstTag, const TZ3DMatrix &m) {
  for (int r = 0; r < 4; ++r) {
    // Four entries with consecutive tags, each a row of four doubles; ReadObjectEntries relies on
    // the last row coming last.
    WriteInt(firstTag + r);
    WriteInt(32);
    for (int c = 0; c < 4; ++c) WriteDouble(m.m[r][c]);
  }
}

// The length includes the terminator and the extra bytes, which the caller must write straight
// afterwards: "box" with an extra of 4 announces 8 bytes.
void TZ3DFilterDataOut::TextEntry(int32_t tag, const char *text, int32_t extra) {
  const uint32_t n = static_cast<uint32_t>(std::strlen(text)) + 1;
  WriteInt(tag);
  WriteInt(static_cast<int32_t>(n + static_cast<uint32_t>(extra)));
  WriteBytes(text, n);
}

void TZ3DFilterDataOut::ArrayHeader(int32_t tag, size_t count, uint32_t itemSize, uint32_t extra) {
  const uint64_t length = uint64_t(count) * itemSize + extra;
  // The reader takes lengths as signed and refuses negative ones, so a larger length cannot be
  // stored. For vertices of 24 bytes the limit is 89478485.
  if (length > uint64_t(INT32_MAX)) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  WriteInt(tag);
  WriteInt(static_cast<int32_t>(length));
}

void TZ3DFilterDataOut::WritePreviewSettings(const TZ3DPreviewSettings &s) {
  IntEntry(1, s.tag1Value);
  IntEntry(14, s.tag14Value);
  IntEntry(2, s.outlineWidth);
  IntEntry(3, s.tag3Value);
  IntEntry(4, s.tag4Value);
  BoolEntry(23, s.tag23Flag);
  BoolEntry(18, s.tag18Flag);
  BoolEntry(19, s.tag19Flag);
  IntEntry(20, s.tag20Value);
  // The count has to go before the pairs, because the reader uses it to know how many to read.
  IntEntry(21, Z3D_POINT_PAIRS);
  ArrayHeader(22, Z3D_POINT_PAIRS, 8);
  for (const TZ3DPointPair &p : s.pointPairs) {
    WriteFloat(p.a);
    WriteFloat(p.b);
  }
  BoolEntry(15, s.tag15Flag);
  BoolEntry(16, s.tag16Flag);
  IntEntry(17, s.tag17Value);
  VectorEntry(5, s.lightAngles);
  IntEntry(6, s.toneLevelCount);
  DoubleEntry(7, s.tag7Value);
  // Entry 6 keeps the count as it stands, but the arrays written here stay within their slots. The
  // reader applies the same two bounds, so both sides agree on the number of values.
  const int32_t levels = std::clamp(s.toneLevelCount, 0, Z3D_TONE_SLOTS);
  ArrayHeader(8, size_t(levels), 4);
  for (int32_t i = 0; i < levels; ++i) WriteInt(s.toneLevels[i]);
  ArrayHeader(9, size_t(levels), 4);
  for (int32_t i = 0; i < levels; ++i) WriteInt(s.tonePercents[i]);
  IntEntry(12, s.tag12Value);
  IntEntry(13, s.tag13Value);
  IntEntry(24, s.tag24Value);
  IntEntry(25, s.tag25Value);
  IntEntry(28, s.renderFlags);
  IntEntry(29, s.tag29Value);
  IntEntry(30, s.tag30Value);
  IntEntry(31, s.tag31Value);
  IntEntry(32, s.tag32Value);
  IntEntry(33, s.tag33Value);
  IntEntry(34, s.tag34Value);
  IntEntry(35, s.tag35Value);
  IntEntry(36, s.tag36Value);
  IntEntry(37, s.tag37Value);
  IntEntry(38, static_cast<int32_t>(s.baseColor));
}

void TZ3DFilterDataOut::WritePreviewExtra(const TZ3DPreviewExtra &extra) {
  IntEntry(128, extra.tag128Value);
  IntEntry(129, extra.tag129Value);
}

void TZ3DFilterDataOut::WriteScene(const TZ3DScene &scene) {
  // The reader passes over this count and makes one object for each object chunk.
  IntEntry(1, static_cast<int32_t>(scene.objects.size()));
  VectorEntry(257, scene.cameraAngles);
  DoubleEntry(258, scene.fieldOfView);
  DoubleEntry(259, scene.zoom);
  VectorEntry(260, scene.eyeOffset);
  VectorEntry(263, scene.eyePosition);
  VectorEntry(264, scene.target);
  WriteInt(261);
  WriteInt(16);
  WriteDouble(scene.frameOffset.x);
  WriteDouble(scene.frameOffset.y);
  for (const TZ3DNameEntry &entry : scene.nameTable) {
    TextEntry(262, entry.text, 4);
    WriteInt(entry.value);
  }
  IntEntry(272, scene.viewCode);
  for (int g = 0; g < 3; ++g) BoolEntry(273 + g, scene.grids[g].visible);
}

// The object is not const because writing it may refresh its local matrix and pack its textures.
// The caller supplies the parent's position, since the object itself knows only a pointer.
void TZ3DFilterDataOut::WriteObject(TZ3DObject &o, int32_t parentPosition) {
  TextEntry(257, o.name, 0);
  TextEntry(258, o.label, 0);
  BoolEntry(261, o.flagA);
  BoolEntry(262, o.flagB);
  IntEntry(290, parentPosition);
  VectorEntry(273, {o.scale.x * o.mirrorSigns.x, o.scale.y * o.mirrorSigns.y, o.scale.z * o.mirrorSigns.z});
  VectorEntry(274, o.rotation);
  VectorEntry(275, o.translation);
  // The matrix is written straight from its field, so a stale one has to be computed first.
  if (o.dirtyFlags & Z3D_DIRTY_LOCAL_MATRIX) {
    o.dirtyFlags &= ~uint32_t(Z3D_DIRTY_LOCAL_MATRIX);
    o.ComputeLocalMatrix();
  }
  // The reader stores these four rows as the object's baseMatrix, not as its local matrix.
  MatrixRows(276, o.localMatrix);
  VectorEntry(305, o.baseScale);
  VectorEntry(306, o.baseRotation);
  VectorEntry(307, o.baseTranslation);
  MatrixRows(308, o.pivotMatrix);

  const size_t nv = o.localVertices.size();
  const size_t nf = o.faces.size();
  // Checked before the casts below, which would otherwise store a wrong count.
  if (nv > size_t(INT32_MAX) || nf > size_t(INT32_MAX)) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
  IntEntry(1, static_cast<int32_t>(nv));
  IntEntry(2, static_cast<int32_t>(nf));
  ArrayHeader(513, nv, 24);
  for (const TZ3DVector &v : o.localVertices) WriteVector(v);
  ArrayHeader(769, nf, 12);
  for (const TZ3DFace &f : o.faces) {
    WriteInt(f.index0);
    WriteInt(f.index1);
    WriteInt(f.index2);
  }
  // The stored normal: the world one would turn the normals again with every save.
  ArrayHeader(770, nf, 24);
  for (const TZ3DFace &f : o.faces) WriteVector(f.faceNormal);
  ArrayHeader(771, nf, 72);
  for (const TZ3DFace &f : o.faces)
    for (const TZ3DVector &n : f.vertexNormals) WriteVector(n);
  ArrayHeader(772, nf, 60);
  for (const TZ3DFace &f : o.faces)
    for (const TZ3DTexCoord &t : f.texCoords) {
      WriteInt(0);
      WriteDouble(t.u);
      WriteDouble(t.v);
    }
  ArrayHeader(773, nf, 4);
  for (const TZ3DFace &f : o.faces) WriteInt(f.materialIndex);
  // An object without edges gets neither entry.
  if (!o.edges.empty()) {
    if (o.edges.size() > size_t(INT32_MAX)) ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
    IntEntry(785, static_cast<int32_t>(o.edges.size()));
    ArrayHeader(786, o.edges.size(), 16);
    for (const TZ3DEdge &e : o.edges) {
      WriteInt(e.face0);
      WriteInt(e.face1);
      WriteInt(e.vertex0);
      WriteInt(e.vertex1);
    }
  }
  BoolEntry(1025, o.textureEnabled);
  IntEntry(1026, o.contrast);
  IntEntry(1027, o.brightness);
  IntEntry(1028, static_cast<int32_t>(o.materials.size()));
  ArrayHeader(1029, o.materials.size(), 16);
  for (const TZ3DMaterial *m : o.materials) {
    WriteInt(m->texture.width);
    WriteInt(m->texture.height);
    WriteInt(m->texture.bitsPerPixel);
    WriteInt(m->texture.rowBytes);
  }
  for (size_t i = 0; i < o.materials.size(); ++i) {
    TZ3DTexture &t = o.materials[i]->texture;
    // The measuring pass packs the texels once; the writing pass takes that copy and frees it.
    // Texels that cannot be packed fail the write rather than leave the block without them.
    if (t.packedData == nullptr && t.Pack() == nullptr && t.pixels != nullptr && t.rowBytes > 0 && t.height > 0)
      ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
    try {
      if (t.packedSize != 0) {
        // The extra 8 bytes are the material's position and the packed size: 100 packed bytes make
        // an entry of 108.
        ArrayHeader(1030, 1, t.packedSize, 8);
        WriteInt(static_cast<int32_t>(i));
        WriteInt(static_cast<int32_t>(t.packedSize));
        WriteBytes(t.packedData, t.packedSize);
      }
    } catch (...) {
      // Frees this texture's copy at once; copies held by other textures are released by
      // FreePackedTexels.
      t.FreePacked();
      throw;
    }
    if (!counting) t.FreePacked();
  }
  BoolEntry(1031, o.textureMirrorV);
  BoolEntry(1032, o.textureMirrorU);
  BoolEntry(1033, o.textureRotate);
  IntEntry(1281, o.codeB);
  // A record is an integer and three vectors, 4 + 3 * 24 = 76 bytes, and the extra 4 hold the
  // count: two records make 156 bytes.
  ArrayHeader(1282, o.extraRecords.size(), 76, 4);
  WriteInt(static_cast<int32_t>(o.extraRecords.size()));
  for (const TZ3DExtraRecord &r : o.extraRecords) {
    WriteInt(r.id);
    WriteVector(r.third);
    WriteVector(r.second);
    WriteVector(r.first);
  }
  IntEntry(1537, o.auxiliary);
  IntEntry(291, o.nameIndex);
  IntEntry(292, o.codeA);
  IntEntry(293, o.faceLimit);
  BoolEntry(1795, o.doubleSided);
  BoolEntry(1796, o.insideOut);
  BoolEntry(1793, o.axisMarker);
  BoolEntry(1794, o.useStoredBase);
  BoolEntry(1797, o.fromRuler);
  BoolEntry(1798, o.rulerValue);
}

namespace {

// Each object's parent as TZ3DScene::IndexOfObject gives it, found once for the whole scene: asking the
// scene for every object would make a large scene's save quadratic.
std::vector<int32_t> ParentPositions(const TZ3DScene &scene) {
  std::unordered_map<const TZ3DObject *, int32_t> positions;
  positions.reserve(scene.objects.size());
  // If an object were listed twice, emplace would keep its first position.
  for (size_t i = 0; i < scene.objects.size(); ++i) positions.emplace(scene.objects[i], static_cast<int32_t>(i));
  std::vector<int32_t> parents;
  parents.reserve(scene.objects.size());
  for (const TZ3DObject *o : scene.objects) {
    const auto found = o->parent != nullptr ? positions.find(o->parent) : positions.end();
    // No parent gives -1, and a parent that is not in this scene gives -2. BuildObjectTree makes a
    // root of the object in both cases, since neither number names an object.
    parents.push_back(o->parent == nullptr ? -1 : found != positions.end() ? found->second : -2);
  }
  return parents;
}

// Both passes run through this one function, which keeps their layouts the same. The reader
// accepts the chunks in any order.
void WriteBlockBody(TZ3DFilterDataOut &out, TZ3DScene &scene, const std::vector<int32_t> &parents,
                    const TZ3DPreviewSettings &settings, const TZ3DPreviewExtra &extra) {
  out.WriteBytes(kMagic, 4);
  out.WriteInt(Z3D_DATA_VERSION);
  out.BeginChunk(1);
  out.WritePreviewSettings(settings);
  out.EndChunk();
  out.BeginChunk(4);
  out.WritePreviewExtra(extra);
  out.EndChunk();
  out.BeginChunk(2);
  out.WriteScene(scene);
  out.EndChunk();
  // Objects are written in list order, so the parent positions still name the right objects when
  // the block is read into an empty scene.
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    out.BeginChunk(3);
    out.WriteObject(*scene.objects[i], parents[i]);
    out.EndChunk();
  }
  out.WriteInt(0);
  out.WriteInt(0);
}

// Copies the measuring pass packed and the writing pass did not reach.
void FreePackedTexels(TZ3DScene &scene) {
  for (TZ3DObject *o : scene.objects)
    for (TZ3DMaterial *m : o->materials) m->texture.FreePacked();
}

}  // namespace

// Gives 1 with the new block in the handle, or 0 after any failure. No exception leaves this
// function, so callers have to test the result.
int Write3DSceneToHandle(UCHandle &handle, TZ3DScene &scene, const TZ3DPreviewSettings &settings,
                         const TZ3DPreviewExtra &extra) {
  try {
    const std::vector<int32_t> parents = ParentPositions(scene);
    uint32_t size = 0;
    {
      // The measuring writer lives only in this scope; nothing but its final cursor is carried
      // over.
      TZ3DFilterDataOut measure;
      WriteBlockBody(measure, scene, parents, settings, extra);
      size = measure.cursor;
    }
    // Written into fresh memory and handed over only when whole: a failure keeps the old block.
    TZ3DFilterDataOut out;
    // Counting must be off before Reserve, which does nothing while it is on.
    out.counting = 0;
    out.Reserve(size);
    WriteBlockBody(out, scene, parents, settings, extra);
    if (out.cursor != out.capacity) {
      // Only a wrong measure grows the buffer; the block keeps just what was written.
      out.own.Unlock();
      out.own.ReAlloc(out.cursor);
      out.own.Lock();
    }
    const DWORD written = out.cursor;
    // The memory passes from the writer to the caller's handle here. The buffer fields are cleared
    // afterwards because they still describe memory the writer no longer owns.
    handle.Attach(out.own.Detach(), written, 1);
    out.buffer = nullptr;
    out.cursor = out.capacity = 0;
    return 1;
  } catch (...) {
    // A failure between the two passes can leave packed copies on the textures, and the caller's
    // scene lives on, so they are released here.
    FreePackedTexels(scene);
    return 0;
  }
}
