// The command factory's table, one row per id:
//   1. File                 40000-40099
//   2. Edit                 40100-40199
//   3. Story                40200-40299
//   4. Selection            40400-40499
//   5. Layer                40500-40599
//   6. Ruler and guide      40600-40699
//   7. Filter               40700-40799
//   8. Tool replay          45400-45499
//   9. Ids no menu lists: the factory knows them, the table never creates them
// A row whose class has landed names its creator (MakeCommand<CCommandEditCut>); until then it has none
// and the factory answers with CCommandPending.
#include "app/commands/commandfactory.h"

#include <new>

#include "app/commands/exportcommands.h"
#include "app/commands/filecommands.h"
#include "app/commands/importcommands.h"
#include "app/commands/storycommands.h"
#include "app/commands/editcommands.h"
#include "app/commands/editpaintcommands.h"
#include "app/commands/filtercommands.h"
#include "app/commands/edittonecommand.h"
#include "app/commands/layercommands.h"
#include "app/commands/layerframecommands.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/selectcommands.h"
#include "app/commands/selectlevelcommands.h"
#include "app/commands/toolreplaycommands.h"
#include "app/commands/transformcommands.h"
#include "app/commands/rulercommands.h"

namespace {

// The columns are the id, the class name, the creator, how many of the three values count, and the
// values. Rows of one class can differ in their values: 40051 and 40052 both make
// CCommandFileExport, the first with 0 and the second with 1. Places past the count are written as
// 0. 40224 and 40225 have the same class and no values, so only the id passed to the creator tells
// them apart. The values cannot be computed from the id: 40579, 40580 and 40581 hold 10, 2 and 3.
const COMMANDFACTORYROW kRows[] = {
    // 1. File: new, open, close, save, templates, import, export, print
    {40000, "CCommandFileNewStory", MakeCommand<CCommandFileNewStory>, 0, {0, 0, 0}},
    {40001, "CCommandFileNewPage", MakeCommand<CCommandFileNewPage>, 0, {0, 0, 0}},
    {40002, "CCommandFileOpen", MakeCommand<CCommandFileOpen>, 0, {0, 0, 0}},
    {40003, "CCommandFileClose", MakeCommand<CCommandFileClose>, 0, {0, 0, 0}},
    {40010, "CCommandFileSave", MakeCommand<CCommandFileSave>, 0, {0, 0, 0}},
    {40011, "CCommandFileSaveAll", MakeCommand<CCommandFileSaveAll>, 0, {0, 0, 0}},
    {40012, "CCommandFileSaveAs", MakeCommand<CCommandFileSaveAs>, 0, {0, 0, 0}},
    {40014, "CCommandFileRevert", MakeCommand<CCommandFileRevert>, 0, {0, 0, 0}},
    {40020, "CCommandFileTemplate", MakeCommand<CCommandFileTemplate>, 0, {0, 0, 0}},
    {40041, "CCommandFileImportPageFile", MakeCommand<CCommandFileImportPageFile>, 0, {0, 0, 0}},
    {40042, "CCommandFileImportLayerFile", MakeCommand<CCommandFileImportLayerFile>, 0, {0, 0, 0}},
    {40043, "CCommandFileImportImageFile", MakeCommand<CCommandFileImportImageFile>, 0, {0, 0, 0}},
    {40046, "CCommandFileImportTWAIN", MakeCommand<CCommandFileImportTWAIN>, 0, {0, 0, 0}},
    {40048, "CCommandFileImport3DLayout", MakeCommand<CCommandFileImport3DLayout>, 0, {0, 0, 0}},
    {40051, "CCommandFileExport", MakeCommand<CCommandFileExport>, 1, {0, 0, 0}},
    {40052, "CCommandFileExport", MakeCommand<CCommandFileExport>, 1, {1, 0, 0}},
    {40054, "CCommandFileExportNoncom", MakeCommand<CCommandFileExportNoncom>, 0, {0, 0, 0}},
    {40061, "CCommandFilePrint", MakeCommand<CCommandFilePrint>, 1, {1, 0, 0}},
    {40062, "CCommandFilePrint", MakeCommand<CCommandFilePrint>, 1, {0, 0, 0}},
    {40081, "CCommandFileImportMultiLayerFile", MakeCommand<CCommandFileImportMultiLayerFile>, 0, {0, 0, 0}},
    // 2. Edit: clipboard, clear, paint, transform, tone registration
    {40102, "CCommandEditCut", MakeCommand<CCommandEditCut>, 0, {0, 0, 0}},
    {40103, "CCommandEditCopy", MakeCommand<CCommandEditCopy>, 0, {0, 0, 0}},
    {40104, "CCommandEditPaste", MakeCommand<CCommandEditPaste>, 0, {0, 0, 0}},
    {40105, "CCommandEditPasteTransparent", MakeCommand<CCommandEditPasteTransparent>, 0, {0, 0, 0}},
    {40106, "CCommandEditDelete", MakeCommand<CCommandEditDelete>, 1, {0, 0, 0}},
    {40107, "CCommandEditSelectPaint", MakeCommand<CCommandEditSelectPaint>, 0, {0, 0, 0}},
    {40108, "CCommandEditSelectCurrentPaint", MakeCommand<CCommandEditSelectCurrentPaint>, 0, {0, 0, 0}},
    {40110, "CCommandTransformZoom", MakeCommand<CCommandTransformZoom>, 0, {0, 0, 0}},
    {40111, "CCommandTransformRotate", MakeCommand<CCommandTransformRotate>, 0, {0, 0, 0}},
    {40112, "CCommandTransformFree", MakeCommand<CCommandTransformFree>, 0, {0, 0, 0}},
    {40113, "CCommandTransformShear", MakeCommand<CCommandTransformShear>, 0, {0, 0, 0}},
    {40114, "CCommandTransformPerspective", MakeCommand<CCommandTransformPerspective>, 0, {0, 0, 0}},
    {40115, "CCommandTransformInvertHorizontal", MakeCommand<CCommandTransformInvertHorizontal>, 0, {0, 0, 0}},
    {40116, "CCommandTransformInvertVertical", MakeCommand<CCommandTransformInvertVertical>, 0, {0, 0, 0}},
    {40117, "CCommandEditRegistPatternTone", MakeCommand<CCommandEditRegistPatternTone>, 0, {0, 0, 0}},
    {40125, "CCommandEditDelete", MakeCommand<CCommandEditDelete>, 1, {1, 0, 0}},
    {40126, "CCommandEditPasteAlpha", MakeCommand<CCommandEditPasteAlpha>, 0, {0, 0, 0}},
    {40127, "CCommandEditSystemCopy", MakeCommand<CCommandEditSystemCopy>, 0, {0, 0, 0}},
    // 3. Story: pages and story views
    {40200, "CCommandStoryOpenPage", MakeCommand<CCommandStoryOpenPage>, 0, {0, 0, 0}},
    {40201, "CCommandStoryClosePage", MakeCommand<CCommandStoryClosePage>, 0, {0, 0, 0}},
    {40202, "CCommandStoryNextPage", MakeCommand<CCommandStoryNextPage>, 0, {0, 0, 0}},
    {40203, "CCommandStoryPrevPage", MakeCommand<CCommandStoryPrevPage>, 0, {0, 0, 0}},
    {40204, "CCommandStoryClearPage", MakeCommand<CCommandStoryClearPage>, 0, {0, 0, 0}},
    {40205, "CCommandStoryDeletePage", MakeCommand<CCommandStoryDeletePage>, 0, {0, 0, 0}},
    {40206, "CCommandStoryInsertNewPage", MakeCommand<CCommandStoryInsertNewPage>, 0, {0, 0, 0}},
    {40207, "CCommandStoryInsertSelect", MakeCommand<CCommandStoryInsertSelect>, 0, {0, 0, 0}},
    {40210, "CCommandStorySettings", MakeCommand<CCommandStorySettings>, 0, {0, 0, 0}},
    {40211, "CCommandStoryEndingStart", MakeCommand<CCommandStoryEndingStart>, 0, {0, 0, 0}},
    {40212, "CCommandStoryChangeTombow", MakeCommand<CCommandStoryChangeTombow>, 1, {1, 0, 0}},
    {40213, "CCommandStoryChangeTombow", MakeCommand<CCommandStoryChangeTombow>, 1, {0, 0, 0}},
    {40214, "CCommandStoryMemo", MakeCommand<CCommandStoryMemo>, 0, {0, 0, 0}},
    {40215, "CCommandStoryViewList", MakeCommand<CCommandStoryViewList>, 0, {0, 0, 0}},
    {40216, "CCommandStoryViewPageInfo", MakeCommand<CCommandStoryViewPageInfo>, 0, {0, 0, 0}},
    {40217, "CCommandStoryViewTombow", MakeCommand<CCommandStoryViewTombow>, 0, {0, 0, 0}},
    {40218, "CCommandStoryViewNormal", MakeCommand<CCommandStoryViewNormal>, 0, {0, 0, 0}},
    {40219, "CCommandStoryViewForme", MakeCommand<CCommandStoryViewForme>, 0, {0, 0, 0}},
    {40221, "CCommandStoryOpenPageNewWnd", MakeCommand<CCommandStoryOpenPageNewWnd>, 0, {0, 0, 0}},
    {40222, "CCommandStoryViewListFit", MakeCommand<CCommandStoryViewListFit>, 0, {0, 0, 0}},
    {40223, "CCommandStoryCopyPage", MakeCommand<CCommandStoryCopyPage>, 0, {0, 0, 0}},
    {40224, "CCommandStoryViewMode", MakeCommand<CCommandStoryViewMode>, 0, {0, 0, 0}},
    {40225, "CCommandStoryViewMode", MakeCommand<CCommandStoryViewMode>, 0, {0, 0, 0}},
    // 4. Selection
    {40400, "CCommandSelectAll", MakeCommand<CCommandSelectAll>, 0, {0, 0, 0}},
    {40401, "CCommandSelectClear", MakeCommand<CCommandSelectClear>, 0, {0, 0, 0}},
    {40402, "CCommandSelectInvert", MakeCommand<CCommandSelectInvert>, 0, {0, 0, 0}},
    {40403, "CCommandSelectExpand", MakeCommand<CCommandSelectExpand>, 0, {0, 0, 0}},
    {40404, "CCommandSelectReduce", MakeCommand<CCommandSelectReduce>, 0, {0, 0, 0}},
    {40406, "CCommandSelectColorLevel", MakeCommand<CCommandSelectColorLevel>, 0, {0, 0, 0}},
    {40407, "CCommandSelectToLayer", MakeCommand<CCommandSelectToLayer>, 0, {0, 0, 0}},
    {40408, "CCommandSelectToSelect", MakeCommand<CCommandSelectToSelect>, 0, {0, 0, 0}},
    {40409, "CCommandSelectAdd", MakeCommand<CCommandSelectAdd>, 0, {0, 0, 0}},
    {40410, "CCommandSelectDel", MakeCommand<CCommandSelectDel>, 0, {0, 0, 0}},
    {40411, "CCommandSelectCreateFrameFolder", MakeCommand<CCommandSelectCreateFrameFolder>, 0, {0, 0, 0}},
    // 5. Layer: layer menu, layer creation, setting tabs, frame and text-frame changes
    {40500, "CCommandLayerNew", MakeCommand<CCommandLayerNew>, 0, {0, 0, 0}},
    {40501, "CCommandLayerCopy", MakeCommand<CCommandLayerCopy>, 0, {0, 0, 0}},
    {40502, "CCommandLayerDelete", MakeCommand<CCommandLayerDelete>, 1, {0, 0, 0}},
    {40503, "CCommandLayerFolderring", MakeCommand<CCommandLayerFolderring>, 1, {0, 0, 0}},
    {40504, "CCommandLayerFolderringCancel", MakeCommand<CCommandLayerFolderringCancel>, 0, {0, 0, 0}},
    {40505, "CCommandLayerTypeChange", MakeCommand<CCommandLayerTypeChange>, 0, {0, 0, 0}},
    {40506, "CCommandLayerRasterize", MakeCommand<CCommandLayerRasterize>, 0, {0, 0, 0}},
    {40507, "CCommandLayerMerge", MakeCommand<CCommandLayerMerge>, 0, {0, 0, 0}},
    {40508, "CCommandLayerMergeLower", MakeCommand<CCommandLayerMergeLower>, 0, {0, 0, 0}},
    {40509, "CCommandLayerFrameOpen", MakeCommand<CCommandLayerFrameOpen>, 0, {0, 0, 0}},
    {40511, "CCommandLayerColorize", MakeCommand<CCommandLayerColorize>, 0, {0, 0, 0}},
    {40512, "CCommandLayerLock", MakeCommand<CCommandLayerLock>, 0, {0, 0, 0}},
    {40513, "CCommandLayerToneAuto", MakeCommand<CCommandLayerToneAuto>, 0, {0, 0, 0}},
    {40514, "CCommandLayerTonePoint", MakeCommand<CCommandLayerTonePoint>, 0, {0, 0, 0}},
    {40515, "CCommandLayerToneGray", MakeCommand<CCommandLayerToneGray>, 0, {0, 0, 0}},
    {40516, "CCommandLayerToneMask", MakeCommand<CCommandLayerToneMask>, 1, {1, 0, 0}},
    {40517, "CCommandLayerToneMask", MakeCommand<CCommandLayerToneMask>, 1, {0, 0, 0}},
    {40518, "CCommandLayerProperty", MakeCommand<CCommandLayerProperty>, 0, {0, 0, 0}},
    {40519, "CCommandLayerSetting", MakeCommand<CCommandLayerSetting>, 0, {0, 0, 0}},
    {40521, "CCommandLayerFolderring", MakeCommand<CCommandLayerFolderring>, 1, {1, 0, 0}},
    {40522, "CCommandLayerDelete", MakeCommand<CCommandLayerDelete>, 1, {1, 0, 0}},
    {40524, "CCommandLayerSetMainLine", MakeCommand<CCommandLayerSetMainLine>, 0, {0, 0, 0}},
    {40530, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {0, 0, 1}},
    {40531, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {1, 0, 1}},
    {40532, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {2, 0, 1}},
    {40533, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {8, 0, 1}},
    {40534, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {8, 1, 1}},
    {40535, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {8, 2, 1}},
    {40536, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {8, 3, 1}},
    {40537, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {32, 0, 1}},
    {40539, "CCommandLayerRasAndFLLayerNew", MakeCommand<CCommandLayerRasAndFLLayerNew>, 0, {0, 0, 0}},
    {40540, "CCommandLayerReverseLayerNew", MakeCommand<CCommandLayerReverseLayerNew>, 0, {0, 0, 0}},
    {40541, "CCommandLayerMaskingLayerNew", MakeCommand<CCommandLayerMaskingLayerNew>, 0, {0, 0, 0}},
    {40542, "CCommandLayerFolderLayerNew", MakeCommand<CCommandLayerFolderLayerNew>, 0, {0, 0, 0}},
    {40543, "CCommandLayerTextFolderLayerNew", MakeCommand<CCommandLayerTextFolderLayerNew>, 0, {0, 0, 0}},
    {40544, "CCommandLayerFrameFolderLayerNew", MakeCommand<CCommandLayerFrameFolderLayerNew>, 0, {0, 0, 0}},
    {40545, "CCommandLayerSelectAreaLayerNew", MakeCommand<CCommandLayerSelectAreaLayerNew>, 1, {1, 0, 0}},
    {40547, "CCommandLayerRulerLayerNew", MakeCommand<CCommandLayerRulerLayerNew>, 0, {0, 0, 0}},
    {40548, "CCommandLayerFrameLineLayerNew", MakeCommand<CCommandLayerFrameLineLayerNew>, 0, {0, 0, 0}},
    {40549, "CCommandLayerGuideLayerNew", MakeCommand<CCommandLayerGuideLayerNew>, 0, {0, 0, 0}},
    {40551, "CCommandLayerToneLayerNew", MakeCommand<CCommandLayerToneLayerNew>, 0, {0, 0, 0}},
    {40552, "CCommandLayerBitmapTypeLayerNew", MakeCommand<CCommandLayerBitmapTypeLayerNew>, 0, {0, 0, 0}},
    {40553, "CCommandLayerSelectAreaTypeLayerNew", MakeCommand<CCommandLayerSelectAreaTypeLayerNew>, 0, {0, 0, 0}},
    {40554, "CCommandLayerRulerTypeLayerNew", MakeCommand<CCommandLayerRulerTypeLayerNew>, 0, {0, 0, 0}},
    {40555, "CCommandLayerGuideTypeLayerNew", MakeCommand<CCommandLayerGuideTypeLayerNew>, 0, {0, 0, 0}},
    {40558, "CCommandLayerRasterLayerNew", MakeCommand<CCommandLayerRasterLayerNew>, 3, {1, 0, 2}},
    {40574, "CCommandLayerCreateSelectArea", MakeCommand<CCommandLayerCreateSelectArea>, 0, {0, 0, 0}},
    {40579, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {10, 0, 0}},
    {40580, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {2, 0, 0}},
    {40581, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {3, 0, 0}},
    {40584, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {6, 0, 0}},
    {40585, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {8, 0, 0}},
    {40586, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {7, 0, 0}},
    {40587, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {13, 0, 0}},
    {40588, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {9, 0, 0}},
    {40589, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {1, 0, 0}},
    {40590, "CCommandLayerSettingTab", MakeCommand<CCommandLayerSettingTab>, 1, {4, 0, 0}},
    {40591, "CCommandLayerFrameSeparate", MakeCommand<CCommandLayerFrameSeparate>, 2, {1, 0, 0}},
    {40592, "CCommandLayerFrameSeparate", MakeCommand<CCommandLayerFrameSeparate>, 2, {0, 0, 0}},
    {40593, "CCommandLayerFrameInvisible", MakeCommand<CCommandLayerFrameInvisible>, 1, {0, 0, 0}},
    {40594, "CCommandLayerFrameInvisible", MakeCommand<CCommandLayerFrameInvisible>, 1, {1, 0, 0}},
    {40597, "CCommandLayerFrameSeparate", MakeCommand<CCommandLayerFrameSeparate>, 2, {1, 1, 0}},
    {40598, "CCommandLayerTextSeparate", MakeCommand<CCommandLayerTextSeparate>, 1, {1, 0, 0}},
    {40599, "CCommandLayerTextSeparate", MakeCommand<CCommandLayerTextSeparate>, 1, {0, 0, 0}},
    // 6. Ruler and guide
    {40600, "CCommandRulerCut", MakeCommand<CCommandRulerCut>, 0, {0, 0, 0}},
    {40601, "CCommandRulerCopy", MakeCommand<CCommandRulerCopy>, 0, {0, 0, 0}},
    {40602, "CCommandRulerPaste", MakeCommand<CCommandRulerPaste>, 0, {0, 0, 0}},
    {40603, "CCommandRulerDeletePoint", MakeCommand<CCommandRulerDeletePoint>, 0, {0, 0, 0}},
    {40606, "CCommandRulerVertical", MakeCommand<CCommandRulerVertical>, 0, {0, 0, 0}},
    {40607, "CCommandRulerHorizonal", MakeCommand<CCommandRulerHorizonal>, 0, {0, 0, 0}},
    {40610, "CCommandRulerFrameLineSeparate", MakeCommand<CCommandRulerFrameLineSeparate>, 0, {0, 0, 0}},
    {40611, "CCommandRulerFrameLineExpand", MakeCommand<CCommandRulerFrameLineExpand>, 0, {0, 0, 0}},
    {40612, "CCommandRulerFrameLineMerge", MakeCommand<CCommandRulerFrameLineMerge>, 0, {0, 0, 0}},
    {40633, "CCommandRulerSelectArea", MakeCommand<CCommandRulerSelectArea>, 0, {0, 0, 0}},
    {40637, "CCommandRulerCreateGuide", MakeCommand<CCommandRulerCreateGuide>, 1, {0, 0, 0}},
    {40638, "CCommandRulerCreateGuide", MakeCommand<CCommandRulerCreateGuide>, 1, {1, 0, 0}},
    {40639, "CCommandRulerClearGuide", MakeCommand<CCommandRulerClearGuide>, 0, {0, 0, 0}},
    // 7. Filter: rendering filters
    {40700, "CCommandFilterVanishingPoint", MakeCommand<CCommandFilterVanishingPoint>, 0, {0, 0, 0}},
    {40701, "CCommandFilterConcentrateLine", MakeCommand<CCommandFilterConcentrateLine>, 0, {0, 0, 0}},
    {40702, "CCommandFilterStreamLine", MakeCommand<CCommandFilterStreamLine>, 0, {0, 0, 0}},
    // 8. Tool replay
    {45400, "CCommandToolSelectRect", MakeCommand<CCommandToolSelectRect>, 0, {0, 0, 0}},
    {45401, "CCommandToolSelectEllipse", MakeCommand<CCommandToolSelectEllipse>, 0, {0, 0, 0}},
    {45402, "CCommandToolSelectFree", MakeCommand<CCommandToolSelectFree>, 0, {0, 0, 0}},
    {45403, "CCommandToolSelectPolyline", MakeCommand<CCommandToolSelectPolyline>, 0, {0, 0, 0}},
    {45404, "CCommandToolSelectMagicWand", MakeCommand<CCommandToolSelectMagicWand>, 0, {0, 0, 0}},
    {45405, "CCommandToolLayerMove", MakeCommand<CCommandToolLayerMove>, 0, {0, 0, 0}},
    // 9. Ids no menu lists
    {40013, "CCommandFileSaveAsStory", MakeCommand<CCommandFileSaveAsStory>, 0, {0, 0, 0}},
    {40044, "CCommandFileImportPSD", MakeCommand<CCommandFileImportPSD>, 0, {0, 0, 0}},
    {40045, "CCommandFileImportTextFile", MakeCommand<CCommandFileImportTextFile>, 0, {0, 0, 0}},
    {40049, "CCommandFileImportTWAINNew", MakeCommand<CCommandFileImportTWAINNew>, 0, {0, 0, 0}},
    {40055, "CCommandFileExportTextFile", MakeCommand<CCommandFileExportTextFile>, 0, {0, 0, 0}},
    {40414, "CCommandSelectVectorCut", MakeCommand<CCommandSelectVectorCut>, 0, {0, 0, 0}},
    {40415, "CCommandSelectVectorAny", MakeCommand<CCommandSelectVectorAny>, 0, {0, 0, 0}},
    {40416, "CCommandSelectVectorIncluded", MakeCommand<CCommandSelectVectorIncluded>, 0, {0, 0, 0}},
    {40538, "CCommandLayerVectorLayerNew", MakeCommand<CCommandLayerVectorLayerNew>, 1, {0, 0, 0}},
    {40546, "CCommandLayerSelectAreaLayerNew", MakeCommand<CCommandLayerSelectAreaLayerNew>, 1, {8, 0, 0}},
    {40556, "CCommandLayerVectorLayerNew", MakeCommand<CCommandLayerVectorLayerNew>, 1, {2, 0, 0}},
    {40557, "CCommandLayerVectorLayerNew", MakeCommand<CCommandLayerVectorLayerNew>, 1, {32, 0, 0}},
};

}  // namespace

// Takes the place of the real command when a row has no creator, and keeps what the row says about
// it: the class name, the count of values and the values. The id goes to the base class, so the
// object carries the same id as the real command would. The row must be the one found for
// commandId, as CreateCommand passes it; the constructor does not compare the two.
CCommandPending::CCommandPending(int32_t commandId, const COMMANDFACTORYROW &row)
    : CCommandBase(commandId), className(row.className), valueCount(row.valueCount) {
  // All three values are copied, whatever valueCount says, so no place is left unset and those
  // past the count hold the zeros of the table. The row of 40591, for example, would give a
  // valueCount of 2 and the values 1, 0, 0. The bound 3 has to follow the number of values in a
  // row: if rows grew a fourth value, it would be lost here.
  for (int i = 0; i < 3; ++i) values[i] = row.values[i];
}

// Replaces the base class answer, which is APPCMD_ENABLED, so that a command with nothing behind
// it is not offered. The context is not looked at, so the answer is the same whichever window is
// in front, and for a null context too.
int32_t CCommandPending::GetState(const COMMAND_CONTEXT *) { return APPCMD_DISABLED; }

// Answers failure on its own account, without relying on GetState having been asked first. The
// base class would answer COMMAND_DONE, and a step that did nothing would then look like a
// success. Nothing is recorded either, because a command calls RecordStep itself after a
// successful run and this one does not call it.
int32_t CCommandPending::Execute(const COMMAND_CONTEXT *) { return COMMAND_FAILED; }

// Looks an id up without creating a command, so a caller can learn its class name and values
// alone. The pointer leads into kRows, which is constant and exists for the whole run of the
// program, so it stays valid and must not be deleted. Null means that the table has no row for the
// id. The ids have gaps, so a number inside a section's range can be missing too, as 40109 is
// between 40108 and 40110.
const COMMANDFACTORYROW *FindCommandRow(int32_t id) {
  // The rows are compared one by one from the top, since the ids are not sorted across the whole
  // table: 40013 comes after 45405, in the last section. A binary search would need them sorted
  // first. The first match wins, so a second row with an id already in use would never be reached;
  // a new row needs an id of its own.
  for (const COMMANDFACTORYROW &row : kRows)
    if (row.id == id) return &row;
  // Reached once every row has been compared, for instance for 49999, or for 40005, which lies
  // within the File range but has no row.
  return nullptr;
}

// Turns an id into a command object: the row is found, then its creator gets the id and the row's
// values. For 40531 the row names CCommandLayerRasterLayerNew, and the creator is called with
// 40531 and the values 1, 0, 1. Nothing here keeps the pointer or remembers that an id was asked
// for, so a second call goes through the same steps again. Null has two meanings, an id without a
// row or a lack of memory; a caller that must tell them apart can ask FindCommandRow.
CCommandBase *CreateCommand(int32_t id) {
  const COMMANDFACTORYROW *row = FindCommandRow(id);
  // Tested before the row is used. An id without a row gets no CCommandPending, which needs a row
  // for its name and values, so the two situations give different answers: null for an unknown id,
  // a disabled command for a row that has no creator.
  if (!row) return nullptr;
  // Covers the constructors as well as the allocation of the object, since a constructor can run
  // out of memory too. When a constructor throws out of a new expression, the language frees the
  // object's memory before the exception arrives here, so there is nothing to delete in the
  // handler.
  try {
    // The creator is tested first, because calling a null function pointer is undefined. It
    // receives the address of the values inside kRows, which stay in place for the whole run, so
    // that pointer does not dangle after this function returns. It is not given valueCount, so a
    // creator has to know from its own class how many of the three values matter.
    return row->create ? row->create(id, row->values) : new CCommandPending(id, *row);
  } catch (const std::bad_alloc &) {
    // Only a lack of memory becomes null; another exception from a constructor goes through to the
    // caller. The result therefore has to be checked even for an id that is known to have a row.
    return nullptr;
  }
}
