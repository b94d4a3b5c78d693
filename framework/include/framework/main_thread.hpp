#pragma once
// The main thread runs the GTK main loop; every window, web view and bridge call lives there.
#include <chrono>
#include <functional>

namespace framework {

// True on the thread that created the application (the main thread).
bool is_main_thread();

// Runs `work` on the main thread: at once when already there, otherwise queued to the main
// loop (calls queued from one thread keep their order).
void run_on_main(std::function<void()> work);

// Always queues `work` to the main loop, even from the main thread.
void post_to_main(std::function<void()> work);

// Runs `work` on the main loop once `delay` has passed (a timer of the loop, no thread waits).
void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work);

}  // namespace framework
