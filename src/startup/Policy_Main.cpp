/*
 * Leads the player through the consent questions and on to the next scene. start skips them when
 * consent is already stored; otherwise Check_Language picks a panel from the device language and
 * country, and btn_korea_check or tonext moves on from there. State_Policy selects the consent
 * panel and is applied by SetUI_View when it changes, while State_All selects the main or the exit
 * view and is applied by SetUI every frame. Every way through ends in tonext, which stores the
 * consent and starts the timed scene change.
 */
#include "startup/Policy_Main.h"

#include <algorithm>

#include "startup/GetCountryCode.h"

namespace flick {

// The tick states are two booleans; the registry's array codec reads into element references,
// which std::vector<bool> does not have, so this field gets its own.
template <>
struct FieldCodec<std::vector<bool>> {
  static const char* kind() { return "array"; }
  static void load(std::vector<bool>& out, const Json& j, LoadContext& ctx) {
    std::size_t n = json_ops::array_size(j);
    // SIZE_MAX marks a value that is not an array; the field then keeps what it held before.
    if (n == SIZE_MAX) return ctx.fail(std::string("expected an array, got ") + json_ops::describe(j));
    out.assign(n, false);
    for (std::size_t i = 0; i < n; ++i) {
      // Each element is read into a plain bool first, because FieldCodec<bool> needs a real
      // reference to fill.
      bool v = false;
      FieldCodec<bool>::load(v, json_ops::array_at(j, i), ctx);
      out[i] = v;
    }
  }
  static void save(const std::vector<bool>& value, Json& j, const SaveContext& ctx) {
    json_ops::set_array(j);
    for (bool v : value) FieldCodec<bool>::save(v, json_ops::push_back(j), ctx);
  }
};

namespace {

constexpr const char* kAgreed = "GDPR_COUNTY_AGREE";
constexpr const char* kAgreedKorea = "GDPR_AGREE_KOREA";
constexpr const char* kEuShown = "GDPR_COUNTY";

}  // namespace

// Maps a system language name to the number kept under "Language". The match is exact, both
// "Chinese" and "ChineseSimplified" give 3, and a name not in the table, such as "Italian", gives
// 0 like English.
int Policy_Main::language_index(const std::string& name) {
  struct Entry {
    const char* name;
    int index;
  };
  static const Entry kTable[] = {{"English", 0},
                                 {"Korean", 1},
                                 {"Japanese", 2},
                                 {"Chinese", 3},
                                 {"ChineseSimplified", 3},
                                 {"ChineseTraditional", 4},
                                 {"French", 5},
                                 {"Spanish", 6},
                                 {"German", 7},
                                 {"Portuguese", 8},
                                 {"Russian", 9}};
  for (const Entry& e : kTable)
    if (name == e.name) return e.index;
  return 0;
}

void Policy_Main::wake() {
  Agreed_ = engine().prefs().get_int(kAgreed, 0);
  Agreed_Korean = engine().prefs().get_int(kAgreedKorea, 0);
}

void Policy_Main::start() {
  State_All = 0;
  State_Policy = 0;
  URL_GDPR = URL_GDPR_ANDROID;
  SetUI_View();
  SetUI_Kor_Check();
  // A returning player still passes through tonext, so the change of scene has the same short
  // delay as after a fresh consent.
  if (Agreed_ != 0) return tonext();
  Check_Language();
}

void Policy_Main::update() {
  SetUI();
  Update_BackBtn();
}

// Korean is tested first, so a Korean device inside the EU gives 1, not 2; Check_Language asks
// about the EU separately in that case.
int Policy_Main::Get_Numb_Lanaguage() {
  int result = 0;
  if (engine().device().system_language() == "Korean")
    result = 1;
  else if (Check_Eu())
    result = 2;
  debug_log("Language Type : " + std::to_string(result));
  return result;
}

void Policy_Main::Check_Language() {
  switch (Get_Numb_Lanaguage()) {
    case 0:
      return tonext();
    case 1:
      // A Korean device without the Korean consent gets panel 1. With it, a code of "de" falls
      // through to the EU panel, while "kr" goes straight to tonext.
      if (Agreed_Korean == 0) {
        State_Policy = 1;
        return SetUI_View();
      }
      if (!Check_Eu()) return tonext();
      [[fallthrough]];
    default:
      engine().prefs().set_int(kEuShown, 1);
      State_Policy = 2;
      SetUI_View();
  }
}

bool Policy_Main::Check_Eu() {
  NetworkCountry country;
  if (GetCountryCode* asker = GetCountryCode::instance.get()) {
    country = asker->ask();
  } else {
    // Without the component there is no answer: the same rule as a failed telephony query.
    report_error("GetCountryCode.instance is not set: the network country is taken as not answered");
    country = GetCountryCode::resolve(*this, std::nullopt);
  }
  // An unknown country counts as in the EU, but an empty code from the telephony does not: known
  // is then true and the code matches nothing.
  return !country.known || is_eu_country_code(country.code);
}

void Policy_Main::btn_korea_check(int numb) {
  if (numb != 0 && numb != 1)
    return report_error("btn_korea_check(" + std::to_string(numb) + "): there are only boxes 0 and 1");
  // The list may be shorter than two entries, and both are indexed below.
  if (checked_kor.size() < 2) checked_kor.resize(2, false);
  checked_kor[numb] = !checked_kor[numb];
  SetUI_Kor_Check();
  // Each press flips one box, so ticking box 0 and then box 1 returns here the first time and
  // passes the second. Pressing box 0 twice leaves it unticked.
  if (!(checked_kor[0] && checked_kor[1])) return;
  engine().prefs().set_int(kAgreedKorea, 1);
  // The Korean consent does not replace the EU one: a player in the EU sees the second panel
  // before tonext is reached.
  if (Check_Eu()) {
    engine().prefs().set_int(kEuShown, 1);
    State_Policy = 2;
    SetUI_View();
  } else {
    tonext();
  }
}

// Also runs when no question was needed, so the flag is set for those players too and the next
// start skips the checks. It is set before the wait, so the next scene already finds it.
void Policy_Main::tonext() {
  State_Policy = 0;
  SetUI_View();
  engine().prefs().set_int(kAgreed, 1);
  start_routine("Wait_Next");
}

Routine Policy_Main::Wait_Next() {
  co_await wait_seconds(0.2);
  engine().load_scene(Next_Scene);
}

void Policy_Main::SetUI_View() {
  // A value outside 0 to 2 leaves the panels as they are; otherwise exactly one of the three is
  // asked to show.
  if (State_Policy < 0 || State_Policy > 2) return;
  show(UI_NONE, State_Policy == 0, "UI_NONE");
  show(UI_CHECKIMG_KOREA, State_Policy == 1, "UI_CHECKIMG_KOREA");
  show(UI_CHECKING_GDPR, State_Policy == 2, "UI_CHECKING_GDPR");
}

void Policy_Main::SetUI_Kor_Check() {
  for (std::size_t k = 0; k < 2; ++k) {
    bool ticked = k < checked_kor.size() && checked_kor[k];
    static const Ref<GameObject> kNone;
    // A missing list entry is passed on as an empty reference, so show reports it by name instead
    // of the index running past the end.
    show(k < OB_CHECK_BTN_KOR.size() ? OB_CHECK_BTN_KOR[k] : kNone, ticked,
         k == 0 ? "OB_CHECK_BTN_KOR[0]" : "OB_CHECK_BTN_KOR[1]");
  }
}

void Policy_Main::SetUI() {
  if (State_All != 0 && State_All != 1) return;
  show(UI_0_ALL, State_All == 0, "UI_0_ALL");
  show(UI_1_EXIT, State_All == 1, "UI_1_EXIT");
}

void Policy_Main::Update_BackBtn() {
  if (!engine().input().back_key_went_down()) return;
  // The back key switches between the main view (0) and the exit view (1); any other value is left
  // alone.
  State_All = State_All == 0 ? 1 : (State_All == 1 ? 0 : State_All);
}

void Policy_Main::show(const Ref<GameObject>& object, bool shown, const char* field) {
  if (GameObject* o = object.get()) return o->set_active(shown);
  // SetUI calls this every frame, so each unset field is reported once and then remembered in
  // reported_.
  if (std::find(reported_.begin(), reported_.end(), field) != reported_.end()) return;
  reported_.emplace_back(field);
  report_error(std::string(field) + " is not set: the screen cannot show or hide it");
}

void Policy_Main::toexit() {
  // Acts only from the main view, so a second press changes nothing; tox is its counterpart from
  // the exit view.
  if (State_All == 0) State_All = 1;
}

void Policy_Main::tox() {
  if (State_All == 1) State_All = 0;
}

void Policy_Main::toquit() { engine().quit(); }

void Policy_Main::togdpr_site() {
  if (URL_GDPR.empty()) return report_error("URL_GDPR is empty: the privacy page is not opened");
  engine().open_url(URL_GDPR);
}

void Policy_Main::tomoregames() {
  if (URL_MOREGAMES.empty()) return report_error("URL_MOREGAMES is empty: the developer page is not opened");
  engine().open_url(URL_MOREGAMES);
}

void Policy_Main::CheckLanguage() {
  std::string name = engine().device().system_language();
  engine().prefs().set_int("Language", language_index(name));
  debug_log(name);
}

void Policy_Main::describe(Describe<Policy_Main>& d) {
  d.field("Next_Scene", &Policy_Main::Next_Scene)
      .field("URL_GDPR_ANDROID", &Policy_Main::URL_GDPR_ANDROID)
      .internal("URL_GDPR", &Policy_Main::URL_GDPR)
      .field("UI_0_ALL", &Policy_Main::UI_0_ALL)
      .field("UI_1_EXIT", &Policy_Main::UI_1_EXIT)
      .field("UI_NONE", &Policy_Main::UI_NONE)
      .field("UI_CHECKIMG_KOREA", &Policy_Main::UI_CHECKIMG_KOREA)
      .field("UI_CHECKING_GDPR", &Policy_Main::UI_CHECKING_GDPR)
      .internal("State_All", &Policy_Main::State_All)
      .internal("State_Policy", &Policy_Main::State_Policy)
      .internal("checked_kor", &Policy_Main::checked_kor)
      .field("OB_CHECK_BTN_KOR", &Policy_Main::OB_CHECK_BTN_KOR)
      .internal("Agreed_", &Policy_Main::Agreed_)
      .internal("Agreed_Korean", &Policy_Main::Agreed_Korean)
      .field("URL_MOREGAMES", &Policy_Main::URL_MOREGAMES)
      .message("tonext", &Policy_Main::tonext)
      .message("btn_korea_check", &Policy_Main::btn_korea_check)
      .message("toexit", &Policy_Main::toexit)
      .message("tox", &Policy_Main::tox)
      .message("toquit", &Policy_Main::toquit)
      .message("togdpr_site", &Policy_Main::togdpr_site)
      .message("tomoregames", &Policy_Main::tomoregames)
      .message("CheckLanguage", &Policy_Main::CheckLanguage)
      .routine("Wait_Next", &Policy_Main::Wait_Next);
}

FLICK_COMPONENT(Policy_Main)

}  // namespace flick
