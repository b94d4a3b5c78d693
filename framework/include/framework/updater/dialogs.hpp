#pragma once
// Message boxes for update results and the restart question. They have no parent window and
// never block the caller: the box is shown on the main thread and the answer arrives later.
#include <functional>
#include <string>

namespace framework::updater {

enum class DialogLevel { info, warning };

// One OK button. Any thread.
void show_message(DialogLevel level, const std::string& title, const std::string& message);

// A confirming and a declining button. `on_answer` runs once on the main thread, with true only
// when the confirming one was chosen (closing the box declines). Nothing waits while the box is
// open, so any number of boxes hold no threads. Any thread.
void ask(const std::string& title, const std::string& message, const std::string& confirm, const std::string& decline,
         std::function<void(bool accepted)> on_answer);

}  // namespace framework::updater
