/*
 * Builds a shell command for the game, runs it in a temporary folder and loads its output, trace
 * and snapshot into a HeadlessRun before that folder is deleted. The query methods then work on
 * those copies in memory, so they can be called in any order and as often as needed. Lookups in
 * the snapshot give null or false when it is absent or did not parse.
 */
#include "support/headless_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace flick::testing {

using Json = nlohmann::json;

// Blank lines inside the text are kept, but a final newline adds no empty line at the end.
Lines split_lines(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

Lines HeadlessRun::events(const std::string& prefix) const {
  Lines out;
  for (const TraceEvent& e : trace)
    if (e.text.rfind(prefix, 0) == 0) out.push_back(e.text);
  return out;
}

std::vector<double> HeadlessRun::times(const std::string& event) const {
  std::vector<double> out;
  for (const TraceEvent& e : trace)
    if (e.text == event) out.push_back(e.time);
  return out;
}

double HeadlessRun::time_of(const std::string& event) const {
  std::vector<double> all = times(event);
  return all.empty() ? -1 : all.front();
}

// "scene " is six characters, so "scene Load" gives "Load". A scene opened twice appears twice, in
// trace order.
std::vector<SceneVisit> HeadlessRun::scene_visits() const {
  std::vector<SceneVisit> out;
  for (const TraceEvent& e : trace)
    if (e.text.rfind("scene ", 0) == 0) out.push_back({e.text.substr(6), e.time});
  return out;
}

Lines HeadlessRun::scenes() const {
  Lines out;
  for (const SceneVisit& v : scene_visits()) out.push_back(v.name);
  return out;
}

int HeadlessRun::count(const std::string& line) const {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

bool HeadlessRun::logged_containing(const std::string& text) const {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

Lines HeadlessRun::errors() const {
  Lines out;
  for (const std::string& l : log)
    if (l.rfind("error: ", 0) == 0) out.push_back(l);
  return out;
}

// The pointer leads into this run's snapshot and is good only while that lives unchanged. Every
// object listed must have a "path", since a const lookup cannot add one.
const Json* HeadlessRun::object(const std::string& path) const {
  if (!snapshot.is_object() || !snapshot.contains("objects")) return nullptr;
  for (const Json& o : snapshot["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// A path that does not exist counts as not shown, so a misspelt path passes a "not shown" check.
bool HeadlessRun::shown(const std::string& path) const {
  const Json* o = object(path);
  return o && (*o)["active"].get<bool>();
}

// The first component of the type answers for the object, and the field must exist in it.
Json HeadlessRun::field(const std::string& path, const std::string& type, const std::string& name) const {
  if (const Json* o = object(path))
    for (const Json& c : (*o)["components"])
      if (c["type"] == type) return c["fields"][name];
  return nullptr;
}

Json HeadlessRun::pref(const std::string& key) const {
  if (!snapshot.is_object() || !snapshot.contains("prefs")) return nullptr;
  for (const Json& p : snapshot["prefs"])
    if (p["key"] == key) return p["value"];
  return nullptr;
}

HeadlessRun run_headless(const std::string& args, const HeadlessOptions& options) {
  TempDir dir;
  // options.env comes after the -u switches, so a locale set there wins over the clearing.
  std::string command = "env -u LC_ALL -u LC_MESSAGES -u LANG " + options.env + " " + FLICKGAME_BINARY +
                        " --headless --assets " + options.assets + " --trace " + dir.file("trace");
  if (options.snapshot) command += " --snapshot " + dir.file("snap.json");
  if (!options.input.empty()) {
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the game starts.
    std::ofstream(dir.file("run.input")) << options.input;
    command += " --input " + dir.file("run.input");
  }
  HeadlessRun r;
  r.process = run_process(command + " " + args);
  r.log = split_lines(r.process.output);
  r.trace_text = read_text_file(dir.file("trace"));
  for (const std::string& l : split_lines(r.trace_text)) {
    std::istringstream in(l);
    TraceEvent e;
    std::string time;
    // A line that does not begin with a frame number and a second word is skipped.
    if (!(in >> e.frame >> time)) continue;
    e.time = std::stod(time);
    // Finds the second space: "12 0.200000 scene Load" leaves "scene Load", with the spaces inside
    // the event untouched.
    std::size_t at = l.find(' ', l.find(' ') + 1);
    e.text = at == std::string::npos ? "" : l.substr(at + 1);
    r.trace.push_back(std::move(e));
  }
  // With exceptions off, a missing or broken file gives a discarded value, which is no object, so
  // the lookups answer null.
  if (options.snapshot) r.snapshot = Json::parse(read_text_file(dir.file("snap.json")), nullptr, false);
  return r;
}

std::string shifted_script(const std::string& text, double offset, const std::string& drop) {
  std::string out;
  for (const std::string& l : split_lines(text)) {
    // A comment is recognised only by "#" in the first column.
    if (l.empty() || l[0] == '#' || (!drop.empty() && l.find(drop) != std::string::npos)) continue;
    std::size_t space = l.find(' ');
    char time[32];
    // With an offset of 2, "1.5 press" becomes "3.500000 press". Each kept line needs a number,
    // then a space; otherwise stod or substr throws.
    std::snprintf(time, sizeof time, "%.6f", offset + std::stod(l.substr(0, space)));
    out += time + l.substr(space) + "\n";
  }
  return out;
}

Json stored_record(const std::string& prefs, const std::string& assets) {
  ProcessResult shown =
      run_process(std::string(FLICKGAME_BINARY) + " save show --assets " + assets + " --prefs " + prefs);
  // The output includes standard error, so a stray message there keeps the record from parsing.
  return Json::parse(shown.output, nullptr, false);
}

}  // namespace flick::testing
