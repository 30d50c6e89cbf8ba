/*
 * Fades an assigned sprite and then opens a scene chosen by the stored consent flag. update steps
 * the alpha until fade::step reports the end, GOnext holds, and toscene_go makes the choice. Fades
 * in both directions pass through the hold.
 */
#include "startup/NextScene_Alpha_Main.h"

#include "platform/ui/ui_sprite.h"
#include "startup/fade_step.h"

namespace flick {

void NextScene_Alpha_Main::start() {
  if (ThisSprite)
    ThisColor = ThisSprite->color();
  else
    report_error("ThisSprite is not set: nothing is faded, the next scene still opens");
  UseIt = false;
  // R3 and R4 match neither line, so they keep the AlphaFloat they have, and update goes on
  // writing it unchanged.
  if (ThisType == TYPE::FadeOut) AlphaFloat = 1;
  if (ThisType == TYPE::FadeIn) AlphaFloat = 0;
}

void NextScene_Alpha_Main::update() {
  if ((ThisType == TYPE::FadeOut || ThisType == TYPE::FadeIn) && !UseIt) {
    bool rising = ThisType == TYPE::FadeIn;
    if (fade::step(AlphaFloat, rising, engine().delta_time(), TransTime)) {
      debug_log(rising ? "페이드인 끝." : "페이드아웃 끝.");
      start_routine("GOnext");
      // Keeps later frames from starting a second GOnext.
      UseIt = true;
    }
  }
  ThisColor.a = AlphaFloat;
  // Outside the fade branch, so the frame that ends the fade still shows its last alpha.
  if (ThisSprite) ThisSprite->set_color({ThisColor.r, ThisColor.g, ThisColor.b, AlphaFloat});  // not clamped
}

Routine NextScene_Alpha_Main::GOnext() {
  ThisType = TYPE::R3;
  co_await wait_seconds(fade::hold_seconds(WaitTime));
  toscene_go();
}

void NextScene_Alpha_Main::toscene_go() {
  // The flag is read after the hold, so consent stored during the fade still counts. toscene_go is
  // also registered as a message, which goes on without waiting for the fade.
  engine().load_scene(engine().prefs().get_int("GDPR_COUNTY_AGREE", 0) != 0 ? NextScne_Agreed : NextScne);
}

void NextScene_Alpha_Main::describe(Describe<NextScene_Alpha_Main>& d) {
  d.field("ThisSprite", &NextScene_Alpha_Main::ThisSprite)
      .field("TransTime", &NextScene_Alpha_Main::TransTime)
      .field("WaitTime", &NextScene_Alpha_Main::WaitTime)
      .field("NextScne", &NextScene_Alpha_Main::NextScne)
      .field("NextScne_Agreed", &NextScene_Alpha_Main::NextScne_Agreed)
      .field("ThisType", &NextScene_Alpha_Main::ThisType)
      .internal("ThisColor", &NextScene_Alpha_Main::ThisColor)
      .internal("AlphaFloat", &NextScene_Alpha_Main::AlphaFloat)
      .internal("UseIt", &NextScene_Alpha_Main::UseIt)
      .message("toscene_go", &NextScene_Alpha_Main::toscene_go)
      .routine("GOnext", &NextScene_Alpha_Main::GOnext);
}

FLICK_COMPONENT(NextScene_Alpha_Main)

}  // namespace flick
