/*
 * Turns the command line into one removal on the store and an exit code. Parsing comes first, then
 * the config and store are opened, and only then is the player looked up and removed. Errors go to
 * stderr and results to stdout.
 */
#include "admin_command.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "services/leaderboard_service.h"
#include "services/storage_address.h"

namespace flick::services {

namespace {

int remove_player(const std::string& player_id, const std::string& config_path, const std::string& address) {
  // Declared outside the first try because the second one uses both; the split lets setup failures
  // give 2 and storage failures give 1.
  ServiceConfig config;
  std::unique_ptr<Storage> storage;
  try {
    config = load_config(config_path);
    StorageOptions options;
    options.allow_volatile_redis = true;  // removing loses nothing more on a volatile Redis
    storage = open_storage(address, options);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 2;
  }
  try {
    // Tells an unknown id, which is an error, from a known player without scores, which ends in
    // success below.
    if (!storage->find_player(player_id)) {
      std::cerr << "error: there is no player " << player_id << " in " << address << "\n";
      return 1;
    }
    LeaderboardService service(config, *storage);
    std::vector<std::string> boards = service.remove_scores(player_id);
    if (boards.empty()) {
      std::cout << "player " << player_id << " has no score on any board\n";
    } else {
      std::cout << "removed the scores of player " << player_id << " from";
      for (const std::string& b : boards) std::cout << " " << b;
      std::cout << "\n";
    }
    return 0;
  } catch (const StorageError& e) {
    std::cerr << "error: storage: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int run_admin(int argc, char** argv) {
  CLI::App app{"flickgame-services admin: the operator's commands, on the store directly", "flickgame-services admin"};
  // Exactly one subcommand must be given. With a single one defined, a successful parse means
  // remove-player; a second would need a branch before the final call.
  app.require_subcommand(1);
  std::string player_id, config_path, address;
  CLI::App* remove = app.add_subcommand("remove-player", "take a player's scores off every board");
  remove->add_option("ID", player_id, "the player's id")->required();
  remove->add_option("--config", config_path, "the boards (the server's config file)")->required();
  remove->add_option("--storage", address, "sqlite:PATH or redis://HOST:PORT[/PREFIX], as the server's")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; CLI11's own error code is replaced by 2.
    app.exit(e);
    return 2;
  }
  return remove_player(player_id, config_path, address);
}

}  // namespace flick::services
