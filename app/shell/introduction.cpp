/*
 * Asks the information service for a page and a date and, if the user agrees, opens the page
 * through the shell. CheckInformation settles consent on the main thread, fills the CIntroduction
 * fields, starts the worker and waits; the worker downloads through FetchURL and parses the answer
 * into the same object. Its strings have no lock, so order protects them: inputs are set before
 * Start, results are read after WaitForSignal. The succeeded flag goes in as leave to try and
 * comes out as the outcome.
 */
#include "app/shell/introduction.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/introductiondlg.h"
#include "common/base/ucexception.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucpercentencode.h"
#include "platform/inet/wininet.h"
#include "platform/win/windows.h"
#include "platform/win/winshell.h"

namespace {

constexpr int kProductVersion[3] = {4, 0, 0};
constexpr const char *kServicePath = "/getinfo/getinfo.php";
constexpr const char *kEditionCode = "QS4WJ";
// Each request goes to the server and its answer is not stored, so an old cached answer cannot
// pass for news.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD kReadPiece = 1024;
constexpr int kTries = 3;
constexpr DWORD kTryTimeoutMs = 6000;

bool setTimeouts(HINTERNET internet, DWORD ms) {
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                       INTERNET_OPTION_CONTROL_SEND_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                       INTERNET_OPTION_DATA_RECEIVE_TIMEOUT})
    if (!InternetSetOptionA(internet, option, &ms, sizeof ms)) return false;
  return true;
}

// The number flag makes WinINet convert the header to a DWORD; a header that is absent gives
// false.
bool queryNumber(HINTERNET request, DWORD level, DWORD &value) {
  DWORD size = sizeof value;
  return HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) != FALSE;
}

// An accepted request, or null.
HINTERNET openAccepted(HINTERNET internet, const char *address) {
  HINTERNET request = InternetOpenUrlA(internet, address, nullptr, 0, kRequestFlags, 0);
  if (!request) return nullptr;
  // Stays 0 when no status can be read, which then counts as a refusal and not as a 407.
  DWORD status = 0;
  if (queryNumber(request, HTTP_QUERY_STATUS_CODE, status) && status < 400) return request;
  InternetCloseHandle(request);
  if (status != 407) return nullptr;
  return static_cast<HINTERNET>(OpenURLWithProxyHeader("Proxy-Connection: Keep-Alive", status, internet, address));
}

}  // namespace

void GetProductVersion(UCString &out) {
  out.Format("%d.%d.%d", kProductVersion[0], kProductVersion[1], kProductVersion[2]);
}

// For "page,day\r\nrest" the comma is at 4 and the nearest stop at 8, so the date is the 3
// characters from 5. Either part may be empty, and the outputs are untouched on false.
bool ParseInformationAnswer(const char *data, size_t size, UCString &pageAddress, UCString &serverDate) {
  if (!data) return false;
  const std::string text(data, size);
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  size_t end = text.size();
  for (char stop : {',', '\n', '\r'}) {
    const size_t at = text.find(stop, comma + 1);
    if (at != std::string::npos && at < end) end = at;
  }
  // A NUL inside the answer would cut the texts short; it ends them where it stands.
  const std::string page = text.substr(0, comma);
  const std::string date = text.substr(comma + 1, end - comma - 1);
  pageAddress = page.c_str();
  serverDate = date.c_str();
  return true;
}

bool IsOpenablePageAddress(const char *address) {
  if (!address) return false;
  const size_t n = std::strlen(address);
  if (n == 0 || n > INTRODUCTION_MAX_PAGE_ADDRESS) return false;
  for (size_t i = 0; i < n; ++i) {
    // With a signed char, bytes from 0x80 up would be negative and fail the test below as control
    // characters.
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  size_t rest = 0;
  if (strncasecmp(address, "http://", 7) == 0) rest = 7;
  else if (strncasecmp(address, "https://", 8) == 0) rest = 8;
  else return false;
  // A host must follow.
  return rest < n && address[rest] != '/' && address[rest] != '?' && address[rest] != '#';
}

std::string EncodeQueryValue(const char *value) { return ucPercentEncode(value ? value : ""); }

void *OpenURLWithProxyHeader(const char *header, DWORD &status, void *internet, const char *address) {
  status = 0;
  // A header length of -1 lets WinINet measure the terminated string. The caller owns the returned
  // handle and must close it.
  HINTERNET request = InternetOpenUrlA(internet, address, header, static_cast<DWORD>(-1), kRequestFlags, 0);
  if (!request) return nullptr;
  if (queryNumber(request, HTTP_QUERY_STATUS_CODE, status) && status < 400) return request;
  InternetCloseHandle(request);
  return nullptr;
}

int FetchURL(std::string &buffer, const char *address, DWORD timeoutMs, const std::atomic<int32_t> *cancel) {
  HINTERNET internet = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!internet) return 0;
  int ok = 0;
  HINTERNET request = nullptr;
  // The request is opened only after every timeout is set.
  if (setTimeouts(internet, timeoutMs) && (request = openAccepted(internet, address))) {
    DWORD length = 0;
    if (queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, length)) {
      std::string body;
      char piece[kReadPiece];
      for (;;) {
        if (cancel && cancel->load()) break;
        DWORD got = 0;
        if (!InternetReadFile(request, piece, sizeof piece, &got)) break;
        // A successful read of zero bytes is the end of the body; only this exit counts as
        // success.
        if (got == 0) {
          ok = 1;
          break;
        }
        // Checked before appending, so a body of exactly 65536 bytes passes and one byte more
        // fails.
        if (body.size() + got > INTRODUCTION_MAX_ANSWER) break;
        body.append(piece, got);
      }
      // The caller's buffer changes only on success, so a failed try leaves no partial text in it.
      if (ok) buffer.swap(body);
    }
  }
  if (request) InternetCloseHandle(request);
  InternetCloseHandle(internet);
  return ok;
}

// --- the worker --------------------------------------------------------------------------------------

CIntroduction::CIntroduction() = default;

CIntroduction::~CIntroduction() {
  // The worker uses this object's members, so it must end before they are destroyed. This can
  // block until a running try notices the cancel or times out.
  if (m_started) WaitForSignal();
}

int CIntroduction::Start() {
  if (m_started) return 0;
  // Cleared before the thread exists; done afterwards, it could erase the mark of a worker that
  // ended at once.
  m_finished = false;
  if (!CreateThread()) return 0;
  m_started = true;
  return 1;
}

std::string CIntroduction::RequestAddress() const {
  std::string address = static_cast<const char *>(serviceAddress);
  // The date sent is the one stored from an earlier answer; Run later overwrites the same field
  // with the new one, after this text is built.
  address += "?serialnumber=" + EncodeQueryValue(editionCode);
  address += "&version=" + EncodeQueryValue(versionText);
  address += "&date=" + EncodeQueryValue(serverDate);
  address += "&execmode=" + std::to_string(execMode);
  return address;
}

int CIntroduction::RunThread(void *) {
  try {
    Run();
  } catch (...) {
    succeeded = 0;
  }
  // Set last, after failures too, so the waiting side sees the final outcome and never waits for a
  // worker that threw.
  m_finished = true;
  return 0;
}

void CIntroduction::Run() {
  const std::string address = RequestAddress();
  std::string answer;
  if (succeeded) {
    bool fetched = false;
    for (int i = 1; i <= kTries && !fetched; ++i) {
      if (cancelRequested) break;
      // Each try is more patient than the one before: 6, 12, then 18 seconds for each timeout
      // option.
      fetched = FetchURL(answer, address.c_str(), static_cast<DWORD>(i) * kTryTimeoutMs, &cancelRequested) != 0;
    }
    if (!fetched) succeeded = 0;
  }
  if (!succeeded) return;
  UCString page, date;
  if (!ParseInformationAnswer(answer.data(), answer.size(), page, date)) {
    succeeded = 0;
    return;
  }
  pageAddress = page;
  serverDate = date;
}

// Polls up to 100 times for 10 ms, so a quick answer shows no dialog. Returning does not prove
// that the worker has ended, since the dialog can be cancelled.
void CIntroduction::WaitWithDialog(HWND owner) {
  if (!m_started) return;
  for (int waited = 0; waited < 1000 && !IsFinished(); waited += 10) usleep(10000);
  if (!IsFinished()) {
    CWIntroductionDlg dialog(*this);
    dialog.DoModal(owner);
  }
}

// --- the check at start ------------------------------------------------------------------------------

namespace {
// A modal step lets messages through, and a close among them ends the program and frees its
// preferences: after one, the check goes on only while they are still the running program's (or no
// program runs, as in a check made on its own).
bool StillRunning(const CAppPreference &preferences) {
  const CBaseApp *app = GetApp();
  return !app || app->GetPreferences() == &preferences;
}
}  // namespace

void CheckInformation(CIntroduction &introduction, CAppPreference &preferences, HWND owner) {
  try {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // A reference into the preferences, so each answer below is stored at once. Here 0 means
    // declined, 1 agreed and 2 ask now.
    int32_t &mode = preferences.m_introductionMode;
    const int64_t since = now - preferences.m_introductionLastTime;
    // A refusal lapses after 15 days: 1296000 seconds asks again, 1295999 does not. A negative
    // span means the clock was set back, and asks too.
    if (mode == 0 && (since > INTRODUCTION_ASK_AGAIN_SECONDS || since < 0)) mode = 2;
    // Stamped before the question, so a No starts a fresh waiting period.
    if (mode == 1 || mode == 2) preferences.m_introductionLastTime = now;
    // Consent given in this run has two effects: a failure is reported, and the page opens without
    // a second question.
    bool agreedNow = false;
    UCStringResource *texts = ucGetStringResource();
    if (mode == 2) {
      const int answer = texts->doAlert(owner, INTRODUCTION_ASK_ALERT, 0);
      if (!StillRunning(preferences)) return;
      if (answer == IDYES) {
        mode = 1;
        agreedNow = true;
      } else {
        mode = 0;
        return;
      }
    }
    if (mode == 0) return;

    // Without a configured service the check fails as a network error would.
    const char *service = preferences.m_introductionServiceAddress;
    std::string base = service ? service : "";
    while (!base.empty() && base.back() == '/') base.pop_back();
    introduction.serviceAddress = (base.empty() ? std::string() : base + kServicePath).c_str();
    introduction.editionCode = kEditionCode;
    GetProductVersion(introduction.versionText);
    introduction.serverDate = preferences.m_introductionServerDate;
    introduction.execMode = 1;
    introduction.succeeded = base.empty() ? 0 : 1;
    introduction.cancelRequested = 0;
    // A worker that could not start is treated like a failed download, and the wait below returns
    // at once.
    if (!introduction.Start()) introduction.succeeded = 0;
    introduction.WaitWithDialog(owner);
    if (!StillRunning(preferences)) return;
    // A cancelled worker may still be inside a try: its results are never read, and the application
    // waits for its end at exit.
    if (introduction.cancelRequested) return;
    // The worker's strings may be read only once its thread has ended.
    introduction.WaitForSignal();

    if (!introduction.succeeded) {
      if (agreedNow) texts->doAlert(owner, INTRODUCTION_FAILED_ALERT, 0);
      return;
    }
    // The address comes from outside: anything but a web address is an answer without a page.
    if (!IsOpenablePageAddress(introduction.pageAddress)) return;
    if (!agreedNow && texts->doAlert(owner, INTRODUCTION_OPEN_ALERT, 0) == IDNO) return;
    if (!StillRunning(preferences)) return;
    // Stored only when the page is about to open, so after a No the next check sends the old date
    // again.
    preferences.m_introductionServerDate = introduction.serverDate;
    ShellExecuteA(owner, "open", introduction.pageAddress, nullptr, nullptr, SW_SHOWNORMAL);
  } catch (const UCException &e) {
    std::fprintf(stderr, "the information check ended early (%d)\n", e.GetErrorCode());
  }
}
