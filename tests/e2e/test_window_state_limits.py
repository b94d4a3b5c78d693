"""A saved window state is outside input: a size larger than any screen must not reach the real
shell's windows, where it would keep the page from ever loading.

Run with /usr/bin/python3 under ctest (PELLORY_BINARY names the test build).
"""

import json
import os
import unittest

import harness
from harness import wait_for

# Start-up and the first page load are preconditions; a loaded machine may take a while.
START_TIMEOUT = 90.0
SCREEN = (1600, 1000)


class OversizedWindowState(unittest.TestCase):
    def setUp(self):
        if not harness.BINARY:
            self.skipTest("PELLORY_BINARY is not set")

    def test_a_state_larger_than_the_screen_is_ignored_and_the_pages_load(self):
        for saved in ({"x": 0, "y": 0, "width": 20000, "height": 20000},
                      {"x": -30000, "y": 999999, "width": 999999, "height": 32768}):
            with self.subTest(saved=saved):
                desktop = harness.Desktop(screen=f"{SCREEN[0]}x{SCREEN[1]}x24")
                try:
                    self.start_with_state(desktop, saved)
                finally:
                    desktop.close()

    def start_with_state(self, desktop, saved):
        state_file = os.path.join(desktop.config_dir, ".window-state.json")
        os.makedirs(desktop.config_dir)
        with open(state_file, "w") as f:
            json.dump({"main": dict(saved, maximized=False, fullscreen=False)}, f)

        def saved_main():
            try:
                with open(state_file) as f:
                    return json.load(f).get("main")
            except (OSError, ValueError):
                return None

        shell = desktop.launch()
        desktop.wait_for_log(r"\] main: loaded app://", START_TIMEOUT)
        desktop.wait_for_log(r"\] quickadd: loaded app://", START_TIMEOUT)
        main = desktop.window_id("Pellory")
        x, y, w, h = wait_for(lambda: desktop.is_viewable(main) and desktop.geometry(main), START_TIMEOUT,
                              what="main shown")
        self.assertTrue(0 <= x and x + w <= SCREEN[0] and 0 <= y and y + h <= SCREEN[1], (x, y, w, h))
        self.assertGreaterEqual((w, h), (960, 600))
        desktop.wait_for_log(r"\[WARN\] ignoring the saved size \d+x\d+ of window main: it is larger than the screen")
        # What is saved again is the placed size, never the stored one.
        wait_for(lambda: (saved_main() or {}).get("width", 10**9) <= SCREEN[0], what="the state saved again")
        shell.stop()
        again = saved_main()
        self.assertLessEqual(again["width"], SCREEN[0], again)
        self.assertLessEqual(again["height"], SCREEN[1], again)


if __name__ == "__main__":
    unittest.main()
