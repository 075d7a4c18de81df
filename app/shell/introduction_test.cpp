/*
 * Drives CheckInformation() from the question to the opened page, with a local HTTP server as the
 * service and a driver that records message boxes and opened pages. A test fills a CAppPreference
 * with mode, last time, date and service address, scripts the answers to the boxes it expects,
 * calls Run() and then reads back preference, boxes, requests and opened pages. The recorded state
 * is shared by the whole process, so loops clear it before each case. The last test needs none of
 * this and checks the address filter directly.
 */
#include "app/shell/introduction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/shell/apppreference.h"
#include "common/resource/ucstringresource.h"
#include "platform/inet/testsupport/localhttpserver.h"
#include "platform/res/qvres.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Fragments of the box texts, enough to tell the three boxes apart. They are English, so they
// match only while the 1033 text table loaded by the fixture is in use.
constexpr const char *kAsk = "look for news";
constexpr const char *kOpen = "There is news";
constexpr const char *kFailed = "could not be reached";

// Counts the recorded boxes since the last clear, so a result of 1 also proves that the question
// was not put twice.
int boxesWith(const char *part) {
  int n = 0;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes())
    if (b.text.find(part) != std::string::npos) ++n;
  return n;
}

class InformationCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy set in the environment could draw the requests away from the local server, so both
    // spellings of each variable are removed before any test runs.
    for (const char *v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(v);
    HMODULE m = qvResGetModule();
    // The box texts come from this string table; without it the fragments above would have nothing
    // to match.
    ucGetStringResource()->AddResource(m, qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033));
  }
  void SetUp() override {
    winDriverClearMessageBoxes();
    winDriverRecordShellExecute(true);
  }
  void TearDown() override {
    winDriverRecordShellExecute(false);
    winDriverClearDialogScripts();
  }
  // A new CIntroduction for each run, so cases share no state through it. The null last argument
  // means that there is no owner window.
  void Run(CAppPreference &pref) {
    CIntroduction intro;
    CheckInformation(intro, pref, nullptr);
  }
  static int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }
};

// A new preference asks first. No stores mode 0 and sends nothing; Yes stores mode 1, sends one
// request and opens the page. Both answers stamp the time, which is what the waiting period is
// later measured from.
TEST_F(InformationCheck, TheQuestionAndItsAnswers) {
  LocalHttpServer server([](const std::string &) { return LocalHttpServer::Answer(200, "http://news.test/a,D1"); });
  struct Case {
    int answer;
    int mode;
    int requests;
    int opened;
  } cases[] = {{IDNO, 0, 0, 0}, {IDYES, 1, 1, 1}};
  // The server outlives both cases and keeps its request list, so the expected number is a running
  // sum: 0 after No, then 0 + 1 = 1 after Yes.
  int requests = 0;
  for (const Case &c : cases) {
    winDriverClearMessageBoxes();
    winDriverRecordShellExecute(true);
    CAppPreference pref;
    pref.m_introductionServiceAddress = server.Base().c_str();
    winDriverAnswerMessageBox(kAsk, c.answer);
    Run(pref);
    EXPECT_EQ(boxesWith(kAsk), 1);
    EXPECT_EQ(pref.m_introductionMode, c.mode);
    // Five seconds of slack, because the clock moves on between the stamp and this comparison.
    EXPECT_NEAR(static_cast<double>(pref.m_introductionLastTime), static_cast<double>(Now()), 5);
    requests += c.requests;
    EXPECT_EQ(static_cast<int>(server.Requests().size()), requests);
    EXPECT_EQ(winDriverShellExecuteCount(), c.opened);
    // Just agreed: the page opens without a second question.
    EXPECT_EQ(boxesWith(kOpen), 0);
    if (c.opened) {
      EXPECT_STREQ(winDriverShellExecuteTarget(0), "http://news.test/a");
      EXPECT_STREQ(pref.m_introductionServerDate, "D1");
    }
  }
}

// The limit includes the fifteenth day: 15 * 86400 = 1296000 seconds ago asks again, 14 * 86400 =
// 1209600 does not. A last time one hour in the future also asks, so a clock that was once wrong
// cannot silence the question until that time is reached.
TEST_F(InformationCheck, ADeclinedCheckAsksAgainAfterFifteenDaysOrABackwardClock) {
  struct Case {
    const char *what;
    int64_t lastTimeFromNow;
    bool asked;
  } cases[] = {
      {"14 days", -14 * 86400, false},
      {"15 days", -15 * 86400, true},
      {"the clock set back", 3600, true},
  };
  for (const Case &c : cases) {
    winDriverClearMessageBoxes();
    CAppPreference pref;
    pref.m_introductionMode = 0;
    pref.m_introductionLastTime = Now() + c.lastTimeFromNow;
    const int64_t before = pref.m_introductionLastTime;
    winDriverAnswerMessageBox(kAsk, IDNO);
    Run(pref);
    EXPECT_EQ(boxesWith(kAsk), c.asked ? 1 : 0) << c.what;
    EXPECT_EQ(pref.m_introductionMode, 0) << c.what;
    // Without a question the stamp must stay as it was; renewing it at each start would push the
    // fifteen days ahead for ever.
    if (!c.asked) {
      EXPECT_EQ(pref.m_introductionLastTime, before) << c.what;
    }
    winDriverClearMessageBoxes();
  }
}

TEST_F(InformationCheck, AnswersOfTheService) {
  struct Case {
    const char *what;
    std::string body;
    bool withLength;
    const char *page;  // null: the check fails or has no page
    const char *date;
  } cases[] = {
      {"CR LF and more", "http://news.test/p,2026-12-01\r\nignored,text", true, "http://news.test/p", "2026-12-01"},
      {"three parts", "https://news.test/q,middle,last", true, "https://news.test/q", "middle"},
      {"no comma", "http://news.test/p", true, nullptr, nullptr},
      {"no Content-Length", "http://news.test/p,D", false, nullptr, nullptr},
      {"a body over the cap", "http://news.test/p,D," + std::string(70000, 'x'), true, nullptr, nullptr},
      {"not a web address", "file:///etc/passwd,D", true, nullptr, nullptr},
      {"a control character", "http://news.test/\x01,D", true, nullptr, nullptr},
  };
  for (const Case &c : cases) {
    LocalHttpServer server([&](const std::string &) { return LocalHttpServer::Answer(200, c.body, c.withLength); });
    winDriverClearMessageBoxes();
    winDriverRecordShellExecute(true);
    CAppPreference pref;
    pref.m_introductionMode = 1;
    pref.m_introductionServerDate = "before";
    pref.m_introductionServiceAddress = server.Base().c_str();
    // Mode 1 is an agreement given earlier, so a found page is announced with a question of its
    // own before it opens.
    winDriverAnswerMessageBox(kOpen, IDYES);
    Run(pref);
    if (c.page) {
      EXPECT_EQ(boxesWith(kOpen), 1) << c.what;
      // Ends the test here if nothing was opened, since the next line reads entry 0 of the record.
      ASSERT_EQ(winDriverShellExecuteCount(), 1) << c.what;
      EXPECT_STREQ(winDriverShellExecuteTarget(0), c.page) << c.what;
      EXPECT_STREQ(pref.m_introductionServerDate, c.date) << c.what;
    } else {
      EXPECT_EQ(boxesWith(kOpen), 0) << c.what;
      EXPECT_EQ(winDriverShellExecuteCount(), 0) << c.what;
      EXPECT_STREQ(pref.m_introductionServerDate, "before") << c.what;
    }
    // An earlier agreement fails quietly.
    EXPECT_EQ(boxesWith(kFailed), 0) << c.what;
  }
}

// Both refusals lead to exactly one further request, but 407 adds the Proxy-Connection header to
// it and 404 repeats without the header. The first request must not carry it in either case.
TEST_F(InformationCheck, StatusesRetriesAndTheProxyHeader) {
  struct Case {
    const char *what;
    int firstStatus;
    bool headerOnSecond;
  } cases[] = {
      {"404 then a longer try", 404, false},
      {"407 once with the proxy header", 407, true},
  };
  for (const Case &c : cases) {
    // Atomic because the handler runs on the server's side while the test thread waits in Run().
    std::atomic<int> served{0};
    LocalHttpServer server([&](const std::string &) {
      // The first request gets the refusal and every later one the good answer.
      return served++ == 0 ? LocalHttpServer::Answer(c.firstStatus, "no") : LocalHttpServer::Answer(200, "http://n.test/,D");
    });
    winDriverClearMessageBoxes();
    winDriverRecordShellExecute(true);
    CAppPreference pref;
    pref.m_introductionMode = 1;
    pref.m_introductionServiceAddress = server.Base().c_str();
    Run(pref);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << c.what;
    EXPECT_EQ(requests[0].find("Proxy-Connection: Keep-Alive"), std::string::npos) << c.what;
    EXPECT_EQ(requests[1].find("Proxy-Connection: Keep-Alive") != std::string::npos, c.headerOnSecond) << c.what;
    EXPECT_EQ(winDriverShellExecuteCount(), 1) << c.what;
  }
}

// Someone who has just said Yes is told about the failure, unlike someone who agreed earlier. The
// agreement itself stays: mode is 1 although nothing was fetched.
TEST_F(InformationCheck, AFailedFreshAgreementIsReported) {
  // Every try answers 500, and a service that is not configured fails the same way.
  LocalHttpServer server([](const std::string &) { return LocalHttpServer::Answer(500, "down"); });
  for (bool configured : {true, false}) {
    winDriverClearMessageBoxes();
    CAppPreference pref;
    if (configured) pref.m_introductionServiceAddress = server.Base().c_str();
    winDriverAnswerMessageBox(kAsk, IDYES);
    Run(pref);
    EXPECT_EQ(boxesWith(kFailed), 1) << configured;
    EXPECT_EQ(pref.m_introductionMode, 1);
  }
  // Counted over both rounds: three tries against the 500 answers, and none from the round without
  // an address.
  EXPECT_EQ(server.Requests().size(), 3u);
}

// Reserved characters and bytes above 0x7F in the date become percent codes, byte by byte: & is
// %26, the space %20, # is %23, = is %3D and the byte E3 stays one code, %E3. Left as they are, &
// or # would end the value early.
TEST_F(InformationCheck, QueryValuesAreEncoded) {
  LocalHttpServer server([](const std::string &) { return LocalHttpServer::Answer(200, "http://n.test/,D"); });
  CAppPreference pref;
  pref.m_introductionMode = 1;
  pref.m_introductionServerDate = "a&b c#=\xE3";
  // The address ends in a slash here, and the expected path still starts with a single one.
  pref.m_introductionServiceAddress = (server.Base() + "/").c_str();
  winDriverAnswerMessageBox(kOpen, IDNO);
  Run(pref);
  ASSERT_EQ(server.Requests().size(), 1u);
  // The request line alone, up to the first CR LF; the headers are of no interest here.
  const std::string line = server.Requests()[0].substr(0, server.Requests()[0].find("\r\n"));
  EXPECT_EQ(line,
            "GET /getinfo/getinfo.php?serialnumber=QS4WJ&version=4.0.0&date=a%26b%20c%23%3D%E3&execmode=1 HTTP/1.1");
  // Refused: the date stays.
  EXPECT_STREQ(pref.m_introductionServerDate, "a&b c#=\xE3");
}

// The handler holds its answer back until release is set, so the check has to wait and brings up
// its dialog. A cancel from the user is not a failure, so even a fresh agreement shows no alert.
TEST_F(InformationCheck, CancellingTheWaitShowsNoAlert) {
  // Declared before the server, so it is still there for as long as the handler may read it.
  std::atomic<bool> release{false};
  LocalHttpServer server([&](const std::string &) {
    while (!release) usleep(5000);
    return LocalHttpServer::Answer(200, "http://n.test/,D");
  });
  bool shown = false;
  winDriverOnDialog("#2400", [&](HWND dialog) {
    shown = true;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  });
  CAppPreference pref;
  pref.m_introductionServiceAddress = server.Base().c_str();
  winDriverAnswerMessageBox(kAsk, IDYES);
  {
    CIntroduction intro;
    CheckInformation(intro, pref, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxesWith(kFailed), 0);
    EXPECT_EQ(winDriverShellExecuteCount(), 0);
    // Lets the held handler return; it would loop on for ever otherwise. It comes after the
    // expectations, so they are checked while the answer is still outstanding.
    release = true;
  }
}

TEST(InformationAnswer, PageAddressesThatMayBeOpened) {
  struct Case {
    std::string address;
    bool ok;
  } cases[] = {
      {"http://a.test/x", true},     {"HTTPS://a.test", true},  {"https://", false},
      {"http:///path", false},       {"ftp://a.test/", false},  {"/etc/passwd", false},
      {"http://a.test/\t", false},   {"http://a.test/\x7F", false},
      {"http://a.test/" + std::string(2048 - 14, 'x'), true},
      {"http://a.test/" + std::string(2048 - 13, 'x'), false},
  };
  for (const Case &c : cases) EXPECT_EQ(IsOpenablePageAddress(c.address.c_str()), c.ok) << c.address;
}

}  // namespace
