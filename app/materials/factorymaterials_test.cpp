/*
 * Writes the whole factory set once into a temporary folder and checks it by reading it back
 * through the program's own readers. The fixture holds that folder and the program's main object
 * as statics for the entire suite, so all tests look at the same files. Expected values come
 * mostly from the factory lists themselves, which makes a new entry covered as soon as it is
 * listed. The last test writes the set a second time into the shared folder and leaves an
 * additional empty tone folder behind, which the other tests tolerate in any order.
 */
#include "app/materials/factorymaterials.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/dialogs/simpletonedlg.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialsearch.h"
#include "app/materials/tonefolder.h"
#include "app/shell/userenvironment.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/frames/qvframelinelayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextframev4layer.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"

namespace factorymaterials_test {

namespace fs = std::filesystem;

// One written set for the whole suite: writing it is the slow part.
class FactorySet : public ::testing::Test {
 protected:
  // The main object comes first because the writers need the program set up; the folder must exist
  // before anything is written into it.
  static void SetUpTestSuite() {
    main = new QVTestMain;
    folder = new UCTestFolder;
    WriteFactoryMaterials(folder->PathOf("Settings"));
  }
  // Undoes the setup in reverse order, so the main object is still there while the folder is
  // removed.
  static void TearDownTestSuite() {
    delete folder;
    delete main;
  }
  static std::string Native(const std::string &relative) { return folder->Native("Settings/" + relative); }
  static UCFilePath Path(const std::string &relative) { return folder->PathOf("Settings/" + relative); }
  // The factory folder of the kind, as the program finds it.
  static UCFilePath Store(uint32_t kind) {
    UCFilePath out;
    CUserEnvironment::GetFactoryDataPath(out, folder->PathOf("Settings"), kind);
    return out;
  }
  static std::string NativeOf(const UCFilePath &path) {
    std::string native;
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string.
    EXPECT_TRUE(ulPathToNative(static_cast<const char *>(path), native));
    return native;
  }
  // Paths are relative to the folder asked for, such as "Line/30.0_00_10.tne", so they can be
  // compared directly with folder and file of the entries.
  static std::set<std::string> FilesBelow(const std::string &relative, const std::string &extension) {
    std::set<std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(Native(relative)))
      if (e.path().extension() == extension) out.insert(fs::relative(e.path(), Native(relative)).string());
    return out;
  }

  // Plain pointers, so that creation and destruction happen in the suite's setup and teardown and
  // not at program start and exit.
  static QVTestMain *main;
  static UCTestFolder *folder;
};
QVTestMain *FactorySet::main = nullptr;
UCTestFolder *FactorySet::folder = nullptr;

TEST_F(FactorySet, EveryToneReadsBackWithTheParametersItIsMadeOf) {
  // An untouched tone supplies the expected value wherever an entry makes no choice.
  const QVTone defaults;
  std::set<std::string> listed;
  for (const FACTORYTONE &entry : FactoryTones()) {
    const std::string relative = entry.folder + "/" + entry.file;
    listed.insert(relative);
    SCOPED_TRACE(relative);
    QVTone read;
    UCFilePath path = Path("Tone/" + relative);
    ASSERT_NO_THROW(read.OnOpenDocument(path));
    QVTone made;
    MakeFactoryTone(entry, made);
    // Name and description are not fields of the entry, so they are compared with a tone made
    // afresh in memory.
    EXPECT_EQ(std::string(read.GetName().GetStr()), made.GetName().GetStr());
    EXPECT_EQ(std::string(read.GetDescription().GetStr()), made.GetDescription().GetStr());
    EXPECT_FALSE(read.GetName().IsEmpty());
    EXPECT_EQ(read.GetToneType(), entry.toneType);
    if (entry.toneType == QVTone::TONE_PATTERN) {
      EXPECT_TRUE(read.HaveMaskPattern()) << "a pattern without a mask cannot be used";
      ASSERT_TRUE(read.ReadPatternImageAndMask(nullptr));
      ASSERT_NE(read.GetOffImage(), nullptr);
      EXPECT_EQ(read.GetOffImage()->GetWidth(), 64);
      // Patterns stop here, as MakeFactoryTone does not apply the screening values of their
      // entries.
      continue;
    }
    EXPECT_EQ(read.GetScreeningType(), entry.screeningType);
    // Compared without tolerance: the line count has to survive saving and loading exactly.
    EXPECT_EQ(read.GetLine(), entry.line);
    EXPECT_EQ(read.GetScreeningAngle(), entry.angle);
    if (entry.toneType == QVTone::TONE_HALFTONE) {
      // Asked of halftones alone, because a gradation entry's density is never passed to the tone.
      EXPECT_EQ(read.GetDensity(), entry.density);
    }
    // Sand entries expect 100 or 200; for the others the entry holds 0 and the tone's own default
    // must come back.
    EXPECT_EQ(read.GetNoiseSize(), entry.noiseSize ? entry.noiseSize : defaults.GetNoiseSize());
    EXPECT_EQ(read.GetRepeatSize(), entry.repeatSize > 0 ? entry.repeatSize : defaults.GetRepeatSize());
    // What the set does not choose keeps the tone's defaults.
    EXPECT_EQ(read.GetSpotColor(), defaults.GetSpotColor());
    EXPECT_EQ(read.GetNoiseDw(), defaults.GetNoiseDw());
    EXPECT_EQ(read.GetGradationType(), defaults.GetGradationType());
    EXPECT_EQ(read.GetCtrlPointCount(), defaults.GetCtrlPointCount());
    EXPECT_EQ(read.IsScreeningCheck(), defaults.IsScreeningCheck());
    EXPECT_EQ(read.GetViewType(), defaults.GetViewType());
  }
  // Comparing whole sets catches both a listed tone that was not written and a stray file that
  // nobody listed.
  EXPECT_EQ(FilesBelow("Tone", ".tne"), listed) << "no file on disk that the set does not name, nor the reverse";
}

TEST_F(FactorySet, DotScreensCoverTheToneDialogsLineCountsAndDensitiesInFoldersByLine) {
  std::map<std::string, std::set<int>> densities;
  std::set<std::string> names;
  for (const FACTORYTONE &entry : FactoryTones()) {
    // Leaves the dot screens: line, cross and sand tones are halftones too but have other
    // screening types.
    if (entry.toneType != QVTone::TONE_HALFTONE || entry.screeningType != 1) continue;
    densities[entry.folder].insert(entry.density);
    // insert reports false for a repeat, so two entries that would overwrite each other's file
    // fail here.
    EXPECT_TRUE(names.insert(entry.folder + "/" + entry.file).second);
  }
  std::set<int> wanted;
  for (int d = 5; d <= 90; d += 5) wanted.insert(d);
  // One folder per preset; fewer would mean that two line counts were rounded to the same name.
  ASSERT_EQ(densities.size(), 10u);
  for (double line : TONE_LINE_PRESETS) {
    char folderName[32];
    // Has to use the same single decimal as the folder names of the set, such as "Dot 42.5".
    std::snprintf(folderName, sizeof folderName, "Dot %.1f", line);
    // A missing folder makes operator[] supply an empty set, which then differs from the 18
    // densities wanted.
    EXPECT_EQ(densities[folderName], wanted) << folderName;
    CToneFolder descriptor(Path(std::string("Tone/") + folderName));
    EXPECT_TRUE(descriptor.FindDescriptor()) << folderName;
    EXPECT_TRUE(descriptor.IsLocked()) << folderName;
  }
  // Every other kind the set promises has a folder of its own.
  for (const char *kind : {"Line", "Cross", "Gradation", "Sand", "Pattern"})
    EXPECT_FALSE(FilesBelow(std::string("Tone/") + kind, ".tne").empty()) << kind;
}

// The material folders of one store: descriptor, icon, and one layer of the kind when read for a page.
struct MaterialCase {
  uint32_t store;
  // Points at one of the static lists, which live until the program ends.
  const std::vector<FACTORYMATERIAL> *set;
  uint32_t kind;
};

TEST_F(FactorySet, EveryMaterialFolderReadsBackAsOneLayerOfItsKindWithIconAndKeywords) {
  const MaterialCase cases[] = {{UE_BALLOONMATERIAL, &FactoryBalloons(), QVKIND_TEXT_FRAME_V4},
                                {UE_FRAMELINEMATERIAL, &FactoryFrameLines(), QVKIND_FRAME_LINE}};
  for (const MaterialCase &c : cases) {
    std::map<std::string, const FACTORYMATERIAL *> byName;
    for (const FACTORYMATERIAL &m : *c.set) byName[m.name] = &m;
    std::set<std::string> seen;
    // Walks what is really on disk, so a scratch folder left behind would be taken for a material
    // and fail to read.
    for (const auto &e : fs::directory_iterator(NativeOf(Store(c.store)))) {
      SCOPED_TRACE(e.path().string());
      UCFilePath materialFolder = Store(c.store);
      materialFolder.CatSubPath(e.path().filename().string().c_str());
      MATERIALFOLDERINFO info;
      ASSERT_EQ(info.ReadFromFolder(materialFolder), 1);
      // Must stop the test on failure: the lookup in the next line would otherwise insert a null
      // pointer and follow it.
      ASSERT_TRUE(byName.count(info.name.GetStr()));
      const FACTORYMATERIAL &entry = *byName[info.name.GetStr()];
      seen.insert(entry.name);
      EXPECT_EQ(info.materialKind, MATERIAL_KIND_LAYER);
      EXPECT_EQ(info.layerKind, c.kind);
      EXPECT_EQ(std::string(info.keywords.GetStr()), entry.keywords);
      std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> icon(info.LoadIcon(), UCVOffscreen::DeleteOffscreen);
      ASSERT_NE(icon, nullptr);
      // The size PanelIcon draws, expected of balloon icons as well, although those are not drawn
      // by it.
      EXPECT_EQ(icon->GetWidth(), 58);

      // Declared before the layer that is read for it, so it is destroyed after that layer.
      QVPageDocument page;
      QVPageInfo a4;
      a4.SetBaseResolution(600);
      a4.SetPaperType(1, 0);
      page.CreateNewPage(a4, 0);
      QVLayerPtrArray layers;
      ASSERT_EQ(info.ReadLayers(layers, &page, 1), 1);
      ASSERT_EQ(layers.GetSize(), 1);
      // Takes ownership of the layer that was read; the array is not used to free it.
      std::unique_ptr<QVLayer> layer(layers[0]);
      EXPECT_EQ(layer->GetLayerType(), c.kind);
      if (c.kind == QVKIND_FRAME_LINE) {
        // One closed ruler per panel, so the page's inner frame must have been replaced and not
        // kept beside the panels.
        EXPECT_EQ(static_cast<QVFrameLineLayer *>(layer.get())->GetCloseRulerCount(), entry.shape);
      } else {
        auto *balloon = static_cast<QVTextFrameV4Layer *>(layer.get());
        // The thought balloon has its cloud and two small bubbles.
        EXPECT_EQ(balloon->GetCloseRulerCount(), entry.shape == FACTORY_BALLOON_THOUGHT ? 3 : 1);
        EXPECT_NE(balloon->GetFrameTextLayer(), nullptr);
      }
    }
    // Names on disk are known to be in the list and seen drops repeats, so equal sizes mean that
    // no material is missing.
    EXPECT_EQ(seen.size(), c.set->size());
  }
}

// The balloon list walks the factory folder, whose name is not ASCII.
TEST_F(FactorySet, TheBalloonListAndKeywordSearchFindTheMaterials) {
  UCTPtrArray<CBrowseItem *> found;
  EXPECT_EQ(CollectMaterialsByKind(found, Store(UE_BALLOONMATERIAL), MATERIAL_KIND_LAYER | MATERIAL_KIND_LAYER_SET,
                                   QVKIND_TEXT_FRAME_V4, 1, 0),
            static_cast<int>(FactoryBalloons().size()));
  // The collected items belong to the caller and are freed one by one.
  for (int i = 0; i < found.GetSize(); ++i) delete found[i];
  const struct {
    const char *words;
    std::set<std::string> hits;
  } searches[] = {
      {"cloud", {"Cloud balloon", "Thought balloon"}},
      {"\x83\x74\x83\x4C\x83\x5F\x83\x56", {"Round balloon", "Oval balloon", "Rectangle balloon", "Cloud balloon",
                                              "Flash balloon", "Thought balloon"}},
      {"4", {"4 panels"}},
  };
  for (const auto &s : searches) {
    std::set<std::string> hits;
    for (const auto *set : {&FactoryBalloons(), &FactoryFrameLines()})
      for (const FACTORYMATERIAL &m : *set)
        if (MatchSearchKeywords(s.words, m.keywords.c_str(), 0)) hits.insert(m.name);
    EXPECT_EQ(hits, s.hits) << s.words;
  }
}

// The assistant's tone keywords, in either language, each find the tones of their kind and no other.
TEST_F(FactorySet, ToneKeywordsFindTheTonesOfTheirKind) {
  const struct {
    const char *word;
    // When set, the expected folders are the dot folders gathered below and the folders field is
    // not used.
    bool dotFolders;
    std::set<std::string> folders;
  } searches[] = {
      {"Dots", true, {}},
      {"\x96\xD4\x93\x5F", true, {}},
      {"Lines", false, {"Line", "Cross"}},
      {"Noise", false, {"Sand"}},
      {"Pattern", false, {"Pattern"}},
      {"Gradation", false, {"Gradation"}},
      {"Sky", false, {}},
  };
  std::set<std::string> dots;
  for (const FACTORYTONE &entry : FactoryTones())
    if (entry.folder.rfind("Dot ", 0) == 0) dots.insert(entry.folder);
  // With no dot folders at all, the dot searches would pass by finding nothing.
  ASSERT_FALSE(dots.empty());
  for (const auto &s : searches) {
    const std::set<std::string> &expected = s.dotFolders ? dots : s.folders;
    std::set<std::string> hits;
    for (const FACTORYTONE &entry : FactoryTones()) {
      QVTone tone;
      // The description is taken from the saved file, so the test also covers that keywords in
      // both languages survive being stored.
      UCFilePath path = Path("Tone/" + entry.folder + "/" + entry.file);
      ASSERT_NO_THROW(tone.OnOpenDocument(path));
      // Hits are gathered by folder: a single wrong tone is enough to add its folder and make the
      // comparison fail.
      if (MatchSearchKeywords(s.word, tone.GetDescription(), 0)) hits.insert(entry.folder);
    }
    EXPECT_EQ(hits, expected) << s.word;
  }
}

TEST_F(FactorySet, WritingAgainReplacesTheSetInsteadOfAddingToIt) {
  const auto count = [](uint32_t store) {
    // Counts direct entries, which is one folder per material.
    return std::distance(fs::directory_iterator(NativeOf(Store(store))), fs::directory_iterator());
  };
  const auto balloons = count(UE_BALLOONMATERIAL), frames = count(UE_FRAMELINEMATERIAL);
  const auto tones = FilesBelow("Tone", ".tne");
  // A tone folder of the person's own beside the set is left alone.
  fs::create_directories(Native("Tone/Mine"));
  // Writes into the folder that already holds the set, so leftovers or doubled entries would show
  // in the counts below.
  WriteFactoryMaterials(folder->PathOf("Settings"));
  EXPECT_EQ(count(UE_BALLOONMATERIAL), balloons);
  EXPECT_EQ(count(UE_FRAMELINEMATERIAL), frames);
  EXPECT_EQ(FilesBelow("Tone", ".tne"), tones);
  // Holds because the tone writer clears just the folders it names. The balloon and frame-line
  // folders are emptied whole, so the same would not hold there.
  EXPECT_TRUE(fs::exists(Native("Tone/Mine")));
}

}  // namespace factorymaterials_test
