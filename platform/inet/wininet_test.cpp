#include "platform/inet/wininet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/inet/testsupport/localhttpserver.h"
#include "platform/ulw/ulerror.h"

namespace {

class Inet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The machine's proxy must not see requests to the local server.
    for (const char *v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      unsetenv(v);
    session = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
  }
  void TearDown() override { InternetCloseHandle(session); }

  void SetTimeouts(DWORD ms) {
    for (DWORD o : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT,
                    INTERNET_OPTION_CONTROL_SEND_TIMEOUT, INTERNET_OPTION_DATA_SEND_TIMEOUT,
                    INTERNET_OPTION_DATA_RECEIVE_TIMEOUT})
      ASSERT_TRUE(InternetSetOptionA(session, o, &ms, sizeof ms));
  }

  static std::string ReadAll(HINTERNET request) {
    std::string out;
    char buf[1024];
    DWORD got = 0;
    while (InternetReadFile(request, buf, sizeof buf, &got) && got) out.append(buf, got);
    return out;
  }

  HINTERNET session = nullptr;
};

TEST_F(Inet, StatusLengthAndBodyOfAnAnswer) {
  const std::string body(3000, 'x');  // more than one read
  LocalHttpServer server([&](const std::string &) { return LocalHttpServer::Answer(200, body); });
  SetTimeouts(5000);
  HINTERNET r = InternetOpenUrlA(session, (server.Base() + "/a?b=c").c_str(), nullptr, 0,
                                 INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  ASSERT_NE(r, nullptr);
  DWORD status = 0, len = sizeof status;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr));
  EXPECT_EQ(status, 200u);
  DWORD length = 0;
  len = sizeof length;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &len, nullptr));
  EXPECT_EQ(length, 3000u);
  EXPECT_EQ(ReadAll(r), body);
  EXPECT_TRUE(InternetCloseHandle(r));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].rfind("GET /a?b=c HTTP/1.1\r\n", 0), 0u);
}

TEST_F(Inet, ErrorStatusesExtraHeadersAndAMissingLength) {
  LocalHttpServer server([](const std::string &req) {
    if (req.find("Proxy-Connection: Keep-Alive\r\n") != std::string::npos)
      return LocalHttpServer::Answer(200, "ok", false);
    return LocalHttpServer::Answer(407, "no");
  });
  HINTERNET r = InternetOpenUrlA(session, server.Base().c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(r, nullptr);
  DWORD status = 0, len = sizeof status;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr));
  EXPECT_EQ(status, 407u);
  InternetCloseHandle(r);

  r = InternetOpenUrlA(session, server.Base().c_str(), "Proxy-Connection: Keep-Alive", static_cast<DWORD>(-1), 0, 0);
  ASSERT_NE(r, nullptr);
  len = sizeof status;
  ASSERT_TRUE(HttpQueryInfoA(r, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len, nullptr));
  EXPECT_EQ(status, 200u);
  DWORD length = 0;
  len = sizeof length;
  EXPECT_FALSE(HttpQueryInfoA(r, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &len, nullptr));
  EXPECT_EQ(ulGetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
  EXPECT_EQ(ReadAll(r), "ok");
  InternetCloseHandle(r);
}

TEST_F(Inet, TheEnvironmentsProxyCarriesTheRequest) {
  LocalHttpServer proxy([](const std::string &) { return LocalHttpServer::Answer(200, "via proxy"); });
  setenv("http_proxy", proxy.Base().c_str(), 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  HINTERNET viaProxy = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET r = InternetOpenUrlA(viaProxy, "http://news.invalid/x?y=1", nullptr, 0, 0, 0);
  unsetenv("http_proxy");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ReadAll(r), "via proxy");
  InternetCloseHandle(r);
  InternetCloseHandle(viaProxy);
  ASSERT_EQ(proxy.Requests().size(), 1u);
  EXPECT_EQ(proxy.Requests()[0].rfind("GET http://news.invalid/x?y=1 HTTP/1.1\r\n", 0), 0u) << proxy.Requests()[0];
}

TEST_F(Inet, RefusedAddressesAndHandles) {
  struct Case {
    const char *url;
    DWORD error;
  } cases[] = {
      {"file:///etc/passwd", ERROR_INTERNET_INVALID_URL},
      {"ftp://127.0.0.1/", ERROR_INTERNET_INVALID_URL},
      {"", ERROR_INTERNET_INVALID_URL},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(InternetOpenUrlA(session, c.url, nullptr, 0, 0, 0), nullptr) << c.url;
    EXPECT_EQ(ulGetLastError(), c.error) << c.url;
  }
  // A port nobody listens on: take one from a server that is gone again.
  int port = 0;
  {
    LocalHttpServer gone([](const std::string &) { return std::string(); });
    port = gone.Port();
  }
  SetTimeouts(2000);
  EXPECT_EQ(InternetOpenUrlA(session, ("http://127.0.0.1:" + std::to_string(port) + "/").c_str(), nullptr, 0, 0, 0),
            nullptr);
  EXPECT_EQ(ulGetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  int notAHandle = 0;
  EXPECT_FALSE(InternetSetOptionA(&notAHandle, INTERNET_OPTION_CONNECT_TIMEOUT, &port, sizeof port));
}

TEST_F(Inet, AServerThatStallsTimesOut) {
  std::atomic<bool> release{false};
  LocalHttpServer server([&](const std::string &) {
    while (!release) usleep(10000);
    return LocalHttpServer::Answer(200, "late");
  });
  SetTimeouts(300);
  EXPECT_EQ(InternetOpenUrlA(session, server.Base().c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(ulGetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  release = true;
}

}  // namespace
