/*
 * Checks the reader and the writer of the 3D block against each other and against blocks put
 * together byte by byte, so that an error shared by both cannot hide. Hand-made bytes go through a
 * handle into the reader, and the tests look at the resulting scene, settings and extra values; in
 * the other direction a scene is written and its bytes are compared or split into chunks and
 * entries. Damaged, cut and oversized blocks show what is kept, what is left out and where reading
 * ends. The last tests make allocations fail during a write through a global countdown, which has
 * to be set back after each call.
 */
#include "app/3d/z3dfilterdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/3d/testsupport/z3dexpect.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "common/archive/uczlib.h"
#include "platform/ulw/ulmem.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds blocks by hand, independently of the writer.
struct B {
  Bytes b;
  // Shifts the unsigned value out low byte first, so the bytes are little-endian on any host and
  // negative values are well defined: -2 becomes FE FF FF FF.
  B &I(int32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * i)));
    return *this;
  }
  B &U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  B &F(float v) {
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    return I(bits);
  }
  B &D(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    I(int32_t(uint32_t(bits)));
    return I(int32_t(uint32_t(bits >> 32)));
  }
  B &V(double x, double y, double z) { return D(x).D(y).D(z); }
  B &Raw(const Bytes &r) {
    b.insert(b.end(), r.begin(), r.end());
    return *this;
  }
  // The closing zero is part of the data, so a length taken by Tagged counts it: a name of 100
  // characters makes an entry of 101 bytes.
  B &Text(const std::string &s) {
    b.insert(b.end(), s.begin(), s.end());
    return U8(0);
  }
  // A tagged run: tag, length, data.
  B &Tagged(int32_t tag, const B &data) { return I(tag).I(int32_t(data.b.size())).Raw(data.b); }
  B &Int(int32_t tag, int32_t v) { return Tagged(tag, B().I(v)); }
  B &Bool(int32_t tag, uint8_t v) { return Tagged(tag, B().U8(v)); }
};

// Eight bytes, magic and version; Chunks relies on this size to find the first chunk.
B Header(int32_t version = 770) { return B().Raw({'T', 'Z', '3', 'D'}).I(version); }

// A handle holding a copy of bytes.
struct BlockHandle {
  UCHandle h{nullptr, 0, 1};
  explicit BlockHandle(const Bytes &b) {
    // For no bytes the handle stays without a block, so the cut at 0 also tests reading from an
    // empty handle.
    if (b.empty()) return;
    h.Alloc(DWORD(b.size()));
    std::memcpy(h.Lock(), b.data(), b.size());
    h.Unlock();
  }
};

Bytes HandleBytes(const UCHandle &h) {
  const auto *p = static_cast<const unsigned char *>(h.GetHandle());
  return p ? Bytes(p, p + h.GetMemSize()) : Bytes{};
}

// The three targets outlive a Read, so a test can set a value first and see whether reading leaves
// it alone. The block itself is gone when Read returns, so whatever is checked later must not
// depend on its memory.
struct Data {
  TZ3DScene scene;
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra extra;
  int Read(const Bytes &b) {
    BlockHandle bh(b);
    return Read3DSceneFromHandle(scene, settings, extra, bh.h);
  }
  Bytes Write() {
    UCHandle h(nullptr, 0, 1);
    EXPECT_EQ(Write3DSceneToHandle(h, scene, settings, extra), 1);
    return HandleBytes(h);
  }
};

// Sub-tags of the entries of one chunk's data.
std::vector<int32_t> EntryTags(const Bytes &b, size_t start, size_t end) {
  std::vector<int32_t> tags;
  // Steps by the eight bytes of tag and length plus the data. It trusts the lengths, so it is
  // meant for blocks the writer made, not for the damaged ones.
  for (size_t c = start; c + 8 <= end;) {
    int32_t tag, length;
    std::memcpy(&tag, &b[c], 4);
    std::memcpy(&length, &b[c + 4], 4);
    tags.push_back(tag);
    c += 8 + size_t(length);
  }
  return tags;
}

// start is the first byte of the data after tag and length, end is one past its last byte.
struct Chunk {
  int32_t tag;
  size_t start, end;
};
std::vector<Chunk> Chunks(const Bytes &b) {
  std::vector<Chunk> chunks;
  // The end chunk is listed too. For a written scene the order is 1, 4, 2, then one chunk 3 per
  // object, then 0, so c[3] is the first object and c[5] the third.
  for (size_t c = 8; c + 4 <= b.size();) {
    int32_t tag, length = 0;
    std::memcpy(&tag, &b[c], 4);
    // An end tag may stand without a length; the length then stays 0 and nothing is read past the
    // block.
    if (c + 8 <= b.size()) std::memcpy(&length, &b[c + 4], 4);
    chunks.push_back({tag, c + 8, c + 8 + size_t(length)});
    if (tag == 0) break;
    c += 8 + size_t(length);
  }
  return chunks;
}

B DefaultSettingsChunk() {
  B pairs;
  // The other 29 pairs are zero, so entry 22 has its full 32 pairs, 256 bytes, and agrees with the
  // 32 in entry 21.
  const float p[32][2] = {{0.0f, 0.5f}, {0.02f, 0.04f}, {1.0f, 0.025f}};
  for (const auto &q : p) pairs.F(q[0]).F(q[1]);
  return B()
      .Int(1, 6).Int(14, 2).Int(2, 1).Int(3, 50).Int(4, 0)
      .Bool(23, 0).Bool(18, 1).Bool(19, 0).Int(20, 3).Int(21, 32)
      .Tagged(22, pairs).Bool(15, 0).Bool(16, 0).Int(17, 0)
      .Tagged(5, B().V(30, -30, 0)).Int(6, 2).Tagged(7, B().D(60))
      .Tagged(8, B().I(180).I(77)).Tagged(9, B().I(30).I(70))
      .Int(12, 1).Int(13, 0).Int(24, 0).Int(25, 4).Int(28, 15).Int(29, 1).Int(30, 3).Int(31, 1)
      .Int(32, 1).Int(33, 4).Int(34, 1).Int(35, 45).Int(36, 100).Int(37, 0).Int(38, int32_t(0xFF48590D));
}

// Pins the exact bytes, and with them the order of chunks and entries. A change of any default or
// of the order fails here, even if reader and writer still agree with each other.
TEST(Z3DFilterData, EmptySceneWritesTheKnownBlock) {
  Data d;
  const Bytes written = d.Write();
  const B scene = B()
                      .Int(1, 0).Tagged(257, B().V(0, 15, 0)).Tagged(258, B().D(45)).Tagged(259, B().D(0.5))
                      .Tagged(260, B().V(0, 0, 50)).Tagged(263, B().V(0, 0, 50)).Tagged(264, B().V(0, 0, 0))
                      .Tagged(261, B().D(0).D(0)).Int(272, -2).Bool(273, 0).Bool(274, 0).Bool(275, 0);
  const Bytes golden = Header()
                           .Tagged(1, DefaultSettingsChunk())
                           .Tagged(4, B().Int(128, 0).Int(129, 1))
                           .Tagged(2, scene)
                           .I(0).I(0)
                           .b;
  EXPECT_EQ(written, golden);
  const std::vector<Chunk> chunks = Chunks(written);
  // Settings, extra values, scene and the end chunk: without objects there is no chunk 3.
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(EntryTags(written, chunks[0].start, chunks[0].end).size(), 34u);
}

TEST(Z3DFilterData, HeaderAndEndReadAsDefaults) {
  Data d;
  d.Read(Header().I(0).I(0).b);
  Data fresh;
  EXPECT_TRUE(d.scene.objects.empty());
  // Comparing the written bytes covers each stored value at once, without a list of fields here.
  EXPECT_EQ(d.Write(), fresh.Write());
  EXPECT_EQ(d.scene.legacyVersion, 0);
}

// A cut block keeps what came before the cut and raises nothing out of the reader.
TEST(Z3DFilterData, CutBlocksKeepWhatWasRead) {
  const Bytes whole = Header().Tagged(4, B().Int(128, 7).Int(129, 9)).I(0).I(0).b;
  // The whole block has 48 bytes, so the last two cuts are at 43, after three bytes of the end
  // tag, and at 44, right behind it. Chunk 4 is complete in both and its 7 arrives, but only the
  // cut at 44 counts as a whole block. The cut at 12 leaves a chunk tag without its length.
  for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(12), whole.size() - 5, whole.size() - 4}) {
    SCOPED_TRACE(cut);
    Data d;
    d.settings.outlineWidth = 3;
    int read = -1;
    EXPECT_NO_THROW(read = d.Read(Bytes(whole.begin(), whole.begin() + long(cut))));
    // The end chunk's length is never read: a block cut there is whole.
    EXPECT_EQ(read, cut == whole.size() - 4 ? 1 : 0) << "a cut block is told from a whole one";
    // No settings chunk is in the block, so the value set beforehand must survive rather than fall
    // back to a default.
    EXPECT_EQ(d.settings.outlineWidth, 3);
    EXPECT_EQ(d.extra.tag128Value, cut >= whole.size() - 5 ? 7 : 0);
  }
  Data d;
  EXPECT_EQ(d.Read(whole), 1);
}

TEST(Z3DFilterData, WrongMagicReadsNothing) {
  Data d;
  Bytes b = Header().Tagged(4, B().Int(128, 7)).I(0).I(0).b;
  b[0] = 'X';
  d.Read(b);
  EXPECT_EQ(d.extra.tag128Value, 0);
  EXPECT_EQ(d.scene.legacyVersion, 0);
}

// In memory the size and the signs are apart, in the block they are one product: scale 2 with sign
// -1 is stored as -2, and reading splits it again into 2 and -1.
TEST(Z3DFilterData, MirroredScaleIsStoredNegative) {
  Data d;
  TZ3DObject *o = d.scene.AddObject();
  o->scale = {2, 1, 1};
  o->mirrorSigns = {-1, 1, 1};
  const Bytes b = d.Write();
  Data back;
  back.Read(b);
  ASSERT_EQ(back.scene.objects.size(), 1u);
  ExpectNear3D(back.scene.objects[0]->scale, 2, 1, 1, 0);
  ExpectNear3D(back.scene.objects[0]->mirrorSigns, -1, 1, 1, 0);
  const std::vector<Chunk> c = Chunks(b);
  const Bytes expected = B().Tagged(273, B().V(-2, 1, 1)).b;
  // The search stays within the object's chunk because sub-tags repeat between chunks: 273 is also
  // an entry of the scene chunk, with other data.
  EXPECT_NE(std::search(b.begin() + long(c[3].start), b.begin() + long(c[3].end), expected.begin(), expected.end()),
            b.begin() + long(c[3].end));
}

// A material without pixels still has its record in 1029, but no 1030; without edges both the
// count 785 and the list 786 are left out.
TEST(Z3DFilterData, NoEdgesAndNoPixelsWriteNoSuchEntries) {
  Data d;
  TZ3DObject *o = d.scene.AddObject();
  o->AddMaterial();
  const Bytes b = d.Write();
  const std::vector<Chunk> c = Chunks(b);
  const std::vector<int32_t> tags = EntryTags(b, c[3].start, c[3].end);
  const auto has = [&](int32_t t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); };
  EXPECT_FALSE(has(785));
  EXPECT_FALSE(has(786));
  EXPECT_FALSE(has(1030));
  EXPECT_TRUE(has(1029));
}

TEST(Z3DFilterData, SettingsEntriesFillTheirSlots) {
  B pairs;
  // Eight pairs more than there are slots. The reader has to fill 32 and step over the rest, or
  // the entries behind 22 would be read from the wrong place.
  for (int i = 0; i < 40; ++i) pairs.F(float(i)).F(float(-i));
  Data d;
  d.Read(Header()
             .Tagged(1, B().Int(6, 3).Tagged(8, B().I(200).I(100).I(50)).Tagged(9, B().I(10).I(20).I(30))
                            .Int(21, 40).Tagged(22, pairs).Tagged(10, B().I(1).I(2).I(3)).Int(2, 5))
             .I(0).I(0).b);
  const TZ3DPreviewSettings &s = d.settings;
  EXPECT_EQ(s.toneLevelCount, 3);
  EXPECT_EQ(s.toneLevels[2], 50);
  EXPECT_EQ(s.tonePercents[2], 30);
  // The count in entry 6 is 3, so slots 3 to 15 must hold the fill values, 0 for levels and 100
  // for percents.
  for (int i = 3; i < 16; ++i) {
    EXPECT_EQ(s.toneLevels[i], 0);
    EXPECT_EQ(s.tonePercents[i], 100);
  }
  EXPECT_EQ(s.pointPairs[31].a, 31.0f);
  EXPECT_EQ(s.pointPairs[31].b, -31.0f);
  EXPECT_EQ(s.outlineWidth, 5);  // read after the unknown entry 10 and the long 22
}

TEST(Z3DFilterData, ToneCountsOutsideTheSlots) {
  // With 20 the sixteen slots are filled and the rest is passed over, so the last percent is 16.
  // With 0 and -1 nothing is taken from the lists and the slots keep 0 and 100.
  for (int32_t count : {0, -1, 20}) {
    SCOPED_TRACE(count);
    B levels;
    for (int i = 0; i < 20; ++i) levels.I(i + 1);
    Data d;
    d.Read(Header().Tagged(1, B().Int(6, count).Tagged(8, levels).Tagged(9, levels).Int(2, 5)).I(0).I(0).b);
    EXPECT_EQ(d.settings.toneLevels[0], count > 0 ? 1 : 0);
    EXPECT_EQ(d.settings.tonePercents[15], count > 0 ? 16 : 100);
    EXPECT_EQ(d.settings.outlineWidth, 5);
    // Whatever count was read, writing and reading it once more must settle on the same bytes.
    Data again;
    again.Read(d.Write());
    EXPECT_EQ(again.Write(), d.Write());
  }
}

// Each odd entry is followed by a good one, so a wrong step shows up in a later value. The name is
// cut to 64 characters, entry 300 is unknown, and the two 1030 entries name materials 1 and -1
// where only 0 exists. The 77 in entry 292 comes last and proves that all of them were stepped
// over exactly.
TEST(Z3DFilterData, ObjectEntriesTakeWhatTheyCan) {
  const std::string longName(100, 'n');
  Data d;
  d.Read(Header()
             .Tagged(3, B().Tagged(257, B().Text(longName)).Tagged(300, B().I(1).I(2).I(3)).Int(1, 3)
                            .Tagged(513, B().V(0, 0, 0).V(1, 0, 0).V(0, 1, 0))
                            .Int(1028, 1).Tagged(1029, B().I(2).I(2).I(8).I(2))
                            .Tagged(1030, B().I(1).I(3).U8(1).U8(2).U8(3))
                            .Tagged(1030, B().I(-1).I(0)).Int(292, 77))
             .Tagged(5, B().I(1).I(2))
             .Tagged(2, B().Tagged(262, B().U8(1).U8(2)).Tagged(262, B().Text(std::string(300, 't')).I(9)))
             .I(0).I(0).b);
  ASSERT_EQ(d.scene.objects.size(), 1u);
  const TZ3DObject &o = *d.scene.objects[0];
  EXPECT_EQ(std::string(o.name), longName.substr(0, 64));
  EXPECT_EQ(o.localVertices.size(), 3u);
  EXPECT_EQ(o.codeA, 77);
  ASSERT_EQ(o.materials.size(), 1u);
  EXPECT_EQ(o.materials[0]->texture.pixels, nullptr);
  // The first 262 has only two bytes and adds no name. The second has its text cut to 259
  // characters, yet its value 9, which lies behind the full text, is still found.
  ASSERT_EQ(d.scene.nameTable.size(), 1u);
  EXPECT_EQ(std::strlen(d.scene.nameTable[0].text), 259u);
  EXPECT_EQ(d.scene.nameTable[0].value, 9);
}

TEST(Z3DFilterData, OldVersionsDropTexturesUnlessShaded) {
  // Flags 15 and 13 differ in the bit of value 2. Only version 769 without that bit switches the
  // textures off; 0 and -5 leave them on. The version is remembered as read, except that the
  // current 770 gives 0.
  const struct {
    int32_t version, renderFlags, enabled, legacy;
  } cases[] = {{769, 15, 1, 769}, {769, 13, 0, 769}, {770, 13, 1, 0}, {0, 13, 1, 0}, {-5, 13, 1, -5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.version * 100 + c.renderFlags);
    Data d;
    d.Read(Header(c.version).Tagged(1, B().Int(28, c.renderFlags)).Tagged(3, B()).Tagged(3, B()).I(0).I(0).b);
    ASSERT_EQ(d.scene.objects.size(), 2u);
    for (const TZ3DObject *o : d.scene.objects) EXPECT_EQ(o->textureEnabled, c.enabled);
    EXPECT_EQ(d.scene.legacyVersion, c.legacy);
  }
}

TEST(Z3DFilterData, CutInsideTheThirdObjectKeepsThree) {
  Data d;
  for (int i = 0; i < 5; ++i) {
    TZ3DObject *o = d.scene.AddObject();
    AddCubeMesh(*o, -i, i + 1);
  }
  const Bytes b = d.Write();
  const std::vector<Chunk> c = Chunks(b);
  ASSERT_EQ(c[5].tag, 3);
  Data back;
  // The cut lies 300 bytes into the data of the third object, so the fourth and fifth are wholly
  // gone while the first two are complete.
  back.Read(Bytes(b.begin(), b.begin() + long(c[5].start + 300)));
  ASSERT_EQ(back.scene.objects.size(), 3u);
  EXPECT_EQ(back.scene.objects[1]->faces.size(), 12u);
  // The third is finished all the same: its normals derived, and it writes and reads to the same bytes.
  EXPECT_EQ(back.scene.objects[2]->vertexNormals.size(), back.scene.objects[2]->localVertices.size());
  const Bytes once = back.Write();
  Data again;
  again.Read(once);
  EXPECT_EQ(again.Write(), once);
}

TEST(Z3DFilterData, CutObjectLosesItsBrokenFaces) {
  // Two faces, the second naming vertex 3 of three, and the block ends inside the next entry.
  const Bytes mesh = B().Int(1, 3).Tagged(513, B().V(0, 0, 0).V(1, 0, 0).V(0, 1, 0)).Int(2, 2)
                         .Tagged(769, B().I(0).I(1).I(2).I(0).I(1).I(3)).I(770).I(48).b;
  Data d;
  // The chunk length counts the 48 bytes of normals that entry 770 announces, but the block stops
  // before them. The faces must be checked against the vertices even when reading ends this way,
  // or a face with an index past the vertices would stay in the scene.
  d.Read(Header().I(3).I(int32_t(mesh.size() + 48)).Raw(mesh).b);
  ASSERT_EQ(d.scene.objects.size(), 1u);
  EXPECT_EQ(d.scene.objects[0]->faces.size(), 1u);
}

// Damaged counts and indices: the reading ends as at a cut, or the broken item is left out.
TEST(Z3DFilterData, DamagedCountsAndIndices) {
  const B mesh = B().Int(1, 3).Tagged(513, B().V(0, 0, 0).V(1, 0, 0).V(0, 1, 0)).Int(2, 2)
                     .Tagged(769, B().I(0).I(1).I(2).I(0).I(1).I(3))
                     .Tagged(770, B().V(0, 0, 1).V(0, 0, 2).V(9, 9, 9))
                     .Int(785, 3).Tagged(786, B().I(0).I(-1).I(0).I(1).I(1).I(-1).I(1).I(2).I(0).I(-1).I(2).I(5));
  Data d;
  d.Read(Header().Tagged(3, mesh).I(0).I(0).b);
  ASSERT_EQ(d.scene.objects.size(), 1u);
  const TZ3DObject &o = *d.scene.objects[0];
  // The second face names vertex 3 of three and goes. Its normal must go with it, and the third
  // normal has no face at all, so the face left has the first one.
  ASSERT_EQ(o.faces.size(), 1u);
  ExpectNear3D(o.faces[0].faceNormal, 0, 0, 1, 0);
  // The second edge names face 1, which was dropped, and the third names vertex 5, so only the
  // first edge stays.
  ASSERT_EQ(o.edges.size(), 1u);
  EXPECT_EQ(o.edges[0].vertex1, 1);

  // These entries hold counts. 0x10000000 items cannot fit in the block, so reading ends there:
  // entry 292 before it is kept, while entry 291 and the whole chunk 4 behind it are not read.
  for (int32_t tag : {1, 2, 785, 1028}) {
    SCOPED_TRACE(tag);
    Data h;
    h.Read(Header().Tagged(3, B().Int(292, 4).Int(tag, 0x10000000).Int(291, 8)).Tagged(4, B().Int(128, 1)).I(0).I(0).b);
    ASSERT_EQ(h.scene.objects.size(), 1u);
    EXPECT_EQ(h.scene.objects[0]->codeA, 4);
    EXPECT_EQ(h.scene.objects[0]->nameIndex, -1);
    EXPECT_EQ(h.extra.tag128Value, 0);
  }

  // Lengths beyond the block end the reading before anything is made for them.
  for (const Bytes &negative : {Header().I(4).I(-8).b, Header().Tagged(4, B().I(128).I(-4)).b,
                                Header().I(3).I(100).I(257).I(0x7FFFFFF0).Raw({'a', 0}).b,
                                Header().I(2).I(100).I(262).I(0x7FFFFFF0).Raw({'a', 0}).b}) {
    Data n;
    EXPECT_NO_THROW(n.Read(negative));
  }
}

TEST(Z3DFilterData, UnsoundTextureRecordsLeaveTheTextureEmpty) {
  const struct {
    int32_t width, height, bits, rowBytes;
  } cases[] = {{0, 2, 8, 2}, {2, -1, 8, 2}, {2, 2, 12, 2}, {4, 2, 32, 15}, {65536, 65536, 32, 262144}};
  // In turn: no width, a negative height, an unsupported depth, rows of 15 bytes where four texels
  // of 32 bits need 16, and a size of 262144 x 65536 = 2^34 bytes, which no longer fits in 32
  // bits. The record is cleared as a whole, so no width is left without pixels.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width * 1000 + c.bits);
    Data d;
    d.Read(Header().Tagged(3, B().Int(1028, 1).Tagged(1029, B().I(c.width).I(c.height).I(c.bits).I(c.rowBytes))
                                  .Tagged(1030, B().I(0).I(4).I(0)))
               .I(0).I(0).b);
    const TZ3DTexture &t = d.scene.objects[0]->materials[0]->texture;
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.rowBytes, 0);
    EXPECT_EQ(t.pixels, nullptr);
  }
}

// texels bytes of seed, packed as the writer packs them.
Bytes PackedTexels(size_t texels, unsigned char seed) {
  const Bytes plain(texels, seed);
  void *out = nullptr;
  uint32_t size = 0;
  UCZLib().Compress(&out, plain.data(), static_cast<uint32_t>(plain.size()), &size, 0);
  // Copied before the packed block is released, since the test owns what Compress hands out.
  Bytes packed(static_cast<unsigned char *>(out), static_cast<unsigned char *>(out) + size);
  ulFreePtr(out);
  return packed;
}

TEST(Z3DFilterData, ATextureLargerThanTheBudgetIsRefusedBeforeItsBlock) {
  // 131068 x 16384 bytes are just short of 2 GiB, which a stream of 2 MiB could claim to fill.
  // A stream that starts as a real one and claims all of its 2 MiB.
  Bytes stream = PackedTexels(64, 1);
  stream.resize((uint64_t(131068) * 16384) / 1040 + 64, 0);
  // The stream starts with the length of what follows it, low byte first. It is set to match the
  // enlarged stream, so the length gives no reason to refuse it and only the texel size can.
  const uint32_t length = uint32_t(stream.size() - 4);
  for (int i = 0; i < 4; ++i) stream[size_t(i)] = static_cast<unsigned char>(length >> (8 * i));
  const Bytes block = Header()
                          .Tagged(3, B().Int(1028, 1).Tagged(1029, B().I(32767).I(16384).I(32).I(131068))
                                         .Tagged(1030, B().I(0).I(int32_t(stream.size())).Raw(stream)))
                          .I(0).I(0).b;
  BlockHandle bh(block);
  Data d;
  // Taken after the handle got its block, so only blocks made by the reader would count. The
  // texture needs 2147418112 bytes against a budget of 268435456 and must be refused before memory
  // is requested for it.
  const size_t before = ulGetBlocksMadeForTest();
  Read3DSceneFromHandle(d.scene, d.settings, d.extra, bh.h);
  EXPECT_EQ(ulGetBlocksMadeForTest(), before);
  ASSERT_EQ(d.scene.objects.size(), 1u);
  const TZ3DTexture &t = d.scene.objects[0]->materials[0]->texture;
  EXPECT_EQ(t.pixels, nullptr);
  EXPECT_EQ(t.width, 0);
}

TEST(Z3DFilterData, TexturesTogetherStayWithinTheBudget) {
  const Bytes packed = PackedTexels(64, 7);
  B entries;
  entries.Int(1028, 3).Tagged(1029, B().I(16).I(4).I(8).I(16).I(16).I(4).I(8).I(16).I(16).I(4).I(8).I(16));
  for (int32_t m : {0, 1, 2}) entries.Tagged(1030, B().I(m).I(int32_t(packed.size())).Raw(packed));
  BlockHandle bh(entries.b);
  // The reader works directly on bare entries, without header or chunk, so that its budget can be
  // lowered before ReadObject. It holds a reference to the handle, so bh has to outlive it.
  TZ3DFilterDataIn in(bh.h);
  // Each texture unpacks to 16 x 4 = 64 bytes. Two fit in 191 and leave 63, one byte too few for
  // the third, and the refused texture takes nothing from the budget.
  in.texelBudget = 2 * 64 + 63;
  TZ3DObject o;
  in.ReadObject(o, in.size);
  ASSERT_EQ(o.materials.size(), 3u);
  for (int m : {0, 1}) {
    ASSERT_NE(o.materials[size_t(m)]->texture.pixels, nullptr);
    EXPECT_EQ(o.materials[size_t(m)]->texture.pixels[63], 7);
  }
  EXPECT_EQ(o.materials[2]->texture.pixels, nullptr);
  EXPECT_EQ(o.materials[2]->texture.width, 0);
  EXPECT_EQ(in.texelBudget, 63u);
}

void FillTexture(TZ3DTexture &t, int32_t w, int32_t h, int32_t bits) {
  t.width = w;
  t.height = h;
  t.bitsPerPixel = bits;
  // Rows are rounded up to a multiple of four bytes: 3 texels of 24 bits are 9 bytes and take 12.
  t.rowBytes = (w * bits / 8 + 3) & ~3;
  const uint32_t n = uint32_t(t.rowBytes * h);
  t.pixelBlock.Alloc(n);
  // The block stays locked, as pixels points into it for as long as the texture is used.
  t.pixels = static_cast<unsigned char *>(t.pixelBlock.Lock());
  // Row padding is filled as well, so a comparison of whole rows also covers it.
  for (uint32_t i = 0; i < n; ++i) t.pixels[i] = static_cast<unsigned char>(i * 7 + bits);
}

// Three objects in a tree with names, a name table, edges and textures of every depth.
struct RichScene : Data {
  RichScene() {
    settings.toneLevelCount = 3;
    settings.toneLevels[2] = 20;
    settings.tonePercents[2] = 90;
    settings.lightAngles = {10, 20, 30};
    extra.tag128Value = 5;
    scene.cameraAngles = {10, -20, 170};
    scene.frameOffset = {1.5, -2.5};
    scene.AddNameEntry("first", 3);
    scene.AddNameEntry("second", -1);
    scene.grids[1].visible = 1;
    // Runs on across the objects so that the six textures take the depths 8, 16, 24, 32, 8, 16.
    int depth = 0;
    for (int i = 0; i < 3; ++i) {
      TZ3DObject *o = scene.AddObject();
      o->SetName(("mesh " + std::to_string(i)).c_str());
      o->SetLabel("label");
      AddCubeMesh(*o, -1 - i, 1 + i);
      o->SetRotation({0, 30.0 * i, 45});
      o->SetTranslation({double(i), 2, 3});
      for (size_t f = 0; f < o->faces.size(); ++f) {
        o->faces[f].materialIndex = int32_t(f % 2);
        o->faces[f].texCoords[1] = {0.25 * double(f), 0.5};
      }
      o->edges.push_back({0, 1, 0, 2});
      o->edges.push_back({2, -1, 1, 5});
      for (int m = 0; m < 2; ++m) {
        const int bits[4] = {8, 16, 24, 32};
        FillTexture(o->AddMaterial()->texture, 3 + m, 5, bits[depth++ % 4]);
      }
      o->AddExtraRecord({7, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
      o->SetContrast(10);
      o->SetBrightness(-5);
    }
    // Both directions are linked by hand, giving a chain of three, so parent positions 0 and 1
    // appear in the block as well as -1.
    scene.objects[1]->parent = scene.objects[0];
    scene.objects[2]->parent = scene.objects[1];
    scene.objects[0]->AddChild(scene.objects[1]);
    scene.objects[1]->AddChild(scene.objects[2]);
  }
};

TEST(Z3DFilterData, RichSceneRoundTripsToEqualBytes) {
  RichScene r;
  const Bytes first = r.Write();
  Data back;
  back.Read(first);
  ASSERT_EQ(back.scene.objects.size(), 3u);
  // The reader keeps parents as positions; the tree is linked by the owner of the data.
  back.scene.objects[1]->parent = back.scene.objects[0];
  // Only the parents are set, not the children, and that is enough for the writer to give the same
  // bytes.
  back.scene.objects[2]->parent = back.scene.objects[1];
  EXPECT_EQ(back.Write(), first);

  const TZ3DObject &o = *back.scene.objects[2];
  EXPECT_STREQ(o.name, "mesh 2");
  EXPECT_EQ(o.parentIndex, 1);
  EXPECT_EQ(o.edges.size(), 2u);
  EXPECT_EQ(o.faces[3].texCoords[1].u, 0.75);
  ExpectNear3D(o.faces[0].faceNormal, 0, 0, -1, 0);  // stored, not turned by the object's rotation
  ASSERT_EQ(o.materials.size(), 2u);
  const TZ3DTexture &t = o.materials[1]->texture;
  const TZ3DTexture &src = r.scene.objects[2]->materials[1]->texture;
  EXPECT_EQ(t.bitsPerPixel, src.bitsPerPixel);
  ASSERT_NE(t.pixels, nullptr);
  EXPECT_EQ(std::memcmp(t.pixels, src.pixels, size_t(src.rowBytes * src.height)), 0);
  EXPECT_EQ(back.scene.nameTable.size(), 2u);
  EXPECT_EQ(back.settings.tonePercents[2], 90);
  EXPECT_EQ(back.extra.tag128Value, 5);
}

TEST(Z3DFilterData, SecondWriteIntoTheSameHandleEqualsAFreshOne) {
  RichScene r;
  UCHandle same(nullptr, 0, 1);
  ASSERT_EQ(Write3DSceneToHandle(same, r.scene, r.settings, r.extra), 1);
  // The second write must replace the first block, not add to it or be influenced by what the
  // first one left in the scene.
  ASSERT_EQ(Write3DSceneToHandle(same, r.scene, r.settings, r.extra), 1);
  EXPECT_EQ(HandleBytes(same), r.Write());
}

TEST(Z3DFilterData, FailedWriteKeepsTheOldBlock) {
  Data d;
  UCHandle h(nullptr, 0, 1);
  ASSERT_EQ(Write3DSceneToHandle(h, d.scene, d.settings, d.extra), 1);
  const Bytes before = HandleBytes(h);
  // Makes the new block differ from the old one; otherwise equal bytes below would not prove that
  // the old block was kept.
  d.scene.AddObject();
  ulSetAllocFailureCountdownForTest(0);
  const int result = Write3DSceneToHandle(h, d.scene, d.settings, d.extra);
  // The countdown is global, so it is switched off before anything else can allocate, here and in
  // the tests that follow.
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(HandleBytes(h), before);
}

TEST(Z3DFilterData, EveryFailingAllocationFailsTheWriteAndKeepsTheBlock) {
  RichScene r;
  const Bytes whole = r.Write();
  UCHandle h(nullptr, 0, 1);
  ASSERT_EQ(Write3DSceneToHandle(h, r.scene, r.settings, r.extra), 1);
  // Moves the failure one allocation further each round until a write gets through, which takes it
  // past every allocation of the write in turn. The limit of 200 keeps the loop from running on if
  // no write succeeds.
  for (int failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    ulSetAllocFailureCountdownForTest(failAt);
    const int result = Write3DSceneToHandle(h, r.scene, r.settings, r.extra);
    ulSetAllocFailureCountdownForTest(-1);
    // Holds in each round: a failed write leaves the old block, and a successful one writes the
    // same scene again.
    EXPECT_EQ(HandleBytes(h), whole);
    for (TZ3DObject *o : r.scene.objects)
      for (TZ3DMaterial *m : o->materials) EXPECT_EQ(m->texture.packedData, nullptr);
    if (result == 1 || failAt > 200) break;
  }
}

}  // namespace
