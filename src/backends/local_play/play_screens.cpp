/*
 * Builds modal screens and a toast out of UI objects under one object that outlives scenes. A
 * show_ method for a screen calls begin(), which closes the screen before it, then adds its rows
 * and ends with finish(), which puts the result on the OverlayLayer. Clicks come back through
 * PlayScreenButton to pressed(), which closes the screen or calls the owner's callbacks. `screen_`
 * and `toast_` are null when nothing is up, and the two are independent: closing a screen leaves
 * the toast to run out in update().
 */
#include "backends/local_play/play_screens.h"

#include "backends/local_play/play_screen_button.h"
#include "platform/runtime/engine.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_button_color.h"
#include "platform/ui/ui_control.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_widget.h"

namespace flick {

namespace {

// Screens use depths up to kDepth + 4 and the toast kDepth + 20 and 21, so a toast is above an
// open screen.
constexpr int kDepth = 100;  // above every scene's own widgets

// Takes "#RRGGBB" or "#RRGGBBAA" and checks nothing. In the short form text[7] is the terminating
// NUL, which leaves alpha at 1. `| 0x20` folds capitals to lower case, so "C0" gives 12 * 16 + 0 =
// 192, an alpha of about 0.75.
Color hex(const char* text) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  auto byte = [&](int i) { return static_cast<float>(nibble(text[i]) * 16 + nibble(text[i + 1])) / 255.0f; };
  Color c{byte(1), byte(3), byte(5), 1};
  if (text[7]) c.a = byte(7);
  return c;
}

void place(UIWidget& w, float width, float height, float x, float y, int depth) {
  w.size = {width, height};
  w.offset = {x, y};
  w.depth = depth;
}

UISprite& add_sprite(GameObject& o, float width, float height, float x, float y, int depth, const char* color) {
  auto& s = o.add_component<UISprite>();
  place(s, width, height, x, y, depth);
  s.set_color(hex(color));
  return s;
}

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// 1234567 gets them at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The test on `i`
// keeps 123456 from starting with a comma.
std::string decimal_grouped(std::int64_t n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace

// The lookup is by type, so later calls on the same engine return the same component with the
// captions and callbacks already set on it. A new one has default captions and empty callbacks.
PlayScreens& PlayScreens::in(Engine& engine) {
  if (auto* screens = engine.find_object_of_type<PlayScreens>()) return *screens;
  GameObject& root = engine.create_object("PlayServices");
  root.mark_survive_scene_loads();
  return root.add_component<PlayScreens>();
}

bool PlayScreens::is_open() const { return screen_ != nullptr; }

// Leaves the new screen in `screen_` but not yet on the overlay layer; each caller must end with
// finish().
GameObject& PlayScreens::begin(const std::string& screen, const std::string& title) {
  close();
  GameObject& s = engine().create_object("Screen");
  s.set_parent(&game_object(), false);
  auto& frame = s.add_component<UIWidget>();
  frame.anchor_min = {0, 0};
  frame.anchor_max = {1, 1};
  frame.size = {0, 0};
  frame.depth = kDepth;
  GameObject& backdrop = engine().create_object("Backdrop");
  backdrop.set_parent(&s, false);
  auto& dim = backdrop.add_component<UISprite>();
  dim.anchor_min = {0, 0};
  dim.anchor_max = {1, 1};
  dim.size = {0, 0};
  dim.depth = kDepth;
  dim.set_color(hex("#000000C0"));
  GameObject& panel = engine().create_object("Panel");
  panel.set_parent(&s, false);
  add_sprite(panel, 660, 1040, 0, -20, kDepth + 1, "#1B2740");
  GameObject& band = engine().create_object("TitleBand");
  band.set_parent(&s, false);
  add_sprite(band, 660, 110, 0, 445, kDepth + 2, "#2F5DA8");
  add_label(s, "Title", title, 600, 80, 0, 445, 46, kDepth + 3);
  screen_ = &s;
  engine().trace("play", screen);
  return s;
}

UILabel& PlayScreens::add_label(GameObject& parent, const std::string& name, const std::string& text, float width,
                                float height, float x, float y, int size, int depth) {
  GameObject& o = engine().create_object(name);
  o.set_parent(&parent, false);
  auto& label = o.add_component<UILabel>();
  place(label, width, height, x, y, depth);
  label.set_text(text);
  label.set_font_size(size);
  label.set_overflow(UITextOverflow::kShrink);
  // Optional: without the callback the label keeps the font it was made with.
  if (localise) localise(label);
  return label;
}

// `parent` must be below this component's object, since the button finds its PlayScreens by
// climbing the parents.
GameObject& PlayScreens::add_button(GameObject& parent, const std::string& name, const std::string& action, float width,
                                    float height, float x, float y, int depth, const char* color) {
  GameObject& o = engine().create_object(name);
  o.set_parent(&parent, false);
  add_sprite(o, width, height, x, y, depth, color);
  o.add_component<UIControl>();
  o.add_component<UIButtonColor>();
  o.add_component<PlayScreenButton>().action = action;
  return o;
}

// Comes last, once the content is built. The push is matched by the pop in close(); an engine
// without an OverlayLayer still shows the screen.
void PlayScreens::finish(GameObject& screen) {
  GameObject& close = add_button(screen, "Close", "close", 300, 72, 0, -495, kDepth + 2, "#3D7BD9");
  add_label(close, "Caption", captions.close, 300, 70, 0, 0, 36, kDepth + 3);
  if (auto* overlays = engine().service<OverlayLayer>()) overlays->push(*this, screen);
}

// With rank 4 and 13 players "Rank {0} of {1}" becomes "Rank 4 of 13"; with 0 players `rank_alone`
// gives "Rank 4". A placeholder may be repeated or come in either order, as translations need. The
// search resumes after the inserted number, and 3 is the length of a placeholder.
std::string PlayScreens::standing(const PlayScreenCaptions& captions, std::int64_t rank, std::int64_t players) {
  std::string out = players > 0 ? captions.rank_of : captions.rank_alone;
  for (auto [place, value] : {std::pair{"{0}", rank}, std::pair{"{1}", players}}) {
    std::string text = std::to_string(value);
    for (std::size_t at = out.find(place); at != std::string::npos; at = out.find(place, at + text.size()))
      out.replace(at, 3, text);
  }
  return out;
}

void PlayScreens::show_board(const std::string& title, const std::vector<PlayBoardRow>& top, const PlayBoardRow* own,
                             std::int64_t players) {
  GameObject& s = begin("board", title);
  // Back to the list of boards, at the title's left.
  GameObject& back = add_button(s, "Back", "back", 84, 84, -272, 445, kDepth + 3, "#2F5DA8");
  add_label(back, "Glyph", "<", 80, 80, 0, 4, 64, kDepth + 4);
  if (own)
    add_label(s, "Standing", standing(captions, own->rank, players), 600, 50, 0, 372, 32, kDepth + 3)
        .set_color(hex("#F2C14E"));
  float header_y = 322;
  for (auto [name, text, x, align] : {std::tuple{"RankHeader", captions.rank, -235.f, UITextAlignment::kCenter},
                                      std::tuple{"ScoreHeader", captions.score, 215.f, UITextAlignment::kRight}}) {
    UILabel& l = add_label(s, name, text, 150, 44, x, header_y, 26, kDepth + 3);
    l.set_color(hex("#9FB3D9"));
    l.set_alignment(align);
  }
  bool own_listed = false;
  int stripe = 0;
  auto add_row = [&](const PlayBoardRow& row, float y) {
    // `stripe` advances only on other players' rows, so the two shades keep alternating across the
    // highlighted one.
    const char* color = row.own ? "#F2C14E" : stripe++ % 2 ? "#26355A" : "#22304F";
    GameObject& r = engine().create_object("Row");
    r.set_parent(&s, false);
    add_sprite(r, 600, 60, 0, y, kDepth + 2, color);
    Color ink = row.own ? hex("#1B2740") : hex("#FFFFFF");
    UILabel& rank = add_label(r, "Rank", std::to_string(row.rank), 110, 54, -235, 0, 32, kDepth + 3);
    UILabel& name = add_label(r, "Name", row.name, 300, 54, -35, 0, 30, kDepth + 3);
    name.set_alignment(UITextAlignment::kLeft);
    UILabel& score = add_label(r, "Score", decimal_grouped(row.score), 170, 54, 195, 0, 32, kDepth + 3);
    score.set_alignment(UITextAlignment::kRight);
    for (UILabel* l : {&rank, &name, &score}) l->set_color(ink);
  };
  float y = 262;
  for (const PlayBoardRow& row : top) {
    add_row(row, y);
    own_listed = own_listed || row.own;
    y -= 64;
  }
  if (top.empty()) add_label(s, "Empty", captions.empty, 560, 60, 0, 200, 32, kDepth + 3).set_color(hex("#9FB3D9"));
  // After ten rows `y` is 262 - 10 * 64 = -378, so the dots go at -366 and the own row at -408.
  // That row's lower edge, -438, is just above the Close button's upper edge at -459; an eleventh
  // row in `top` would not fit.
  if (own && !own_listed) {
    add_label(s, "Gap", "...", 200, 30, 0, y + 12, 30, kDepth + 3).set_color(hex("#9FB3D9"));
    add_row(*own, y - 30);
  }
  finish(s);
}

// Nothing scrolls: six boards, the last centred at -310, stay clear of the Close button. The
// "board:" prefix is what pressed() looks for.
void PlayScreens::show_boards(const std::vector<PlayBoardChoice>& boards) {
  GameObject& s = begin("boards", captions.boards);
  float y = 290;
  for (const PlayBoardChoice& b : boards) {
    GameObject& row = add_button(s, "Board", "board:" + b.id, 580, 100, 0, y, kDepth + 2, "#26355A");
    add_label(row, "Name", b.name, 520, 70, 0, 0, 38, kDepth + 3);
    y -= 120;
  }
  finish(s);
}

// Five achievements fit above the Close button, the fifth centred at -360.
void PlayScreens::show_achievements(const std::vector<PlayAchievementRow>& achievements) {
  GameObject& s = begin("achievements", captions.achievements);
  float y = 280;
  for (const PlayAchievementRow& a : achievements) {
    GameObject& row = engine().create_object("Achievement");
    row.set_parent(&s, false);
    add_sprite(row, 600, 140, 0, y, kDepth + 2, a.unlocked ? "#2E5A3C" : "#2A3040");
    GameObject& badge = engine().create_object("Badge");
    badge.set_parent(&row, false);
    add_sprite(badge, 96, 96, -236, 0, kDepth + 3, a.unlocked ? "#F2C14E" : "#505868");
    UILabel& name = add_label(row, "Name", a.name, 330, 50, 10, 28, 32, kDepth + 3);
    UILabel& text = add_label(row, "Description", a.description, 330, 60, 10, -30, 22, kDepth + 3);
    UILabel& state =
        add_label(row, "State", a.unlocked ? captions.unlocked : captions.locked, 120, 40, 232, 0, 22, kDepth + 3);
    name.set_alignment(UITextAlignment::kLeft);
    text.set_alignment(UITextAlignment::kLeft);
    // Replaces the shrinking that add_label() sets, so a long description breaks into lines.
    text.set_overflow(UITextOverflow::kWrap);
    name.set_color(a.unlocked ? hex("#FFFFFF") : hex("#B8C0CC"));
    text.set_color(a.unlocked ? hex("#DDEEDD") : hex("#8890A0"));
    state.set_color(a.unlocked ? hex("#9BE39B") : hex("#8890A0"));
    y -= 160;
  }
  finish(s);
}

// A second toast replaces the first at once and starts its own two seconds. It is not pushed on
// the OverlayLayer, so it isn't modal.
void PlayScreens::show_toast(const std::string& name) {
  if (toast_) engine().destroy_immediate(toast_);
  GameObject& t = engine().create_object("Toast");
  t.set_parent(&game_object(), false);
  UISprite& band = add_sprite(t, 600, 100, 0, -6, kDepth + 20, "#1B2740F0");
  band.anchor_min = band.anchor_max = {0.5f, 1};
  band.pivot = {0.5f, 1};
  GameObject& badge = engine().create_object("Badge");
  badge.set_parent(&t, false);
  add_sprite(badge, 72, 72, -246, 0, kDepth + 21, "#F2C14E");
  add_label(t, "Heading", captions.unlocked_toast, 440, 40, 40, 22, 26, kDepth + 21).set_color(hex("#F2C14E"));
  add_label(t, "Name", name, 440, 46, 40, -20, 34, kDepth + 21);
  toast_ = &t;
  // Unscaled time, so a paused or slowed game does not hold the toast up.
  toast_until_ = engine().unscaled_time() + kToastSeconds;
  engine().trace("play", "toast");
}

// Does nothing when no screen is open, so begin() can call it unconditionally.
void PlayScreens::close() {
  if (!screen_) return;
  if (auto* overlays = engine().service<OverlayLayer>()) overlays->pop(*this);
  // Destroyed at the end of the frame (a button of it may be what is being clicked); hidden now so
  // that a new screen of the same name is the one found by path.
  screen_->set_active(false);
  engine().destroy(screen_);
  // Cleared now although the object lasts until the end of the frame: is_open() is false at once
  // and a second close() does not pop again.
  screen_ = nullptr;
}

// `action` is the clicked button's own string, and stays valid through close() because destruction
// is deferred. "board:abc" passes "abc" to on_pick. Unknown actions, and those whose callback is
// empty, are ignored.
void PlayScreens::pressed(const std::string& action) {
  if (action == "close") return close();
  if (action == "back" && on_back) return on_back();
  if (action.rfind("board:", 0) == 0 && on_pick) on_pick(action.substr(6));
}

void PlayScreens::update() {
  if (toast_ && engine().unscaled_time() >= toast_until_) {
    engine().destroy(toast_);
    toast_ = nullptr;
  }
  // The open screen keeps the back key from what is under it, so the key is read from the input
  // above the overlays.
  if (screen_ && input_above_overlays(engine()).back_key_went_down()) close();
}

// Both objects are children of this one; dropping the pointers makes a later close() return at
// once.
void PlayScreens::on_destroy() {
  screen_ = nullptr;
  toast_ = nullptr;
}

void PlayScreens::describe(Describe<PlayScreens>& d) { d.message("Close", &PlayScreens::close); }

FLICK_COMPONENT(PlayScreens)

}  // namespace flick
