// One type layer's text data: filled from the engine data of its type-tool block on import, or
// from a text layer's text as the legacy type record on export. Every field starts at the value a
// type layer has when its key is absent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/string/ucwidestring.h"

// Named only by reference below, so forward declarations are enough and this header does not pull
// in their definitions.
class QVText;
class UCArchive;

// Sheets of the resource dictionary start from other values and hold no Kinsoku and MojiKumi.
struct PsdParagraphProperties {
  // The flag picks just two values: AutoLeading 1.75 and LeadingType 1 for a run, 1.2 and 0 for a
  // sheet. Being explicit, it keeps a bare bool from turning into a set of properties.
  explicit PsdParagraphProperties(bool sheet = false)
      : AutoLeading(sheet ? 1.2f : 1.75f), LeadingType(sheet ? 0 : 1) {}
  int32_t Justification = 0;
  float FirstLineIndent = 0.0f;
  float StartIndent = 0.0f;
  float EndIndent = 0.0f;
  float SpaceBefore = 0.0f;
  float SpaceAfter = 0.0f;
  bool AutoHyphenate = true;
  int32_t HyphenatedWordSize = 8;
  int32_t PreHyphen = 3;
  int32_t PostHyphen = 3;
  int32_t ConsecutiveHyphens = 2;
  float Zone = 36.0f;
  bool HyphenateCapitalized = true;
  // The three spacing lists have no built-in values. Empty means the key was absent or its array
  // had no elements, so check the size before indexing.
  std::vector<float> WordSpacing;
  std::vector<float> LetterSpacing;
  std::vector<float> GlyphSpacing;
  float AutoLeading;
  int32_t LeadingType;
  bool Hanging = false;
  bool Burasagari = false;
  int32_t KinsokuOrder = 0;
  int32_t Kinsoku = 2;
  int32_t MojiKumi = 1;
  bool EveryLineComposer = false;
};

// Used for the default run and for the entries alike, but import fills Axis and XY only for the
// default run.
struct PsdParagraphRunEntry {
  int32_t DefaultStyleSheet = 1;
  PsdParagraphProperties Properties;
  std::vector<float> Axis;
  std::vector<float> XY;
};

// RunArray and RunLengthArray are separate lists in the data, and nothing in the struct ties their
// sizes together.
struct PsdParagraphRun {
  PsdParagraphRunEntry DefaultRunData;
  int32_t IsJoinable = 1;
  std::vector<PsdParagraphRunEntry> RunArray;
  std::vector<int32_t> RunLengthArray;
};

// Style sheets of the resource dictionary start from the second set of values and hold Kerning.
struct PsdStyleSheetData {
  // Eight members depend on the flag and are set in this list; the others have one value for both
  // cases. A new member whose value differs belongs here, in the same order as it is declared.
  explicit PsdStyleSheetData(bool sheet = false)
      : AutoKerning(sheet), Font(sheet ? 1 : 0), Leading(sheet ? 27.0f : 0.0f),
        DLigatures(sheet), BaselineDirection(sheet ? 1 : 2), FillColorType(sheet ? 0 : 1),
        StrokeColorType(sheet ? 0 : 1), FillFirst(sheet) {}
  bool AutoKerning;
  int32_t Font;
  float FontSize = 18.0f;
  bool FauxBold = false;
  bool FauxItalic = false;
  bool AutoLeading = true;
  float Leading;
  int32_t Tracking = 0;
  float HorizontalScale = 1.0f;
  float VerticalScale = 1.0f;
  // Stays 0 for runs after import, since the key is looked up in style sheets only.
  int32_t Kerning = 0;
  float BaselineShift = 0.0f;
  int32_t FontCaps = 0;
  int32_t FontBaseline = 0;
  bool Underline = false;
  int32_t YUnderline = 1;
  bool Strikethrough = false;
  bool Ligatures = true;
  bool DLigatures;
  bool OldStyleFigures = false;
  bool ProportionalNumbers = true;
  int32_t BaselineDirection;
  float Tsume = 0.0f;
  int32_t StyleRunAlignment = 2;
  int32_t Language = 0;
  int32_t WariChuLineCount = 1;
  float WariChuScale = 1.0f;
  int32_t WariChuWidowPercentage = 25;
  int32_t WariChuOrphanPercentage = 25;
  bool NoBreak = false;
  int32_t FillColorType;
  // Empty when the data gives no values, even though FillColorType then still has a value. The
  // stroke colour below behaves the same way.
  std::vector<float> FillColorValues;
  int32_t StrokeColorType;
  std::vector<float> StrokeColorValues;
  bool FillFlag = true;
  bool StrokeFlag = false;
  bool FillFirst;
  float OutlineWidth = 1.0f;
};

// StyleSheetData is the default run and RunArray holds one element per run, both without the
// wrapper dictionaries of the data. IsJoinable starts at 2 here but at 1 for paragraphs.
struct PsdStyleRun {
  PsdStyleSheetData StyleSheetData;
  std::vector<PsdStyleSheetData> RunArray;
  std::vector<int32_t> RunLengthArray;
  int32_t IsJoinable = 2;
};

// Both colours follow the pattern of the style data: a type that has a value from the start and a
// list that may be empty.
struct PsdGridInfo {
  bool GridIsOn = false;
  bool ShowGrid = false;
  float GridSize = 0.0f;
  float GridLeading = 0.0f;
  int32_t GridColorType = 1;
  std::vector<float> GridColorValues;
  int32_t GridLeadingFillColorType = 1;
  std::vector<float> GridLeadingFillColorValues;
  bool AlignLineHeightToGridFlags = false;
};

// Leaf of the rendered tree. It carries its own font, size and colours and does not refer back to
// a style run.
struct PsdRenderedStrike {
  int32_t Font = 0;
  int32_t Direction = 0;
  int32_t GlyphDirection = 0;
  std::vector<float> Scale;
  float FontSize = 18.0f;
  float Tracking = 0.0f;
  int32_t AntiAlias = 4;
  float Kerning = 0.0f;
  std::vector<float> Origin;
  std::vector<int32_t> GlyphMaps;
  std::vector<int32_t> LigatureMaps;
  int32_t Flags = 4;
  int32_t FillColorType = 0;
  std::vector<float> FillColorValues;
  int32_t StrokeColorType = 0;
  std::vector<float> StrokeColorValues;
};

// Type comes from the word itself and the rest from its /Base dictionary; the struct merges the
// two levels.
struct PsdRenderedWord {
  int32_t Type = 0;
  int32_t CharacterCount = 1;
  float Advance = 18.0f;
  float TrailingAdvance = 0.0f;
  float Leading = 31.5f;
  int32_t TrailingCharacterCount = 0;
  int32_t StyleRunAlignment = 2;
  int32_t Language = 0;
  int32_t WordCode = 2;
  int32_t IsBrokenWord = 0;
  int32_t BreakType = 0;
  int32_t StrikesWritingDirection = 0;
  std::vector<PsdRenderedStrike> Strikes;
};

// The writing direction describes the list of words, not the segment, which is why it is stored
// beside the vector. Lines and shapes do likewise for their children.
struct PsdRenderedSegment {
  std::vector<float> Range;
  int32_t WordsWritingDirection = 0;
  std::vector<PsdRenderedWord> Words;
};

// The initial values are not neutral: a line without any keys still has a LineTop of -13 and a
// CharacterCount of 5, although Segments is empty.
struct PsdRenderedLine {
  int32_t Procession = 0;
  float LineTop = -13.0f;
  float Leading = 31.0f;
  float RomanBaseline = 0.0f;
  std::vector<int32_t> WordStarts;
  int32_t CharacterCount = 5;
  int32_t SegmentsWritingDirection = 0;
  std::vector<PsdRenderedSegment> Segments;
};

// Everything from CookieShapeType on comes from the shape's /Cookie dictionary, and the fields
// from BaseShapeType on from the /Base inside it.
struct PsdRenderedShape {
  int32_t ShapeType = 0;
  int32_t Procession = 0;
  int32_t LinesWritingDirection = 0;
  std::vector<PsdRenderedLine> Lines;
  int32_t CookieShapeType = 0;
  std::vector<float> PointBase;
  int32_t BaseShapeType = 0;
  std::vector<float> TransformPoint0;
  std::vector<float> TransformPoint1;
  std::vector<float> TransformPoint2;
};

struct PsdKinsokuSet {
  UCWideString Name, NoStart, NoEnd, Keep, Hanging;
};

struct PsdParagraphSheet {
  UCWideString Name;
  int32_t DefaultStyleSheet = 0;
  // The braces with true select the sheet defaults, so even a sheet built without any data has an
  // AutoLeading of 1.2.
  PsdParagraphProperties Properties{true};
};

struct PsdStyleSheet {
  UCWideString Name;
  // Chooses the sheet values in the same way; a plain PsdStyleSheetData would start with Font 0
  // instead of 1.
  PsdStyleSheetData StyleSheetData{true};
};

struct PsdFontMetrics {
  float FontSize = 1.0f;
  float SpaceGlyphWidth = 0.25f;
  float Ascent = 1.0f;
  float Descent = 0.3f;
  float CapHeight = 0.67f;
  float DistanceToBaseline = 0.69f;
  float UnderlinePosition = 0.1f;
  float UnderlineThickness = 0.04f;
  bool HCJKProporitional = false;
  bool VProporitional = false;
};

struct PsdFontSetEntry {
  UCWideString Name;
  int32_t Script = 0;
  int32_t FontType = 1;
  int32_t Synthetic = 0;
  PsdFontMetrics FontMetrics;
};

// A blank element in the data still takes up a place in its vector, so an index keeps its meaning.
// The plain numbers at the end have usable values even if the whole dictionary is missing.
struct PsdResourceDict {
  std::vector<PsdKinsokuSet> KinsokuSet;
  std::vector<UCWideString> MojiKumiSet;
  int32_t TheNormalStyleSheet = 0;
  int32_t TheNormalParagraphSheet = 0;
  std::vector<PsdParagraphSheet> ParagraphSheetSet;
  std::vector<PsdStyleSheet> StyleSheetSet;
  std::vector<PsdFontSetEntry> FontSet;
  float SuperscriptSize = 0.583f;
  float SuperscriptPosition = 0.333f;
  float SubscriptSize = 0.583f;
  float SubscriptPosition = 0.333f;
  float SmallCapSize = 0.7f;
};

struct PsdLegacyFace {
  std::string Name, Family;
  std::string Style = "Regular";
};

// Kept apart from the engine data fields: ImportEngineData neither reads nor changes it.
struct PsdLegacyTypeRecord {
  std::vector<PsdLegacyFace> Faces;
  std::vector<uint16_t> Sizes;
  UCWideString Text;
  uint16_t Orientation = 0;  // 1 vertical
};

// Holds one layer's text. Use a fresh record for each import, because lists are appended to and
// scalars without a key keep what they had, so a second import would mix two layers.
class PsdTextEngineRecord {
 public:
  // False when the block holds no engine data or it does not parse; the record may then hold part
  // of an import and is discarded. Out of memory reaches the caller.
  bool ImportEngineData(const uint8_t *bytes, size_t count);

  // Appends one word per character; resolution is the file's horizontal pixels per inch.
  bool ToText(double resolution, QVText &target) const;
  int FromText(const QVText &source);
  // The legacy type record in the archive's byte order; scale = output / base resolution.
  bool WriteLegacyTypeRecord(UCArchive &archive, double scale) const;

  // After an import the first unit is the byte order mark if the data began with one, so positions
  // in the text are shifted by one against the visible characters.
  UCWideString Text;
  PsdParagraphRun ParagraphRun;
  PsdStyleRun StyleRun;
  PsdGridInfo GridInfo;
  int32_t AntiAlias = 4;
  bool UseFractionalGlyphWidths = true;
  int32_t RenderedVersion = 1;
  int32_t ShapesWritingDirection = 0;
  std::vector<PsdRenderedShape> Shapes;
  PsdResourceDict ResourceDict;
  PsdLegacyTypeRecord LegacyType;
};

// Pairs with DeletePsdTextEngineRecord; the caller owns the result in between.
PsdTextEngineRecord *CreatePsdTextEngineRecord();
void DeletePsdTextEngineRecord(PsdTextEngineRecord *record);
