// Csv_Added.h — localises its label with one row of the language table between a fixed front
// text (F_STRING) and a fixed back text (B_STRING), in the font of the current language.
//
// Runs once, before the label's first frame. A row that is not in the table keeps the label's
// text (its font is already set by then).
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class Csv_Added : public Component {
 public:
  std::string F_STRING;
  int CSVNUM = 0;
  std::string B_STRING;

  static void describe(Describe<Csv_Added>& d);

 protected:
  void start() override;
};

}  // namespace flick
