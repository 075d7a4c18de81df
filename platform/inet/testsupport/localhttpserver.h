// A small HTTP server for tests, on 127.0.0.1 at a port the system picks, in the test's own process. Each
// connection carries one request; the handler answers the raw response bytes (status line, headers and
// body) and may block to hold its answer back. The connection is closed after the answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One thread serves connections in turn, so a handler that blocks also holds up later connections.
// The destructor joins that thread, so a blocked handler must be let go before the server is
// destroyed.
class LocalHttpServer {
 public:
  using Handler = std::function<std::string(const std::string &request)>;

  explicit LocalHttpServer(Handler handler) : m_handler(std::move(handler)) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // On failure no thread starts and Port() stays 0. On success the socket is already listening
    // when the constructor returns, so a client may connect before Serve first runs.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 16) != 0)
      return;
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~LocalHttpServer() {
    m_stop = true;
    // Joined before the close, so that Serve does not poll a closed descriptor.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) close(m_listen);
  }
  LocalHttpServer(const LocalHttpServer &) = delete;
  LocalHttpServer &operator=(const LocalHttpServer &) = delete;

  int Port() const { return m_port; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
  }

  // With withLength false, only the closing of the connection tells the client where the body
  // ends.
  static std::string Answer(int status, const std::string &body, bool withLength = true) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Status\r\nConnection: close\r\n";
    if (withLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      // The short wait lets the loop notice m_stop within about 20 ms.
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      // Reads up to the blank line that ends the headers and does not wait for a request body.
      while (request.find("\r\n\r\n") == std::string::npos && !m_stop) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 20) <= 0) continue;
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        // Recorded before the handler runs and with the lock released again, so a test can see the
        // request through Requests() while its answer is held back.
        std::lock_guard<std::mutex> hold(m_lock);
        m_requests.push_back(request);
      }
      const std::string answer = m_handler(request);
      size_t sent = 0;
      while (sent < answer.size()) {
        // send may take only part of the answer, hence the loop. MSG_NOSIGNAL makes a client that
        // has gone away an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      shutdown(c, SHUT_WR);
      close(c);
    }
  }

  Handler m_handler;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};
