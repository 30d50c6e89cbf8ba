/*
 * Starts xdg-open as a child process and keeps its pid until waitpid has collected it. Each open()
 * and the destructor first collect, without blocking, the children that have ended.
 */
#include "backends/desktop/xdg_open_link_handler.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

extern char** environ;

namespace flick {

XdgOpenLinkHandler::~XdgOpenLinkHandler() { reap(); }

bool XdgOpenLinkHandler::open(const std::string& address, std::string* error) {
  reap();
  // posix_spawnp takes mutable char pointers, so both arguments are writable local strings.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    if (error) *error = std::string("cannot start xdg-open: ") + std::strerror(rc);
    return false;
  }
  children_.push_back(pid);
  return true;
}

// Collects the children that have ended, so that none stays behind as a zombie.
void XdgOpenLinkHandler::reap() {
  // waitpid gives 0 while the child still runs; its pid or -1 drops the entry.
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

void XdgOpenLinkHandler::wait_for_all() {
  for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  children_.clear();
}

}  // namespace flick
