// The merge range shared by merge and merge lower, the merge record's dialog, and how the combining
// layer commands show a failure.
#pragma once

#include <cstdint>
#include <functional>

#include "app/commands/commandbase.h"

class CCommandDataBase;
class QVPageDocument;

inline constexpr unsigned QVALERT_MERGE_NO_FRAME_RULER = 0x808001a0u;
inline constexpr unsigned QVALERT_MERGE_CANNOT = 0x808001a1u;
inline constexpr unsigned QVALERT_MERGE_NOT_A_RUN = 0x808001a2u;
inline constexpr unsigned QVALERT_MERGE_TOO_FEW = 0x808001a3u;
inline constexpr unsigned QVALERT_MERGE_LOCKED = 0x808001a4u;
inline constexpr unsigned QVQUESTION_MERGE_OPEN_RULERS = 0xd0800041u;
inline constexpr unsigned QVQUESTION_KEEP_SOURCES = 0xd880002cu;

// Merges the layers first to last (bottom to top) of the context's page into one new layer above them:
// 1 done, 2 cancelled, 3 failed with the page as it was. fromMergeCommand 1 asks for the settings.
int32_t MergeLayerRange(CCommandBase *command, const COMMAND_CONTEXT *context, int fromMergeCommand, int first,
                        int last);
int32_t EditMergeData(CCommandDataBase *record);

// The bit depth the new-layer dialog starts from: the page mode's when the preferences ask for it, else -1.
int32_t NewLayerInitialBitCount(QVPageDocument *page);
// Runs the body; an exception is shown (a code of 0 quietly) and answers 3.
int32_t RunShowingErrors(const std::function<int32_t()> &body);
// Shows the alert (or question) over the main window and answers the button pressed.
int ShowLayerAlert(unsigned alertId);
