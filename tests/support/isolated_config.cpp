// No test reads this machine's settings files: the system's and the user's layers
// (load_settings, src/app/services.cpp) point at folders that do not exist, for the test process
// and every game it starts, unless a test points them somewhere itself.
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kIsolated = [] {
  ::setenv("FLICK_SYSTEM_CONFIG_DIR", "/nonexistent/flicktest/etc", 1);
  ::setenv("XDG_CONFIG_HOME", "/nonexistent/flicktest/config", 1);
  return true;
}();

}  // namespace
