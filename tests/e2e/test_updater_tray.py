"""The updates entry of the notification-area menu and what it leads to, in the real shell: the
menu check with its dialogs, the labels while checking and downloading, the restart prompt and
its answers, a failed install, the announcement by notification, and a package-managed copy.

A test panel (sni_watcher.py) shows the icon, the menu is driven over dbusmenu, message boxes
are read and answered over the accessibility bus, and updater_notifications.py plays the
notification server. The feed is loopback HTTPS with a CA made for the test."""

import os
import unittest

import harness
from harness import ShellTestCase, holds, wait_for
from test_tray import Bus, TrayItem, Watcher
from updater_support import (ELLIPSIS, FEED_PATH, NO_AUTOMATIC_CHECK, UP, Accessibility, Answer, FeedServer, Keys,
                             Notifications, installed_copy, launch, stop_programs_at)

UPDATES_POSITION = 5
CHECK = "Check for Updates" + ELLIPSIS
RESTART_MESSAGE = "Choose OK to restart Pellory and finish updating. Your calendars and settings stay as they are."


class UpdaterTrayTest(ShellTestCase):
    @classmethod
    def setUpClass(cls):
        if not harness.BINARY:
            raise unittest.SkipTest("PELLORY_BINARY is not set")
        cls.keys = Keys()

    @classmethod
    def tearDownClass(cls):
        cls.keys.close()

    def setUp(self):
        super().setUp()
        self.server = FeedServer(self.keys.cert, self.keys.key)
        self.addCleanup(self.server.close)
        self.a11y = Accessibility(self.desktop)
        self.addCleanup(self.a11y.close)

    def start(self, binary=None, schedule=NO_AUTOMATIC_CHECK, notifications=None):
        if notifications is not None:
            self.notifications = Notifications(self.desktop, fail=notifications == "failing")
            self.addCleanup(self.notifications.close)
        self.watcher = Watcher(self.desktop)
        self.addCleanup(self.stop_watcher)
        shell = launch(self.desktop, self.server, self.keys, binary=binary, schedule=schedule)
        self.tray = TrayItem(Bus(self.desktop), self.watcher.registered_item())
        return shell

    def stop_watcher(self):
        self.watcher.stop()
        self.watcher.process.stdout.close()

    def updates_item(self):
        entry_id, props = self.tray.layout()[UPDATES_POSITION]
        return props.get("label"), props.get("enabled", True)

    def wait_for_item(self, label, enabled, timeout=harness.TIMEOUT):
        wait_for(lambda: self.updates_item() == (label, enabled), timeout, interval=0.05,
                 what=f"the updates item {label!r} ({'enabled' if enabled else 'disabled'})")

    def choose_updates_item(self):
        label, _ = self.updates_item()
        self.tray.choose(label)

    def installed_copy_with_a_working_update(self):
        """An installed copy of the program, and the feed offering a package that runs (the program
        itself, told apart by its last bytes)."""
        installed = installed_copy(self.desktop)
        self.addCleanup(stop_programs_at, installed)
        with open(harness.BINARY, "rb") as f:
            package = f.read() + b"\0package 0.3.0"
        self.offer(package=package)
        return installed, package

    def offer(self, version="0.3.0", package=None, package_answer=None):
        package = package if package is not None else b"the new program " + version.encode()
        self.server.feed(version, package, self.keys.sign(package, f"timestamp:1 file:pellory version:{version}"),
                         package_answer=package_answer)
        return package

    # ---- the menu check and its dialogs ----

    def test_menu_check_up_to_date_shows_checking_then_the_information_dialog(self):
        self.server.routes[FEED_PATH] = Answer(b'{"version": "0.2.0", "url": "https://127.0.0.1/x", "signature": ""}',
                                               delay=3)
        self.start()
        self.assertEqual(self.updates_item(), (CHECK, True))
        self.choose_updates_item()
        self.wait_for_item("Checking for Updates" + ELLIPSIS, False)
        dialog = self.a11y.wait_for_dialogs("You\u2019re up to date")[0]
        self.assertEqual(dialog["texts"], ["You\u2019re up to date", "Pellory 0.2.0 is the newest version."])
        self.assertEqual((dialog["name"], dialog["buttons"]), ("Information", ["OK"]))
        self.assertEqual(self.updates_item(), (CHECK, True))
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.2.0 is up to date$")
        self.a11y.press(("You\u2019re up to date", "OK"))
        self.a11y.wait_until_gone("You\u2019re up to date")

    def test_menu_check_failure_shows_the_warning_dialog_and_returns_to_idle(self):
        self.start()
        self.choose_updates_item()  # the feed answers 404
        title = "Pellory couldn\u2019t check for updates"
        dialog = self.a11y.wait_for_dialogs(title)[0]
        self.assertEqual((dialog["name"], dialog["texts"][0], dialog["buttons"]), ("Warning", title, ["OK"]))
        self.assertRegex(dialog["texts"][1], r"^Try again later\. \(https://127\.0\.0\.1:\d+/linux-x86_64/latest\.json: "
                                             r".*404.*\)$")
        self.desktop.wait_for_log(UP + r"\[WARN\] update check failed: https://127.0.0.1:\d+/linux-x86_64/latest.json: .*404")
        self.assertEqual(self.updates_item(), (CHECK, True))
        # Idle again, so a second check runs and asks the server again.
        self.a11y.press((title, "OK"))
        self.choose_updates_item()
        wait_for(lambda: self.server.requests.count(FEED_PATH) == 2, what="a second feed request")
        self.a11y.wait_for_dialogs(title)

    def test_menu_check_downloads_then_prompts_at_once_and_later_changes_nothing(self):
        installed = installed_copy(self.desktop)
        with open(installed, "rb") as f:
            before = f.read()
        package = b"the new program " * 4096
        self.offer(package=package, package_answer=Answer(package, pace=(4096, 0.25)))
        self.start(binary=installed, notifications="working")
        self.choose_updates_item()
        self.wait_for_item("Downloading Pellory 0.3.0" + ELLIPSIS, False)
        title = "Pellory 0.3.0 is ready"
        dialog = self.a11y.wait_for_dialogs(title)[0]
        self.assertEqual(dialog["texts"], [title, RESTART_MESSAGE])
        self.assertEqual((dialog["name"], sorted(dialog["buttons"])), ("Information", ["Later", "Restart to Update"]))
        restart = "Restart to Update to 0.3.0" + ELLIPSIS
        self.assertEqual(self.updates_item(), (restart, True))
        self.assertEqual(self.notifications.shown(), [], "a menu check prompts; it does not notify")

        self.a11y.press((title, "Later"))
        self.a11y.wait_until_gone(title)
        marker = os.path.join(self.desktop.data_dir, "relaunch-after-update")
        holds(lambda: self.updates_item() == (restart, True) and not os.path.exists(marker), 2,
              what="the restart item, and no relaunch marker, after Later")
        self.assertEqual(self.updates_item(), (restart, True))
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(os.path.join(self.desktop.data_dir, "relaunch-after-update")))
        self.assertNotIn("install", self.desktop.log_text().split("downloaded and verified", 1)[1])

        # The item offers the restart again; choosing it prompts again without a new check.
        self.choose_updates_item()
        self.a11y.wait_for_dialogs(title)
        self.assertEqual(self.server.requests.count(FEED_PATH), 1)
        self.assertEqual(self.server.requests.count("/package"), 1)
        self.a11y.press((title, "Later"))

    def test_two_open_prompts_both_accepted_install_once(self):
        installed, package = self.installed_copy_with_a_working_update()
        first = self.start(binary=installed)
        self.choose_updates_item()
        title = "Pellory 0.3.0 is ready"
        self.a11y.wait_for_dialogs(title)
        self.choose_updates_item()  # ReadyToRestart: a second prompt while the first is open
        self.a11y.wait_for_dialogs(title, count=2)
        self.a11y.press((title, "Restart to Update"), (title, "Restart to Update"))
        self.desktop.wait_for_log(UP + r"\[INFO\] installed Pellory 0.3.0; restarting$")
        self.assertEqual(first.wait_exit(), 0)
        self.desktop.wait_for_log(UP + r"\[INFO\] ignoring the marker of an update that did not finish$")
        installs = [m for m in self.desktop.log_records() if m[1] == "INFO" and m[2].startswith("installed Pellory")]
        self.assertEqual(len(installs), 1, installs)
        self.assertNotIn("could not install", self.desktop.log_text())
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), package)
        self.assertEqual(sorted(os.listdir(os.path.dirname(installed))), ["pellory"])

    def test_failed_install_returns_to_ready_keeps_running_and_retries_with_the_same_package(self):
        installed, package = self.installed_copy_with_a_working_update()
        shell = self.start(binary=installed)
        self.choose_updates_item()
        title = "Pellory 0.3.0 is ready"
        self.a11y.wait_for_dialogs(title)
        # The program's file goes away under it (removed by hand, or by another installer).
        os.unlink(installed)
        self.a11y.press((title, "Restart to Update"))
        failure = "Pellory couldn\u2019t install the update"
        dialog = self.a11y.wait_for_dialogs(failure)[0]
        self.assertEqual(dialog["name"], "Warning")
        self.assertEqual(dialog["texts"], [failure, "Download it again from tolvex.com. "
                                                    "(this copy of Pellory is not an installed app)"])
        self.desktop.wait_for_log(UP + r"\[ERROR\] could not install Pellory 0.3.0: "
                                       r"this copy of Pellory is not an installed app$")
        self.wait_for_item("Restart to Update to 0.3.0" + ELLIPSIS, True)
        self.assertTrue(shell.running())
        self.assertFalse(os.path.exists(installed), "nothing was written where the program used to be")
        self.assertEqual(os.listdir(os.path.dirname(installed)), [])

        # Once a copy is back in its place, the item retries with the package already downloaded.
        self.a11y.press((failure, "OK"))
        installed_copy(self.desktop)
        self.choose_updates_item()
        self.a11y.wait_for_dialogs(title)
        self.a11y.press((title, "Restart to Update"))
        self.desktop.wait_for_log(UP + r"\[INFO\] installed Pellory 0.3.0; restarting$")
        self.assertEqual(shell.wait_exit(), 0)
        self.assertEqual(self.server.requests.count("/package"), 1)
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), package)

    def test_open_prompts_hold_no_threads_of_the_runtime(self):
        # More open prompts than the runtime has task threads; the page's credential-store calls,
        # which are tasks on that runtime, must still be answered.
        self.desktop.start_keyring()
        self.offer()
        self.watcher = Watcher(self.desktop)
        self.addCleanup(self.stop_watcher)
        self.desktop.env.update({
            "PELLORY_TEST_UPDATE_ENDPOINT": self.server.url("/{{target}}-{{arch}}/latest.json"),
            "PELLORY_TEST_CA_FILE": self.keys.ca, "PELLORY_TEST_UPDATE_PUBKEY": self.keys.pubkey,
            "PELLORY_TEST_UPDATE_SCHEDULE": "0,300,21600,1800",
            "PELLORY_TEST_POLICY_FILE": os.path.join(self.desktop.root, "policy.json")})
        driver = self.desktop.webdriver()
        self.tray = TrayItem(Bus(self.desktop), self.watcher.registered_item())
        restart = "Restart to Update to 0.3.0" + ELLIPSIS
        self.wait_for_item(restart, True)
        title = "Pellory 0.3.0 is ready"
        prompts = (os.cpu_count() or 2) + 1
        for _ in range(prompts):
            self.tray.choose(restart)
        self.a11y.wait_for_dialogs(title, count=prompts)
        self.assertEqual(driver.invoke("secrets_set", {"key": "while-prompts", "value": "v"}), ("ok", None))
        self.assertEqual(driver.invoke("secrets_get", {"key": "while-prompts"}), ("ok", "v"))
        self.a11y.press(*[(title, "Later")] * prompts)
        self.a11y.wait_until_gone(title)
        self.assertEqual(self.updates_item(), (restart, True))

    # ---- the announcement of an automatic check ----

    def test_automatic_check_with_the_icon_shown_notifies_and_the_item_prompts(self):
        self.offer()
        self.start(schedule="2,300,21600,1800", notifications="working")
        self.desktop.wait_for_log(UP + r"\[INFO\] Pellory 0.3.0 downloaded and verified$")
        note, = self.notifications.wait_for_calls(1)
        self.assertEqual((note["app_name"], note["summary"], note["body"]),
                         ("Pellory", "Pellory 0.3.0 is ready",
                          "Right-click the Pellory icon in the notification area and choose Restart to Update."))
        self.wait_for_item("Restart to Update to 0.3.0" + ELLIPSIS, True)
        holds(lambda: self.a11y.dialogs() == [], 2, what="no prompt after an automatic check with the icon shown")
        self.choose_updates_item()
        dialog = self.a11y.wait_for_dialogs("Pellory 0.3.0 is ready")[0]
        self.assertEqual(dialog["texts"][1], RESTART_MESSAGE)
        self.a11y.press(("Pellory 0.3.0 is ready", "Later"))

    def test_a_failing_notification_server_leaves_the_item_to_announce_it(self):
        self.offer()
        self.start(schedule="2,300,21600,1800", notifications="failing")
        self.desktop.wait_for_log(UP + r"\[WARN\] could not announce the update: .+$")
        # The server records the call on a thread of its own; the shell's warning can come first.
        self.notifications.wait_for_calls(1)
        self.wait_for_item("Restart to Update to 0.3.0" + ELLIPSIS, True)
        holds(lambda: self.a11y.dialogs() == [], 2, what="no prompt when the announcement was refused")
        self.assertEqual(len(self.notifications.shown()), 1, "a refused announcement is not sent again")

    # ---- a copy installed from a package ----

    def test_a_deb_copy_leaves_updates_to_the_package_manager(self):
        copy = installed_copy(self.desktop, bundle_type="deb")
        self.offer()
        self.start(binary=copy, schedule="0,1,21600,1800")
        self.desktop.wait_for_log(UP + r"\[INFO\] updates: installed from a package, so the package manager updates "
                                       r"it \(apt: https://127\.0\.0\.1:\d+/apt\)$")
        self.assertEqual(self.updates_item(), ("Updates Come from Your Package Manager", False))
        self.choose_updates_item()
        holds(lambda: self.server.requests == [] and self.a11y.dialogs() == [], 4,
              what="no feed request and no dialog after choosing the package manager's item")
        self.assertEqual(self.updates_item(), ("Updates Come from Your Package Manager", False))
        self.assertNotIn("feed entry", self.desktop.log_text())

    def test_the_policy_wins_over_a_deb_copy(self):
        copy = installed_copy(self.desktop, bundle_type="deb")
        with open(os.path.join(self.desktop.root, "policy.json"), "w") as f:
            f.write('{"DisableUpdates": 1}')
        self.offer()
        self.start(binary=copy, schedule="0,1,21600,1800")
        self.desktop.wait_for_log(UP + r"\[INFO\] updates: turned off by the organization \(.*policy.json: "
                                       r"DisableUpdates\)$")
        self.assertEqual(self.updates_item(), ("Updates Managed by Your Organization", False))
        self.choose_updates_item()
        holds(lambda: self.server.requests == [], 3, what="no feed request while the organization turns updates off")
        self.assertNotIn("package manager", self.desktop.log_text())


if __name__ == "__main__":
    unittest.main()
