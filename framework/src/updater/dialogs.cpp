/*
 * Shows the updater's GTK boxes from whichever thread asks, by copying the texts into a closure
 * that is posted to the main thread. Neither function returns the user's choice. A question
 * reports it later through its callback, which is kept on the heap until the box's signal handler
 * goes away.
 */
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <utility>

#include "framework/callback_guard.hpp"
#include "framework/main_thread.hpp"
#include "framework/updater/dialogs.hpp"

namespace framework::updater {

void show_message(DialogLevel level, const std::string& title, const std::string& message) {
  post_to_main([level, title, message] {
    // The title goes through "%s" so that a percent sign in it is printed, not read as a format.
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                            level == DialogLevel::warning ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_OK, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show_all(box);
  });
}

void ask(const std::string& title, const std::string& message, const std::string& confirm, const std::string& decline,
         std::function<void(bool accepted)> on_answer) {
  post_to_main([title, message, confirm, decline, on_answer = std::move(on_answer)]() mutable {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE,
                                            "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    gtk_dialog_add_button(GTK_DIALOG(box), decline.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), confirm.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
    // Answered at most once: by a button, or as declined when the box goes without one.
    auto* pending = new std::function<void(bool)>(std::move(on_answer));
    // The long form of connect takes a destroy notify, which frees the stored callback when the
    // handler is dropped along with the box.
    g_signal_connect_data(
        box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
          auto* answer = static_cast<std::function<void(bool)>*>(data);
          guarded("an update dialog's answer", [&] {
            // The callback is emptied before it runs, so the notify set off by the destroy below
            // finds nothing left to call. Closing the window gives a response other than accept
            // and so counts as declined.
            if (*answer) std::exchange(*answer, nullptr)(response == GTK_RESPONSE_ACCEPT);
          });
          gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        pending,
        +[](gpointer data, GClosure*) {
          auto* answer = static_cast<std::function<void(bool)>*>(data);
          guarded("an update dialog's answer", [&] {
            // Still filled here means that no response ever arrived.
            if (*answer) (*answer)(false);
          });
          delete answer;
        },
        static_cast<GConnectFlags>(0));
    gtk_widget_show_all(box);
  });
}

}  // namespace framework::updater
