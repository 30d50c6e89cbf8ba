// The service as a publisher deploys it: the systemd unit (verified, and its ExecStart line run on a temporary
// config and state folder) and the sample nginx site (checked with nginx -t, then run with a self-signed
// certificate in front of the service, all on loopback).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include "http_test_support.h"
#include "service_processes.h"

namespace flick::services::testing {
namespace {

// Each test reads these shipped files and edits only in-memory copies, so paths, ports and
// addresses can be swapped for temporary ones while the rest of the text stays as deployed.
const std::string kUnit = std::string(FLICK_PACKAGING_DIR) + "/flickgame-services.service";
const std::string kSampleConfig = std::string(FLICK_PACKAGING_DIR) + "/services.json";
const std::string kSite = std::string(FLICK_PACKAGING_DIR) + "/nginx-flickgame-services.conf";

// A file that can't be opened gives an empty string instead of an error, so callers have to check
// the content they depend on.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // isn't replaced again: "a" to "aa" turns "a" into "aa" and stops. The searched text must not be
  // empty, since an empty match is found at every position and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The first executable NAME on PATH or in the system folders (nginx lives in /usr/sbin).
std::string find_program(const std::string& name) {
  std::string found = find_on_path(name);
  // A hit on PATH wins, then the first folder with an executable of that name. An empty result
  // means not found, which the tests turn into a skip.
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
    if (found.empty() && ::access((dir + name).c_str(), X_OK) == 0) found = dir + name;
  return found;
}

// Runs ARGV to its end with standard output and error in FILE; the exit status.
int run(const std::vector<std::string>& argv, const std::string& output) {
  // The first word has to be a path, because execv does not search PATH.
  pid_t pid = ::fork();
  if (pid == 0) {
    // Both streams are duplicates of one descriptor and share its file offset, so error text and
    // normal output follow each other instead of overwriting.
    int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null. If it returns at all it has failed, and
    // _exit ends the child with 127 without running the test program's exit handlers or flushing
    // its copied buffers.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  // If waitpid fails, this start value does not count as a normal exit, so the result is -1.
  int status = -1;
  ::waitpid(pid, &status, 0);
  // A program killed by a signal also gives -1, which no real exit status (0 to 255) can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The words of the unit's ExecStart line.
std::vector<std::string> exec_start() {
  std::istringstream unit(read_file(kUnit));
  for (std::string line; std::getline(unit, line);) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("ExecStart=", 0) != 0) continue;
    // "ExecStart=" is 10 characters long. The rest is split on white space alone, with no handling
    // of quotes or continued lines, so the command has to stay on one line of plain words.
    std::istringstream words(line.substr(10));
    std::vector<std::string> argv;
    for (std::string w; words >> w;) argv.push_back(w);
    return argv;
  }
  return {};
}

TEST(Deployment, TheSystemdUnitVerifies) {
  std::string analyze = find_program("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed (package systemd): the unit is not verified";
  std::string dir = make_temp_dir();
  // The unit as installed, but for where the executable is: verify checks that ExecStart's program exists.
  std::string unit = replace_all(read_file(kUnit), "/usr/bin/flickgame-services", FLICK_SERVICES_BINARY);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before systemd-analyze reads it.
  std::ofstream(dir + "/flickgame-services.service") << unit;
  int status = run({analyze, "verify", dir + "/flickgame-services.service"}, dir + "/verify.out");
  std::string said = read_file(dir + "/verify.out");
  EXPECT_EQ(status, 0) << said;
  // A message printed along with a zero status still fails the test.
  EXPECT_EQ(said, "");
  remove_tree(dir);
}

TEST(Deployment, TheUnitsCommandServesOnTheSampleConfigAndLogsEachRequest) {
  std::vector<std::string> argv = exec_start();
  // An absent ExecStart line gives an empty list, so this must stop the test before argv[0] is
  // read.
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[0], "/usr/bin/flickgame-services");
  std::string dir = make_temp_dir();
  ::mkdir((dir + "/flickgame-services").c_str(), 0700);
  bool config_named = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) argv[i] = FLICK_SERVICES_BINARY;
    if (argv[i] == "/etc/flickgame-services/services.json") {
      argv[i] = kSampleConfig;
      config_named = true;
    }
    // %S is systemd's specifier for the state directory root. Nothing expands it when the command
    // is run directly, so the temporary folder takes its place.
    argv[i] = replace_all(argv[i], "%S", dir);
    // The word after --listen is replaced whatever it was. Port 0 lets the system choose a free
    // port, and start() gives back the one to connect to.
    if (i > 0 && argv[i - 1] == "--listen") argv[i] = "127.0.0.1:0";
  }
  EXPECT_TRUE(config_named) << "ExecStart does not name /etc/flickgame-services/services.json";
  ServiceProcess service;
  int port = service.start(argv);
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(5);
  auto signed_in = client.Post(
      "/v1/sign-in", R"({"player_id": "player-ann-0001", "secret": "secret-of-the-install-01"})", "application/json");
  ASSERT_TRUE(signed_in);
  EXPECT_EQ(signed_in->status, 200);
  auto top = client.Get("/v1/boards/best_score/top?limit=3");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->status, 200);
  // The expected path has no "?limit=3", although the request carried it. The wait allows for a
  // log line that arrives after its response.
  for (const char* fields : {"127.0.0.1 POST /v1/sign-in 200", "127.0.0.1 GET /v1/boards/best_score/top 200"})
    EXPECT_TRUE(service.wait_for([&](const std::string& l) { return log_fields(l) == fields; }, 3)) << fields;
  int status = service.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  struct stat store {};
  EXPECT_EQ(::stat((dir + "/flickgame-services/services.sqlite3").c_str(), &store), 0) << "the store is not in %S";

  // The sample config serves the game's own boards and achievements.
  nlohmann::json sample = nlohmann::json::parse(read_file(kSampleConfig));
  nlohmann::json game = nlohmann::json::parse(read_file(FLICK_SERVICES_CONFIG));
  EXPECT_EQ(sample["boards"], game["boards"]);
  EXPECT_EQ(sample["achievements"], game["achievements"]);
  remove_tree(dir);
}

TEST(Deployment, TheNginxSiteChecksAndCarriesTlsToTheServiceWithTheClientsAddress) {
  std::string nginx = find_program("nginx"), openssl = find_program("openssl"), curl = find_program("curl");
  if (nginx.empty() || openssl.empty() || curl.empty())
    GTEST_SKIP() << "nginx, openssl or curl is not installed (scripts/setup.sh installs them): the site is not checked";
  std::string dir = make_temp_dir();
  ASSERT_EQ(run({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                 "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem"},
                dir + "/openssl.out"),
            0)
      << read_file(dir + "/openssl.out");
  TestService service(nlohmann::json{{"trusted_proxies", nlohmann::json::array({"127.0.0.1"})}});
  ASSERT_GT(service.port, 0);

  // The site as shipped, on loopback ports of the test's own and the generated certificate.
  int https_port = free_loopback_port(), http_port = free_loopback_port();
  std::string site = read_file(kSite);
  // The IPv6 listeners are dropped so that nothing binds the real ports 80 and 443. These
  // replacements match exact text, indentation included, so a reworded listen line in the site
  // needs the same change here.
  site = replace_all(site, "    listen [::]:80;\n", "");
  site = replace_all(site, "    listen [::]:443 ssl http2;\n", "");
  site = replace_all(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(http_port) + ";");
  site = replace_all(site, "listen 443 ssl", "listen 127.0.0.1:" + std::to_string(https_port) + " ssl");
  site = replace_all(site, "server 127.0.0.1:8080;", "server 127.0.0.1:" + std::to_string(service.port) + ";");
  site = replace_all(site, "/etc/letsencrypt/live/services.example.com/fullchain.pem", dir + "/cert.pem");
  site = replace_all(site, "/etc/letsencrypt/live/services.example.com/privkey.pem", dir + "/key.pem");
  // Catches a certificate path that the replacements above did not match, before nginx tries to
  // load it.
  ASSERT_EQ(site.find("/etc/letsencrypt"), std::string::npos);
  std::ofstream(dir + "/site.conf") << site;
  // The site is included inside an http block, as nginx requires for server blocks. The pid, logs
  // and temporary folders all go under the test's folder, so nginx needs no write access to system
  // ones.
  std::ofstream(dir + "/nginx.conf") << "pid " << dir << "/nginx.pid;\nerror_log " << dir
                                     << "/error.log;\nevents { worker_connections 64; }\nhttp {\n  access_log " << dir
                                     << "/access.log;\n  client_body_temp_path " << dir << "/body;\n  proxy_temp_path "
                                     << dir << "/proxy;\n  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path "
                                     << dir << "/uwsgi;\n  scgi_temp_path " << dir << "/scgi;\n  include " << dir
                                     << "/site.conf;\n}\n";
  const std::vector<std::string> base = {nginx, "-p", dir + "/", "-c", dir + "/nginx.conf", "-e", dir + "/error.log"};
  std::vector<std::string> check = base;
  check.push_back("-t");
  ASSERT_EQ(run(check, dir + "/check.out"), 0) << read_file(dir + "/check.out");

  std::vector<std::string> start = base;
  // In the foreground and without a master process, nginx stays the very process that was started,
  // so stopping it leaves no workers behind.
  start.insert(start.end(), {"-g", "daemon off; master_process off;"});
  Child proxy;
  ASSERT_TRUE(proxy.start(start, true));
  auto deadline = SteadyClock::now() + std::chrono::seconds(10);
  while (!port_accepts(https_port) && SteadyClock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(port_accepts(https_port)) << read_file(dir + "/error.log");

  // A player at 127.0.0.5 over TLS, claiming another address in its own X-Forwarded-For.
  std::string https = "https://127.0.0.1:" + std::to_string(https_port);
  EXPECT_EQ(run({curl, "-sk", "--interface", "127.0.0.5", "-o", dir + "/boards.json", "-w", "%{http_code}", "-H",
                 "X-Forwarded-For: 198.51.100.77", https + "/v1/boards"},
                dir + "/curl.out"),
            0);
  EXPECT_EQ(read_file(dir + "/curl.out"), "200");
  EXPECT_NE(read_file(dir + "/boards.json").find("best_score"), std::string::npos);
  EXPECT_TRUE(service.process.wait_for(
      [&](const std::string& l) { return log_fields(l) == "127.0.0.5 GET /v1/boards 200"; }, 3));
  // This runs after the wait above, so the request's log line is normally already among those
  // checked.
  for (const std::string& l : service.process.lines()) EXPECT_EQ(l.find("198.51.100.77"), std::string::npos) << l;
  // A body above the API's cap stops at the proxy; plain HTTP is sent to HTTPS.
  std::ofstream(dir + "/big.json") << std::string(5000, ' ');
  run({curl, "-sk", "-o", "/dev/null", "-w", "%{http_code}", "--data-binary", "@" + dir + "/big.json",
       https + "/v1/sign-in"},
      dir + "/big.out");
  EXPECT_EQ(read_file(dir + "/big.out"), "413");
  // Without -L curl does not follow the redirect, so the code written is that of the redirect
  // itself.
  run({curl, "-s", "-o", "/dev/null", "-w", "%{http_code}",
       "http://127.0.0.1:" + std::to_string(http_port) + "/v1/boards"},
      dir + "/redirect.out");
  EXPECT_EQ(read_file(dir + "/redirect.out"), "301");
  // The proxy has its logs and temporary folders in this directory, so it is stopped before the
  // tree is removed.
  proxy.stop();
  remove_tree(dir);
}

}  // namespace
}  // namespace flick::services::testing
