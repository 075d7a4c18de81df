// Error codes of the common library and the programs built on it (0x2001xxxx), of file formats and
// plug-ins (0x6001xxxx), and the string ids of the library's own texts that describe them.
#pragma once

#include "platform/ulw/ulwtypes.h"

enum : int {
  UC_ERR_NOT_FULL_COLOR = 0x20010000,
  UC_ERR_TAG_NOT_FOUND = 0x20010001,
  UC_ERR_COLOR_CHART_VERSION = 0x20010002,
  UC_ERR_NOT_COLOR_CHART = 0x20010003,
  UC_ERR_CANCEL = 0x20010004,  // cancelled by the user: never shown
  UC_ERR_MANAGEMENT_TAG = 0x20010006,
  UC_ERR_PARAMETER = 0x20010008,
  UC_ERR_TIME = 0x20010009,
  UC_ERR_EXISTS = 0x2001000A,
  UC_ERR_FILE_FORMAT = 0x2001000B,
  UC_ERR_FILE_VERSION = 0x2001000C,
  UC_ERR_VECTORIZE = 0x2001000D,
  UC_ERR_VECTORIZE_COLORS = 0x2001000E,
  UC_ERR_VECTOR_DATA = 0x2001000F,
  UC_ERR_READ_ONLY_DOCUMENT = 0x20012EE0,
  UC_ERR_SWAP_FILE = 0x200132C8,
  UC_ERR_SWAP_PATH = 0x200132C9,
  UC_ERR_PLUGIN_NOT_FOUND = 0x60011388,
  UC_ERR_LAYER_NOT_FOUND = 0x60011389,
  UC_ERR_FORMAT_NOT_SUPPORTED = 0x6001138A,
  UC_ERR_SIZE_NOT_SUPPORTED = 0x6001138B,
  UC_ERR_DDR_NOT_CONNECTED = 0x6001138C,
  UC_ERR_PLUGIN_CANCEL = 0x6001138D,
  UC_ERR_PLUGIN_FAILURE = 0x6001138E,
};

// Ids of the library's own texts that only alerts of source 1 reach.
enum : UINT {
  UC_STR_TIME_FAILED = 7,
  UC_STR_VECTOR_DATA = 80,
  UC_STR_SAVE_CHANGES = 100,
  UC_STR_READ_ONLY_CLOSE = 101,
  UC_STR_READ_ONLY = 102,
};

// The string id of the library's text for one of its codes; 0 for a code it has no text for.
UINT ULErrorToString(int code);
