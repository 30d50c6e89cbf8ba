// The test binary opens the modules of its own build (platform/system/module.h): the HTTP client, the
// font lookup and the image decoder that backends open on first use. A test that means to run
// without them says so in the command it starts (FLICK_MODULE_DIR= or env -u).
#include <cstdlib>

namespace {

[[maybe_unused]] const int kModuleDirSet = ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);

}  // namespace
