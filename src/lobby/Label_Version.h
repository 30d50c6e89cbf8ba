// Label_Version.h — the version label: "V " and the stored version text ("V 1.0.0").
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class UILabel;

class Label_Version : public Component {
 public:
  Ref<UILabel> Label_This_Version;  // authored

  static void describe(Describe<Label_Version>& d);

 protected:
  void start() override;
};

}  // namespace flick
