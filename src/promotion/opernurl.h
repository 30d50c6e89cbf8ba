// opernurl.h — the promotion feed screen: sets the language to English, downloads a small JSON
// feed from the file service, shows one of its six pictures drawn at random with the address to
// open when it is tapped, and moves on to the next scene after 15 s of game time, on the exit
// button, or at once when a download fails.
//
// Addresses: the feed is the base address (the setting "feed_base") followed by the feed's path;
// a picture is the base address, the picture's file identifier and "/data". A feed that is not
// JSON or lacks what is read is one error line: nothing is shown and the timer or the exit button
// moves the screen on.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class UITexture;

class opernurl : public Component {
 public:
  bool Android_Game = true;    // authored: read server_get, else server_get_ios
  std::string server_get;      // authored: the feed's path under the base address
  std::string server_get_ios;  // authored
  Ref<UITexture> uitexture;    // authored: shows the chosen picture
  std::string NEXTSCENE;       // authored

  static void describe(Describe<opernurl>& d);

 protected:
  void start() override { start_routine(Start()); }

 private:
  Routine Start();
  void CheckLanguage();
  Routine AUTO_NEXT();
  void intoad();
  void exitbtn();

  int lang = 0;
  std::string uuid_img;
  std::string url_game;
  std::string severin;
};

}  // namespace flick
