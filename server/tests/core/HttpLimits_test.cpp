#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "core/InProcessServer.h"
#include "http/ByteRanges.h"
#include "http/JsonDepth.h"

namespace veltumo {
namespace {

TEST(ByteRangesTest, RangesAreMergedClampedOrRefused) {
  using Kind = RangeDecision::Kind;
  struct Case {
    const char* header;
    std::uint64_t size;
    Kind kind;
    std::uint64_t first;
    std::uint64_t length;
  };
  const Case cases[] = {
      {"", 10, Kind::Whole, 0, 0},
      {"bytes=2-4", 10, Kind::Partial, 2, 3},
      {"bytes=8-100", 10, Kind::Partial, 8, 2},     // the end is clamped
      {"bytes=-3", 10, Kind::Partial, 7, 3},        // the last three
      {"bytes=-30", 10, Kind::Partial, 0, 10},      // more than the file
      {"bytes=5-9", 3, Kind::Unsatisfiable, 0, 0},  // starts past the end
      {"bytes=3-", 3, Kind::Unsatisfiable, 0, 0},
      {"bytes=-0", 3, Kind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},         // nothing in an empty file
      {"bytes=0-,0-", 3, Kind::Partial, 0, 3},            // merged
      {"bytes=0-1, 2-4 ,5-9", 10, Kind::Partial, 0, 10},  // touching ranges merge
      {"bytes=0-1,5-6", 10, Kind::Whole, 0, 0},           // separate: the whole file
      {"bytes=5-9,20-30", 10, Kind::Partial, 5, 5},       // the unsatisfiable one drops
      {"bytes=99999999999999999999999-", 10, Kind::Unsatisfiable, 0, 0},
      {"bytes=0-99999999999999999999999", 10, Kind::Partial, 0, 10},
      {"bytes=4-2", 10, Kind::Whole, 0, 0},  // invalid: ignored
      {"bytes=a-b", 10, Kind::Whole, 0, 0},
      {"bytes=", 10, Kind::Whole, 0, 0},
      {"items=0-1", 10, Kind::Whole, 0, 0},  // another unit
      {"BYTES=1-1", 10, Kind::Partial, 1, 1},
  };
  for (const auto& c : cases) {
    const auto decision = decideRange(c.header, c.size);
    EXPECT_EQ(decision.kind, c.kind) << c.header;
    if (c.kind == Kind::Partial) {
      EXPECT_EQ(decision.first, c.first) << c.header;
      EXPECT_EQ(decision.length, c.length) << c.header;
    }
  }
}

TEST(JsonDepthTest, CountsBracketsOutsideStringsOnly) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::string body;
    bool tooDeep;
  };
  const Case cases[] = {
      {deep, true},
      {"  \n" + deep, true},
      {"\xEF\xBB\xBF" + deep, true},  // after a byte order mark
      {R"({"a": [[[1]]]})", false},
      {R"({"a": ")" + std::string(500, '[') + R"("})", false},    // inside a string
      {R"({"a": "\")" + std::string(500, '{') + R"("})", false},  // after an escaped quote
      {"RIFF" + deep, false},                                     // not JSON at all
      {std::string(128, '[') + std::string(128, ']'), false},     // exactly the limit
      {std::string(129, '{'), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonNestingDeeperThan(c.body, kMaxJsonDepth), c.tooDeep) << c.body.substr(0, 40);
  }
}

// A route that holds its worker until the test lets it go.
class Gate {
 public:
  void pass() {
    std::unique_lock lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void waitForEntries(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, count] { return entered_ >= count; });
  }
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int entered_ = 0;
  bool open_ = false;
};

TEST(HttpLimitsTest, AFullWorkerQueueAnswers503WithRetryAfter) {
  using Answer = std::optional<testing::ClientResponse>;
  Config config;
  config.threads = 1;
  config.http.maxQueuedRequests = 1;
  Gate gate;
  testing::InProcessServer server(
      config, "host=/nonexistent", [&gate](HttpRouter& router, ServerContext&) {
        router.Get("/rest/v1/hold", [&gate](const HttpRequest&, HttpResponse& res) {
          gate.pass();
          res.set_content("{}", "application/json");
        });
      });
  // Declared after the server, so it runs first: a failed check never leaves the worker waiting.
  const std::unique_ptr<Gate, void (*)(Gate*)> openOnExit(&gate, [](Gate* g) { g->open(); });
  const auto get = [&server] { return server.client().Get("/rest/v1/hold"); };

  auto first = std::async(std::launch::async, get);
  gate.waitForEntries(1);
  // The one worker is busy: of the next two requests one waits in the queue and the other is
  // turned away at once (which one depends on which arrives first).
  auto second = std::async(std::launch::async, get);
  auto third = std::async(std::launch::async, get);
  std::future<Answer>* refused = nullptr;
  for (int i = 0; !refused && i < 6000; ++i) {  // a hang guard, not a timing check
    for (auto* f : {&second, &third}) {
      if (f->wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) {
        refused = f;
        break;
      }
    }
  }
  ASSERT_NE(refused, nullptr);
  auto* queued = refused == &second ? &third : &second;
  const Answer busy = refused->get();
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
  EXPECT_EQ(nlohmann::json::parse(busy->body).value("code", ""), "service_unavailable");

  gate.open();
  for (auto* f : {&first, queued}) {
    const Answer answer = f->get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
  }
}

// A client socket; closed on destruction.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() { ::close(fd_); }

  bool connected() const { return connected_; }
  void send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

  // Reads until the server closes the connection; false when it is still open after `limit`
  // (a hang guard). `received` gets everything read.
  bool closedByServer(std::chrono::seconds limit, std::string& received) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        return true;
      }
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return false;
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST(HttpLimitsTest, SilentAndIdleConnectionsAreClosed) {
  Config config;
  config.http.headerTimeoutSeconds = 1;
  config.http.keepAliveTimeoutSeconds = 1;
  testing::InProcessServer server(config, "host=/nonexistent",
                                  [](HttpRouter& router, ServerContext&) {
                                    router.Get("/hello", [](const HttpRequest&, HttpResponse& res) {
                                      res.set_content("hi", "text/plain");
                                    });
                                  });
  const auto limit = std::chrono::seconds(30);

  RawConnection silent(server.port());
  ASSERT_TRUE(silent.connected());
  std::string nothing;
  EXPECT_TRUE(silent.closedByServer(limit, nothing)) << "a connection that never sends";
  EXPECT_EQ(nothing, "");

  RawConnection slow(server.port());
  ASSERT_TRUE(slow.connected());
  slow.send("GET /hello HTTP/1.1\r\nHost: t\r\n");  // the header never ends
  std::string cut;
  EXPECT_TRUE(slow.closedByServer(limit, cut)) << "a header that never ends";
  EXPECT_EQ(cut, "");

  RawConnection idle(server.port());
  ASSERT_TRUE(idle.connected());
  idle.send("GET /hello HTTP/1.1\r\nHost: t\r\n\r\n");
  std::string answer;
  EXPECT_TRUE(idle.closedByServer(limit, answer)) << "a kept-alive connection left idle";
  EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
  EXPECT_NE(answer.find("\r\n\r\nhi"), std::string::npos) << answer;
}

}  // namespace
}  // namespace veltumo
