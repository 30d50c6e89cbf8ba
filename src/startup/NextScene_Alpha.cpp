/*
 * Fades the sprite on its own object and then changes scene. start picks the opening alpha, update
 * advances it through fade::step and writes it to the sprite every frame, and GOnext does the
 * waiting after a fade-out. UseIt makes the hand-over happen once.
 */
#include "startup/NextScene_Alpha.h"

#include "platform/ui/ui_sprite.h"
#include "startup/fade_step.h"

namespace flick {

void NextScene_Alpha::start() {
  ThisSprite = game_object().get_component<UISprite>();
  // Red, green and blue are kept from here on, so update overwrites any later colour change made
  // to the sprite elsewhere.
  if (ThisSprite)
    ThisColor = ThisSprite->color();
  else
    report_error("no UISprite on this object: nothing is faded, the next scene still opens");
  UseIt = false;
  if (ThisType == TYPE::FadeOut) AlphaFloat = 1;
  if (ThisType == TYPE::FadeIn) AlphaFloat = 0;
}

void NextScene_Alpha::update() {
  if ((ThisType == TYPE::FadeOut || ThisType == TYPE::FadeIn) && !UseIt) {
    bool rising = ThisType == TYPE::FadeIn;
    if (fade::step(AlphaFloat, rising, engine().delta_time(), TransTime)) {
      debug_log(rising ? "페이드인 끝." : "페이드아웃 끝.");
      // ThisType stays FadeIn after a fade-in, so this flag alone stops the next frame from
      // stepping again and loading the scene twice.
      UseIt = true;
      if (rising)
        engine().load_scene(NextScne);  // a fade-in hands over at once, with no hold
      else
        start_routine("GOnext");
    }
  }
  ThisColor.a = AlphaFloat;
  if (ThisSprite) ThisSprite->set_color({ThisColor.r, ThisColor.g, ThisColor.b, AlphaFloat});  // not clamped
}

Routine NextScene_Alpha::GOnext() {
  ThisType = TYPE::R3;
  co_await wait_seconds(fade::hold_seconds(WaitTime));
  engine().load_scene(NextScne);
}

void NextScene_Alpha::describe(Describe<NextScene_Alpha>& d) {
  d.internal("ThisSprite", &NextScene_Alpha::ThisSprite)
      .field("TransTime", &NextScene_Alpha::TransTime)
      .field("WaitTime", &NextScene_Alpha::WaitTime)
      .field("NextScne", &NextScene_Alpha::NextScne)
      .field("ThisType", &NextScene_Alpha::ThisType)
      .internal("ThisColor", &NextScene_Alpha::ThisColor)
      .internal("AlphaFloat", &NextScene_Alpha::AlphaFloat)
      .internal("UseIt", &NextScene_Alpha::UseIt)
      .routine("GOnext", &NextScene_Alpha::GOnext);
}

FLICK_COMPONENT(NextScene_Alpha)

}  // namespace flick
