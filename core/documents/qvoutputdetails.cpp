/*
 * Fills, stores and reloads the record of options for printing and exporting pages. Presets set
 * the fields for one use; the settings pair keeps them as named values in a UCRegKey; the archive
 * pair keeps them without names, in a fixed order, so each writer and its reader must list the
 * same fields in step. Archive sections carry a size, which bounds stored counts and tells a
 * reader when later groups are absent. The public archive readers work on a copy of the record and
 * assign it only once the whole read has succeeded.
 */
#include "core/documents/qvoutputdetails.h"

#include "common/archive/ucarchive.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpageinfo.h"

namespace {

// A stored count that more bytes than the section holds would need is damage, not a long loop.
int32_t CheckedCount(UCArchive &ar, int32_t count, uint32_t minBytesEach) {
  // Call right after reading a count, while the bytes left are those its items must come from. The
  // 64-bit product cannot wrap: 0x40000000 items of 4 bytes would come to 0 in 32 bits. Ten items
  // of 6 bytes need 60, so 59 bytes left raises the format error. The figure per item is a
  // minimum, so passing does not prove that the items fit.
  if (count < 0 || static_cast<uint64_t>(count) * minBytesEach > ar.GetRemainingSectionSize())
    ucThrowError(UC_ERR_FILE_FORMAT);
  return count;
}

// Settings hold counts the user could never make; beyond this they are damage.
constexpr int32_t kMaxStoredCount = 65535;

// Clamps instead of raising an error: -5 becomes 0 and 70000 becomes 65535, so a damaged settings
// count does not by itself abort the read.
int32_t StoredCount(int32_t count) { return count < 0 ? 0 : (count > kMaxStoredCount ? kMaxStoredCount : count); }

// True while the open section has unread bytes. Readers use it to stop where a shorter section
// ends.
bool More(UCArchive &ar) { return ar.GetRemainingSectionSize() > 0; }

}  // namespace

QVOutputDetails::~QVOutputDetails() = default;

// Clears the record to zero except for the tone line type (1), the quality (100) and the attribute
// flags (1 each). This is not a preset: the resolution, for one, is 0 here and 600 after
// CommonPreset.
void QVOutputDetails::InitStruct() {
  m_draft = m_template = m_finish = m_paper = m_tone = m_toneMono = m_text = m_tombow = m_edge = m_grid = 0;
  m_pageNumber = m_storyName = m_nombre = 0;
  SetColorCodes(0);
  m_reserved24 = 0;
  m_area = m_colorMode = 0;
  m_reserved27 = m_dimension = m_monoTraceType = m_monoTraceThreshold = 0;
  m_revisionBlack = 0;
  m_revisionBlackValue = 0;
  m_revisionWhite = 0;
  m_revisionWhiteValue = 0;
  m_revisionTrans = m_toneViewType = 0;
  m_toneLineType = 1;
  m_outputResolution = 0;
  m_mergeLayer = m_useLayerSet = m_layerClass = m_outputTextLayer = m_reserved43 = 0;
  m_quality = 100;
  m_tiffCmykOutput = m_outputLayerMask = m_pngAlphaOutput = 0;
  m_useSubset = 0;
  m_subsets.DelAllSubset();
  m_useLumoraAttribute = 0;
  // The flags start switched on although m_useLumoraAttribute is 0.
  for (int32_t &f : m_lumoraAttribute) f = 1;
  m_autoColorSetting = 0;
  m_outputHiddenLayer = 0;
}

void QVOutputDetails::SetColorCodes(uint32_t code) {
  m_draftColor = m_templateColor = m_textColor = m_otherColor = m_tombowColor = m_edgeColor = m_gridColor =
      m_pageNumberColor = m_storyNameColor = m_nombreColor = code;
}

// --- presets ---------------------------------------------------------------------------------------

void QVOutputDetails::CommonPreset(const QVPageInfo *page) {
  // Shared start of the presets. Presets lay values over the record and do not reset it: the
  // subsets, the attribute flags, m_toneMono, m_revisionTrans and m_outputHiddenLayer keep what
  // they held.
  m_revisionBlackValue = m_revisionWhiteValue = 0;
  m_monoTraceType = -1;
  m_monoTraceThreshold = 127;
  m_revisionBlack = m_revisionWhite = m_toneViewType = m_reserved27 = 0;
  m_toneLineType = 1;
  m_outputResolution = 600;
  // Without a page, as when QVMain builds its records, the dimension option is off.
  m_dimension = page ? page->IsEnableDimension() : 0;
}

void QVOutputDetails::SetDefault1(const QVPageInfo *page) {
  CommonPreset(page);
  m_finish = m_paper = m_tone = m_text = m_nombre = m_mergeLayer = 1;
  m_draft = m_template = m_tombow = m_edge = m_grid = m_pageNumber = m_storyName = 0;
  m_useLayerSet = m_layerClass = m_outputTextLayer = m_reserved43 = 0;
  m_tiffCmykOutput = m_outputLayerMask = m_pngAlphaOutput = 0;
  m_autoColorSetting = 0;
  m_area = 1;
  m_colorMode = 0;
  SetColorCodes(2);
  m_quality = 100;
}

// Sets neither the area, the colour codes, the quality nor the layer options. They stay as the
// record had them, so the result depends on what was there before.
void QVOutputDetails::SetDefault2(const QVPageInfo *page) {
  CommonPreset(page);
  m_finish = m_paper = m_tone = m_text = m_nombre = 1;
  m_draft = m_template = m_tombow = m_edge = m_grid = m_pageNumber = m_storyName = 0;
  m_colorMode = 1;
}

// Like SetDefault2 it leaves area, colour codes, quality and layer options alone; it turns the
// template on and paper and nombre off.
void QVOutputDetails::SetDefault3(const QVPageInfo *page) {
  CommonPreset(page);
  m_template = m_finish = m_tone = m_text = 1;
  m_draft = m_paper = m_tombow = m_edge = m_grid = m_pageNumber = m_storyName = m_nombre = 0;
  m_colorMode = 2;
}

// Turns on paper, tombow, page number and story name, which SetDefaultWrite turns off. Quality,
// colour codes and layer options keep their former values.
void QVOutputDetails::SetDefaultPrint(const QVPageInfo *page) {
  CommonPreset(page);
  m_finish = m_paper = m_tone = m_text = m_tombow = m_pageNumber = m_storyName = m_nombre = 1;
  m_draft = m_template = m_edge = m_grid = 0;
  m_area = 1;
  m_colorMode = 0;
}

// Sets the layer options, colour codes and quality too, so these do not depend on the record's
// earlier state.
void QVOutputDetails::SetDefaultWrite(const QVPageInfo *page) {
  CommonPreset(page);
  m_finish = m_tone = m_text = m_nombre = m_mergeLayer = 1;
  m_draft = m_template = m_paper = m_tombow = m_edge = m_grid = m_pageNumber = m_storyName = 0;
  SetColorCodes(0);
  m_useLayerSet = m_layerClass = m_outputTextLayer = m_reserved43 = 0;
  m_tiffCmykOutput = m_outputLayerMask = m_pngAlphaOutput = 0;
  m_autoColorSetting = 0;
  m_area = 2;
  m_colorMode = 0;
  m_quality = 100;
}

// Differs from SetDefaultWrite in keeping layers apart: m_mergeLayer is 0 while m_useLayerSet and
// m_layerClass are 1. Draft and template are on as well, nombre is off, and the colour mode is 2.
void QVOutputDetails::SetDefaultWrite2(const QVPageInfo *page) {
  CommonPreset(page);
  m_draft = m_template = m_finish = m_tone = m_text = m_useLayerSet = m_layerClass = m_reserved43 = 1;
  m_paper = m_tombow = m_edge = m_grid = m_pageNumber = m_storyName = m_nombre = 0;
  SetColorCodes(0);
  m_mergeLayer = m_outputTextLayer = 0;
  m_tiffCmykOutput = m_outputLayerMask = m_pngAlphaOutput = 0;
  m_autoColorSetting = 0;
  m_area = 2;
  m_colorMode = 2;
  m_quality = 100;
}

// --- settings store --------------------------------------------------------------------------------

namespace {

// The named values before the subsets, in the order they are stored.
template <bool Writing, class Details>
void EachValue(UCRegKey &key, Details &d) {
  // One list serves both directions, so the names used for writing and reading cannot drift apart.
  // The choice must be made at compile time, because the writer passes a const record whose fields
  // cannot be read into. m_outputResolution, m_dimension, m_outputHiddenLayer and the reserved
  // fields are not in the list and so are not stored.
  auto v = [&](auto &field, const char *name) {
    if constexpr (Writing)
      key.SetValue(field, name);
    else
      key.GetValue(field, name);
  };
  v(d.m_draft, "_DetailsDraft");
  v(d.m_template, "_DetailsTemplate");
  v(d.m_finish, "_DetailsFinish");
  v(d.m_paper, "_DetailsPaper");
  v(d.m_tone, "_DetailsTone");
  v(d.m_text, "_DetailsText");
  v(d.m_tombow, "_DetailsTombow");
  v(d.m_edge, "_DetailsEdge");
  v(d.m_grid, "_DetailsGrid");
  v(d.m_pageNumber, "_DetailsPageNumber");
  v(d.m_storyName, "_DetailsStoryName");
  v(d.m_nombre, "_DetailsNombre");
  v(d.m_draftColor, "_DetailsDraftColor");
  v(d.m_templateColor, "_DetailsTemplateColor");
  v(d.m_textColor, "_DetailsTextColor");
  v(d.m_otherColor, "_DetailsOtherColor");
  v(d.m_tombowColor, "_DetailsTombowColor");
  v(d.m_edgeColor, "_DetailsEdgeColor");
  v(d.m_gridColor, "_DetailsGridColor");
  v(d.m_pageNumberColor, "_DetailsPageNumberColor");
  v(d.m_storyNameColor, "_DetailsStoryNameColor");
  v(d.m_nombreColor, "_DetailsNombreColor");
  v(d.m_area, "_DetailsArea");
  // The stored name lacks the "Mode" of the field. Changing it would cut off values already
  // stored.
  v(d.m_colorMode, "_DetailsColor");
  v(d.m_monoTraceType, "_DetailsMonoTraceType");
  v(d.m_monoTraceThreshold, "_DetailsMonoTraceThreshold");
  v(d.m_revisionBlack, "_DetailsRevisionBlack");
  v(d.m_revisionBlackValue, "_DetailsRevisionBlackValue");
  v(d.m_revisionWhite, "_DetailsRevisionWhite");
  v(d.m_revisionWhiteValue, "_DetailsRevisionWhiteValue");
  v(d.m_toneViewType, "_DetailsToneViewType");
  v(d.m_toneLineType, "_DetailsToneLineType");
  v(d.m_toneMono, "_DetailsToneMono");
  v(d.m_revisionTrans, "_DetailsRevisionTrans");
  v(d.m_mergeLayer, "_DetailsMergeLayer");
  v(d.m_useLayerSet, "_DetailsUseLayerSet");
  v(d.m_layerClass, "_DetailsLayerClass");
  v(d.m_outputTextLayer, "_DetailsOutputTextLayer");
  v(d.m_quality, "_DetailsQuality");
  v(d.m_tiffCmykOutput, "_DetailsTiffCmykOutput");
  v(d.m_outputLayerMask, "_DetailsOutputLayerMask");
  v(d.m_pngAlphaOutput, "_DetailsPngAlphaOutput");
}

// The result names the subset itself and is also the prefix for its other values: for index 2 it
// ends in _DetailsSubset_2, and entry 0 of that subset ends in _DetailsSubset_2_DetailsEntry_0.
UCString SubsetValueName(int i) {
  UCString name;
  name.Format("%s_DetailsSubset_%d", "", i);
  return name;
}

}  // namespace

void QVOutputDetails::RegSetValueA(UCRegKey &key) const {
  EachValue<true>(key, *this);
  // The setting is stored in two forms, a flag that is 1 only for the value 1, and the full value.
  // A setting of 2 gives flag 0 and full value 2.
  key.SetValue(static_cast<int32_t>(m_autoColorSetting == 1 ? 1 : 0), "_DetailsAutoColorSetting");
  key.SetValue(m_autoColorSetting, "_DetailsAutoColorSetting_DWORD");

  key.SetValue(m_useSubset, "_DetailsUseSubset");
  key.SetValue(static_cast<int32_t>(m_subsets.GetSubsetCount()), "_DetailsSubsetCount");
  // Subsets are numbered from 0 without gaps. RegQueryValueA reads no further than the stored
  // count, so a value lying under a higher index is not picked up.
  for (int i = 0; i < m_subsets.GetSubsetCount(); ++i) {
    const QVLayerLumoraSubset *s = m_subsets.GetAt(i);
    const UCString prefix = SubsetValueName(i);
    UCString text, name;
    s->GetSubsetName(text);
    key.SetValue(text.GetStr(), prefix.GetStr());
    name.Format("%s_DetailsEntryCount", prefix.GetStr());
    key.SetValue(static_cast<int32_t>(s->GetSubsetEntryCount()), name.GetStr());
    for (int j = 0; j < s->GetSubsetEntryCount(); ++j) {
      s->GetSubsetEntry(j, text);
      name.Format("%s_DetailsEntry_%d", prefix.GetStr(), j);
      key.SetValue(text.GetStr(), name.GetStr());
    }
  }

  key.SetValue(m_useLumoraAttribute, "_DetailsUseLumoraAttribute");
  key.SetValue(static_cast<int32_t>(QVOUTPUT_ATTRIBUTE_COUNT), "_DetailsLumoraAttributeCount");
  for (int i = 0; i < QVOUTPUT_ATTRIBUTE_COUNT; ++i) {
    UCString name;
    name.Format("%s_DetailsLumoraAttribute_%d", "", i);
    key.SetValue(m_lumoraAttribute[i], name.GetStr());
  }
}

void QVOutputDetails::RegQueryValueA(UCRegKey &key) {
  EachValue<false>(key, *this);
  int32_t oldFlag = 0;
  key.GetValue(oldFlag, "_DetailsAutoColorSetting");
  key.GetValue(m_autoColorSetting, "_DetailsAutoColorSetting_DWORD");

  key.GetValue(m_useSubset, "_DetailsUseSubset");
  // The stored list replaces the present one; without this, subsets already in the record would
  // mix with those read.
  m_subsets.DelAllSubset();
  int32_t count = 0;
  key.GetValue(count, "_DetailsSubsetCount");
  count = StoredCount(count);
  for (int i = 0; i < count; ++i) {
    const UCString prefix = SubsetValueName(i);
    UCString subset;
    // A subset whose name is not found is passed over with its entries, and higher indices are
    // still tried.
    if (!key.GetValue(subset, prefix.GetStr())) continue;
    // Added before its entries are read, so a subset without entries is kept too.
    m_subsets.AddSubset(subset);
    UCString name;
    name.Format("%s_DetailsEntryCount", prefix.GetStr());
    int32_t entries = 0;
    key.GetValue(entries, name.GetStr());
    // Clamped like the subset count, so a damaged number gives at most 65535 rounds for this
    // subset.
    entries = StoredCount(entries);
    for (int j = 0; j < entries; ++j) {
      UCString entry;
      name.Format("%s_DetailsEntry_%d", prefix.GetStr(), j);
      key.GetValue(entry, name.GetStr());
      m_subsets.AddSubsetEntry(subset, entry);
    }
  }

  key.GetValue(m_useLumoraAttribute, "_DetailsUseLumoraAttribute");
  int32_t attributes = QVOUTPUT_ATTRIBUTE_COUNT;
  key.GetValue(attributes, "_DetailsLumoraAttributeCount");
  // Flags beyond the record's 32 have nowhere to go.
  for (int i = 0; i < attributes && i < QVOUTPUT_ATTRIBUTE_COUNT; ++i) {
    UCString name;
    name.Format("%s_DetailsLumoraAttribute_%d", "", i);
    key.GetValue(m_lumoraAttribute[i], name.GetStr());
  }
}

// --- archive groups --------------------------------------------------------------------------------

void QVOutputDetails::WriteBaseInfo(UCArchive &ar) const {
  // The order is the format, and ReadBase must follow it exactly. The group has no section or
  // count of its own. The paper flag is not part of it; WriteAll puts that near its end.
  ar << m_draft << m_template << m_finish << m_tone << m_text << m_tombow << m_edge << m_grid << m_pageNumber
     << m_storyName << m_nombre;
  ar << m_draftColor << m_templateColor << m_textColor << m_otherColor << m_tombowColor << m_edgeColor << m_gridColor
     << m_pageNumberColor << m_storyNameColor << m_nombreColor;
  ar << m_area << m_colorMode;
  ar << m_reserved27 << m_dimension << m_monoTraceType << m_monoTraceThreshold << m_revisionBlack;
  ar << m_revisionBlackValue << m_revisionWhite << m_revisionWhiteValue << m_toneViewType << m_toneLineType;
}

void QVOutputDetails::ReadBase(UCArchive &ar) {
  // Reads the fields without asking for remaining bytes between them, so the group has to be
  // present in full.
  ar >> m_draft >> m_template >> m_finish >> m_tone >> m_text >> m_tombow >> m_edge >> m_grid >> m_pageNumber >>
      m_storyName >> m_nombre;
  ar >> m_draftColor >> m_templateColor >> m_textColor >> m_otherColor >> m_tombowColor >> m_edgeColor >>
      m_gridColor >> m_pageNumberColor >> m_storyNameColor >> m_nombreColor;
  ar >> m_area >> m_colorMode;
  ar >> m_reserved27 >> m_dimension >> m_monoTraceType >> m_monoTraceThreshold >> m_revisionBlack;
  ar >> m_revisionBlackValue >> m_revisionWhite >> m_revisionWhiteValue >> m_toneViewType >> m_toneLineType;
}

// WriteFPISettingsInfo writes these three fields again. In ReadAll its later copy therefore wins
// when that group is present.
void QVOutputDetails::WritePSDInfo(UCArchive &ar) const { ar << m_mergeLayer << m_useLayerSet << m_layerClass; }

void QVOutputDetails::ReadPSD(UCArchive &ar) { ar >> m_mergeLayer >> m_useLayerSet >> m_layerClass; }

void QVOutputDetails::WriteSubsetInfo(UCArchive &ar) const {
  // The section holds the use flag and the subset count, then for each subset its name, its entry
  // count and its entries. Its size is what lets ReadSubsets check both counts.
  ar.BeginSection();
  ar << m_useSubset << static_cast<int32_t>(m_subsets.GetSubsetCount());
  for (int i = 0; i < m_subsets.GetSubsetCount(); ++i) {
    const QVLayerLumoraSubset *s = m_subsets.GetAt(i);
    UCString text;
    s->GetSubsetName(text);
    ar << text << static_cast<int32_t>(s->GetSubsetEntryCount());
    for (int j = 0; j < s->GetSubsetEntryCount(); ++j) {
      s->GetSubsetEntry(j, text);
      ar << text;
    }
  }
  ar.EndSection();
}

void QVOutputDetails::ReadSubsets(UCArchive &ar) {
  ar.BeginSection();
  int32_t count = 0;
  ar >> m_useSubset >> count;
  // Six bytes is the least a subset takes: 2 for its name, as for an entry below, and 4 for its
  // entry count. With 20 bytes left, 3 subsets pass (18) and 4 are refused (24).
  CheckedCount(ar, count, 6);
  for (int i = 0; i < count; ++i) {
    UCString name;
    int32_t entries = 0;
    ar >> name >> entries;
    // Checked for each subset against what is left of the whole section, so the limit shrinks as
    // reading goes on.
    CheckedCount(ar, entries, 2);
    for (int j = 0; j < entries; ++j) {
      UCString entry;
      ar >> entry;
      m_subsets.AddSubsetEntry(name, entry);
    }
  }
  ar.EndSection();
}

void QVOutputDetails::WriteLumoraAttributeInfo(UCArchive &ar) const {
  ar.BeginSection();
  // The number of flags goes in front of them, so a reader with a different record size can still
  // step through: 32 flags take 128 bytes after the count.
  ar << m_useLumoraAttribute << static_cast<int32_t>(QVOUTPUT_ATTRIBUTE_COUNT);
  for (int32_t f : m_lumoraAttribute) ar << f;
  ar.EndSection();
}

void QVOutputDetails::ReadAttributes(UCArchive &ar) {
  ar.BeginSection();
  int32_t count = 0;
  ar >> m_useLumoraAttribute >> count;
  CheckedCount(ar, count, 4);
  for (int i = 0; i < count; ++i) {
    int32_t f = 0;
    ar >> f;
    // Flags past the end of the record are still read, to move the archive on, and then dropped:
    // of 40 stored flags the first 32 are kept. With 10 stored, flags 10 to 31 keep their former
    // values.
    if (i < QVOUTPUT_ATTRIBUTE_COUNT) m_lumoraAttribute[i] = f;
  }
  ar.EndSection();
}

void QVOutputDetails::WriteFPISettingsInfo(UCArchive &ar) const {
  ar.BeginSection();
  ar << m_mergeLayer << m_useLayerSet << m_layerClass << m_outputTextLayer << m_quality << m_tiffCmykOutput;
  // Both forms of the colour setting are written, the flag first. ReadFPI takes the full value
  // when it is there and falls back on the flag.
  ar << static_cast<int32_t>(m_autoColorSetting == 1 ? 1 : 0) << m_autoColorSetting << m_pngAlphaOutput
     << m_outputLayerMask;
  ar.EndSection();
}

void QVOutputDetails::ReadFPI(UCArchive &ar) {
  ar.BeginSection();
  ar >> m_mergeLayer >> m_useLayerSet >> m_layerClass >> m_outputTextLayer >> m_quality >> m_tiffCmykOutput;
  int32_t oldFlag = 0;
  // From here on the section may end after any field. If it ends after the flag, a flag of 1 gives
  // setting 1 and any other flag gives 0; if it ends before the flag, the setting is 0.
  if (More(ar)) ar >> oldFlag;
  if (More(ar))
    ar >> m_autoColorSetting;
  else
    m_autoColorSetting = oldFlag == 1 ? 1 : 0;
  // Reset first, so a section that stops early gives 0 and not the values the record held before.
  m_pngAlphaOutput = 0;
  m_outputLayerMask = 0;
  if (More(ar)) ar >> m_pngAlphaOutput;
  if (More(ar)) ar >> m_outputLayerMask;
  ar.EndSection();
}

void QVOutputDetails::WriteAll(UCArchive &ar) const {
  // An outer section encloses the groups, and ReadAll relies on its end to see which trailing
  // parts are present. New fields can therefore only go at the end. m_outputResolution,
  // m_outputHiddenLayer and m_reserved43 are not written at all.
  ar.BeginSection();
  WriteBaseInfo(ar);
  WritePSDInfo(ar);
  WriteSubsetInfo(ar);
  WriteLumoraAttributeInfo(ar);
  WriteFPISettingsInfo(ar);
  ar << m_paper << m_toneMono << m_reserved24 << m_revisionTrans;
  ar.EndSection();
}

namespace {

// Reads into a copy, so a damaged group leaves the record as it was.
template <class Read>
void ReadAside(QVOutputDetails &target, Read &&read) {
  // Starting from the target and not from an empty record keeps the fields that the group does not
  // carry. An exception leaving the read skips the assignment below.
  QVOutputDetails copy(target);
  qvReadStoredForm([&] { read(copy); });
  target = copy;
}

}  // namespace

void QVOutputDetails::ReadBaseInfo(UCArchive &ar) {
  ReadAside(*this, [&](QVOutputDetails &d) { d.ReadBase(ar); });
}
void QVOutputDetails::ReadPSDInfo(UCArchive &ar) {
  ReadAside(*this, [&](QVOutputDetails &d) { d.ReadPSD(ar); });
}
void QVOutputDetails::ReadSubsetInfo(UCArchive &ar) {
  ReadAside(*this, [&](QVOutputDetails &d) { d.ReadSubsets(ar); });
}
void QVOutputDetails::ReadLumoraAttributeInfo(UCArchive &ar) {
  ReadAside(*this, [&](QVOutputDetails &d) { d.ReadAttributes(ar); });
}
void QVOutputDetails::ReadFPISettingsInfo(UCArchive &ar) {
  ReadAside(*this, [&](QVOutputDetails &d) { d.ReadFPI(ar); });
}

void QVOutputDetails::ReadAll(UCArchive &ar) {
  // Calls the plain readers and not the public ones, so the whole record is one unit: damage in
  // the last group also discards the groups read before it.
  ReadAside(*this, [&](QVOutputDetails &d) {
    ar.BeginSection();
    d.ReadBase(ar);
    // The groups have no marks of their own, so they can be absent only from the end backwards.
    // Without the subsets, for instance, nothing after them can be there either, and such groups
    // keep the record's values.
    if (More(ar)) d.ReadPSD(ar);
    if (More(ar)) d.ReadSubsets(ar);
    if (More(ar)) d.ReadAttributes(ar);
    if (More(ar)) d.ReadFPI(ar);
    // Paper counts as on when the data ends before its flag, unlike the 0 that InitStruct gives.
    d.m_paper = 1;
    if (More(ar)) ar >> d.m_paper;
    d.m_toneMono = d.m_reserved24 = d.m_revisionTrans = 0;
    // One check covers all three, so they must be stored together or not at all; without them the
    // zeros above stand.
    if (More(ar)) ar >> d.m_toneMono >> d.m_reserved24 >> d.m_revisionTrans;
    ar.EndSection();
  });
}
