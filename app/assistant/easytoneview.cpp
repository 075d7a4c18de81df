/*
 * Builds the tone tab and decides in which order its searches visit the tone folders.
 * ResetControls makes the tools, option band, search controls and favourites strip, and OnSize
 * stacks them from top to bottom. BuildSearch compares the whole search text with the built-in
 * keywords, and the match decides whether factory or user tones come first.
 */
#include "app/assistant/easytoneview.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/assistant/easyfavoritetoneview.h"
#include "app/assistant/easytooloptionview.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialfolders.h"
#include "common/file/ucfindfile.h"

namespace {

constexpr UINT kKeywords[] = {8750, 8751, 8753, 8754, 8756, 8757};
// Keywords whose tones the maker's own folder holds first.
constexpr UINT kMakerFirst[] = {8752, 8755, 8758};

// Compares the whole text without regard to case. Two keywords joined by a blank therefore
// normally match no single entry.
bool equalsString(const UCString &text, UINT id) {
  UCString s;
  s.LoadStringA(id);
  return text.CompareNoCase(s) == 0;
}

struct ToneSubFolder {
  UCFilePath path;
  bool basic, maker;
};

// The sub-folders of the factory tone folder in name order, each known by its name without extension.
std::vector<ToneSubFolder> factorySubFolders(const UCFilePath &factory) {
  std::vector<ToneSubFolder> out;
  // Without a factory folder the list stays empty, and BuildSearch adds only the user's tone
  // folder.
  if (factory.IsEmpty()) return out;
  UCFindFile find;
  for (int more = find.First(factory); more; more = find.Next()) {
    if (!find.IsFolder() || find.IsParentFolder()) continue;
    UCString name, extension;
    find.GetFilePath().GetNameAndExtension(name, extension);
    out.push_back({find.GetFilePath(), name.CompareNoCase("BasicTone") == 0, name.CompareNoCase("MakerTone") == 0});
  }
  find.Close();
  // The paths share one parent, so this orders by name. The comparison is case-sensitive: "Zebra"
  // comes before "alpha".
  std::sort(out.begin(), out.end(), [](const ToneSubFolder &a, const ToneSubFolder &b) {
    UCString x, y;
    a.path.GetFullPath(x);
    b.path.GetFullPath(y);
    return std::string(x.GetStr()) < std::string(y.GetStr());
  });
  return out;
}

}  // namespace

const uint32_t CEasyToneView::kTools[EASYTONE_TOOL_COUNT] = {
    EASYTOOL_SELECT_RECT, EASYTOOL_SELECT_LASSO, 0x534C504Cu /* 'SLPL' */, EASYTOOL_SELECT_WAND,
    EASYTOOL_LAYER_MOVE,  EASYTOOL_PEN,          EASYTOOL_MAGIC,          EASYTOOL_PENCIL,
    EASYTOOL_CUSTOM_BRUSH, EASYTOOL_ERASER,      EASYTOOL_BUCKET};

const EASYSEARCHTABINFO CEasyToneView::kInfo = {
    "ToolSetTone", 1001, 8714, RECT{4, 294, 64, 306}, 1005, 1006, 1003, 1004, 1008, 1009, 1010,
    RECT{64, 290, 124, 310}, VIRTUAL_TONE_ROOT, 8717, kKeywords, 6, CSearchMaterialThread::MODE_TONES};

CEasyToneView::CEasyToneView() : CEasySearchView(kInfo) { m_toolKind = EASYTOOL_SELECT_RECT; }

void CEasyToneView::ResetControls() {
  LoadSettings();
  AddToolButtons(kTools, EASYTONE_TOOL_COUNT, 1, 1);
  auto *option = new CEasyToolOptionViewObject;
  // Set before the band is added, since the band shows colour chips only while it carries this
  // flag. The other flags are kept.
  option->SetFlags(option->GetFlags() | EASYTOOLOPTION_TONE);
  m_toolOption = AddChildView(option, kToolOptionId);
  BuildSearchControls();
  auto *strip = new CEasyFavoriteToneViewObject;
  AddChildView(strip, kFavoriteId);
  m_favorites = strip;
  FinishControls();
}

void CEasyToneView::OnSize(int cx, int cy) {
  CBaseWindow::OnSize(cx, cy);
  ArrangeButtons(UCSize(cx, cy));
  if (m_toolOption) MoveChildWindow(m_toolOption, RECT{0, kOptionTop, cx, kOptionBottom});
  const int strip = CEasyFavoriteToneView::GetViewHeight();
  // The strip is anchored to the bottom and the lists end 2 pixels above it: with cy 600 and a
  // strip of 40, the lists span 314 to 558 and the strip 560 to 600.
  PlaceSearchControls(RECT{126, 289, cx - 46, 311}, RECT{0, 206, cx, 286}, RECT{0, 314, cx, cy - strip - 2}, 0);
  if (m_favorites) MoveChildWindow(m_favorites, RECT{0, cy - strip, cx, cy});
}

void CEasyToneView::BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &c) {
  const MaterialFolders places = GetMaterialFolders();
  const std::vector<ToneSubFolder> subs = factorySubFolders(places.factoryTone);
  // Each pass adds the matching sub-folders in name order, so consecutive passes form groups. The
  // tests used in a branch must not overlap, or a folder would be added twice.
  auto pass = [&](auto take) {
    for (const ToneSubFolder &f : subs)
      if (take(f)) AddFolder(folders, f.path);
  };
  const bool makerFirst = std::any_of(std::begin(kMakerFirst), std::end(kMakerFirst), [&](UINT id) { return equalsString(text, id); });
  const bool fixed = std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](UINT id) { return equalsString(text, id); });
  // Creates the user's folder if it is configured but absent, before it is put on the list.
  if (!places.userTone.IsEmpty() && !places.userTone.IsFolder()) EnsureMaterialFolder(places.userTone);
  if (makerFirst) {
    // Sub-folders Alpha, BasicTone and MakerTone are searched as MakerTone, Alpha, BasicTone, then
    // the user's folder.
    pass([](const ToneSubFolder &f) { return f.maker; });
    pass([](const ToneSubFolder &f) { return !f.basic && !f.maker; });
    pass([](const ToneSubFolder &f) { return f.basic; });
    AddFolder(folders, places.userTone);
  } else if (fixed) {
    // The same three give Alpha, MakerTone, BasicTone, then the user's folder.
    pass([](const ToneSubFolder &f) { return !f.basic; });
    pass([](const ToneSubFolder &f) { return f.basic; });
    AddFolder(folders, places.userTone);
  } else {
    // Any other text, such as a keyword of the user's own, looks through the user's tones first.
    AddFolder(folders, places.userTone);
    pass([](const ToneSubFolder &f) { return !f.basic; });
    pass([](const ToneSubFolder &f) { return f.basic; });
  }
  c.useKeyword = c.useName = 1;
  c.keyword = c.name = text;
  c.subFolders = c.allKeywords = 1;
  // A tone matches if either its keywords or its name fit the text; without this both tests would
  // have to pass.
  c.combineWithOr = 1;
}
