// Sections: the table of named values; construction and defaults; load and save; copies by page; the
// push into the core library; layer presets, thumbnails and cursors.
#include "app/shell/apppreference.h"

#include <cstring>

#include "app/controls/ucwedit.h"
#include "app/shell/qvdigimanager.h"
#include "app/shell/userenvironment.h"
#include "app/tools/pressurecurve.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerproperty.h"

namespace {

using P = CAppPreference;
using F = CAppPreference::Field;

// These six helpers build a table row whose single non-null member pointer tells the value's type.
// The loops in copyField, ReadSection and WriteSection pick the branch by that pointer, so a row
// must set exactly one. The page number says which CopyPage call takes the field along.
constexpr F I(int page, const char *key, int32_t P::*m) { return {page, key, m, nullptr, nullptr, nullptr, nullptr, nullptr}; }
constexpr F U(int page, const char *key, uint32_t P::*m) { return {page, key, nullptr, m, nullptr, nullptr, nullptr, nullptr}; }
constexpr F D(int page, const char *key, double P::*m) { return {page, key, nullptr, nullptr, m, nullptr, nullptr, nullptr}; }
constexpr F S(int page, const char *key, UCString P::*m) { return {page, key, nullptr, nullptr, nullptr, m, nullptr, nullptr}; }
constexpr F Pa(int page, const char *key, UCFilePath P::*m) { return {page, key, nullptr, nullptr, nullptr, nullptr, m, nullptr}; }
constexpr F L(int page, const char *key, UCLength P::*m) { return {page, key, nullptr, nullptr, nullptr, nullptr, nullptr, m}; }

// The named values that load and save plainly; the special ones follow in ReadSection and WriteSection.
const F kFields[] = {
    I(3, "PrefMemoryFolderSetting", &P::m_memoryFolderSetting),
    Pa(3, "PrefMemoryFolderPath", &P::m_memoryFolderPath),
    I(3, "PrefMemoryAllocateProcess", &P::m_memoryAllocateProcess),
    I(3, "PrefMemoryAllocatePercent", &P::m_memoryAllocatePercent),
    I(2, "PrefStoryLaunchProcess", &P::m_storyLaunchProcess),
    I(2, "PrefStoryAutoSave", &P::m_storyAutoSave),
    I(2, "PrefStoryAutoCreateNewPage", &P::m_storyAutoCreateNewPage),
    I(2, "PrefStoryDClickNewWindow", &P::m_storyDClickNewWindow),
    I(2, "PrefOtherThumbnailDPIIndex", &P::m_otherThumbnailDPIIndex),
    I(2, "PrefStoryThumbnailViewMode", &P::m_storyThumbnailViewMode),
    // Two keys hold the one field; the second, read later, wins.
    I(2, "PrefStoryNewPageStructure", &P::m_storyNewStructure),
    I(2, "PrefStoryNewStructure", &P::m_storyNewStructure),
    Pa(2, "PrefStoryNewPageTemplatePath", &P::m_storyNewPageTemplatePath),
    S(2, "PrefStoryNewTitle", &P::m_storyNewTitle),
    S(2, "PrefStoryNewNombreFont", &P::m_storyNewNombreFont),
    S(2, "PrefStoryNewNombreLeft", &P::m_storyNewNombreLeft),
    S(2, "PrefStoryNewNombreRight", &P::m_storyNewNombreRight),
    I(2, "PrefStoryNewEnding", &P::m_storyNewEnding),
    I(2, "PrefStoryNewStart", &P::m_storyNewStart),
    I(2, "PrefStoryNewPageCount", &P::m_storyNewPageCount),
    I(2, "PrefStoryNewViewNombre", &P::m_storyNewViewNombre),
    I(2, "PrefStoryNewStartNumber", &P::m_storyNewStartNumber),
    I(2, "PrefStoryNewResetNombre", &P::m_storyNewResetNombre),
    I(2, "PrefStoryNewResetInfo", &P::m_storyNewResetInfo),
    U(2, "PrefStoryNewTitlePos", &P::m_storyNewTitlePos),
    U(2, "PrefStoryNewAuthorPos", &P::m_storyNewAuthorPos),
    U(2, "PrefStoryNewNumberPos", &P::m_storyNewNumberPos),
    U(2, "PrefStoryNewNombrePos", &P::m_storyNewNombrePos),
    U(2, "PrefStoryNewReset", &P::m_storyNewReset),
    D(2, "PrefStoryNewNombreFontSize", &P::m_storyNewNombreFontSize),
    I(4, "PrefPageQualityType", &P::m_pageQualityType),
    I(4, "PrefPageTransparenceArea", &P::m_pageTransparenceArea),
    U(4, "PrefPageTransparenceColor", &P::m_pageTransparenceColor),
    I(4, "PrefPageUseTransformPreview", &P::m_pageUseTransformPreview),
    I(4, "PrefPagePageViewLink", &P::m_pagePageViewLink),
    U(4, "PrefPageTransformGuideColor", &P::m_pageTransformGuideColor),
    I(4, "PrefPageTransformGuideWidth", &P::m_pageTransformGuideWidth),
    L(4, "PrefPageVertLayerMoveLength", &P::m_pageVertLayerMoveLength),
    L(4, "PrefPageHorzLayerMoveLength", &P::m_pageHorzLayerMoveLength),
    D(4, "PrefUndoTime", &P::m_undoTime),
    I(4, "PrefUndoCount", &P::m_undoCount),
    U(4, "PrefFrameColor", &P::m_frameColor),
    U(4, "PrefTextFrameColor", &P::m_textFrameColor),
    U(4, "Pref3DFrameColor", &P::m_3DFrameColor),
    I(4, "PrefShowTextGuide", &P::m_showTextGuide),
    I(4, "PrefShowTextFrameGuide", &P::m_showTextFrameGuide),
    I(4, "PrefRulerFrameLineFillWhite", &P::m_rulerFrameLineFillWhite),
    I(6, "PrefScaleAngleDegreeStepV2", &P::m_scaleAngleDegreeStepV2),
    D(6, "PrefScaleAnglePrintScaleView", &P::m_scaleAnglePrintScaleView),
    I(6, "PrefScaleViewScaleOriginCursor", &P::m_scaleViewScaleOriginCursor),
    L(7, "PrefRulerVertMoveLength", &P::m_rulerVertMoveLength),
    L(7, "PrefRulerHorzMoveLength", &P::m_rulerHorzMoveLength),
    D(7, "PrefRulerRotateDegree", &P::m_rulerRotateDegree),
    D(7, "PrefRulerZoom", &P::m_rulerZoom),
    I(7, "PrefRulerShowRulerDivision", &P::m_rulerShowRulerDivision),
    U(7, "PrefPageCurrentRulerColor", &P::m_pageCurrentRulerColor),
    I(7, "PrefRulerEnableCancelVanish", &P::m_rulerEnableCancelVanish),
    I(7, "PrefRulerSnapEraser", &P::m_rulerSnapEraser),
    U(8, "PrefRulerFrameLineColor", &P::m_rulerFrameLineColor),
    I(8, "PrefRulerTransparency", &P::m_rulerTransparency),
    L(8, "PrefRulerFrameLineWidth", &P::m_rulerFrameLineWidth),
    L(8, "PrefRulerHorzSetLength", &P::m_rulerHorzSetLength),
    L(8, "PrefRulerVertSetLength", &P::m_rulerVertSetLength),
    L(8, "PrefRulerFrameMarginLength", &P::m_rulerFrameMarginLength),
    I(9, "PrefLayerPaletteShowProperty", &P::m_layerPaletteShowProperty),
    I(9, "PrefLayerPaletteLClickPopup", &P::m_layerPaletteLClickPopup),
    I(9, "PrefLayerPaletteToneTextCurrent", &P::m_layerPaletteToneTextCurrent),
    I(9, "PrefLayerPaletteUseDocBitCount", &P::m_layerPaletteUseDocBitCount),
    I(9, "PrefLayerPaletteThumbnailMode", &P::m_layerPaletteThumbnailMode),
    I(10, "PrefToolAlign", &P::m_toolAlign),
    I(10, "PrefPageAutoScroll", &P::m_pageAutoScroll),
    I(10, "PrefPageHandToolWholeSizeView", &P::m_pageHandToolWholeSizeView),
    I(10, "PrefToolFrickerReduction", &P::m_toolFrickerReduction),
    I(10, "PrefToolScratchy", &P::m_toolScratchy),
    I(10, "PrefToolShift", &P::m_toolShift),
    I(10, "PrefToolSpecialOPCenter", &P::m_toolSpecialOPCenter),
    I(10, "PrefToolUseDither", &P::m_toolUseDither),
    I(10, "PrefToolShiftMS", &P::m_toolShiftMS),
    D(10, "PrefToolSpecialOPRadian", &P::m_toolSpecialOPRadian),
    I(11, "PrefPrintSleep", &P::m_printSleep),
    I(11, "PrefPrintLowMemory", &P::m_printLowMemory),
    I(11, "PrefPrintLowMemory2", &P::m_printLowMemory2),
    I(11, "PrefPrintCopiesByDriver", &P::m_printCopiesByDriver),
    I(11, "PrefPrintUseGWorld", &P::m_printUseGWorld),
    I(11, "PrefOtherTwainCloseOnNative", &P::m_otherTwainCloseOnNative),
    I(11, "PrefPrintUseThreadCount", &P::m_printUseThreadCount),
    I(14, "PrefOtherTextUnit", &P::m_otherTextUnit),
    U(14, "PrefOtherSelectedItemColor", &P::m_otherSelectedItemColor),
    I(14, "PrefOtherToolSetRightAlign", &P::m_otherToolSetRightAlign),
    I(14, "PrefOtherPropertyOpenAlign", &P::m_otherPropertyOpenAlign),
    S(14, "PrefIccProfCMYKProfName", &P::m_iccProfCMYKProfName),
    S(14, "PrefIccProfRGBProfName", &P::m_iccProfRGBProfName),
    I(14, "PrefIccProfRenderingIntent", &P::m_iccProfRenderingIntent),
    I(14, "PrefOtherShowDynamicHelp", &P::m_otherShowDynamicHelp),
    I(14, "PrefOtherShowMovieGuide", &P::m_otherShowMovieGuide),
    I(14, "PrefOtherSaveViewPref", &P::m_otherSaveViewPref),
    I(14, "PrefOtherAutoIMEON", &P::m_otherAutoIMEON),
    I(14, "PrefOtherIMEInlineOFF", &P::m_otherIMEInlineOFF),
    I(14, "PrefOtherIMEEditControll", &P::m_otherIMEEditControll),
    I(14, "PrefOhterIntroductionMode", &P::m_introductionMode),
    S(14, "PrefOhterIntroductionServerDate", &P::m_introductionServerDate),
    S(14, "PrefIntroductionServiceAddress", &P::m_introductionServiceAddress),
    I(12, "PrefTabletUseWintab", &P::m_tabletUseWintab),
    I(12, "PrefTabletUseTabletPC", &P::m_tabletUseTabletPC),
    I(12, "PrefTabletGetMousePos", &P::m_tabletGetMousePos),
    I(12, "PrefTabletPadmoteCalibration", &P::m_tabletPadmoteCalibration),
};

// Lengths that older versions stored as plain millimetres beside them.
struct Compat {
  // Key of the older entry, which holds a bare number of millimetres.
  const char *key;
  // Must be the same member as in a length row of kFields: ReadSection compares the pointers to
  // find the key of the newer entry.
  UCLength P::*length;
  // True if the old entry is an int32_t, false if it is a double. Reading and writing both follow
  // it, so the two stay in agreement.
  bool wholeMillimetres;
};
// A length listed here without a row in kFields would find no newer key, and the old millimetre
// value would then replace it on each load.
const Compat kCompat[] = {
    {"PrefPageVertLayerMove", &P::m_pageVertLayerMoveLength, false},
    {"PrefPageHorzLayerMove", &P::m_pageHorzLayerMoveLength, false},
    {"PrefRulerVertMove", &P::m_rulerVertMoveLength, false},
    {"PrefRulerHorzMove", &P::m_rulerHorzMoveLength, false},
    {"PrefRulerHorzSet2", &P::m_rulerHorzSetLength, false},
    {"PrefRulerVertSet2", &P::m_rulerVertSetLength, false},
    {"PrefRulerFrameMargin", &P::m_rulerFrameMarginLength, true},
};

// The unit code passed to UCLength and GetAs; m_otherGlobalLengthUnit is set to the same number.
constexpr int kMillimetres = 2;
// Used for a fresh object and again by ReadSection when a stored list turns out to be incomplete.
constexpr int32_t kDefaultScaleSteps[PREF_SCALE_STEPS] = {32768, 16384, 8192, 6144, 4096, 2730, 2048, 1365,
                                                          1024,  512,   256,  128,  64,   32};

// One flag for the whole program, not one per object: whichever CAppPreference loads last sets it.
// The reference lets callers write it as well as read it.
int &pressureCurveFound() {
  static int found = 0;
  return found;
}

// Copies through the one pointer the row sets, so a new value type needs a branch here as well as
// in ReadSection and WriteSection.
void copyField(const F &f, P &dst, const P &src) {
  if (f.i) dst.*f.i = src.*f.i;
  else if (f.u) dst.*f.u = src.*f.u;
  else if (f.d) dst.*f.d = src.*f.d;
  else if (f.s) dst.*f.s = src.*f.s;
  else if (f.p) dst.*f.p = src.*f.p;
  else if (f.l) dst.*f.l = src.*f.l;
}

// Builds a numbered key, so "PrefCursorType" with 3 gives "PrefCursorType3". The result points at
// text held by out and is good only until out is changed, which is why callers pass it straight to
// GetValue or SetValue. It serves the scale steps too.
const char *cursorKey(UCString &out, const char *base, int group) {
  out.Format("%s%d", base, group);
  return out;
}

// An empty folder is refused first, since the bare name would otherwise be looked up as a path of
// its own. A folder that bears the name does not count as the file.
bool fileIn(const UCFilePath &folder, const char *name) {
  if (folder.IsEmpty()) return false;
  UCFilePath p(folder);
  p += name;
  return p.IsExistence() && !p.IsFolder();
}

}  // namespace

// --- the table ---------------------------------------------------------------------------------------

const CAppPreference::Field *CAppPreference::GetFields(int &count) {
  // The count follows from the array, so an added row needs no other change here. The caller gets
  // the shared static table and must not free it.
  count = static_cast<int>(sizeof kFields / sizeof kFields[0]);
  return kFields;
}

// Maps a tool's kind to an index into m_cursorType and m_cursorDirection; several tools share one
// group and so one cursor setting. A tool that isn't listed gives -1, which callers must check
// before indexing. The highest group used here is 12, so both arrays need at least 13 entries.
int GetToolCursorGroup(uint32_t toolKind) {
  struct Entry {
    const char *kind;
    int group;
  };
  // The blank in "PEN " and "BKT " is part of the code: "PEN " becomes 0x50454E20. A shorter
  // string would put the terminator there and never match.
  static const Entry kGroups[] = {
      {"PEN ", 0}, {"PNCL", 1}, {"MAGI", 2}, {"ERAS", 3}, {"CSBR", 4}, {"SMBR", 5}, {"BKT ", 6},
      {"SLRC", 7}, {"SLEL", 7}, {"SLPL", 7}, {"SLLA", 7}, {"SLWD", 8}, {"SPUI", 9}, {"LPUS", 10},
      {"JINT", 11}, {"DUST", 11}, {"BLUR", 11}, {"SPED", 11}, {"DSTR", 11}, {"BURN", 11}, {"DDGE", 11},
      {"BLND", 11}, {"STMP", 11}, {"CLFL", 11}, {"LSMT", 11}, {"LVOL", 11}, {"EXLN", 11}, {"KNER", 12},
  };
  for (const Entry &e : kGroups) {
    // Four-character codes: the first character in the highest byte.
    const uint32_t code = uint32_t(uint8_t(e.kind[0])) << 24 | uint32_t(uint8_t(e.kind[1])) << 16 |
                          uint32_t(uint8_t(e.kind[2])) << 8 | uint32_t(uint8_t(e.kind[3]));
    if (code == toolKind) return e.group;
  }
  return -1;
}

// --- construction and defaults -----------------------------------------------------------------------

CAppPreference::CAppPreference(const CUserEnvironment *environment) : m_environment(environment) { SetDefaults(); }

// SetDefaults has to run before the copy, because it initialises m_layerProperties, which CopyPage
// then fills. The environment is set even earlier, in the initialiser, since the defaults ask it
// for folders.
CAppPreference::CAppPreference(const CAppPreference &src) : m_environment(src.m_environment) {
  SetDefaults();
  CopyPage(src, 0);
}

// Takes over the environment as well, unlike CopyFrom, which leaves it alone. The defaults are not
// set again, since the target already has its layer array.
CAppPreference &CAppPreference::operator=(const CAppPreference &src) {
  if (this != &src) {
    m_environment = src.m_environment;
    CopyPage(src, 0);
  }
  return *this;
}

// Counterpart of InitLayerPropertyArray in SetDefaults: each object owns the presets it holds.
CAppPreference::~CAppPreference() { QVMain::DeleteLayerPropertyArray(m_layerProperties); }

// Sets the state that a load is laid over. ReadSection passes these fields to GetValue without
// checking most results, so a key that is absent leaves the default in force. Without an
// environment the folder defaults are empty paths.
void CAppPreference::SetDefaults() {
  m_memoryFolderSetting = 0;
  m_memoryFolderPath = m_environment ? m_environment->GetTempFolder() : UCFilePath();
  m_memoryAllocateProcess = 0;
  m_memoryAllocatePercent = ucGetDefaultVMAllocationPercent();
  m_storyLaunchProcess = 0;
  m_storyAutoSave = m_storyAutoCreateNewPage = m_storyDClickNewWindow = 0;
  m_otherThumbnailDPIIndex = 1;
  m_storyThumbnailViewMode = 1;
  // The new-story values start from the story's own creation record.
  const QVStoryDocument::CREATESTRUCT story;
  // Taken from a default-built record, not written out as numbers, so a changed default there is
  // followed here.
  m_storyNewStructure = story.pageStructure;
  m_storyNewPageTemplatePath = story.templateFolder;
  m_storyNewTitle = story.title;
  m_storyNewNombreFont = story.nombreFont;
  m_storyNewNombreLeft = story.nombreLeft;
  m_storyNewNombreRight = story.nombreRight;
  m_storyNewEnding = story.pageEnding;
  m_storyNewStart = story.pageStart;
  m_storyNewPageCount = story.pageCount;
  m_storyNewViewNombre = story.viewNombre;
  m_storyNewStartNumber = story.startNumber;
  m_storyNewResetNombre = story.resetNombre;
  m_storyNewResetInfo = story.resetInfo;
  m_storyNewTitlePos = story.titlePos;
  m_storyNewAuthorPos = story.authorPos;
  m_storyNewNumberPos = story.numberPos;
  m_storyNewNombrePos = story.nombrePos;
  m_storyNewReset = story.reset;
  m_storyNewNombreFontSize = story.nombreFontSize;
  m_newPageInfo = QVPageInfo();
  m_pageQualityType = 0;
  m_pageTransparenceArea = 1;
  m_pageTransparenceColor = 0x00FF00FFu;
  m_pageUseTransformPreview = 1;
  m_pagePageViewLink = 0;
  m_pageTransformGuideColor = 0xFF0000FFu;
  m_pageTransformGuideWidth = 2;
  m_pageVertLayerMoveLength = UCLength(5, kMillimetres);
  m_pageHorzLayerMoveLength = UCLength(5, kMillimetres);
  m_undoTime = 0.2;
  m_undoCount = 30;
  m_frameColor = 0x00FFFF00u;
  m_textFrameColor = 0x00FFFF80u;
  m_3DFrameColor = 0x00FFFF00u;
  m_showTextGuide = m_showTextFrameGuide = 1;
  m_rulerFrameLineFillWhite = 1;
  for (int g = 0; g < PREF_CURSOR_GROUPS; ++g) m_cursorType[g] = m_cursorDirection[g] = 0;
  std::memcpy(m_scaleSteps, kDefaultScaleSteps, sizeof m_scaleSteps);
  m_scaleAngleDegreeStepV2 = 15;
  m_scaleAnglePrintScaleView = 0;
  m_scaleViewScaleOriginCursor = 1;
  m_rulerVertMoveLength = UCLength(5, kMillimetres);
  m_rulerHorzMoveLength = UCLength(5, kMillimetres);
  m_rulerRotateDegree = 5;
  m_rulerZoom = 10;
  m_rulerShowRulerDivision = 1;
  m_pageCurrentRulerColor = 0x00008000u;
  m_rulerEnableCancelVanish = m_rulerSnapEraser = 1;
  m_rulerFrameLineColor = 0xFFC00000u;
  m_rulerTransparency = 80;
  m_rulerFrameLineWidth = UCLength(0.7, kMillimetres);
  m_rulerHorzSetLength = UCLength(2, kMillimetres);
  m_rulerVertSetLength = UCLength(5, kMillimetres);
  m_rulerFrameMarginLength = UCLength(10, kMillimetres);
  m_layerPaletteShowProperty = m_layerPaletteLClickPopup = m_layerPaletteToneTextCurrent = 1;
  m_layerPaletteUseDocBitCount = 1;
  m_layerPaletteThumbnailMode = 0;
  // Must happen before any copy, load or preset lookup touches m_layerProperties.
  QVMain::InitLayerPropertyArray(m_layerProperties);
  m_toolAlign = 0;
  m_pageAutoScroll = 1;
  m_pageHandToolWholeSizeView = 0;
  m_toolFrickerReduction = 6;
  m_toolScratchy = m_toolShift = m_toolSpecialOPCenter = m_toolUseDither = 1;
  m_toolShiftMS = 500;
  // Half of pi, a quarter turn in radians.
  m_toolSpecialOPRadian = 1.5707963267948966;
  // Clears the whole array first, because the default curve may fill fewer points than it holds
  // and CopyPage copies the unused tail too.
  for (POINT &pt : m_pressurePoints) pt = POINT{0, 0};
  m_pressurePointCount = DefaultPressureCurve(m_pressurePoints, PRESSURE_CURVE_RANGE, PRESSURE_CURVE_RANGE);
  m_printSleep = m_printLowMemory = m_printLowMemory2 = m_printCopiesByDriver = m_printUseGWorld = 0;
  m_otherTwainCloseOnNative = 0;
  m_printUseThreadCount = 3;
  // Exactly one of the two tablet interfaces starts switched on, chosen by the Windows edition.
  const bool tabletPC = QVDigiManager::IsWindowsXPTabletPCEdition();
  m_tabletUseWintab = tabletPC ? 0 : 1;
  m_tabletUseTabletPC = tabletPC ? 1 : 0;
  m_tabletGetMousePos = 0;
  m_tabletPadmoteCalibration = 1;
  // Taken from the environment; ReadSection and WriteSection leave it alone, so it is not stored.
  // CopyPage copies it under page 13.
  m_userDataFolder = m_environment ? m_environment->GetUserDataFolder() : UCFilePath();
  m_otherTextUnit = 5;
  m_otherSelectedItemColor = 0x00FF9696u;
  m_otherGlobalLengthUnit = 2;
  m_otherToolSetRightAlign = 1;
  m_otherPropertyOpenAlign = -1;
  // The profile name is preset only if the file is really there, looked for in the folder that
  // GetCMYKProfilePath later joins it to. The RGB profile below follows the same rule.
  m_iccProfCMYKProfName =
      m_environment && fileIn(m_environment->GetCMYKProfileFolder(), "JapanColor2001Coated.icc") ? "JapanColor2001Coated.icc" : "";
  m_iccProfRGBProfName =
      m_environment && fileIn(m_environment->GetRGBProfileFolder(), "ColorMatchRGB.icc") ? "ColorMatchRGB.icc" : "";
  m_iccProfRenderingIntent = 0;
  m_otherShowDynamicHelp = 1;
  m_otherShowMovieGuide = 0;
  m_otherSaveViewPref = 1;
  m_otherAutoIMEON = m_otherIMEInlineOFF = 0;
  m_otherIMEEditControll = 1;
  m_introductionMode = 2;
  m_introductionServerDate = "";
  m_introductionLastTime = 0;
  m_introductionServiceAddress = "";
}

// --- load and save -------------------------------------------------------------------------------------

int CAppPreference::Load(const char *keyPath) {
  // Either an environment or an explicit key path is needed. With an environment the key is looked
  // up under its preference folder; without one the root is an empty path and keyPath alone names
  // the section.
  if (!m_environment && !keyPath) return 0;
  UCRegKey key;
  const UCFilePath root = m_environment ? m_environment->GetPreferenceFolder() : UCFilePath();
  // No section read means no stored curve, whatever an earlier load found.
  pressureCurveFound() = 0;
  if (!key.Open(root, keyPath ? keyPath : "PrefInfo", UCRegKey::kRead)) return 0;
  // The result 1 means that the section was opened, not that every value was found in it; absent
  // values don't make the load fail.
  ReadSection(key);
  return 1;
}

// Mirrors Load, including the default section name, so that a Save and a Load with the same
// argument meet in the same place. The result 0 means that the key could not be opened; failures
// of single values are not reported.
int CAppPreference::Save(const char *keyPath) const {
  if (!m_environment && !keyPath) return 0;
  UCRegKey key;
  const UCFilePath root = m_environment ? m_environment->GetPreferenceFolder() : UCFilePath();
  if (!key.Open(root, keyPath ? keyPath : "PrefInfo", UCRegKey::kWrite)) return 0;
  WriteSection(key);
  key.Close();
  return 1;
}

// The plain table goes first and the special values after it, because the steps below correct or
// complete what the table has read. The object isn't reset beforehand, so a second load is laid
// over the values of the first.
void CAppPreference::ReadSection(UCRegKey &key) {
  for (const F &f : kFields) {
    if (f.i) key.GetValue(this->*f.i, f.key);
    else if (f.u) key.GetValue(this->*f.u, f.key);
    else if (f.d) key.GetValue(this->*f.d, f.key);
    else if (f.s) key.GetValue(this->*f.s, f.key);
    else if (f.p) key.GetValue(this->*f.p, f.key);
    else if (f.l) key.GetValue(this->*f.l, f.key);
  }
  // Larger stored values are cut to 1: a stored 3 becomes 1, while 0 and 1 pass unchanged.
  if (m_pageQualityType > 1) m_pageQualityType = 1;
  for (const Compat &c : kCompat) {
    // Only a length that is missing takes the older millimetre value.
    UCLength probe;
    // The newer key is searched for in kFields instead of being repeated in kCompat, which keeps
    // each key name in one place.
    const char *lengthKey = nullptr;
    for (const F &f : kFields)
      if (f.l == c.length) lengthKey = f.key;
    // The probed value is thrown away, since the table pass above has already stored it; the
    // result alone matters. If the length is there, the old entry is not even read, so a differing
    // old number can't override it.
    if (lengthKey && key.GetValue(probe, lengthKey)) continue;
    if (c.wholeMillimetres) {
      // The frame margin was stored as a whole number and the other lengths as doubles, so each is
      // read with the type it was written in.
      int32_t mm = 0;
      if (key.GetValue(mm, c.key)) this->*c.length = UCLength(mm, kMillimetres);
    } else {
      double mm = 0;
      if (key.GetValue(mm, c.key)) this->*c.length = UCLength(mm, kMillimetres);
    }
  }
  UCString name;
  // Type and direction are stored under separate keys for each group, so one missing entry affects
  // that value only.
  for (int g = 0; g < PREF_CURSOR_GROUPS; ++g) {
    key.GetValue(m_cursorType[g], cursorKey(name, "PrefCursorType", g));
    key.GetValue(m_cursorDirection[g], cursorKey(name, "PrefCursorDirection", g));
  }
  // Without a stored count the full number of steps is expected, so a section with no steps at all
  // fails at the first one and ends with the defaults.
  int32_t count = PREF_SCALE_STEPS;
  key.GetValue(count, "PrefScaleViewScaleCount");
  // Keeps the loop inside steps, whatever number was stored.
  if (count > PREF_SCALE_STEPS) count = PREF_SCALE_STEPS;
  int32_t steps[PREF_SCALE_STEPS];
  // Reading goes into a copy, so a list that breaks off never leaves m_scaleSteps half changed.
  // The copy starts from the current steps: a stored count of 5 replaces entries 0 to 4 and keeps
  // the rest.
  std::memcpy(steps, m_scaleSteps, sizeof steps);
  bool whole = true;
  for (int32_t i = 0; i < count; ++i) {
    if (!key.GetValue(steps[i], cursorKey(name, "PrefScaleAngleDegreeStep", i))) {
      whole = false;
      break;
    }
  }
  // All or nothing: one missing step discards the stored list and brings back the defaults, not
  // the steps held before the load.
  if (whole) std::memcpy(m_scaleSteps, steps, sizeof steps);
  else std::memcpy(m_scaleSteps, kDefaultScaleSteps, sizeof m_scaleSteps);
  // Read through an int32_t, the type WriteSection stores, and taken over only if the key was
  // there.
  int32_t last = 0;
  if (key.GetValue(last, "PrefOhterIntroductionLastTime")) m_introductionLastTime = last;
  // Never read: the program measures in millimetres throughout.
  m_otherGlobalLengthUnit = 2;
  // The presets have a storage format of their own in QVMain; RegSetLayerProperty in WriteSection
  // is the writing side.
  QVMain::RegQueryLayerProperty(key, m_layerProperties);
  int found = 0;
  // The four key names must match those in WriteSection. Whether a curve was really stored comes
  // back in found, apart from the point count, and goes into the shared flag for
  // IsPressureCurveFound.
  m_pressurePointCount = ReadPressureCurve(key, m_pressurePoints, PREF_PRESSURE_POINTS, PRESSURE_CURVE_RANGE,
                                           PRESSURE_CURVE_RANGE, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut", &found);
  pressureCurveFound() = found;
  m_newPageInfo.RegQueryValueA(key);
}

// Writes the counterpart of what ReadSection reads. A new value outside kFields therefore has to
// be added to both, and to CopyPage, or it is lost on saving or on copying.
void CAppPreference::WriteSection(UCRegKey &key) const {
  for (const F &f : kFields) {
    if (f.i) key.SetValue(this->*f.i, f.key);
    else if (f.u) key.SetValue(this->*f.u, f.key);
    else if (f.d) key.SetValue(this->*f.d, f.key);
    else if (f.s) key.SetValue(static_cast<const char *>(this->*f.s), f.key);
    else if (f.p) key.SetValue(this->*f.p, f.key);
    else if (f.l) key.SetValue(this->*f.l, f.key);
  }
  // The seven lengths are written twice, as a length by the table above and as a plain number
  // here. ReadSection looks at the plain number only when the length entry is missing.
  for (const Compat &c : kCompat) {
    const double mm = (this->*c.length).GetAs(kMillimetres);
    // The whole-number form drops the fraction: a margin of 7.5 is stored as 7 here, while the
    // length entry beside it is written from the full value.
    if (c.wholeMillimetres) key.SetValue(static_cast<int32_t>(mm), c.key);
    else key.SetValue(mm, c.key);
  }
  UCString name;
  for (int g = 0; g < PREF_CURSOR_GROUPS; ++g) {
    key.SetValue(m_cursorType[g], cursorKey(name, "PrefCursorType", g));
    key.SetValue(m_cursorDirection[g], cursorKey(name, "PrefCursorDirection", g));
  }
  // The full count is written with all the steps, so the next load finds a complete list.
  key.SetValue(static_cast<int32_t>(PREF_SCALE_STEPS), "PrefScaleViewScaleCount");
  for (int i = 0; i < PREF_SCALE_STEPS; ++i) key.SetValue(m_scaleSteps[i], cursorKey(name, "PrefScaleAngleDegreeStep", i));
  // Narrowed to the int32_t that ReadSection asks for.
  key.SetValue(static_cast<int32_t>(m_introductionLastTime), "PrefOhterIntroductionLastTime");
  // Stored although ReadSection ignores it and sets 2 itself, so editing this entry has no effect
  // on a later load.
  key.SetValue(m_otherGlobalLengthUnit, "PrefOtherGlobalLengthUnit");
  QVMain::RegSetLayerProperty(key, m_layerProperties);
  WritePressureCurve(key, m_pressurePoints, m_pressurePointCount, PRESSURE_CURVE_RANGE, PRESSURE_CURVE_RANGE, "PrsPt2",
                     "PrsCnt2", "PrsSmpIn", "PrsSmpOut");
  m_newPageInfo.RegSetValueA(key);
}

// --- copies by page ------------------------------------------------------------------------------------

void CAppPreference::CopyFrom(const CAppPreference &other, int page) {
  // Page 0 copies everything and any other number only that page. The target keeps its own
  // environment, so its folders and profile paths may still differ from the source's.
  if (this != &other) CopyPage(other, page);
}

// Rows in kFields are chosen by their page number; values without a row are copied by hand below.
// Page 6, for example, takes the rows marked 6 and then m_scaleSteps. A number that matches
// neither copies nothing.
void CAppPreference::CopyPage(const CAppPreference &other, int page) {
  for (const F &f : kFields)
    if (page == 0 || f.page == page) copyField(f, *this, other);
  if (page == 0 || page == 2) m_newPageInfo = other.m_newPageInfo;
  // Page 5 has no rows in kFields, so these two arrays are all it consists of.
  if (page == 0 || page == 5) {
    std::memcpy(m_cursorType, other.m_cursorType, sizeof m_cursorType);
    std::memcpy(m_cursorDirection, other.m_cursorDirection, sizeof m_cursorDirection);
  }
  if (page == 0 || page == 6) std::memcpy(m_scaleSteps, other.m_scaleSteps, sizeof m_scaleSteps);
  // Both objects delete their array on destruction, so after the copy they must not share presets.
  // That is why this goes through QVMain and not through a plain memory copy.
  if (page == 0 || page == 9) QVMain::CopyLayerPropertyArray(m_layerProperties, other.m_layerProperties);
  if (page == 0 || page == 10) {
    // Points and count belong together: copying one without the other would leave a count that
    // doesn't fit the curve.
    std::memcpy(m_pressurePoints, other.m_pressurePoints, sizeof m_pressurePoints);
    m_pressurePointCount = other.m_pressurePointCount;
  }
  // The only content of page 13, which has no rows in kFields.
  if (page == 0 || page == 13) m_userDataFolder = other.m_userDataFolder;
  if (page == 0 || page == 14) {
    // These two have no row in kFields, so page 14 needs them here besides its table rows.
    m_otherGlobalLengthUnit = other.m_otherGlobalLengthUnit;
    m_introductionLastTime = other.m_introductionLastTime;
  }
}

// --- the push into the core library ----------------------------------------------------------------------

void CAppPreference::PushToCore(QVMain &core) const {
  // Goes one way, from the preferences to the core. No setter here calls it, so after a load, a
  // copy or an edit the plain values below reach the core only when it is called again.
  core.SetLayerPropertyArray(m_layerProperties);
  core.m_frameMargin = m_rulerFrameMarginLength;
  core.m_frameLineWidth = m_rulerFrameLineWidth;
  core.m_horzFrameGap = m_rulerHorzSetLength;
  core.m_vertFrameGap = m_rulerVertSetLength;
  core.m_frameLineColor = m_rulerFrameLineColor;
  core.m_rulerTransparency = m_rulerTransparency;
  core.m_showRulerDivision = m_rulerShowRulerDivision;
  core.m_globalLengthUnit = m_otherGlobalLengthUnit;
  core.m_currentRulerColor = m_pageCurrentRulerColor;
  core.m_useDocBitCount = m_layerPaletteUseDocBitCount;
  core.m_frameColor = m_frameColor;
  core.m_textFrameColor = m_textFrameColor;
  core.m_3DFrameColor = m_3DFrameColor;
  core.m_showTextGuide = m_showTextGuide;
  core.m_showTextFrameGuide = m_showTextFrameGuide;
  core.m_frameLineFillWhite = m_rulerFrameLineFillWhite;
  // The core gets full paths, joined from the environment's folder and the stored name, so a later
  // change of either needs a new push.
  core.m_cmykProfile = GetCMYKProfilePath();
  core.m_rgbProfile = GetRGBProfilePath();
  core.m_renderingIntent = m_iccProfRenderingIntent;
  // Not a member of core: this is a static call on the edit control class, so it applies beyond
  // the given core object.
  UCWEdit::SetInputMethodControl(m_otherIMEEditControll);
}

// --- presets, thumbnails, profiles and cursors --------------------------------------------------------------

// The preset of a layer kind: its position in the kind list, the first equal entry before the end mark.
static _LAYER_PROP *presetOf(const QVLayerPropertyArray &presets, int layerKind) {
  // The kind list and the preset array run in parallel: a kind found at position 3 uses preset 3.
  // Reordering the list would therefore hand presets to the wrong kinds. An unlisted kind gives
  // null, which both callers test.
  for (int i = 0; kQVPresetLayerKinds[i] != -1; ++i)
    if (kQVPresetLayerKinds[i] == layerKind) return presets.GetAt(i);
  return nullptr;
}

// The output is reset first, so an unlisted kind yields a default-built record and not whatever
// the caller had in it.
void CAppPreference::GetLayerProperty(_LAYER_PROP &out, int layerKind) const {
  out = _LAYER_PROP();
  if (const _LAYER_PROP *preset = presetOf(m_layerProperties, layerKind)) out = *preset;
}

// Overwrites the preset in place, inside the array this object owns. An unlisted kind is ignored
// without any notice to the caller.
void CAppPreference::SetLayerProperty(const _LAYER_PROP &prop, int layerKind) {
  if (_LAYER_PROP *preset = presetOf(m_layerProperties, layerKind)) *preset = prop;
}

// Without a profile name the result is the folder itself, so a caller that needs a file has to
// check for that. Without an environment the path starts out empty.
UCFilePath CAppPreference::GetCMYKProfilePath() const {
  UCFilePath p = m_environment ? m_environment->GetCMYKProfileFolder() : UCFilePath();
  if (!m_iccProfCMYKProfName.IsEmpty()) p += m_iccProfCMYKProfName;
  return p;
}

// Follows the same steps as the CMYK path, with the RGB folder and name.
UCFilePath CAppPreference::GetRGBProfilePath() const {
  UCFilePath p = m_environment ? m_environment->GetRGBProfileFolder() : UCFilePath();
  if (!m_iccProfRGBProfName.IsEmpty()) p += m_iccProfRGBProfName;
  return p;
}

// A size of 0 by 0 means that no thumbnail is to be drawn. It results from a null layer, from a
// layer without a thumbnail and from any mode other than 1 and 2, the default mode 0 included.
SIZE CAppPreference::GetLayerThumbnailSize(const QVLayer *layer) const {
  if (!layer || !layer->HaveThumbnail()) return SIZE{0, 0};
  switch (m_layerPaletteThumbnailMode) {
    case 1: return SIZE{36, 36};
    case 2: return SIZE{24, 24};
    default: return SIZE{0, 0};
  }
}

// Looks up the group first and then the two settings stored for it. For an unlisted tool both
// outputs are set to 0 and the result is -1, so they are defined in either case.
int CAppPreference::GetToolCursor(uint32_t toolKind, int32_t &type, int32_t &direction) const {
  const int group = GetToolCursorGroup(toolKind);
  if (group < 0) {
    type = direction = 0;
    return -1;
  }
  type = m_cursorType[group];
  direction = m_cursorDirection[group];
  return group;
}

// Returns 0 for a type that isn't in the table, so 0 stands for no resource of its own.
int CAppPreference::GetCursorResource(int32_t type, int32_t direction) {
  struct Entry {
    int32_t type;
    // Nonzero lets the direction select the resource. Such an entry must fill all eight places,
    // because places left out are 0, the same as the result for an unknown type.
    int directed;
    int resources[8];
  };
  // The cross, the standard arrow and the dot; none of them turns with the direction.
  static const Entry kCursors[] = {
      {2, 0, {128}},
      {3, 0, {126}},
      {4, 0, {994}},
  };
  // Directions outside 0 to 7 fall back to the first resource, as does any direction for an entry
  // that isn't directed: type 3 with direction 5 gives 126.
  for (const Entry &e : kCursors)
    if (e.type == type) return e.resources[e.directed && direction >= 0 && direction < 8 ? direction : 0];
  return 0;
}

// Fills types with the cursor types offered for a group and returns how many there are. The caller
// must provide room for 6, the longest result. Group 0 gets 0 to 5, group 6 gets 0 to 4, and group
// 7 gets 0, 2, 3 and 4.
int CAppPreference::GetCursorTypeChoices(int group, int32_t *types) {
  int n = 0;
  types[n++] = 0;
  if (group != 7 && group != 8) types[n++] = 1;
  types[n++] = 2;
  types[n++] = 3;
  types[n++] = 4;
  if (group != 6 && group != 7 && group != 8 && group != 9) types[n++] = 5;
  return n;
}

// Turns a list position into its code. The codes have gaps, so position and code part ways after
// 4: position 5 gives 6. Positions outside the list give -1.
int32_t CAppPreference::GetCursorListCode(int index) {
  static const int32_t kCodes[kCursorListCount] = {0, 1, 2, 3, 4, 6, 7, 8, 11};
  return index >= 0 && index < kCursorListCount ? kCodes[index] : -1;
}

// Runs in parallel with the codes in GetCursorListCode: position 5 has code 6 and text 6019. An
// entry added or moved in one table must be changed the same way in the other.
int32_t CAppPreference::GetCursorListText(int index) {
  static const int32_t kTexts[kCursorListCount] = {6014, 6045, 6035, 6015, 6017, 6019, 1360, 6013, 6023};
  return index >= 0 && index < kCursorListCount ? kTexts[index] : -1;
}

// Tells about the most recent load that set the flag, by any object, so it should be asked right
// after the load in question.
int CAppPreference::IsPressureCurveFound() { return pressureCurveFound(); }
