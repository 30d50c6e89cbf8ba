/*
 * Keeps entries sorted by place and hands them to one engine through their provisions, called with
 * true to give and false to take back. The given flag records which came last, so provide can
 * follow later additions and a second withdraw finds nothing to do.
 */
#include "app/service_list.h"

#include <algorithm>
#include <utility>

namespace flick {

ServiceList::~ServiceList() { withdraw(); }

ServiceList::Entry& ServiceList::put(ServicePlace place, std::shared_ptr<void> owned) {
  auto at = std::find_if(entries_.begin(), entries_.end(), [place](const Entry& e) { return e.place >= place; });
  assert((at == entries_.end() || at->place != place) && "a place holds one service");
  return *entries_.insert(at, Entry{place, std::move(owned), {}, {}, false});
}

void ServiceList::take_back(Engine& engine, Entry& e) {
  for (auto it = e.types.rbegin(); it != e.types.rend(); ++it) (*it)(engine, false);
  e.given = false;
}

void ServiceList::provide(Engine& engine) {
  assert((!engine_ || engine_ == &engine) && "one engine per list");
  engine_ = &engine;
  auto first_new = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.given; });
  if (first_new == entries_.end()) return;
  // What follows the new entry leaves the frame, to join it again behind it.
  for (auto it = entries_.rbegin(); it.base() != first_new; ++it)
    if (it->given) take_back(engine, *it);
  // With a new kHttp between a given kDevice and kAudio, kAudio was taken back above; now kHttp,
  // then kAudio, are given.
  for (auto it = first_new; it != entries_.end(); ++it) {
    for (const Provision& give : it->types) give(engine, true);
    it->given = true;
  }
}

void ServiceList::withdraw() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (engine_ && it->given) take_back(*engine_, *it);
    if (it->on_withdraw) std::exchange(it->on_withdraw, {})();
    // Released inside the reverse walk, because clear() promises no such order.
    it->owned.reset();
  }
  entries_.clear();
  engine_ = nullptr;
}

std::vector<ServicePlace> ServiceList::places() const {
  std::vector<ServicePlace> out;
  for (const Entry& e : entries_) out.push_back(e.place);
  return out;
}

}  // namespace flick
