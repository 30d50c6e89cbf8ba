/*
 * Plays a script of requests against one dispatcher on a fresh in-memory store and returns the
 * first broken property as text. Each part of the script is parsed, handled and held against the
 * general answer rules; a 200 answer is then searched for a new token or a board entry. The token,
 * the clock and the bests seen carry over from one part to the next, so the parts have to run in
 * script order.
 */
#include "services_request_check.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "services/dispatcher.h"
#include "services/sqlite_storage.h"

namespace flick::fuzz {

namespace {

using nlohmann::json;
using namespace flick::services;

// Parsed on first use and kept for the whole process. The dispatcher and the range check below
// both read this one object, so they agree on limits such as 5 to 50 for "small".
const ServiceConfig& config() {
  static const ServiceConfig c = parse_config(R"({
    "boards": [{"id": "best_score"}, {"id": "small", "min": 5, "max": 50}],
    "achievements": [{"id": "first_goal"}, {"id": "ten_goals"}],
    "submissions_per_minute": 10})");
  return c;
}

// n separators give n + 1 parts, so empty input still yields one empty part. The parts are views
// into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + separator.size());
  }
}

std::string with_token(std::string_view text, const std::string& token) {
  std::string out(text);
  // The search resumes behind the inserted token, so inserted text is not scanned again. Before
  // the first sign-in the token is empty and the marker just disappears: "Bearer $TOKEN" becomes
  // "Bearer ".
  for (std::size_t at = out.find("$TOKEN"); at != std::string::npos; at = out.find("$TOKEN", at + token.size()))
    out.replace(at, 6, token);
  return out;
}

// Accepts any text: what is missing stays empty, so "GET" alone gives a method and an empty path.
Request parse_request(std::string_view text, const std::string& token) {
  Request r;
  std::size_t end = text.find('\n');
  std::string_view first = text.substr(0, end);
  std::size_t space = first.find(' ');
  r.method = std::string(first.substr(0, space));
  if (space != std::string_view::npos) r.path = std::string(first.substr(space + 1));
  // Without a line feed `end` is npos, and npos + 1 wraps to 0, which would read the first line
  // again; hence the separate case.
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  while (!text.empty()) {
    end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // `text` has already moved past the empty line, so what is left in it is the body.
    if (line.empty()) break;
    std::size_t colon = line.find(':');
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    r.headers.emplace_back(std::string(line.substr(0, colon)), with_token(value, token));
  }
  r.body = with_token(text, token);
  return r;
}

std::string check_answer(const Request& request, const Response& response) {
  static const std::set<int> kStatuses = {200, 400, 401, 403, 404, 405, 413, 429};
  if (!kStatuses.count(response.status)) return "status " + std::to_string(response.status);
  if (response.content_type != "application/json") return "content type " + response.content_type;
  // With `false` as the third argument a parse error gives a discarded value instead of an
  // exception.
  json body = json::parse(response.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return "the answer is not a JSON object: " + response.body;
  if (response.status != 200 && !(body.contains("error") && body["error"].is_string()))
    return "an error answer without \"error\"";
  // The size is the one after token substitution, which is what the dispatcher received.
  if (request.body.size() > Dispatcher::kMaxBody && response.status != 413) return "a large body was not refused";
  return "";
}

}  // namespace

std::string check_services_requests(std::string_view bytes) {
  SqliteStorage storage(":memory:");
  std::int64_t clock = 1'700'000'000;
  DispatcherOptions options;
  options.submissions_per_minute = config().submissions_per_minute;
  // Captured by reference, so the dispatcher sees each step of `clock` in the loop below.
  options.clock = [&clock] { return clock; };
  Dispatcher dispatcher(config(), storage, options);

  std::string token;
  std::map<std::pair<std::string, std::string>, std::int64_t> bests;  // (board, player) → best seen
  for (std::string_view part : split(bytes, "\n===\n")) {
    clock += 7;
    Request request = parse_request(part, token);
    Response response = dispatcher.handle(request);
    std::string problem = check_answer(request, response);
    if (!problem.empty()) return request.method + " " + request.path + ": " + problem;
    if (response.status != 200) continue;
    // Cannot fail to parse: check_answer has already parsed the same text.
    json body = json::parse(response.body);

    if (request.path == "/v1/sign-in") {
      std::string t = body.value("token", "");
      if (t.size() != 64 || t.find_first_not_of("0123456789abcdef") != std::string::npos)
        return "sign-in gave a malformed token";
      token = t;
    }
    if (body.contains("rank") && body.contains("board") && !body["rank"].is_null()) {
      // An accepted score or an entry read: check it against its board and read it back.
      std::string board = body["board"];
      const BoardConfig* b = config().board(board);
      if (!b) return "an entry on an unknown board";
      std::int64_t score = body["score"], rank = body["rank"];
      if (score < b->min_score || score > b->max_score || rank < 1) return "an entry out of range";
      // A pair not met before starts at 0, so its first score is compared with 0.
      std::int64_t& seen = bests[{board, body["player_id"]}];
      if (score < seen) return "a best went down";
      seen = score;
      // Sent with the same headers, hence the same token, and before the next part runs, so no
      // other request can move the rank in between.
      Request read{"GET", "/v1/boards/" + board + "/me", request.headers, ""};
      Response again = dispatcher.handle(read);
      json entry = json::parse(again.body, nullptr, false);
      if (again.status != 200 || entry.is_discarded() || entry["score"] != score || entry["rank"] != rank)
        return "an entry read back differs: " + again.body;
    }
  }
  return "";
}

}  // namespace flick::fuzz
