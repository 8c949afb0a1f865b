#include <gtest/gtest.h>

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

}  // namespace
}  // namespace veltumo
