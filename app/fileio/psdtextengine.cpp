/*
 * Fills a PsdTextEngineRecord from the engine data found somewhere inside a block of bytes.
 * ImportEngineData cuts out the stretch that starts at /EngineDict and ends shortly after
 * /SmallCapSize, has it parsed into a tree of nodes and then walks the tree by key paths. Each
 * Fill function maps one kind of dictionary to one struct, and ReadRecords repeats such a function
 * over an array, which is how shapes nest down to strikes. A path that leads nowhere leaves the
 * field as constructed, so picking the right defaults is part of the import. The tree dies when
 * ImportEngineData returns, and the record keeps no pointer to its nodes.
 */
#include "app/fileio/psdtextengine.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "app/fileio/psdtextoption.h"

namespace {

using Node = PsdTextOptionNode;

// Lends an array element to the key-path reads, which start at a node, without taking it.
class ElementNode {
 public:
  // The node holds the item in a unique_ptr although the array still owns it. The key may be
  // anything but "null", which FindOptionNode takes for an absent node.
  explicit ElementNode(PsdTextOptionItem *item) : m_node("element") { m_node.item.reset(item); }
  // Gives the item up without deleting it; otherwise the node and the array would both free it.
  ~ElementNode() { (void)m_node.item.release(); }
  ElementNode(const ElementNode &) = delete;
  ElementNode &operator=(const ElementNode &) = delete;
  Node *get() { return &m_node; }

 private:
  Node m_node;
};

// One record per dictionary of the array at the path, each from its defaults.
template <class T, class Fill>
void ReadRecords(Node *start, PsdKeyPath keys, std::vector<T> &out, const T &defaults, Fill fill) {
  // Records are appended to what the vector already holds, in array order. A path that leads
  // nowhere, or to a node without a value, adds nothing.
  Node *node = FindOptionNode(start, keys);
  if (node == PsdTextOptionNullNode() || !node->item) return;
  int count = node->item->GetCount();
  for (int i = 0; i < count; ++i) {
    // Starting from a full copy means an empty << >> still yields a record. Three elements give
    // three records even if the last is blank, so positions in the vector match positions in the
    // array.
    T record = defaults;
    // The wrapper lives for one pass, so the item is handed back before the next element is lent
    // and long before the tree is freed.
    ElementNode element(node->item->GetAt(i));
    fill(element.get(), record);
    out.push_back(std::move(record));
  }
}

// Expects p fresh from its constructor: the number arrays are appended to, while a scalar is
// overwritten when its key is there. The flag must agree with the one p was constructed with,
// since it decides which keys are looked up.
void FillProperties(Node *n, PsdParagraphProperties &p, bool sheet) {
  ReadOptionInt(n, &p.Justification, {"/Justification"});
  ReadOptionFloat(n, &p.FirstLineIndent, {"/FirstLineIndent"});
  ReadOptionFloat(n, &p.StartIndent, {"/StartIndent"});
  ReadOptionFloat(n, &p.EndIndent, {"/EndIndent"});
  ReadOptionFloat(n, &p.SpaceBefore, {"/SpaceBefore"});
  ReadOptionFloat(n, &p.SpaceAfter, {"/SpaceAfter"});
  ReadOptionBool(n, &p.AutoHyphenate, {"/AutoHyphenate"});
  ReadOptionInt(n, &p.HyphenatedWordSize, {"/HyphenatedWordSize"});
  ReadOptionInt(n, &p.PreHyphen, {"/PreHyphen"});
  ReadOptionInt(n, &p.PostHyphen, {"/PostHyphen"});
  ReadOptionInt(n, &p.ConsecutiveHyphens, {"/ConsecutiveHyphens"});
  ReadOptionFloat(n, &p.Zone, {"/Zone"});
  ReadOptionBool(n, &p.HyphenateCapitalized, {"/HyphenateCapitalized"});
  ReadOptionFloatArray(n, &p.WordSpacing, {"/WordSpacing"});
  ReadOptionFloatArray(n, &p.LetterSpacing, {"/LetterSpacing"});
  ReadOptionFloatArray(n, &p.GlyphSpacing, {"/GlyphSpacing"});
  ReadOptionFloat(n, &p.AutoLeading, {"/AutoLeading"});
  ReadOptionInt(n, &p.LeadingType, {"/LeadingType"});
  ReadOptionBool(n, &p.Hanging, {"/Hanging"});
  ReadOptionBool(n, &p.Burasagari, {"/Burasagari"});
  ReadOptionInt(n, &p.KinsokuOrder, {"/KinsokuOrder"});
  // For a sheet these two stay at the constructed 2 and 1 even if the data has the keys.
  if (!sheet) {
    ReadOptionInt(n, &p.Kinsoku, {"/Kinsoku"});
    ReadOptionInt(n, &p.MojiKumi, {"/MojiKumi"});
  }
  ReadOptionBool(n, &p.EveryLineComposer, {"/EveryLineComposer"});
}

// Serves both the default run and the entries of the run array. With sheetOnly set, as for the
// array entries, the adjustments are left out and Axis and XY stay empty.
void FillParagraphEntry(Node *n, PsdParagraphRunEntry &e, bool sheetOnly) {
  ReadOptionInt(n, &e.DefaultStyleSheet, {"/ParagraphSheet", "/DefaultStyleSheet"});
  // If the path is missing, FillProperties gets the shared null node, on which its reads find
  // nothing, so no check is needed here.
  FillProperties(FindOptionNode(n, {"/ParagraphSheet", "/Properties"}), e.Properties, false);
  if (sheetOnly) return;
  ReadOptionFloatArray(n, &e.Axis, {"/Adjustments", "/Axis"});
  ReadOptionFloatArray(n, &e.XY, {"/Adjustments", "/XY"});
}

// Tells FillStyleData where the dictionary came from, because the three places differ in which
// kerning keys count.
enum class StyleKeys { Run, RunEntry, Sheet };

// Works on the innermost /StyleSheetData dictionary; the callers walk the wrappers around it
// first. Being handed the null node is fine and leaves d as it was.
void FillStyleData(Node *n, PsdStyleSheetData &d, StyleKeys keys) {
  // A run entry keeps the AutoKerning it was constructed with, so /AutoKerning true in an entry
  // still ends as false.
  if (keys != StyleKeys::RunEntry) ReadOptionBool(n, &d.AutoKerning, {"/AutoKerning"});
  ReadOptionInt(n, &d.Font, {"/Font"});
  ReadOptionFloat(n, &d.FontSize, {"/FontSize"});
  ReadOptionBool(n, &d.FauxBold, {"/FauxBold"});
  ReadOptionBool(n, &d.FauxItalic, {"/FauxItalic"});
  ReadOptionBool(n, &d.AutoLeading, {"/AutoLeading"});
  ReadOptionFloat(n, &d.Leading, {"/Leading"});
  ReadOptionInt(n, &d.Tracking, {"/Tracking"});
  ReadOptionFloat(n, &d.HorizontalScale, {"/HorizontalScale"});
  ReadOptionFloat(n, &d.VerticalScale, {"/VerticalScale"});
  // Runs and run entries keep Kerning at 0 whatever the data says; a style sheet with /Kerning 3
  // ends with 3.
  if (keys == StyleKeys::Sheet) ReadOptionInt(n, &d.Kerning, {"/Kerning"});
  ReadOptionFloat(n, &d.BaselineShift, {"/BaselineShift"});
  ReadOptionInt(n, &d.FontCaps, {"/FontCaps"});
  ReadOptionInt(n, &d.FontBaseline, {"/FontBaseline"});
  ReadOptionBool(n, &d.Underline, {"/Underline"});
  ReadOptionInt(n, &d.YUnderline, {"/YUnderline"});
  ReadOptionBool(n, &d.Strikethrough, {"/Strikethrough"});
  ReadOptionBool(n, &d.Ligatures, {"/Ligatures"});
  ReadOptionBool(n, &d.DLigatures, {"/DLigatures"});
  ReadOptionBool(n, &d.OldStyleFigures, {"/OldStyleFigures"});
  ReadOptionBool(n, &d.ProportionalNumbers, {"/ProportionalNumbers"});
  ReadOptionInt(n, &d.BaselineDirection, {"/BaselineDirection"});
  ReadOptionFloat(n, &d.Tsume, {"/Tsume"});
  ReadOptionInt(n, &d.StyleRunAlignment, {"/StyleRunAlignment"});
  ReadOptionInt(n, &d.Language, {"/Language"});
  ReadOptionInt(n, &d.WariChuLineCount, {"/WariChuLineCount"});
  ReadOptionFloat(n, &d.WariChuScale, {"/WariChuScale"});
  ReadOptionInt(n, &d.WariChuWidowPercentage, {"/WariChuWidowPercentage"});
  ReadOptionInt(n, &d.WariChuOrphanPercentage, {"/WariChuOrphanPercentage"});
  ReadOptionBool(n, &d.NoBreak, {"/NoBreak"});
  // Colours are dictionaries of their own, flattened here into a type and a list. The two are read
  // independently, so a type may be set while the list stays empty.
  ReadOptionInt(n, &d.FillColorType, {"/FillColor", "/Type"});
  ReadOptionFloatArray(n, &d.FillColorValues, {"/FillColor", "/Values"});
  ReadOptionInt(n, &d.StrokeColorType, {"/StrokeColor", "/Type"});
  ReadOptionFloatArray(n, &d.StrokeColorValues, {"/StrokeColor", "/Values"});
  ReadOptionBool(n, &d.FillFlag, {"/FillFlag"});
  ReadOptionBool(n, &d.StrokeFlag, {"/StrokeFlag"});
  ReadOptionBool(n, &d.FillFirst, {"/FillFirst"});
  ReadOptionFloat(n, &d.OutlineWidth, {"/OutlineWidth"});
}

// The innermost level of the rendered tree: it reads plain values and calls no further
// ReadRecords.
void FillStrike(Node *n, PsdRenderedStrike &s) {
  ReadOptionInt(n, &s.Font, {"/Font"});
  ReadOptionInt(n, &s.Direction, {"/Direction"});
  ReadOptionInt(n, &s.GlyphDirection, {"/GlyphDirection"});
  ReadOptionFloatArray(n, &s.Scale, {"/Scale"});
  ReadOptionFloat(n, &s.FontSize, {"/FontSize"});
  ReadOptionFloat(n, &s.Tracking, {"/Tracking"});
  ReadOptionInt(n, &s.AntiAlias, {"/AntiAlias"});
  ReadOptionFloat(n, &s.Kerning, {"/Kerning"});
  ReadOptionFloatArray(n, &s.Origin, {"/Origin"});
  ReadOptionIntArray(n, &s.GlyphMaps, {"/GlyphMaps"});
  ReadOptionIntArray(n, &s.LigatureMaps, {"/LigatureMaps"});
  ReadOptionInt(n, &s.Flags, {"/Flags"});
  ReadOptionInt(n, &s.FillColorType, {"/FillColor", "/Type"});
  ReadOptionFloatArray(n, &s.FillColorValues, {"/FillColor", "/Values"});
  ReadOptionInt(n, &s.StrokeColorType, {"/StrokeColor", "/Type"});
  ReadOptionFloatArray(n, &s.StrokeColorValues, {"/StrokeColor", "/Values"});
}

// Only /Type sits directly in the word; the other values come from its /Base dictionary.
void FillWord(Node *n, PsdRenderedWord &w) {
  ReadOptionInt(n, &w.Type, {"/Type"});
  // Looked up once and used as the start of the reads below. Without /Base this is the null node,
  // and the word keeps its defaults and has no strikes.
  Node *base = FindOptionNode(n, {"/Base"});
  ReadOptionInt(base, &w.CharacterCount, {"/CharacterCount"});
  ReadOptionFloat(base, &w.Advance, {"/Advance"});
  ReadOptionFloat(base, &w.TrailingAdvance, {"/TrailingAdvance"});
  ReadOptionFloat(base, &w.Leading, {"/Leading"});
  ReadOptionInt(base, &w.TrailingCharacterCount, {"/TrailingCharacterCount"});
  ReadOptionInt(base, &w.StyleRunAlignment, {"/StyleRunAlignment"});
  ReadOptionInt(base, &w.Language, {"/Language"});
  ReadOptionInt(base, &w.WordCode, {"/WordCode"});
  ReadOptionInt(base, &w.IsBrokenWord, {"/IsBrokenWord"});
  ReadOptionInt(base, &w.BreakType, {"/BreakType"});
  ReadOptionInt(base, &w.StrikesWritingDirection, {"/Strikes", "/WritingDirection"});
  // The strikes hang below /Base, not below the word, so the path has to start there. The
  // direction read just before belongs to the list as a whole and therefore lives in the word.
  ReadRecords(base, {"/Strikes", "/Children"}, w.Strikes, PsdRenderedStrike(), FillStrike);
}

// Passes each child of /Words on to FillWord; a segment without that list ends with an empty
// vector.
void FillSegment(Node *n, PsdRenderedSegment &s) {
  ReadOptionFloatArray(n, &s.Range, {"/Range"});
  ReadOptionInt(n, &s.WordsWritingDirection, {"/Words", "/WritingDirection"});
  ReadRecords(n, {"/Words", "/Children"}, s.Words, PsdRenderedWord(), FillWord);
}

// WordStarts is read as given and is not compared with the words that the segments below turn out
// to hold.
void FillLine(Node *n, PsdRenderedLine &l) {
  ReadOptionInt(n, &l.Procession, {"/Procession"});
  ReadOptionFloat(n, &l.LineTop, {"/LineTop"});
  ReadOptionFloat(n, &l.Leading, {"/Leading"});
  ReadOptionFloat(n, &l.RomanBaseline, {"/RomanBaseline"});
  ReadOptionIntArray(n, &l.WordStarts, {"/WordStarts"});
  ReadOptionInt(n, &l.CharacterCount, {"/CharacterCount"});
  ReadOptionInt(n, &l.SegmentsWritingDirection, {"/Segments", "/WritingDirection"});
  ReadRecords(n, {"/Segments", "/Children"}, l.Segments, PsdRenderedSegment(), FillSegment);
}

// Entry point for one rendered shape. The descent goes through FillLine, FillSegment and FillWord
// to FillStrike, one ReadRecords call per level, so the call depth is fixed by this code and not
// by the data.
void FillShape(Node *n, PsdRenderedShape &s) {
  ReadOptionInt(n, &s.ShapeType, {"/ShapeType"});
  ReadOptionInt(n, &s.Procession, {"/Procession"});
  ReadOptionInt(n, &s.LinesWritingDirection, {"/Lines", "/WritingDirection"});
  ReadRecords(n, {"/Lines", "/Children"}, s.Lines, PsdRenderedLine(), FillLine);
  // The cookie repeats the key /ShapeType at two levels, so together with the shape's own there
  // are three separate values, told apart by where their paths start.
  Node *cookie = FindOptionNode(n, {"/Cookie", "/Photoshop"});
  ReadOptionInt(cookie, &s.CookieShapeType, {"/ShapeType"});
  ReadOptionFloatArray(cookie, &s.PointBase, {"/PointBase"});
  ReadOptionInt(cookie, &s.BaseShapeType, {"/Base", "/ShapeType"});
  ReadOptionFloatArray(cookie, &s.TransformPoint0, {"/Base", "/TransformPoint0"});
  ReadOptionFloatArray(cookie, &s.TransformPoint1, {"/Base", "/TransformPoint1"});
  ReadOptionFloatArray(cookie, &s.TransformPoint2, {"/Base", "/TransformPoint2"});
}

// Reads the sets that stand beside /EngineDict. Each set keeps the order of its array and a record
// for blank elements, so an index into the data's array is also an index into the vector.
void FillResources(Node *n, PsdResourceDict &r) {
  ReadRecords(n, {"/KinsokuSet"}, r.KinsokuSet, PsdKinsokuSet(), [](Node *e, PsdKinsokuSet &k) {
    ReadOptionString(e, &k.Name, {"/Name"});
    ReadOptionString(e, &k.NoStart, {"/NoStart"});
    ReadOptionString(e, &k.NoEnd, {"/NoEnd"});
    ReadOptionString(e, &k.Keep, {"/Keep"});
    ReadOptionString(e, &k.Hanging, {"/Hanging"});
  });
  // The name is the only thing kept of an element, so the record is the string itself; an element
  // without /InternalName leaves an empty string in its place.
  ReadRecords(n, {"/MojiKumiSet"}, r.MojiKumiSet, UCWideString(),
              [](Node *e, UCWideString &name) { ReadOptionString(e, &name, {"/InternalName"}); });
  ReadOptionInt(n, &r.TheNormalStyleSheet, {"/TheNormalStyleSheet"});
  ReadOptionInt(n, &r.TheNormalParagraphSheet, {"/TheNormalParagraphSheet"});
  // A default constructed PsdParagraphSheet already holds sheet defaults through its member
  // initializer, and the true passed to FillProperties has to match that.
  ReadRecords(n, {"/ParagraphSheetSet"}, r.ParagraphSheetSet, PsdParagraphSheet(),
              [](Node *e, PsdParagraphSheet &s) {
                ReadOptionString(e, &s.Name, {"/Name"});
                ReadOptionInt(e, &s.DefaultStyleSheet, {"/DefaultStyleSheet"});
                FillProperties(FindOptionNode(e, {"/Properties"}), s.Properties, true);
              });
  // Same pairing as for paragraph sheets: the record brings the sheet defaults, and
  // StyleKeys::Sheet makes both kerning keys readable. A sheet that gives only /Kerning 3
  // therefore still has Font 1.
  ReadRecords(n, {"/StyleSheetSet"}, r.StyleSheetSet, PsdStyleSheet(),
              [](Node *e, PsdStyleSheet &s) {
                ReadOptionString(e, &s.Name, {"/Name"});
                FillStyleData(FindOptionNode(e, {"/StyleSheetData"}), s.StyleSheetData,
                              StyleKeys::Sheet);
              });
  ReadRecords(n, {"/FontSet"}, r.FontSet, PsdFontSetEntry(), [](Node *e, PsdFontSetEntry &f) {
    ReadOptionString(e, &f.Name, {"/Name"});
    ReadOptionInt(e, &f.Script, {"/Script"});
    ReadOptionInt(e, &f.FontType, {"/FontType"});
    ReadOptionInt(e, &f.Synthetic, {"/Synthetic"});
    // Without /FontMetrics this is the null node, and the metrics keep their constructed values,
    // such as a Descent of 0.3.
    Node *m = FindOptionNode(e, {"/FontMetrics"});
    PsdFontMetrics &fm = f.FontMetrics;
    ReadOptionFloat(m, &fm.FontSize, {"/FontSize"});
    ReadOptionFloat(m, &fm.SpaceGlyphWidth, {"/SpaceGlyphWidth"});
    ReadOptionFloat(m, &fm.Ascent, {"/Ascent"});
    ReadOptionFloat(m, &fm.Descent, {"/Descent"});
    ReadOptionFloat(m, &fm.CapHeight, {"/CapHeight"});
    ReadOptionFloat(m, &fm.DistanceToBaseline, {"/DistanceToBaseline"});
    ReadOptionFloat(m, &fm.UnderlinePosition, {"/UnderlinePosition"});
    ReadOptionFloat(m, &fm.UnderlineThickness, {"/UnderlineThickness"});
    ReadOptionBool(m, &fm.HCJKProporitional, {"/HCJKProporitional"});
    ReadOptionBool(m, &fm.VProporitional, {"/VProporitional"});
  });
  ReadOptionFloat(n, &r.SuperscriptSize, {"/SuperscriptSize"});
  ReadOptionFloat(n, &r.SuperscriptPosition, {"/SuperscriptPosition"});
  ReadOptionFloat(n, &r.SubscriptSize, {"/SubscriptSize"});
  ReadOptionFloat(n, &r.SubscriptPosition, {"/SubscriptPosition"});
  ReadOptionFloat(n, &r.SmallCapSize, {"/SmallCapSize"});
}

// Looks for a byte sequence with its exact blanks and returns its offset from the start of the
// block, not from the given position. A start beyond the block gives npos.
size_t Find(const uint8_t *bytes, size_t count, std::string_view what, size_t from) {
  std::string_view all(reinterpret_cast<const char *>(bytes), count);
  return from > count ? std::string_view::npos : all.find(what, from);
}

}  // namespace

bool PsdTextEngineRecord::ImportEngineData(const uint8_t *bytes, size_t count) {
  constexpr size_t npos = std::string_view::npos;
  // The form with two blanks is tried over the whole block first, and the form with one blank
  // counts only if that fails. An earlier one-blank match therefore loses to a later two-blank
  // one.
  size_t start = Find(bytes, count, "<<  /EngineDict", 0);
  if (start == npos) start = Find(bytes, count, "<< /EngineDict", 0);
  // The search begins at 0 and not at the dictionary, so the key may turn up ahead of it; the
  // comparison of end and start below catches that.
  size_t small = Find(bytes, count, "/SmallCapSize ", 0);
  if (start == npos || small == npos) return false;
  // The end is found by counting, not by parsing: after "/SmallCapSize .7 >> >>" the first >>
  // closes the resource dictionary and the second the root.
  size_t close1 = Find(bytes, count, ">>", small);
  if (close1 == npos) return false;
  // Stepping over both bytes of the first token keeps ">>>>" from being matched again in its
  // middle.
  size_t close2 = Find(bytes, count, ">>", close1 + 2);
  if (close2 == npos) return false;
  // The window takes one byte past the closing ">>" where the block has it.
  size_t end = std::min(close2 + 3, count);
  // Also keeps the subtraction below from wrapping around. In "/SmallCapSize >> >> << /EngineDict
  // << >>" the second >> is at 17, so the end is 20, which is where the dictionary starts, and the
  // import fails.
  if (end <= start) return false;

  // The parser works directly on the caller's bytes, so they have to stay valid until parsing is
  // done.
  PsdTextOptionParser parser(bytes + start, end - start);
  std::unique_ptr<PsdTextOptionNode> root;
  // No field has been touched up to this point; the record changes only once the whole tree has
  // been built.
  if (!parser.ParseRoot(root)) return false;
  Node *r = root.get();

  // The text keeps what the data has, including a leading byte order mark and the carriage
  // returns.
  ReadOptionString(r, &Text, {"/EngineDict", "/Editor", "/Text"});

  // The default run and the run array both hang below this node, so it is looked up once. If it is
  // missing, the reads that start from it do nothing.
  Node *paragraph = FindOptionNode(r, {"/EngineDict", "/ParagraphRun"});
  FillParagraphEntry(FindOptionNode(paragraph, {"/DefaultRunData"}), ParagraphRun.DefaultRunData,
                     false);
  ReadOptionInt(paragraph, &ParagraphRun.IsJoinable, {"/IsJoinable"});
  // Entries start from the struct's defaults and not from the default run read above; whoever
  // wants that fallback has to apply it.
  ReadRecords(paragraph, {"/RunArray"}, ParagraphRun.RunArray, PsdParagraphRunEntry(),
              [](Node *e, PsdParagraphRunEntry &entry) { FillParagraphEntry(e, entry, true); });
  // The lengths are not checked against the number of entries, so code that pairs the two lists
  // must not assume equal sizes.
  ReadOptionIntArray(paragraph, &ParagraphRun.RunLengthArray, {"/RunLengthArray"});

  Node *style = FindOptionNode(r, {"/EngineDict", "/StyleRun"});
  // Only the inner data of the default run is kept; its two wrapper dictionaries have no struct of
  // their own.
  FillStyleData(FindOptionNode(style, {"/DefaultRunData", "/StyleSheet", "/StyleSheetData"}),
                StyleRun.StyleSheetData, StyleKeys::Run);
  // Here too an entry does not inherit from the default run: with /FontSize 24 there and none in
  // the entry, the entry ends with 18.
  ReadRecords(style, {"/RunArray"}, StyleRun.RunArray, PsdStyleSheetData(),
              [](Node *e, PsdStyleSheetData &d) {
                FillStyleData(FindOptionNode(e, {"/StyleSheet", "/StyleSheetData"}), d,
                              StyleKeys::RunEntry);
              });
  ReadOptionIntArray(style, &StyleRun.RunLengthArray, {"/RunLengthArray"});
  ReadOptionInt(style, &StyleRun.IsJoinable, {"/IsJoinable"});

  Node *grid = FindOptionNode(r, {"/EngineDict", "/GridInfo"});
  ReadOptionBool(grid, &GridInfo.GridIsOn, {"/GridIsOn"});
  ReadOptionBool(grid, &GridInfo.ShowGrid, {"/ShowGrid"});
  ReadOptionFloat(grid, &GridInfo.GridSize, {"/GridSize"});
  ReadOptionFloat(grid, &GridInfo.GridLeading, {"/GridLeading"});
  ReadOptionInt(grid, &GridInfo.GridColorType, {"/GridColor", "/Type"});
  ReadOptionFloatArray(grid, &GridInfo.GridColorValues, {"/GridColor", "/Values"});
  ReadOptionInt(grid, &GridInfo.GridLeadingFillColorType, {"/GridLeadingFillColor", "/Type"});
  ReadOptionFloatArray(grid, &GridInfo.GridLeadingFillColorValues,
                       {"/GridLeadingFillColor", "/Values"});
  ReadOptionBool(grid, &GridInfo.AlignLineHeightToGridFlags, {"/AlignLineHeightToGridFlags"});

  ReadOptionInt(r, &AntiAlias, {"/EngineDict", "/AntiAlias"});
  ReadOptionBool(r, &UseFractionalGlyphWidths, {"/EngineDict", "/UseFractionalGlyphWidths"});

  // Rendered data may be absent. The version then stays 1 and Shapes stays empty, and the import
  // still succeeds.
  Node *rendered = FindOptionNode(r, {"/EngineDict", "/Rendered"});
  ReadOptionInt(rendered, &RenderedVersion, {"/Version"});
  ReadOptionInt(rendered, &ShapesWritingDirection, {"/Shapes", "/WritingDirection"});
  ReadRecords(rendered, {"/Shapes", "/Children"}, Shapes, PsdRenderedShape(), FillShape);

  // Starts at the root, because the resources are a sibling of /EngineDict and not part of it.
  FillResources(FindOptionNode(r, {"/ResourceDict"}), ResourceDict);
  // Success means that the block was found and parsed. It does not say which keys were present.
  return true;
}

// The caller owns the record and hands it back through DeletePsdTextEngineRecord. A failed
// allocation throws and does not return null.
PsdTextEngineRecord *CreatePsdTextEngineRecord() { return new PsdTextEngineRecord(); }

// Null is allowed and does nothing, as with any delete.
void DeletePsdTextEngineRecord(PsdTextEngineRecord *record) { delete record; }
