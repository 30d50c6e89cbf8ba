// flickgame-services-load — fills a store with players and measures a running flickgame-services under load.
//
//   flickgame-services-load preload --storage ADDRESS --config FILE --players N --tokens FILE
//     signs N players in straight through the library (no HTTP), gives each a random best on the first board,
//     and writes their bearer tokens to FILE, one a line (bench data, thrown away by the bench script).
//   flickgame-services-load run --port PORT --tokens FILE --mode rank|submit [--clients 16] [--seconds 10]
//     each client is a thread with its own keep-alive connection to 127.0.0.1:PORT, sending one request after
//     the other until the time or --max-requests is reached; prints throughput and latency percentiles.
//     "rank" asks a random player's entry; "submit" sends a score for the next player in turn, so that each
//     player stays far below the per-minute submission limit: a random one in the board's range (read from the
//     server), or with --increasing one higher than every score sent before. --acks FILE writes each
//     acknowledged submission as "PLAYER SCORE MILLISECONDS" (the player's line in the tokens file, the score,
//     the wall-clock time of the answer in milliseconds since 1970).
//   flickgame-services-load check --storage ADDRESS --acks FILE --killed-at MILLISECONDS
//     reads each player's best straight from the store and counts the acknowledged bests it lost: all of them,
//     and those acknowledged more than one second before the given time. Exits 1 when one of those is lost.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "services/leaderboard_service.h"
#include "services/storage_address.h"

namespace {

using namespace flick::services;
using Clock = std::chrono::steady_clock;

std::string player_id(std::size_t index) {
  char id[32];
  std::snprintf(id, sizeof id, "bench-player-%07zu", index);
  return id;
}

int preload(const std::string& address, const std::string& config_path, int players, int threads,
            const std::string& tokens_path) {
  ServiceConfig config = load_config(config_path);
  if (config.boards.empty()) throw ConfigError("the config has no board");
  StorageOptions options;
  options.allow_volatile_redis = true;  // bench data
  std::unique_ptr<Storage> storage = open_storage(address, options);
  LeaderboardService service(config, *storage);
  const BoardConfig& board = config.boards.front();
  std::vector<std::string> tokens(static_cast<std::size_t>(players));
  std::atomic<int> next{0};
  auto work = [&](unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<std::int64_t> score(board.min_score, std::min<std::int64_t>(board.max_score, 1e6));
    for (int i = next++; i < players; i = next++) {
      std::string id = player_id(static_cast<std::size_t>(i));
      SignIn in = service.sign_in(id, "bench-secret-" + id, "", std::time(nullptr));
      // Straight to the store: the service's submit also counts the rank, which preloading does not need.
      storage->submit_best(board.id, id, score(random));
      tokens[static_cast<std::size_t>(i)] = in.token;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work, 1000u + static_cast<unsigned>(t));
  for (std::thread& t : pool) t.join();
  std::ofstream out(tokens_path);
  for (const std::string& t : tokens) out << t << "\n";
  std::cout << "preloaded " << players << " players on " << board.id << "\n";
  return out ? 0 : 1;
}

struct Ack {
  std::size_t player;
  std::int64_t score;
  std::int64_t at_ms;
};

std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The board's score range, from the server's own list of boards.
std::pair<std::int64_t, std::int64_t> board_range(int port, const std::string& board) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5);
  httplib::Result r = client.Get("/v1/boards");
  if (!r || r->status != 200) throw std::runtime_error("GET /v1/boards failed");
  const nlohmann::json boards = nlohmann::json::parse(r->body);
  for (const auto& b : boards["boards"])
    if (b["id"] == board) return {b["min"].get<std::int64_t>(), b["max"].get<std::int64_t>()};
  throw std::runtime_error("the server has no board " + board);
}

int run(int port, const std::string& tokens_path, const std::string& mode, const std::string& board, int clients,
        double seconds, long max_requests, bool increasing, const std::string& acks_path) {
  std::vector<std::string> tokens;
  std::ifstream in(tokens_path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) tokens.push_back(line);
  if (tokens.empty()) {
    std::cerr << "no tokens in " << tokens_path << "\n";
    return 2;
  }
  const std::pair<std::int64_t, std::int64_t> range = board_range(port, board);
  const std::int64_t lowest = range.first, highest = range.second;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::vector<Ack>> acks(static_cast<std::size_t>(clients));
  std::atomic<long> errors{0};
  std::atomic<std::size_t> next_player{0};
  std::atomic<std::int64_t> sequence{lowest};
  // Every client connects and sends one request before the clock starts, so that connecting is not measured.
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start, stop;
  auto client_loop = [&](int index) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
    std::uniform_int_distribution<std::size_t> pick(0, tokens.size() - 1);
    std::uniform_int_distribution<std::int64_t> score(lowest, highest);
    std::vector<double>& mine = latencies[static_cast<std::size_t>(index)];
    mine.reserve(200'000);
    if (!client.Get("/v1/boards")) ++errors;
    ++ready;
    while (!go) std::this_thread::yield();
    for (long n = 0; n < max_requests && Clock::now() < stop; ++n) {
      Clock::time_point sent = Clock::now();
      std::size_t player = 0;
      std::int64_t value = 0;
      httplib::Result r = [&] {
        if (mode == "rank")
          return client.Get(("/v1/boards/" + board + "/me").c_str(),
                            {{"Authorization", "Bearer " + tokens[pick(random)]}});
        player = next_player++ % tokens.size();
        value = increasing ? std::min(++sequence, highest) : score(random);
        return client.Post(("/v1/boards/" + board + "/scores").c_str(), {{"Authorization", "Bearer " + tokens[player]}},
                           "{\"score\": " + std::to_string(value) + "}", "application/json");
      }();
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (!r || r->status != 200) {
        ++errors;
      } else if (!acks_path.empty() && mode == "submit") {
        acks[static_cast<std::size_t>(index)].push_back({player, value, wall_ms()});
      }
    }
  };
  std::vector<std::thread> pool;
  for (int c = 0; c < clients; ++c) pool.emplace_back(client_loop, c);
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  start = Clock::now();
  stop = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  go = true;
  for (std::thread& t : pool) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  if (!acks_path.empty()) {
    std::ofstream out(acks_path);
    for (const auto& list : acks)
      for (const Ack& a : list) out << a.player << ' ' << a.score << ' ' << a.at_ms << '\n';
  }
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto percentile = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
  };
  std::printf(
      "%-6s %2d clients %5.1f s: %8zu requests %8.0f /s  p50 %6.3f ms  p99 %6.3f ms  max %7.3f ms  errors %ld\n",
      mode.c_str(), clients, elapsed, all.size(), all.size() / elapsed, percentile(0.50), percentile(0.99),
      all.empty() ? 0.0 : all.back(), errors.load());
  return errors.load() == 0 ? 0 : 1;
}

int check(const std::string& address, const std::string& board, const std::string& acks_path,
          std::int64_t killed_at_ms) {
  // Each player's highest acknowledged score, and the highest of those acknowledged a second before the kill.
  std::map<std::size_t, std::pair<std::int64_t, std::int64_t>> expected;
  std::ifstream in(acks_path);
  std::size_t acknowledged = 0, older = 0;
  Ack a{};
  while (in >> a.player >> a.score >> a.at_ms) {
    ++acknowledged;
    auto& [any, old] = expected.try_emplace(a.player, -1, -1).first->second;
    any = std::max(any, a.score);
    if (a.at_ms < killed_at_ms - 1000) {
      old = std::max(old, a.score);
      ++older;
    }
  }
  StorageOptions options;
  std::unique_ptr<Storage> storage = open_storage(address, options);
  std::size_t lost = 0, lost_older = 0;
  for (const auto& [player, scores] : expected) {
    std::optional<Standing> s = storage->standing(board, player_id(player));
    std::int64_t best = s ? s->best : -1;
    lost += best < scores.first;
    lost_older += best < scores.second;
  }
  std::printf(
      "acknowledged %zu submissions of %zu players (%zu a second or more before the kill); players whose best "
      "went back: %zu, to below one acknowledged a second before the kill: %zu\n",
      acknowledged, expected.size(), older, lost, lost_older);
  if (acknowledged == 0) {
    std::fprintf(stderr, "error: no submission was acknowledged, so nothing was shown\n");
    return 1;
  }
  return lost_older == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"flickgame-services-load: preload players and measure flickgame-services"};
  app.require_subcommand(1);
  std::string storage, config, tokens, mode = "rank", board = "best_score", acks;
  int players = 100'000, threads = 8, port = 0, clients = 16;
  double seconds = 10;
  long max_requests = 5'000'000;
  bool increasing = false;
  std::int64_t killed_at = 0;
  CLI::App* pre = app.add_subcommand("preload", "sign players in and give them scores, straight into the store");
  pre->add_option("--storage", storage)->required();
  pre->add_option("--config", config)->required();
  pre->add_option("--players", players)->check(CLI::Range(1, 10'000'000));
  pre->add_option("--threads", threads)->check(CLI::Range(1, 64));
  pre->add_option("--tokens", tokens)->required();
  CLI::App* load = app.add_subcommand("run", "measure a running server on 127.0.0.1");
  load->add_option("--port", port)->required()->check(CLI::Range(1, 65535));
  load->add_option("--tokens", tokens)->required();
  load->add_option("--mode", mode)->check(CLI::IsMember({"rank", "submit"}));
  load->add_option("--board", board);
  load->add_option("--clients", clients)->check(CLI::Range(1, 256));
  load->add_option("--seconds", seconds)->check(CLI::Range(0.1, 120.0));
  load->add_option("--max-requests", max_requests, "per client")->check(CLI::Range(1L, 100'000'000L));
  load->add_flag("--increasing", increasing, "each submitted score higher than every one before");
  load->add_option("--acks", acks, "write the acknowledged submissions to this file");
  CLI::App* verify = app.add_subcommand("check", "count the acknowledged bests a store lost");
  verify->add_option("--storage", storage)->required();
  verify->add_option("--board", board);
  verify->add_option("--acks", acks)->required();
  verify->add_option("--killed-at", killed_at, "milliseconds since 1970")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    if (pre->parsed()) return preload(storage, config, players, threads, tokens);
    if (verify->parsed()) return check(storage, board, acks, killed_at);
    return run(port, tokens, mode, board, clients, seconds, max_requests, increasing, acks);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 2;
  }
}
