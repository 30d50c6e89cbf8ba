/*
 * Plays the part of an ad network inside the engine, with pictures from the assets as the ads. A
 * request fixes its outcome and due time at once; after_input then moves due loads to ready or
 * failed, advances the ads on screen and delivers the events. Events wait in pending_ until that
 * point, so listeners are not called from inside a request or show call. Banners appear by
 * themselves once loaded, while an interstitial or rewarded video needs a show call, which uses up
 * its load. Views are built on first use under one "Ads" object, then hidden and reused.
 */
#include "backends/local_ads/local_ad_network.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "backends/local_ads/local_ad_screen.h"
#include "platform/media/image_decode.h"
#include "platform/runtime/engine.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_button_color.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_texture.h"

namespace flick {

namespace {

constexpr int kBannerDepth = 100;
// Full-screen ads occupy depths 200 to 204, so they cover the banners at 100.
constexpr int kFullScreenDepth = 200;
// Creative files are numbered from 0 to the count less one, so raising a count requires a file
// with the next number.
constexpr int kPhoneBannerCreatives = 2, kSmartBannerCreatives = 2, kInterstitialCreatives = 2, kVideoFrames = 8;

const char* placement_name(BannerPlacement p) { return p == BannerPlacement::kTopCentre ? "top" : "bottom"; }
int slot_of(BannerPlacement p) { return p == BannerPlacement::kTopCentre ? 0 : 1; }

// Rounds instead of truncating, so a product that lands a hair under a whole number does not lose
// a microsecond; 0.5 becomes 500000.
std::int64_t micros(double seconds) { return std::llround(seconds * 1e6); }

void fill_parent(UIWidget& w, int depth) {
  w.anchor_min = {0, 0};
  w.anchor_max = {1, 1};
  w.size = {0, 0};
  w.depth = depth;
}

// Finds a direct child by name or makes it, so the same call serves for building a view and for
// looking it up later. The names act as keys: a misspelt one yields a new bare object, on which
// the caller's get_component finds nothing.
GameObject& child(Engine& engine, GameObject& parent, const std::string& name) {
  for (GameObject* c : parent.children())
    if (c->name() == name) return *c;
  GameObject& made = engine.create_object(name);
  made.set_parent(&parent, false);
  return made;
}

UILabel& add_label(GameObject& o, const std::string& text, int font_size, int depth) {
  auto& label = o.add_component<UILabel>();
  fill_parent(label, depth);
  label.set_text(text);
  label.set_font(FontRef{"UI_EN"});
  label.set_font_size(font_size);
  label.set_overflow(UITextOverflow::kShrink);
  return label;
}

}  // namespace

LocalAdNetwork::LocalAdNetwork(Engine& engine) : engine_(engine) {}

// Read in the first frame (or at the first request), so that settings set after the network was
// made count; the settings checked the values when they loaded.
void LocalAdNetwork::configure() {
  // The flag makes later calls cheap and keeps the values fixed for the rest of the run, even if
  // the settings change.
  if (configured_) return;
  configured_ = true;
  latency_us_ = micros(engine_.settings().number("ads_latency", 0.5));
  fill_ = engine_.settings().number("ads_fill", 1.0);
}

// The views belong to the engine's world; nothing here touches it (the engine may be gone).
LocalAdNetwork::~LocalAdNetwork() = default;

bool LocalAdNetwork::valid_unit_id(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  // The accepted form is the prefix, 16 digits, a slash and 10 digits, 38 characters in all.
  // Checking the length first guarantees that index 16 of the rest exists.
  if (id.size() != kPrefix.size() + 16 + 1 + 10 || id.substr(0, kPrefix.size()) != kPrefix) return false;
  std::string_view rest = id.substr(kPrefix.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // The cast matters because std::isdigit is undefined for a negative char, which a non-ASCII
    // byte can be.
    bool digit = std::isdigit(static_cast<unsigned char>(rest[i])) != 0;
    if (i == 16 ? rest[i] != '/' : !digit) return false;
  }
  return true;
}

// Due times and ad ages are all measured against the frame's start, so every check within one
// frame works from the same instant.
std::int64_t LocalAdNetwork::now_us() const { return engine_.frame_start_micros(); }

void LocalAdNetwork::trace(const std::string& args) { engine_.trace("ad", args); }

// Decides success or failure now but only stores it; the tick functions report it once due_us is
// reached. Calling it again during a load overwrites that load, so the earlier request gets no
// event of its own.
void LocalAdNetwork::start_load(Load& load, std::string_view unit_id) {
  configure();
  load.state = LoadState::kLoading;
  load.due_us = now_us() + latency_us_;
  load.unit = std::string(unit_id);
  load.error.clear();
  if (!valid_unit_id(unit_id))
    load.error = "invalid ad unit id";
  else if (fill_ <= 0 || (fill_ < 1 && engine_.random().value() >= fill_))
    load.error = "no fill";
}

// Only queues the event; after_input writes the trace line and calls the listeners, in the order
// of these calls.
void LocalAdNetwork::raise(AdEvent event, std::string trace_args) {
  pending_.push_back({std::move(event), std::move(trace_args)});
}

void LocalAdNetwork::subscribe(AdsListener* listener) {
  // Null and repeated listeners are ignored, so a listener gets each event at most once and a
  // single unsubscribe removes it.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void LocalAdNetwork::unsubscribe(AdsListener* listener) { std::erase(listeners_, listener); }

// ---- creatives and views ----

std::shared_ptr<const Image> LocalAdNetwork::creative(const std::string& name) {
  for (auto& [n, image] : images_)
    if (n == name) return image;
  std::shared_ptr<const Image> loaded;
  std::string path = engine_.assets().root() + "/ads/" + name;
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ImageDecoder* decoder = engine_.service<ImageDecoder>();
  auto image = std::make_shared<Image>();
  std::string error = !in && bytes.empty() ? "cannot be read" : !decoder ? "this run has no image decoder" : "";
  if (error.empty() && decoder->decode(bytes, {}, *image, &error)) loaded = image;
  if (!loaded) engine_.log().error("ad creative ads/" + name + ": " + error + "; the ad is shown without it");
  images_.emplace_back(name, loaded);
  return loaded;
}

GameObject& LocalAdNetwork::root() {
  // Made once and kept by pointer, which is why the object has to survive scene loads: the banners
  // and full-screen views hang below it.
  if (!root_) {
    GameObject& made = engine_.create_object("Ads");
    made.mark_survive_scene_loads();
    root_ = &made;
  }
  return *root_;
}

GameObject& LocalAdNetwork::banner_view(BannerPlacement placement) {
  bool top = placement == BannerPlacement::kTopCentre;
  GameObject& o = child(engine_, root(), top ? "TopBanner" : "BottomBanner");
  // The picture component marks a view that is already built, so the set-up below runs once per
  // placement and the view starts hidden.
  if (!o.get_component<UITexture>()) {
    auto& picture = o.add_component<UITexture>();
    picture.depth = kBannerDepth;
    if (top) {  // 320 x 50 dp (sized as it is shown)
      picture.anchor_min = picture.anchor_max = {0.5f, 1};
      picture.pivot = {0.5f, 1};
    } else {  // the screen's width; 50 dp high on a phone in portrait
      picture.anchor_min = {0, 0};
      picture.anchor_max = {1, 0};
      picture.pivot = {0.5f, 0};
    }
    o.set_active(false);
  }
  return o;
}

GameObject& LocalAdNetwork::full_screen_view(const char* name, bool interstitial) {
  GameObject& o = child(engine_, root(), name);
  // The LocalAdScreen on the view itself marks it as built. Later calls return here without
  // touching which parts are active, so callers can use this function as a plain look-up.
  if (o.get_component<LocalAdScreen>()) return o;
  auto& cover = o.add_component<UISprite>();
  fill_parent(cover, kFullScreenDepth);
  cover.set_color({0, 0, 0, 1});
  o.add_component<LocalAdScreen>().set_network(this);
  fill_parent(child(engine_, o, "Picture").add_component<UITexture>(), kFullScreenDepth + 1);
  if (interstitial) {
    GameObject& close = child(engine_, o, "Close");
    auto& button = close.add_component<UISprite>();
    button.anchor_min = button.anchor_max = {1, 1};
    button.size = {88, 88};
    button.offset = {-64, -64};
    button.depth = kFullScreenDepth + 3;
    button.set_color({0.05f, 0.05f, 0.08f, 0.8f});
    button.set_image("button");
    close.add_component<UIControl>();
    close.add_component<UIButtonColor>();
    close.add_component<LocalAdScreen>().set_network(this);
    add_label(child(engine_, close, "Caption"), "X", 44, kFullScreenDepth + 4);
  } else {
    GameObject& countdown = child(engine_, o, "Countdown");
    auto& pill = countdown.add_component<UISprite>();
    pill.anchor_min = pill.anchor_max = {0.5f, 1};
    pill.size = {380, 76};
    pill.offset = {0, -120};
    pill.depth = kFullScreenDepth + 3;
    pill.set_color({0.05f, 0.05f, 0.08f, 0.85f});
    pill.set_image("button");
    add_label(child(engine_, countdown, "Text"), "", 34, kFullScreenDepth + 4);
  }
  o.set_active(false);
  return o;
}

void LocalAdNetwork::show_banner(BannerPlacement placement) {
  Banner& b = banners_[slot_of(placement)];
  GameObject& view = banner_view(placement);
  bool phone = b.size == BannerSize::kPhone;
  // Density-independent pixels: the screen is 360 dp wide (2 logical pixels per dp at 720).
  float dp = engine_.screen_size().x / 360;
  auto* picture = view.get_component<UITexture>();
  picture->size = phone ? Vec2{320 * dp, 50 * dp} : Vec2{0, 50 * dp};
  int count = phone ? kPhoneBannerCreatives : kSmartBannerCreatives;
  // Never the game the other banner shows at the same time, when there is another to show.
  const Banner& other = banners_[slot_of(placement == BannerPlacement::kTopCentre ? BannerPlacement::kBottomCentre
                                                                                  : BannerPlacement::kTopCentre)];
  // With two creatives, if the other banner shows 0 and this counter is at 2, then 2 % 2 is 0 as
  // well, so the counter moves to 3 and picture 1 is shown. A shown of -1 means the other slot
  // displays nothing and sets no limit.
  if (count > 1 && other.shown >= 0 && b.creative % count == other.shown) ++b.creative;
  b.shown = b.creative % count;
  std::string name = std::string(phone ? "banner_phone_" : "banner_smart_") + std::to_string(b.shown) + ".png";
  picture->set_image(creative(name));
  view.set_active(true);
}

// ---- banners ----

void LocalAdNetwork::create_banner(std::string_view unit_id, BannerSize size, BannerPlacement placement) {
  trace("banner " + std::string(unit_id) + (size == BannerSize::kPhone ? " phone " : " smart ") +
        placement_name(placement));
  Banner& b = banners_[slot_of(placement)];
  // Hidden at once, so the slot stays empty until the new load succeeds; if it fails, the old
  // banner does not come back.
  banner_view(placement).set_active(false);  // the banner there is replaced, not stacked
  b.shown = -1;
  b.size = size;
  // Moves the rotation on, so successive banners in this slot change pictures.
  ++b.creative;
  start_load(b.load, unit_id);
}

void LocalAdNetwork::remove_banner(BannerPlacement placement) {
  trace(std::string("remove_banner ") + placement_name(placement));
  // Resetting the load also cancels one still under way, which then raises neither a loaded nor a
  // failed event.
  banners_[slot_of(placement)].load = Load{};
  banners_[slot_of(placement)].shown = -1;
  // Without a root no view was ever built, and banner_view would create one merely to hide it.
  if (root_) banner_view(placement).set_active(false);
}

void LocalAdNetwork::tick_banners() {
  for (BannerPlacement p : {BannerPlacement::kTopCentre, BannerPlacement::kBottomCentre}) {
    Load& load = banners_[slot_of(p)].load;
    // Leaving kLoading below is what makes each load report exactly once.
    if (load.state != LoadState::kLoading || now_us() < load.due_us) continue;
    if (load.error.empty()) {
      load.state = LoadState::kReady;
      show_banner(p);
      raise({AdEventKind::kBannerLoaded, AdKind::kBanner}, std::string("loaded banner ") + placement_name(p));
    } else {
      load.state = LoadState::kNone;
      raise({AdEventKind::kBannerFailedToLoad, AdKind::kBanner, load.error},
            std::string("failed banner ") + placement_name(p) + " " + load.error);
    }
  }
}

// ---- the interstitial ----

void LocalAdNetwork::request_interstitial(std::string_view unit_id) {
  trace("request interstitial " + std::string(unit_id));
  start_load(interstitial_, unit_id);
}

bool LocalAdNetwork::interstitial_ready() const {
  bool ready = interstitial_.state == LoadState::kReady;
  // Calls the engine directly because this method is const and the trace helper is not.
  engine_.trace("ad", ready ? "ready interstitial yes" : "ready interstitial no");
  return ready;
}

void LocalAdNetwork::display_interstitial() {
  trace("display interstitial");
  if (interstitial_.state != LoadState::kReady)
    return engine_.log().error("ad network: display interstitial: no interstitial is loaded");
  // The load is spent before anything is shown, so one load allows one display and the next needs
  // a new request.
  interstitial_.state = LoadState::kNone;
  GameObject& view = full_screen_view("Interstitial", true);
  // The counter is read before it is increased, so the pictures alternate 0, 1, 0, 1.
  std::string name = "interstitial_" + std::to_string(interstitials_shown_++ % kInterstitialCreatives) + ".png";
  child(engine_, view, "Picture").get_component<UITexture>()->set_image(creative(name));
  // The view is reused, so the button may still be active from the previous ad; tick_interstitial
  // offers it again after kCloseAfterSeconds.
  child(engine_, view, "Close").set_active(false);
  view.set_active(true);
  interstitial_up_ = true;
  interstitial_since_us_ = now_us();
  interstitial_screen_ = view.get_component<LocalAdScreen>();
  if (auto* layer = engine_.service<OverlayLayer>()) layer->push(*interstitial_screen_, view);
  raise({AdEventKind::kInterstitialPresentingScreen, AdKind::kInterstitial}, "shown interstitial");
}

// Does nothing unless an ad is up and its close button has been offered. Clearing interstitial_up_
// first makes a second call harmless, so the two dismissal events are raised once per ad.
void LocalAdNetwork::close_interstitial() {
  if (!interstitial_up_ || !root_) return;
  GameObject& view = full_screen_view("Interstitial", true);
  if (!child(engine_, view, "Close").active_self()) return;  // not offered yet
  interstitial_up_ = false;
  view.set_active(false);
  if (auto* layer = engine_.service<OverlayLayer>(); layer && interstitial_screen_) layer->pop(*interstitial_screen_);
  raise({AdEventKind::kInterstitialDismissed, AdKind::kInterstitial}, "closed interstitial");
  raise({AdEventKind::kFullScreenDismissed, AdKind::kInterstitial}, "dismissed interstitial");
}

void LocalAdNetwork::tick_interstitial() {
  // Loading and showing are independent: the next interstitial can finish loading while the
  // current one is still on screen.
  if (interstitial_.state == LoadState::kLoading && now_us() >= interstitial_.due_us) {
    if (interstitial_.error.empty()) {
      interstitial_.state = LoadState::kReady;
      raise({AdEventKind::kInterstitialLoaded, AdKind::kInterstitial}, "loaded interstitial");
    } else {
      interstitial_.state = LoadState::kNone;
      raise({AdEventKind::kInterstitialFailedToLoad, AdKind::kInterstitial, interstitial_.error},
            "failed interstitial " + interstitial_.error);
    }
  }
  if (!interstitial_up_) return;
  GameObject& close = child(engine_, full_screen_view("Interstitial", true), "Close");
  if (!close.active_self()) {
    if (now_us() - interstitial_since_us_ >= micros(kCloseAfterSeconds)) close.set_active(true);
    // In the frame that first offers the button the back key is not read yet; it counts from the
    // next tick.
    return;
  }
  // Once the close button is offered, the back key closes the ad as well (taken from what is
  // under the ad first, so the screen below never sees it).
  if (auto* layer = engine_.service<OverlayLayer>()) layer->take_input();
  if (input_above_overlays(engine_).back_key_went_down()) close_interstitial();
}

// ---- the rewarded video ----

void LocalAdNetwork::request_rewarded_video(std::string_view unit_id) {
  trace("request rewarded " + std::string(unit_id));
  start_load(rewarded_, unit_id);
}

bool LocalAdNetwork::rewarded_video_ready() const {
  bool ready = rewarded_.state == LoadState::kReady;
  engine_.trace("ad", ready ? "ready rewarded yes" : "ready rewarded no");
  return ready;
}

void LocalAdNetwork::show_rewarded_video() {
  trace("show rewarded");
  if (rewarded_.state != LoadState::kReady)
    return engine_.log().error("ad network: show rewarded video: no rewarded video is loaded");
  rewarded_.state = LoadState::kNone;
  GameObject& view = full_screen_view("Rewarded", false);
  for (int i = 0; i < kVideoFrames; ++i) creative("rewarded_" + std::to_string(i) + ".png");  // decoded up front
  view.set_active(true);
  rewarded_up_ = true;
  rewarded_since_us_ = now_us();
  rewarded_screen_ = view.get_component<LocalAdScreen>();
  if (auto* layer = engine_.service<OverlayLayer>()) layer->push(*rewarded_screen_, view);
  // Sets the first picture and the countdown text right away; otherwise the view would show what
  // it held before until the next after_input.
  tick_rewarded();
  raise({AdEventKind::kPresentingScreen, AdKind::kRewardedVideo}, "shown rewarded");
}

void LocalAdNetwork::tick_rewarded() {
  if (rewarded_.state == LoadState::kLoading && now_us() >= rewarded_.due_us) {
    if (rewarded_.error.empty()) {
      rewarded_.state = LoadState::kReady;
      raise({AdEventKind::kRewardedVideoLoaded, AdKind::kRewardedVideo}, "loaded rewarded");
    } else {
      rewarded_.state = LoadState::kNone;
      raise({AdEventKind::kRewardedVideoFailedToLoad, AdKind::kRewardedVideo, rewarded_.error},
            "failed rewarded " + rewarded_.error);
    }
  }
  if (!rewarded_up_) return;
  std::int64_t elapsed = now_us() - rewarded_since_us_;
  // Reaching the full time is what earns the reward, so the picture and countdown code below runs
  // only while time is left.
  if (elapsed >= micros(kRewardSeconds)) return finish_rewarded();
  GameObject& view = full_screen_view("Rewarded", false);
  // The frames loop: after nine frame lengths the quotient is 9, and 9 % 8 selects picture 1.
  int frame = static_cast<int>(elapsed / micros(kVideoFrameSeconds)) % kVideoFrames;
  child(engine_, view, "Picture")
      .get_component<UITexture>()
      ->set_image(creative("rewarded_" + std::to_string(frame) + ".png"));
  // Rounds up to whole seconds: 1,200,000 microseconds left give 2 and exactly 1,000,000 give 1,
  // so the countdown never shows 0 while the video is up.
  int left = static_cast<int>((micros(kRewardSeconds) - elapsed + 999'999) / 1'000'000);
  child(engine_, child(engine_, view, "Countdown"), "Text")
      .get_component<UILabel>()
      ->set_text("Reward in " + std::to_string(left) + " s");
}

void LocalAdNetwork::finish_rewarded() {
  rewarded_up_ = false;
  full_screen_view("Rewarded", false).set_active(false);
  if (auto* layer = engine_.service<OverlayLayer>(); layer && rewarded_screen_) layer->pop(*rewarded_screen_);
  char amount[32];
  std::snprintf(amount, sizeof amount, "%g", kRewardAmount);
  // The reward is queued ahead of the dismissal, so listeners learn of it before they hear that
  // the ad has gone.
  raise({AdEventKind::kRewardEarned, AdKind::kRewardedVideo, "", kRewardType, kRewardAmount},
        std::string("reward ") + kRewardType + " " + amount);
  raise({AdEventKind::kFullScreenDismissed, AdKind::kRewardedVideo}, "dismissed rewarded");
}

// ---- the frame ----

void LocalAdNetwork::after_input() {
  // The ticks run before delivery, so a load that falls due in this frame is also announced in it.
  configure();
  tick_banners();
  tick_interstitial();
  tick_rewarded();
  // Each event goes to the listeners subscribed as it is delivered: one that an earlier listener
  // unsubscribed (or a relay that ended) gets nothing.
  std::vector<Pending> due;
  // Swapping leaves pending_ empty for events raised by listeners during delivery; those go out in
  // the next call, and the loop's own vector is not changed under it.
  due.swap(pending_);
  for (const Pending& p : due) {
    trace(p.trace);
    // Iterates over a copy, because a listener may subscribe or unsubscribe during the call and
    // invalidate iterators into listeners_. One added meanwhile gets the next event, not this one.
    for (AdsListener* l : std::vector<AdsListener*>(listeners_))
      if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->on_ad_event(p.event);
  }
}

}  // namespace flick
