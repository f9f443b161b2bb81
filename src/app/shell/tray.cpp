/*
 * Creates the tray indicator and rebuilds its menu from a TrayMenuModel on each refresh.
 * Tray::Impl holds the caller's callback, the indicator and the two item identifiers. Each
 * clickable item carries a pointer to Impl and a pointer to one identifier, and activating it
 * calls on_item with that identifier. Impl must outlive every menu it built, because the items
 * point into it.
 */
#include "app/shell/tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <string>

#include "app/shell/desktop_session.h"

namespace lumapost {
namespace {

// No program icon ships yet: the themed name of the program, else a standard mail icon.
const char* tray_icon_name() {
  // Falls back to the standard mail icon when the icon theme has no icon under the program's
  // identifier.
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  return theme && gtk_icon_theme_has_icon(theme, "com.norvane.lumapost") ? "com.norvane.lumapost" : "mail-send";
}

}  // namespace

struct Tray::Impl {
  std::function<void(std::string_view)> on_item;
  AppIndicator* indicator = nullptr;
  // The identifiers live in Impl, so their addresses stay valid as signal data across every
  // refresh.
  std::string ids[2] = {std::string(kTrayOpenItem), std::string(kTrayQuitItem)};

  GtkWidget* item(const std::string& label, const std::string* id) {
    GtkWidget* widget = gtk_menu_item_new_with_label(label.c_str());
    if (id) {
      // Each item finds its Impl through object data, so the plain function handler needs no
      // capture.
      g_object_set_data(G_OBJECT(widget), "lumapost-impl", this);
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(+[](GtkMenuItem* w, gpointer data) {
            auto* self = static_cast<Impl*>(g_object_get_data(G_OBJECT(w), "lumapost-impl"));
            self->on_item(*static_cast<const std::string*>(data));
          }),
          const_cast<std::string*>(id), nullptr, G_CONNECT_DEFAULT);
    } else {
      // An item without an identifier, the status line, is shown but cannot be clicked.
      gtk_widget_set_sensitive(widget, FALSE);
    }
    return widget;
  }
};

Tray::Tray(std::function<void(std::string_view)> on_item) : impl_(std::make_unique<Impl>()) {
  impl_->on_item = std::move(on_item);
  impl_->indicator = app_indicator_new(std::string(kTrayIconId).c_str(), tray_icon_name(),
                                       APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() {
  // Releases the indicator reference taken in the constructor.
  if (impl_->indicator) g_object_unref(impl_->indicator);
}

void Tray::refresh(const TrayMenuModel& model) {
  // Each refresh builds a new menu and hands it over, rather than relabelling the old items.
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* open = impl_->item(model.open, &impl_->ids[0]);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), open);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), impl_->item(model.status, nullptr));
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), impl_->item(model.quit, &impl_->ids[1]));
  gtk_widget_show_all(menu);
  app_indicator_set_menu(impl_->indicator, GTK_MENU(menu));
  // Making the open item the secondary target means a middle click acts like choosing Open.
  app_indicator_set_secondary_activate_target(impl_->indicator, open);
  // The title is set last and carries the tooltip text.
  app_indicator_set_title(impl_->indicator, model.tooltip.c_str());
}

}  // namespace lumapost
