/*
 * Measures a pass as the time since the previous mark, with begin() setting the first reference
 * point; samples gather by name until the destructor sorts and writes them.
 */
#include "backends/gl/gl_pass_timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backends/gl/gl_api.h"

namespace flick {

GlPassTimer::GlPassTimer() {
  if (const char* path = std::getenv("FLICK_GL_PASS_TIMES")) path_ = path;
}

GlPassTimer::~GlPassTimer() {
  if (!on()) return;
  std::FILE* out = std::fopen(path_.c_str(), "w");
  if (!out) return;
  for (const std::string& pass : order_) {
    std::vector<double> v = millis_[pass];
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double ms : v) sum += ms;
    // With 10 samples this picks index 9, the largest; with 200, index 198. A listed pass has at
    // least one sample.
    std::size_t p99 = std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99));
    std::fprintf(out, "%s %zu %.3f %.3f\n", pass.c_str(), v.size(), sum / v.size(), v[p99]);
  }
  std::fclose(out);
}

void GlPassTimer::begin() {
  if (!on()) return;
  glFinish();
  last_ = Clock::now();
}

void GlPassTimer::mark(const char* pass) {
  if (!on()) return;
  glFinish();
  Clock::time_point now = Clock::now();
  auto [it, added] = millis_.try_emplace(pass);
  // Keeps first-marked order, which the map would lose by sorting names.
  if (added) order_.push_back(pass);
  it->second.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
  last_ = now;
}

}  // namespace flick
