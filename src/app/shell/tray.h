// The tray icon "lumapost-main" over libayatana-appindicator: a menu of the open item, the
// disabled status line, a separator and the quit item. The indicator has no click, double-click
// or tooltip events, so the open item is also the secondary (middle-click) target and the
// indicator's title carries the tooltip text.
//
// Thread-safety: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "application/background/tray_texts.h"

namespace lumapost {

class Tray {
 public:
  // `on_item` gets the clicked item's identifier.
  explicit Tray(std::function<void(std::string_view)> on_item);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Replaces the menu, then the title (tooltip).
  void refresh(const TrayMenuModel& model);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumapost
