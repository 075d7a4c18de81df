// The internet client over libcurl's multi interface: a request is driven only while the caller waits in
// one of these calls, so a read returns as soon as a piece of the body is there and the caller can stop
// between pieces.
#include "platform/inet/wininet.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/ulw/ulerror.h"

namespace {

constexpr uint32_t kSessionMagic = 0x494E5353u;
constexpr uint32_t kRequestMagic = 0x494E5251u;
constexpr DWORD kDefaultTimeout = 60000;

struct Session {
  // First member here and in Request, so asSession and asRequest can read it through a bare handle
  // before knowing which of the two it points to.
  uint32_t magic = kSessionMagic;
  bool direct = false;
  DWORD connectTimeout = kDefaultTimeout;
  DWORD sendTimeout = kDefaultTimeout;
  DWORD receiveTimeout = kDefaultTimeout;
};

// State of one transfer, filled by the libcurl callbacks while pump runs. The unread bytes are
// body from bodyPos to its end, and headersDone is set only by the final answer, not by a redirect
// that is being followed.
struct Request {
  uint32_t magic = kRequestMagic;
  CURL *easy = nullptr;
  CURLM *multi = nullptr;
  curl_slist *headers = nullptr;
  std::string body;  // received and not read yet
  size_t bodyPos = 0;
  bool headersDone = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  DWORD status = 0;
  bool hasLength = false;
  bool sawLocation = false;
  uint64_t length = 0;
  DWORD idleLimit = kDefaultTimeout;
  DWORD connectLimit = 0;  // added to the idle limit until the answer began
};

void initOnce() {
  static std::once_flag once;
  // libcurl's global setup is to run once per process, however many sessions are opened.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Session *asSession(HINTERNET h) {
  auto *s = static_cast<Session *>(h);
  return s && s->magic == kSessionMagic ? s : nullptr;
}

Request *asRequest(HINTERNET h) {
  auto *r = static_cast<Request *>(h);
  return r && r->magic == kRequestMagic ? r : nullptr;
}

// The prefix must be given in lower case, since only the text is folded. The text is bounded by
// size because libcurl does not end header lines with a null.
bool startsWithNoCase(const char *text, size_t size, const char *prefix) {
  const size_t n = std::strlen(prefix);
  if (size < n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (a != prefix[i]) return false;
  }
  return true;
}

// libcurl calls this once for each complete header line; returning anything other than n makes it
// abort the transfer.
size_t onHeader(char *data, size_t size, size_t count, void *user) {
  auto *r = static_cast<Request *>(user);
  const size_t n = size * count;
  if (startsWithNoCase(data, n, "http/")) {
    // A new answer (after a redirect or an interim one): its own headers count.
    r->hasLength = false;
    r->length = 0;
    r->sawLocation = false;
  } else if (startsWithNoCase(data, n, "location:")) {
    r->sawLocation = true;
  } else if (startsWithNoCase(data, n, "content-length:")) {
    uint64_t v = 0;
    bool digits = false;
    // 15 is the length of "content-length:". From "Content-Length: 120" the loop builds 1, 12,
    // 120, skipping blanks and the line end.
    for (size_t i = 15; i < n; ++i) {
      const char c = data[i];
      if (c >= '0' && c <= '9') {
        // Tested before multiplying, so that v * 10 + 9 still fits in 64 bits. A larger length
        // aborts the transfer, which errorOf reports as an aborted connection.
        if (v > (UINT64_MAX - 9) / 10) return 0;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        digits = true;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        // A foreign character voids the whole value: "12a" counts as no length at all.
        digits = false;
        break;
      }
    }
    r->hasLength = digits;
    r->length = v;
  } else if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
    // The blank line ends a header block. A 100 is passed over, a 302 with a Location waits for
    // the next answer, and a 304 without one is final.
    long code = 0;
    curl_easy_getinfo(r->easy, CURLINFO_RESPONSE_CODE, &code);
    // An interim answer or one that is followed elsewhere is not the answer yet.
    if (code >= 200 && !(r->sawLocation && code >= 300 && code < 400)) {
      r->status = static_cast<DWORD>(code);
      r->headersDone = true;
    }
  }
  return n;
}

size_t onBody(char *data, size_t size, size_t count, void *user) {
  auto *r = static_cast<Request *>(user);
  const size_t n = size * count;
  // An exception must not travel through libcurl's C code. Returning 0 makes it fail the transfer
  // instead.
  try {
    // Space is reclaimed only once everything has been read, so no unread byte has to be moved.
    if (r->bodyPos > 0 && r->bodyPos == r->body.size()) {
      r->body.clear();
      r->bodyPos = 0;
    }
    r->body.append(data, n);
  } catch (...) {
    return 0;
  }
  return n;
}

DWORD errorOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    // Also takes in transfers that a callback here refused and chains of too many redirects.
    default: return ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

// Drives the transfer until ready() holds or it ends; false with the last error set when it failed, or
// when nothing arrived for the receive time-out.
template <class Ready>
bool pump(Request *r, Ready ready) {
  using Clock = std::chrono::steady_clock;
  // The clock starts anew with each call, so time the caller spends between reads does not count
  // against the limit.
  auto lastProgress = Clock::now();
  // No real count is negative, so the first pass registers as progress.
  curl_off_t lastBytes = -1;
  while (!ready()) {
    // Reached only when ready() is false, so body bytes that arrived before a failure are handed
    // out before the error is reported. A clean end returns true with ready() still false, and the
    // caller has to tell the two apart.
    if (r->done) {
      if (r->result != CURLE_OK) {
        ulSetLastError(errorOf(r->result));
        return false;
      }
      return true;
    }
    int running = 0;
    if (curl_multi_perform(r->multi, &running) != CURLM_OK) {
      ulSetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
      return false;
    }
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(r->multi, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        r->done = true;
        r->result = msg->data.result;
      }
    }
    // Goes back to the top without waiting; the checks there choose the return value.
    if (ready() || r->done) continue;
    // Progress is any byte of the answer; the connection itself is bounded by the connect time-out.
    curl_off_t bytes = 0;
    curl_easy_getinfo(r->easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
    // Folds the arrival of the headers into the count, so that it shows as progress even with no
    // body yet: 0 bytes go from 0 to 1, and 100 bytes with headers give 201.
    bytes = bytes * 2 + (r->headersDone ? 1 : 0);
    // With the default limits a silent server is given 120 seconds before the answer begins and 60
    // seconds once the request is open.
    const auto now = Clock::now();
    if (bytes != lastBytes) {
      lastBytes = bytes;
      lastProgress = now;
    } else if (std::chrono::duration_cast<std::chrono::milliseconds>(now - lastProgress).count() >=
               r->idleLimit + r->connectLimit) {
      ulSetLastError(ERROR_INTERNET_TIMEOUT);
      return false;
    }
    int events = 0;
    // Wakes after 20 ms even when the sockets are quiet, so the time-out above keeps being
    // checked.
    curl_multi_poll(r->multi, nullptr, 0, 20, &events);
  }
  return true;
}

// Also works on a half-built request, as each part is tested. The easy handle leaves the multi
// handle before either is cleaned up, and the header list goes after the easy handle, because
// libcurl uses the list without copying it.
void freeRequest(Request *r) {
  if (r->multi && r->easy) curl_multi_remove_handle(r->multi, r->easy);
  if (r->easy) curl_easy_cleanup(r->easy);
  if (r->multi) curl_multi_cleanup(r->multi);
  if (r->headers) curl_slist_free_all(r->headers);
  r->magic = 0;
  delete r;
}

}  // namespace

HINTERNET InternetOpenA(LPCSTR, DWORD accessType, LPCSTR, LPCSTR, DWORD) {
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  initOnce();
  auto *s = new (std::nothrow) Session;
  if (!s) {
    ulSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  s->direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
  return s;
}

// Affects only requests opened afterwards, since InternetOpenUrlA copies the limits it needs from
// the session.
BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  Session *s = asSession(handle);
  if (!s) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!buffer || length < sizeof(DWORD)) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD ms = 0;
  // Copied bytewise, so the caller's buffer need not be aligned for a DWORD.
  std::memcpy(&ms, buffer, sizeof ms);
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: s->connectTimeout = ms; return TRUE;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT: s->sendTimeout = ms; return TRUE;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: s->receiveTimeout = ms; return TRUE;
    default: ulSetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

HINTERNET InternetOpenUrlA(HINTERNET handle, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD,
                           DWORD_PTR) {
  Session *s = asSession(handle);
  if (!s) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!url || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) {
    ulSetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto *r = new (std::nothrow) Request;
  if (!r) {
    ulSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  r->idleLimit = std::max<DWORD>(1, s->receiveTimeout);
  r->easy = curl_easy_init();
  r->multi = curl_multi_init();
  if (!r->easy || !r->multi) {
    freeRequest(r);
    ulSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (headers) {
    // A length of -1 means the headers are null-terminated; otherwise exactly headersLength
    // characters are taken.
    const std::string all = headersLength == static_cast<DWORD>(-1) ? std::string(headers)
                                                                   : std::string(headers, headersLength);
    size_t start = 0;
    while (start < all.size()) {
      // CR and LF each end a line, and the empty piece between them is dropped: "A: 1\r\nB: 2"
      // yields "A: 1", then nothing at 5, then "B: 2" from 6.
      size_t end = all.find_first_of("\r\n", start);
      if (end == std::string::npos) end = all.size();
      if (end > start) r->headers = curl_slist_append(r->headers, all.substr(start, end - start).c_str());
      start = end + 1;
    }
  }
  CURL *e = r->easy;
  curl_easy_setopt(e, CURLOPT_URL, url);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The prefix check on url sees only the first address, so redirects need a limit of their own.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // At least 1, because libcurl reads 0 as its own default time-out and not as no wait.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<DWORD>(1, s->connectTimeout)));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
  if (r->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headers);
  // Without a setting of its own libcurl takes the proxy from the environment.
  if (s->direct) curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_multi_add_handle(r->multi, e);
  r->connectLimit = std::max<DWORD>(1, s->connectTimeout);
  // Runs only until the final headers are in, though the first body bytes may have been buffered
  // by then. Any final status counts as success, a 404 too; the caller learns it through
  // HttpQueryInfoA.
  bool ok = pump(r, [&] { return r->headersDone; });
  // The transfer can end without an error and yet without a final header block; no handle is given
  // out for that.
  if (ok && !r->headersDone) {
    ulSetLastError(ERROR_INTERNET_CONNECTION_ABORTED);
    ok = false;
  }
  r->connectLimit = 0;
  if (!ok) {
    // Saved around the cleanup so that the caller sees the error of the transfer itself.
    const DWORD e2 = ulGetLastError();
    freeRequest(r);
    ulSetLastError(e2);
    return nullptr;
  }
  return r;
}

BOOL HttpQueryInfoA(HINTERNET handle, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD) {
  Request *r = asRequest(handle);
  if (!r) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(level & HTTP_QUERY_FLAG_NUMBER) || !buffer || !length || *length < sizeof(DWORD)) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD value = 0;
  // The low 16 bits name the item asked for; the flags sit above them.
  switch (level & 0xFFFFu) {
    case HTTP_QUERY_STATUS_CODE: value = r->status; break;
    case HTTP_QUERY_CONTENT_LENGTH:
      // Keeps a missing length apart from a length of 0.
      if (!r->hasLength) {
        ulSetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      // A length beyond 32 bits is reported as the largest DWORD: 5000000000 becomes 4294967295.
      value = r->length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(r->length);
      break;
    default: ulSetLastError(ERROR_HTTP_HEADER_NOT_FOUND); return FALSE;
  }
  std::memcpy(buffer, &value, sizeof value);
  *length = sizeof value;
  return TRUE;
}

BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD toRead, LPDWORD read) {
  Request *r = asRequest(handle);
  if (!r || !read || (!buffer && toRead)) {
    ulSetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *read = 0;
  if (toRead == 0) return TRUE;
  // At the end of the body pump returns true with nothing buffered, so the call succeeds with 0
  // bytes read, which is how the caller recognises the end.
  if (!pump(r, [&] { return r->bodyPos < r->body.size(); })) return FALSE;
  // Hands over what is there without waiting to fill the buffer; the rest stays in body for the
  // next call.
  const size_t n = std::min<size_t>(toRead, r->body.size() - r->bodyPos);
  if (n) std::memcpy(buffer, r->body.data() + r->bodyPos, n);
  r->bodyPos += n;
  *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  // A request keeps no pointer to its session, so the two may be closed in either order.
  if (Request *r = asRequest(handle)) {
    freeRequest(r);
    return TRUE;
  }
  if (Session *s = asSession(handle)) {
    s->magic = 0;
    delete s;
    return TRUE;
  }
  ulSetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
