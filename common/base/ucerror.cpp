/*
 * Maps an error code to the string id of the library text that describes it. A result of 0 tells
 * the caller, such as the alert's message lookup, to find words elsewhere, so no text may use that
 * id.
 */
#include "common/base/ucerror.h"

UINT ULErrorToString(int code) {
  switch (code) {
    case UC_ERR_NOT_FULL_COLOR: return 1;
    case UC_ERR_TAG_NOT_FOUND: return 2;
    case UC_ERR_COLOR_CHART_VERSION: return 3;
    case UC_ERR_NOT_COLOR_CHART: return 4;
    case UC_ERR_MANAGEMENT_TAG: return 5;
    case UC_ERR_PARAMETER: return 6;
    case UC_ERR_TIME: return UC_STR_TIME_FAILED;
    case UC_ERR_EXISTS: return 8;
    case UC_ERR_FILE_FORMAT: return 9;
    case UC_ERR_FILE_VERSION: return 10;
    case UC_ERR_VECTORIZE: return 16;
    case UC_ERR_VECTORIZE_COLORS: return 17;
    case UC_ERR_VECTOR_DATA: return 18;
    case UC_ERR_PLUGIN_NOT_FOUND: return 11;
    case UC_ERR_LAYER_NOT_FOUND: return 12;
    case UC_ERR_FORMAT_NOT_SUPPORTED: return 13;
    case UC_ERR_SIZE_NOT_SUPPORTED: return 14;
    case UC_ERR_DDR_NOT_CONNECTED: return 15;
    case UC_ERR_PLUGIN_CANCEL: return 19;
    case UC_ERR_PLUGIN_FAILURE: return 20;
    case UC_ERR_SWAP_FILE: return 21;
    case UC_ERR_SWAP_PATH: return 22;
    case UC_ERR_READ_ONLY_DOCUMENT: return 23;
    // Cancel ends here too, as do system codes such as 8.
    default: return 0;
  }
}
