/*
 * Checks that the records survive writing and reading, accept shorter and longer forms, reject
 * damaged bytes and produce the right text lines. WriteRecord and ReadRecord carry the normal
 * round trips, while PropertyRecord builds bytes by hand for forms Serialize does not write
 * itself. Property supplies the common sample values and Same compares them. The tests that read
 * text lines first create a QVTestMain and add the program texts, because the lines come from
 * loaded strings.
 */
#include "app/commands/layerrecords.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/commandtext.h"
#include "app/commands/layernewdata.h"
#include "app/commands/recordsections.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucerror.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

// Every value is nonzero, so a field that came back as zero would show in Same. The resolution has
// a fraction, which tells the exact value from the whole number stored beside it.
_LAYER_PROP Property() {
  _LAYER_PROP p;
  p.name = "ink";
  p.resolution = 350.5;
  p.bitCount = 8;
  p.opacity = 80;
  p.colorize = 1;
  p.mainColor = 0x010203;
  p.subColor = 0x040506;
  p.paletteColor = 7;
  p.maskColor = 8;
  p.maskOpacity = 50;
  p.lock = 1;
  p.visibleMaskArea = 1;
  p.layerizeRuler = 1;
  p.invisibleRuler = 1;
  p.monoTraceType = 2;
  p.threshold = 99;
  p.printability = 2;
  p.blendMode = 5;
  return p;
}

// Covers every field Property sets, including the optional resolution tail and blendMode; the
// doubles are compared exactly because they are stored unrounded.
bool Same(const _LAYER_PROP &a, const _LAYER_PROP &b) {
  return a.name == b.name && a.resolution == b.resolution && a.bitCount == b.bitCount && a.opacity == b.opacity &&
         a.colorize == b.colorize && a.mainColor == b.mainColor && a.subColor == b.subColor &&
         a.paletteColor == b.paletteColor && a.maskColor == b.maskColor && a.maskOpacity == b.maskOpacity &&
         a.lock == b.lock && a.visibleMaskArea == b.visibleMaskArea && a.layerizeRuler == b.layerizeRuler &&
         a.invisibleRuler == b.invisibleRuler && a.monoTraceType == b.monoTraceType && a.threshold == b.threshold &&
         a.printability == b.printability && a.blendMode == b.blendMode;
}

// A property record as an older writer or a newer one stored it: the first section up to printability
// (and the tail when asked), then flagCount flags of 1.
RecordBytes PropertyRecord(int withTail, int32_t flagCount, int32_t countWord) {
  // A bare base record is enough here, since it only lends its frame to the two sections written
  // by hand.
  CCommandDataBase frame;
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  const _LAYER_PROP p = Property();
  SerializeSections(frame, ar,
                    {[&](UCArchive &a) {
                       // Has to keep the order and widths of the first section in Serialize. The
                       // literal 350 stands where the whole-number resolution goes.
                       a << p.name << int32_t{350} << uint32_t{8} << p.opacity << p.colorize << p.mainColor
                         << p.subColor << p.paletteColor << p.maskColor << p.maskOpacity << p.lock
                         << p.visibleMaskArea << p.layerizeRuler << p.invisibleRuler << p.monoTraceType
                         << p.threshold << p.printability;
                       if (withTail) a << p.resolution << p.blendMode;
                     },
                     [&](UCArchive &a) {
                       // The stated count is independent of the flags actually written, so a
                       // record can claim more than it holds.
                       a << countWord;
                       for (int32_t i = 0; i < flagCount; ++i) a << int32_t{1};
                     }});
  return RecordBytes(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(LayerPropertyData, RoundTripAndOlderRecords) {
  CCommandExtraLayerPropertyData written;
  written.SetProperty(Property());
  // Only the lock flag is set, so the record read back has to give exactly one line.
  written.changed[LAYERPROP_LOCK] = 1;
  // Both byte orders are tried; the reader has to be given the order the record was written in.
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    CCommandExtraLayerPropertyData read;
    ReadRecord(read, WriteRecord(written, order), order);
    EXPECT_TRUE(Same(read.property, written.property));
    EXPECT_EQ(read.property.resolution, 350.5);
    EXPECT_EQ(read.GetTextCount(), 1);
  }
  CCommandExtraLayerPropertyData old;
  // Without the tail the exact resolution is unknown, so 350 is kept instead of 350.5 and the
  // blend mode becomes 0.
  ReadRecord(old, PropertyRecord(0, 17, 17));
  EXPECT_EQ(old.property.resolution, 350.0);
  EXPECT_EQ(old.property.blendMode, 0u);
  EXPECT_EQ(old.property.printability, 2u);
  EXPECT_EQ(old.GetTextCount(), 17);

  CCommandExtraLayerPropertyData newer;
  // Twenty flags are stored and the three beyond the known 17 are dropped. The tail is present, so
  // the resolution is the exact 350.5.
  ReadRecord(newer, PropertyRecord(1, 20, 20));
  EXPECT_EQ(newer.GetTextCount(), 17) << "flags beyond the 17 known are read past";
  EXPECT_EQ(newer.property.resolution, 350.5);
}

TEST(LayerPropertyData, DamagedRecordsChangeNothing) {
  struct Case {
    const char *what;
    RecordBytes bytes;
  } cases[] = {
      {"flag count beyond the bytes left", PropertyRecord(1, 3, 20)},
      {"negative flag count", PropertyRecord(1, 0, -1)},
      {"cut inside the first section", [] {
         RecordBytes b = PropertyRecord(1, 17, 17);
         // Cutting to 20 bytes leaves the first section far short of its fields, so the read fails
         // before the flags.
         b.resize(20);
         return b;
       }()},
  };
  for (const Case &c : cases) {
    CCommandExtraLayerPropertyData r;
    // Set beforehand to show that a failed read leaves the old content. In the cases with a bad
    // flag count the name "ink" has already been read by then, but only into the copy.
    r.property.name = "kept";
    EXPECT_EQ(ucErrorOf([&] { ReadRecord(r, c.bytes); }), UC_ERR_FILE_FORMAT) << c.what;
    EXPECT_STREQ(r.property.name.GetStr(), "kept") << c.what;
    EXPECT_EQ(r.GetTextCount(), 0) << c.what;
  }
}

TEST(LayerPropertyData, ChangesAndTheirLines) {
  QVTestMain main;
  AddProgramTexts();
  const _LAYER_PROP before = Property();
  struct Case {
    const char *what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(_LAYER_PROP &);
    int32_t flag;
    int32_t formatId;  // the line's format, its first word in front of the value
  } cases[] = {
      {"name", [](_LAYER_PROP &p) { p.name = "pencil"; }, LAYERPROP_NAME, 7046},
      {"resolution", [](_LAYER_PROP &p) { p.resolution = 350.25; }, LAYERPROP_RESOLUTION, 7004},
      {"opacity", [](_LAYER_PROP &p) { p.opacity = 10; }, LAYERPROP_OPACITY, 7047},
      {"colorize", [](_LAYER_PROP &p) { p.colorize = 0; }, LAYERPROP_COLORIZE, 7048},
      {"main colour", [](_LAYER_PROP &p) { p.mainColor = 0xFF; }, LAYERPROP_MAINCOLOR, 7051},
      {"mask opacity", [](_LAYER_PROP &p) { p.maskOpacity = 1; }, LAYERPROP_MASKOPACITY, 7055},
      {"threshold", [](_LAYER_PROP &p) { p.threshold = 1; }, LAYERPROP_THRESHOLD, 7012},
      {"lock", [](_LAYER_PROP &p) { p.lock = 0; }, LAYERPROP_LOCK, 7061},
      {"invisible ruler", [](_LAYER_PROP &p) { p.invisibleRuler = 0; }, LAYERPROP_INVISIBLERULER, 7063},
  };
  for (const Case &c : cases) {
    _LAYER_PROP after = before;
    c.change(after);
    CCommandExtraLayerPropertyData r;
    // Both calls are needed: the first sets the flags, the second supplies the values GetText
    // prints.
    r.SetChanges(before, after);
    r.SetProperty(after);
    ASSERT_EQ(r.GetTextCount(), 1) << c.what;
    EXPECT_EQ(r.changed[c.flag], 1) << c.what;
    UCString line, format;
    r.GetText(line, 0);
    format.LoadStringA(static_cast<unsigned>(c.formatId));
    // Takes the format up to its first '%', or the whole text if it has none, so the check does
    // not depend on how the value is printed. Lock and the invisible ruler are switched off here,
    // so their expected texts are the ones for the unset state, 7061 and 7063.
    const std::string head(format.GetStr(), std::string(format.GetStr()).find('%') == std::string::npos
                                                ? std::string(format.GetStr()).size()
                                                : std::string(format.GetStr()).find('%'));
    EXPECT_EQ(std::string(line.GetStr()).substr(0, head.size()), head) << c.what;
    // There is only one line, so index 1 is past the end and gets the placeholder.
    r.GetText(line, 1);
    EXPECT_STREQ(line.GetStr(), "...") << c.what;
  }
  CCommandExtraLayerPropertyData none;
  // Comparing a state with itself sets no flag, so there is nothing to list.
  none.SetChanges(before, before);
  EXPECT_EQ(none.GetTextCount(), 0);
}

TEST(DistortionData, TheSizeWordCoversBothSections) {
  QVTestMain main;
  AddProgramTexts();
  CCommandDistortionTransformData transform;
  transform.optionA = 1;
  transform.optionB = 0;
  CCommandDistortionMeshData mesh;
  mesh.optionB = 0;
  // The casts give both pointers one type, which the braced list needs to be iterated.
  for (CCommandDataBase *r : {static_cast<CCommandDataBase *>(&transform), static_cast<CCommandDataBase *>(&mesh)}) {
    const RecordBytes b = WriteRecord(*r);
    // Bytes 2 to 5 hold the size, highest byte first, and it counts what follows these 6 bytes. A
    // record of 40 bytes would store 34. A size that left out the option section would come out
    // smaller.
    const uint32_t size = (uint32_t{b[2]} << 24) | (uint32_t{b[3]} << 16) | (uint32_t{b[4]} << 8) | b[5];
    EXPECT_EQ(size, b.size() - 6);
  }
  // The options written, 1 and 0, are the reverse of the defaults 0 and 1, so values that were not
  // read would be noticed.
  CCommandDistortionTransformData t;
  ReadRecord(t, WriteRecord(transform));
  EXPECT_EQ(t.optionA, 1);
  EXPECT_EQ(t.optionB, 0);
  CCommandDistortionMeshData m;
  ReadRecord(m, WriteRecord(mesh));
  EXPECT_EQ(m.optionB, 0);

  // A plain transform record has no option section: the options keep their defaults.
  CCommandTransformData plain;
  CCommandDistortionTransformData fromPlain;
  ReadRecord(fromPlain, WriteRecord(plain));
  EXPECT_EQ(fromPlain.optionA, 0);
  EXPECT_EQ(fromPlain.optionB, 1);

  // The options' lines come before the transform's own, which has at least one.
  EXPECT_EQ(transform.GetTextCount(), 3);
  EXPECT_EQ(mesh.GetTextCount(), 2);
  UCString line, want;
  transform.GetText(line, 0);
  FormatOnOffText(want, 7151, 1);
  EXPECT_STREQ(line.GetStr(), want.GetStr());
  mesh.GetText(line, 0);
  FormatOnOffText(want, 7150, 0);
  EXPECT_STREQ(line.GetStr(), want.GetStr());

  RecordBytes cut = WriteRecord(transform);
  // Two bytes are missing at the end. The read has to fail as a whole: optionA was written as 1
  // but stays at its default 0.
  cut.resize(cut.size() - 2);
  CCommandDistortionTransformData damaged;
  EXPECT_EQ(ucErrorOf([&] { ReadRecord(damaged, cut); }), UC_ERR_FILE_FORMAT);
  EXPECT_EQ(damaged.optionA, 0);
}

TEST(ReadFileInfo, BitCountRule) {
  struct Case {
    int32_t requested, image, colorMode, read;
  } cases[] = {{0, 32, 6, 24}, {0, 32, 3, 32}, {0, 1, 6, 1}, {0, 8, 0, 8}, {0, 16, 0, 24}, {0, 24, 6, 24},
               {-1, 16, 0, 16}, {-1, 32, 6, 32}, {8, 32, 6, 8}};
  for (const Case &c : cases) {
    READFILE_INFO info;
    info.bitCount = c.requested;
    EXPECT_EQ(info.ChooseBitCount(c.image, c.colorMode), c.read) << c.requested << " " << c.image;
  }
  // A fresh request has to carry these defaults, since -1 has a meaning of its own in progress and
  // abort and differs there from 0.
  const READFILE_INFO info;
  EXPECT_EQ(info.resolution, 600.0);
  EXPECT_EQ(info.resolutionRead, -1.0);
  EXPECT_EQ(info.progress, -1);
  EXPECT_EQ(info.abort, -1);
}

}  // namespace
