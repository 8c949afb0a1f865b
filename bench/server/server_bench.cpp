// Compares the server with direct libpq access to the same database, side by side in one run:
//   read        median time to read one year of a user's focus sessions with their category:
//               GET /rest/v1/focus_sessions (HTTP, keep-alive) vs the equivalent SQL over libpq
//               in the same kind of request transaction (role, claims, one statement).
//   throughput  small requests per second at equal concurrency: libpq threads running the small
//               request transaction vs wrk against the HTTP route (wrk runs from the script).
//   seed        inserts the sessions the read compares (once per data folder).
//   idle        opens many keep-alive connections, makes one request on each and holds them
//               idle for a while (the throughput run is repeated meanwhile), then checks that
//               the server kept them open.
// Loopback only; every loop is bounded by a count or a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/HttpTestClient.h"
#include "db/EmbeddedCluster.h"
#include "db/PgConnection.h"
#include "db/RequestTransaction.h"

namespace {

using namespace veltumo;
using Clock = std::chrono::steady_clock;

// Pairs each option name with the argument after it, starting at argv[1]; main passes argv + 1, so
// the slot skipped here holds the mode. With "seed --user-id u1 --rows" the last name has no value
// and is dropped. A repeated option keeps its last value.
std::map<std::string, std::string> parseArgs(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) {
    args[argv[i]] = argv[i + 1];
  }
  return args;
}

// Takes a copy because sorting reorders the samples. The result is the element at index size / 2,
// so 100 samples give the 51st smallest; no samples give 0.
double medianMs(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Takes the user id, the lower bound and the upper bound, in that order, and returns the same
// fields that read() asks for over HTTP, as one JSON text in one row. json_agg over no rows is
// null, which coalesce turns into an empty array that still parses.
const char* kReadSql =
    "select coalesce(json_agg(t order by t.started_at desc), '[]')::text from ("
    " select s.id, s.duration_minutes, s.session_type, s.started_at, s.ended_at, s.is_manual,"
    "  s.notes, s.category_id,"
    "  (select json_build_object('name', c.name, 'color', c.color) from public.categories c"
    "   where c.id = s.category_id) as categories"
    " from public.focus_sessions s"
    " where s.user_id = $1::uuid and s.started_at >= $2::timestamptz"
    "  and s.started_at <= $3::timestamptz) t";

const char* kSmallSql =
    "select coalesce(json_agg(t order by t.created_at), '[]')::text from ("
    " select id, name, color, created_at from public.categories where user_id = $1::uuid) t";

std::string claimsFor(const std::string& userId) {
  return nlohmann::json{{"sub", userId}, {"role", "authenticated"}}.dump();
}

// The database generates the rows in one insert. Row g starts g * 262 minutes ago and ends 25
// minutes later, so row 1 runs from 262 to 237 minutes ago, and 2000 rows reach back 524000
// minutes, about 364 days, inside the one-year window of read(). A second run adds the rows again.
int seed(PgConnection& conn, const std::string& userId, int rows) {
  auto done = conn.exec(
      "insert into public.focus_sessions (user_id, category_id, session_type, duration_minutes,"
      " started_at, ended_at, notes)"
      " select $1::uuid, (select id from public.categories where user_id = $1::uuid"
      "   order by created_at limit 1), 'pomodoro', 25,"
      "  now() - make_interval(mins => (g * 262)), now() - make_interval(mins => (g * 262 - 25)),"
      "  case when g % 3 = 0 then 'note ' || g end"
      " from generate_series(1, $2::int) g",
      {userId, std::to_string(rows)});
  if (!done) {
    std::fprintf(stderr, "seed failed: %s\n", done.error().message.c_str());
    return 1;
  }
  std::printf("seeded %ld sessions\n", done->affectedRows());
  return 0;
}

// Returns 0 only if the last HTTP answer and the last libpq answer hold equally many rows; the
// ratio is printed but does not affect the result. The first failed request on either side ends
// the run with 1.
int read(PgConnection& conn, const std::map<std::string, std::string>& args) {
  const std::string& userId = args.at("--user-id");
  const int iterations = std::stoi(args.count("--iterations") ? args.at("--iterations") : "100");
  // Fixed once, before the loop, so both sides ask for the same period throughout. The texts end
  // in Z and hold no plus sign, so they go into the query string unescaped.
  auto from = conn.exec(
      "select to_char(now() - interval '1 year', 'YYYY-MM-DD\"T\"HH24:MI:00Z'),"
      " to_char(now(), 'YYYY-MM-DD\"T\"HH24:MI:00Z')");
  const std::string lower = from->value(0, 0).value_or("");
  const std::string upper = from->value(0, 1).value_or("");

  testing::HttpClient http(args.at("--url"));
  // The libpq connection is opened once as well; without keep-alive the HTTP samples would also
  // measure connecting.
  http.set_keep_alive(true);
  const testing::Headers headers = {{"apikey", args.at("--anon-key")},
                                    {"Authorization", "Bearer " + args.at("--token")},
                                    {"Accept-Profile", "public"}};
  const std::string path =
      "/rest/v1/focus_sessions?select=id,duration_minutes,session_type,started_at,ended_at,"
      "is_manual,notes,category_id,categories(name,color)&user_id=eq." +
      userId + "&started_at=gte." + lower + "&started_at=lte." + upper + "&order=started_at.desc";

  std::vector<double> httpMs, pgMs;
  std::size_t httpRows = 0, pgRows = 0, httpBytes = 0;
  for (int i = 0; i < iterations; ++i) {
    // Interleaved so that both sides see the same machine load.
    auto start = Clock::now();
    auto res = http.Get(path, headers);
    // The clock is read before the status check and the JSON parse, so neither counts; the libpq
    // sample stops at the same point.
    httpMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!res || res->status != 200) {
      std::fprintf(stderr, "HTTP read failed: %d %s\n", res ? res->status : -1,
                   res ? res->body.substr(0, 300).c_str() : "");
      return 1;
    }
    httpBytes = res->body.size();
    httpRows = nlohmann::json::parse(res->body).size();

    start = Clock::now();
    auto rows =
        withRequestTransaction(conn, "authenticated", claimsFor(userId), [&](PgConnection& db) {
          return db.exec(kReadSql, {userId, lower, upper});
        });
    pgMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!rows) {
      std::fprintf(stderr, "libpq read failed: %s\n", rows.error().message.c_str());
      return 1;
    }
    pgRows = nlohmann::json::parse(rows->value(0, 0).value_or("[]")).size();
  }
  const double httpMedian = medianMs(httpMs), pgMedian = medianMs(pgMs);
  std::printf("read one year (%zu rows over HTTP, %zu over libpq, %zu bytes), %d runs each\n",
              httpRows, pgRows, httpBytes, iterations);
  std::printf("  HTTP median  %.2f ms\n  libpq median %.2f ms\n  ratio %.2f (target <= 1.5)\n",
              httpMedian, pgMedian, httpMedian / pgMedian);
  return httpRows == pgRows ? 0 : 1;
}

// Gives each worker its own connection, since two threads must not use one libpq connection at the
// same time. Both counters are atomic because the workers share them. A failed connection or
// request makes the result 1.
int throughput(const std::string& conninfo, const std::map<std::string, std::string>& args) {
  const std::string& userId = args.at("--user-id");
  const int threads = std::stoi(args.count("--concurrency") ? args.at("--concurrency") : "4");
  const double seconds = std::stod(args.count("--seconds") ? args.at("--seconds") : "5");
  std::atomic<long> done{0}, errors{0};
  std::vector<std::thread> workers;
  // One deadline, set before the threads start, bounds them all, so time spent connecting comes
  // out of the measured seconds. A request begun just before it still finishes and is counted.
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      auto conn = PgConnection::connect(conninfo);
      if (!conn) {
        ++errors;
        return;
      }
      while (Clock::now() < until) {
        auto rows =
            withRequestTransaction(*conn, "authenticated", claimsFor(userId),
                                   [&](PgConnection& db) { return db.exec(kSmallSql, {userId}); });
        rows ? ++done : ++errors;
      }
    });
  }
  for (auto& w : workers) {
    w.join();
  }
  std::printf("libpq small requests: %d connections, %.0f s: %.0f requests/s, %ld errors\n",
              threads, seconds, done / seconds, errors.load());
  return errors == 0 ? 0 : 1;
}

// A connection that has made one request and been answered; closed on destruction.
class IdleConnection {
 public:
  // Connects, sends the request and reads one answer, all blocking. An early return leaves
  // answered_ false, and a socket that was opened stays in fd_ for the destructor to close.
  IdleConnection(const sockaddr_in& address, const std::string& request) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0 ||
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
      return;
    }
    // The answer is small: read until the end of its body.
    std::string answer;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        return;
      }
      answer.append(buffer, static_cast<std::size_t>(got));
      // Both searches run over the whole answer after each chunk, because a header can be split
      // between two reads. The body begins 4 characters after the match, and the length digits
      // begin 16 characters into theirs. With end at 100 and a length of 15, the answer is
      // complete at 119 bytes.
      const auto end = answer.find("\r\n\r\n");
      const auto length = answer.find("Content-Length: ");
      if (end != std::string::npos && length != std::string::npos &&
          answer.size() >= end + 4 + std::stoul(answer.substr(length + 16))) {
        // A backward search from position 0 can match only at the start, so this is a prefix test.
        answered_ = answer.rfind("HTTP/1.1 200", 0) == 0;
        return;
      }
    }
  }
  IdleConnection(const IdleConnection&) = delete;
  IdleConnection& operator=(const IdleConnection&) = delete;
  // The source is left with -1, so its destructor does not close the descriptor that now belongs
  // to this object.
  IdleConnection(IdleConnection&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), answered_(other.answered_) {}
  ~IdleConnection() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }

  bool answered() const { return answered_; }
  // Still open: nothing to read and no end of stream from the server.
  bool open() const {
    // With a zero timeout poll returns at once, and 0 means nothing is pending. Unread bytes, an
    // end of stream or a poll error give another value and count as not open.
    pollfd p{fd_, POLLIN, 0};
    return fd_ >= 0 && ::poll(&p, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  bool answered_ = false;
};

// Opens the connections one after another, each finished with its request before the next begins.
// Returns 0 only if all were answered and all are still open after the wait.
int idle(const std::map<std::string, std::string>& args) {
  const int count = std::stoi(args.count("--count") ? args.at("--count") : "1000");
  const double seconds = std::stod(args.count("--seconds") ? args.at("--seconds") : "10");
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    // Each connection holds a descriptor, so the soft limit on open files is raised to the hard
    // limit first.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  // --url http://127.0.0.1:PORT
  const std::string url = args.at("--url");
  // In a URL of the form above with a nine-character host, the last colon is at index 16: the 16 -
  // 7 = 9 characters after the scheme are the host, and the port follows the colon. The host must
  // be a numeric IPv4 address, as inet_pton resolves no names.
  const auto colon = url.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1))));
  ::inet_pton(AF_INET, url.substr(7, colon - 7).c_str(), &address.sin_addr);
  const std::string request = "GET /auth/v1/health HTTP/1.1\r\nHost: bench\r\n\r\n";

  std::vector<IdleConnection> connections;
  connections.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    connections.emplace_back(address, request);
  }
  const auto answered = std::count_if(connections.begin(), connections.end(),
                                      [](const auto& c) { return c.answered(); });
  std::printf("holding %ld idle keep-alive connections\n", static_cast<long>(answered));
  // Flushed before the wait, so a script reading through a pipe sees the line while the
  // connections are held.
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const auto open =
      std::count_if(connections.begin(), connections.end(), [](const auto& c) { return c.open(); });
  std::printf("%ld of %d idle connections still open after %.0f s\n", static_cast<long>(open),
              count, seconds);
  return answered == count && open == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s seed|read|throughput|idle --data-dir DIR --user-id ID ...\n",
                 argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  auto args = parseArgs(argc - 1, argv + 1);
  // Runs before the database is opened, because this mode needs only the server's HTTP port.
  if (mode == "idle") {
    return idle(args);
  }
  const std::string conninfo =
      args.count("--conninfo")
          ? args.at("--conninfo")
          : clusterConninfo(chooseClusterLayout(args.at("--data-dir")), "veltumo");
  auto conn = PgConnection::connect(conninfo);
  if (!conn) {
    std::fprintf(stderr, "cannot connect: %s\n", conn.error().message.c_str());
    return 1;
  }
  if (mode == "seed") {
    return seed(*conn, args.at("--user-id"),
                std::stoi(args.count("--rows") ? args.at("--rows") : "2000"));
  }
  if (mode == "read") {
    return read(*conn, args);
  }
  if (mode == "throughput") {
    return throughput(conninfo, args);
  }
  return 2;
}
