// device_overrides.cpp — a device whose answers the command line may replace one by one.
#include <stdexcept>

#include "platform/runtime/device.h"

namespace flick {
namespace {

// Each answer tests whether its override is present, not whether it has text, so an override set
// to "" still replaces the machine's answer.
class OverriddenDevice final : public Device {
 public:
  OverriddenDevice(std::unique_ptr<Device> base, DeviceOverrides overrides)
      : base_(std::move(base)), overrides_(std::move(overrides)) {}

  std::string unique_identifier() const override {
    return overrides_.unique_identifier ? *overrides_.unique_identifier : base_->unique_identifier();
  }
  std::string operating_system() const override {
    return overrides_.operating_system ? *overrides_.operating_system : base_->operating_system();
  }
  std::string system_language() const override {
    return overrides_.system_language ? *overrides_.system_language : base_->system_language();
  }
  std::optional<std::string> network_country() const override {
    if (overrides_.no_telephony) return std::nullopt;  // wins over a country given alongside it
    // A present but empty country means no mobile network, which callers can tell apart from the
    // nullopt of a failed query.
    if (overrides_.network_country) return overrides_.network_country;
    return base_->network_country();
  }
  // DeviceOverrides has no field for the territory, so the wrapped device answers even when
  // no_telephony is set.
  std::optional<std::string> locale_territory() const override { return base_->locale_territory(); }

 private:
  std::unique_ptr<Device> base_;
  DeviceOverrides overrides_;
};

}  // namespace

// Takes ownership of the base device. A null one is refused here because the methods above call
// through it without a check.
std::unique_ptr<Device> with_overrides(std::unique_ptr<Device> base, DeviceOverrides overrides) {
  if (!base) throw std::invalid_argument("with_overrides: no device to wrap");
  return std::make_unique<OverriddenDevice>(std::move(base), std::move(overrides));
}

}  // namespace flick
