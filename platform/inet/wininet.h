// The internet client calls the program makes for its online check: open a session, set its time-outs,
// open an address with a GET, query the status and the length, read the body, close. Handles are
// opaque; a request belongs to the session that opened it and is closed before it.
#pragma once

#include "platform/ulw/ulwtypes.h"

using HINTERNET = void *;

enum : DWORD {
  INTERNET_OPEN_TYPE_PRECONFIG = 0,  // the proxy of the environment (http_proxy, https_proxy, no_proxy)
  INTERNET_OPEN_TYPE_DIRECT = 1,
};

enum : DWORD {
  INTERNET_OPTION_CONNECT_TIMEOUT = 2,
  INTERNET_OPTION_SEND_TIMEOUT = 5,  // also the control send time-out
  INTERNET_OPTION_CONTROL_SEND_TIMEOUT = 5,
  INTERNET_OPTION_RECEIVE_TIMEOUT = 6,  // also the control receive time-out
  INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT = 6,
  INTERNET_OPTION_DATA_SEND_TIMEOUT = 7,
  INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8,
};

enum : DWORD {
  INTERNET_FLAG_RELOAD = 0x80000000u,
  INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u,
};

enum : DWORD {
  HTTP_QUERY_CONTENT_LENGTH = 5,
  HTTP_QUERY_STATUS_CODE = 19,
  HTTP_QUERY_FLAG_NUMBER = 0x20000000u,
};

enum : DWORD {
  ERROR_INTERNET_TIMEOUT = 12002,
  ERROR_INTERNET_INVALID_URL = 12005,
  ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
  ERROR_INTERNET_CANNOT_CONNECT = 12029,
  ERROR_INTERNET_CONNECTION_ABORTED = 12030,
  ERROR_HTTP_HEADER_NOT_FOUND = 12150,
};

// Null, with the reason in the last error, when no session can be made.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// The time-outs are in milliseconds (a DWORD in buffer); sessions only.
BOOL InternetSetOptionA(HINTERNET session, DWORD option, LPVOID buffer, DWORD length);
// Sends the GET (http and https only) and waits for the status line and headers. headers: extra request
// header lines, length -1 for a NUL-ended text.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// With HTTP_QUERY_FLAG_NUMBER the value is a DWORD; a header the answer lacks fails with 12150.
BOOL HttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index);
// TRUE with *read 0 at the end of the body.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD toRead, LPDWORD read);
BOOL InternetCloseHandle(HINTERNET handle);
