// The check for news on the program's information service: a question the user answers once, a request
// on a worker thread while the main thread waits (after a second with a small dialog that can cancel),
// and the offer to open the page the service names.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/string/ucstring.h"
#include "common/thread/ucthread.h"
#include "platform/ulw/ulwtypes.h"

class CAppPreference;

inline constexpr unsigned INTRODUCTION_ASK_ALERT = 0xD08000D3u;      // may the program check? Yes, No
inline constexpr unsigned INTRODUCTION_OPEN_ALERT = 0xD08000D4u;     // open the news page? Yes, No
inline constexpr unsigned INTRODUCTION_FAILED_ALERT = 0x80800263u;   // the service could not be reached
inline constexpr int INTRODUCTION_WAIT_TEXT = 213;
inline constexpr int INTRODUCTION_DIALOG_ID = 2400;
inline constexpr int64_t INTRODUCTION_ASK_AGAIN_SECONDS = 1295999;  // 15 days less a second
// The longest answer the service sends is a page address and a date; more is not an answer.
inline constexpr size_t INTRODUCTION_MAX_ANSWER = 64 * 1024;
inline constexpr size_t INTRODUCTION_MAX_PAGE_ADDRESS = 2048;

// The program's version, "4.0.0", from its one build constant.
void GetProductVersion(UCString &out);

// Splits the service's answer: the page address before the first comma, the date up to the next comma,
// CR or LF. False for an answer without a comma.
bool ParseInformationAnswer(const char *data, size_t size, UCString &pageAddress, UCString &serverDate);
// Whether the shell may open the address: an absolute http or https address with a host, of at most
// 2048 bytes, without control characters.
bool IsOpenablePageAddress(const char *address);
// A query value with every byte but the unreserved ones percent-encoded.
std::string EncodeQueryValue(const char *value);

// One download into buffer: 1 on success. A body over the cap, a status of 400 and above (but for one
// retry with the proxy header after 407), an answer without Content-Length and a cancel set between
// pieces all fail.
int FetchURL(std::string &buffer, const char *address, DWORD timeoutMs, const std::atomic<int32_t> *cancel = nullptr);
// The request opened again with the header; null unless the status is below 400.
void *OpenURLWithProxyHeader(const char *header, DWORD &status, void *internet, const char *address);

class CIntroduction : public UCThread {
 public:
  CIntroduction();
  ~CIntroduction() override;
  CIntroduction(const CIntroduction &) = delete;
  CIntroduction &operator=(const CIntroduction &) = delete;

  // Starts the worker once; 0 when no thread could be made.
  int Start();
  int IsFinished() const { return m_finished.load() ? 1 : 0; }
  void Cancel() { cancelRequested = 1; }
  // Waits up to a second, then shows the waiting dialog on the owner until the worker ends or the user
  // cancels. Does nothing when the worker never started.
  void WaitWithDialog(HWND owner);
  // The request text the worker sends.
  std::string RequestAddress() const;

  // Written by the main thread before the start; the results only after the end.
  UCString serviceAddress;
  UCString editionCode;
  UCString versionText;
  UCString serverDate;
  int32_t execMode = 1;
  std::atomic<int32_t> succeeded{0};
  std::atomic<int32_t> cancelRequested{0};
  UCString pageAddress;

 protected:
  int RunThread(void *param) override;

 private:
  void Run();

  std::atomic<bool> m_started{false};
  std::atomic<bool> m_finished{false};
};

// The whole check at start. A failure of a check the user has just agreed to, and not cancelled, is
// reported; anything else ends quietly.
void CheckInformation(CIntroduction &introduction, CAppPreference &preferences, HWND owner);
