/*
 * Start runs the screen in one routine: feed, random entry, picture, each step waiting for the one
 * before. AUTO_NEXT runs beside it as the way out when Start ends without changing the scene. The
 * same base address serves the feed and the picture, and the entry's link is kept in url_game for
 * intoad to open on a tap.
 */
#include "promotion/opernurl.h"

#include "platform/core/json_document.h"
#include "platform/net/http.h"
#include "platform/ui/ui_texture.h"
#include "promotion/GDriver.h"

namespace flick {

void opernurl::CheckLanguage() {
  // The system language is logged in Start but plays no part: 0 is stored whatever it is.
  lang = 0;
  engine().prefs().set_int("Language", 0);
}

Routine opernurl::AUTO_NEXT() {
  co_await wait_seconds(15);
  engine().load_scene(NEXTSCENE);
  debug_log("go next");
}

Routine opernurl::Start() {
  debug_log(engine().device().system_language());
  CheckLanguage();
  // Started before any download, so a slow answer or an unreadable feed cannot hold the player
  // here.
  start_routine(AUTO_NEXT());
  std::string base = engine().settings().get("feed_base");
  severin = base + (Android_Game ? server_get : server_get_ios);
  Http* http = engine().service<Http>();
  if (!http) {
    report_error("no HTTP layer: the feed is not downloaded");
    engine().load_scene(NEXTSCENE);
    co_return;
  }
  HttpDownload feed = http->get_text(severin);
  co_await feed;
  if (!feed.result().ok) {
    engine().load_scene(NEXTSCENE);
    co_return;
  }
  std::string error;
  JsonValue doc = JsonValue::parse(feed.result().text(), &error);
  // One number picks both keys, so picture and link belong together: n = 2 reads UUID_IMG_3 and
  // URL_3.
  int n = engine().random().range(0, 6);
  if (!doc.present()) {
    report_error("the feed is not JSON (" + error.substr(0, 200) + "): no picture is shown");
    co_return;
  }
  JsonValue entity = doc["entities"][std::size_t{0}];
  std::optional<std::string> image = entity["UUID_IMG_" + std::to_string(n + 1)].text();
  std::optional<std::string> link = entity["URL_" + std::to_string(n + 1)].text();
  // Both are required, so a picture never appears without its link.
  if (!image || !link) {
    report_error("the feed's first entity has no text UUID_IMG_" + std::to_string(n + 1) + " and URL_" +
                 std::to_string(n + 1) + ": no picture is shown");
    co_return;
  }
  uuid_img = *image;
  // Set before the picture is downloaded, so a tap can open the link while the picture is still on
  // its way.
  url_game = *link;
  if (!is_safe_identifier(uuid_img)) {
    report_error("the feed's picture identifier \"" + uuid_img.substr(0, 200) +
                 "\" is not a file identifier (letters, digits, - and _): no picture is shown");
    engine().load_scene(NEXTSCENE);
    co_return;
  }
  // No slash is put between base and identifier, so "feed_base" must itself end where an
  // identifier can follow.
  HttpDownload picture = http->get_image(base + uuid_img + "/data");
  co_await picture;
  if (!picture.result().ok || !picture.result().image) {
    engine().load_scene(NEXTSCENE);
    co_return;
  }
  if (!uitexture) {
    report_error("uitexture is not set: the picture is not shown");
    co_return;
  }
  uitexture->set_image(picture.result().image);
}

void opernurl::intoad() {
  // A tap before the feed has named the picture's address opens nothing, and is no error.
  if (url_game.empty()) return;
  engine().open_url(url_game);
}

void opernurl::exitbtn() { engine().load_scene(NEXTSCENE); }

void opernurl::describe(Describe<opernurl>& d) {
  d.field("Android_Game", &opernurl::Android_Game)
      .field("server_get", &opernurl::server_get)
      .field("server_get_ios", &opernurl::server_get_ios)
      .field("uitexture", &opernurl::uitexture)
      .field("NEXTSCENE", &opernurl::NEXTSCENE)
      .internal("lang", &opernurl::lang)
      .internal("uuid_img", &opernurl::uuid_img)
      .internal("url_game", &opernurl::url_game)
      .internal("severin", &opernurl::severin)
      .message("intoad", &opernurl::intoad)
      .message("exitbtn", &opernurl::exitbtn)
      .message("CheckLanguage", &opernurl::CheckLanguage);
}

FLICK_COMPONENT(opernurl)

}  // namespace flick
