#pragma once
// Message boxes for update results and the restart question. They have no parent window and
// never block the caller: the box is shown on the main thread and the answer arrives later.
#include <future>
#include <string>

namespace framework::updater {

enum class DialogLevel { info, warning };

// One OK button. Any thread.
void show_message(DialogLevel level, const std::string& title, const std::string& message);

// A confirming and a declining button; the future is true only when the confirming one was
// chosen (closing the box declines). Any thread.
std::future<bool> ask(const std::string& title, const std::string& message, const std::string& confirm,
                      const std::string& decline);

}  // namespace framework::updater
