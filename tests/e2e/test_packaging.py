"""The packaging scripts on a real release build: the Debian package's contents and fields, the
single-file bundle's install-kind marker, its minisign signature and the update feed for it.

A release build takes minutes, so every script here shares one build directory that survives
between runs (PELLORY_BINARY_DIR/packaging-release, or build-packaging in the checkout)."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ.get("PELLORY_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = (os.path.join(os.environ["PELLORY_BINARY_DIR"], "packaging-release")
             if os.environ.get("PELLORY_BINARY_DIR") else os.path.join(SOURCE_DIR, "build-packaging"))
SCRIPTS = os.path.join(SOURCE_DIR, "scripts")
BUILD_TIMEOUT = 1800

with open(os.path.join(SOURCE_DIR, "config", "app.json")) as f:
    VERSION = json.load(f)["identity"]["version"]


def run(argv, timeout=120, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=timeout, **kw)


def marker_of(executable):
    """The install-kind value stored in the executable's marker section."""
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "section")
        done = run(["objcopy", "--dump-section", ".pellory_bundle=" + dump, executable, os.path.join(tmp, "copy")])
        if done.returncode != 0:
            raise AssertionError(done.stderr)
        with open(dump, "rb") as f:
            data = f.read()
    prefix = b"PELLORY_BUNDLE_TYPE="
    at = data.find(prefix)
    if at < 0:
        raise AssertionError("no marker in the section")
    return data[at + len(prefix):at + len(prefix) + 16].rstrip(b"\0").decode()


class TestPackaging(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pellory-packaging-")
        cls.pub, cls.sec = os.path.join(cls.tmp, "release.pub"), os.path.join(cls.tmp, "release.key")
        made = run(["minisign", "-G", "-W", "-p", cls.pub, "-s", cls.sec], stdin=subprocess.DEVNULL)
        assert made.returncode == 0, made.stderr
        cls.deb_out, cls.rel_out = os.path.join(cls.tmp, "deb"), os.path.join(cls.tmp, "release")
        cls.deb_run = run([os.path.join(SCRIPTS, "package-deb"), BUILD_DIR, cls.deb_out], timeout=BUILD_TIMEOUT)
        cls.rel_run = run([os.path.join(SCRIPTS, "release"), cls.sec, "https://releases.example.test/",
                           cls.rel_out, BUILD_DIR], timeout=BUILD_TIMEOUT, stdin=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    # Debian package

    def deb(self):
        self.assertEqual(self.deb_run.returncode, 0, self.deb_run.stderr[-3000:])
        path = self.deb_run.stdout.strip().splitlines()[-1]
        self.assertEqual(path, os.path.join(self.deb_out, f"pellory-desktop_{VERSION}_amd64.deb"))
        return path

    def test_deb_holds_the_program_launcher_and_icons_owned_by_root(self):
        listing = run(["dpkg-deb", "-c", self.deb()]).stdout.splitlines()
        files = {}
        for line in listing:
            mode, owner, _size, _date, _time, name = line.split(None, 5)
            files[name] = (mode, owner)
        expected = {
            "./usr/bin/pellory": "-rwxr-xr-x",
            "./usr/share/applications/pellory.desktop": "-rw-r--r--",
            "./usr/share/icons/hicolor/32x32/apps/pellory.png": "-rw-r--r--",
            "./usr/share/icons/hicolor/128x128/apps/pellory.png": "-rw-r--r--",
        }
        for name, mode in expected.items():
            self.assertIn(name, files)
            self.assertEqual(files[name][0], mode, name)
        regular = {n for n, (m, _) in files.items() if m.startswith("-")}
        self.assertEqual(regular, set(expected))
        self.assertEqual({owner for _, owner in files.values()}, {"root/root"})

    def test_deb_control_fields(self):
        deb = self.deb()
        fields = {name: run(["dpkg-deb", "-f", deb, name]).stdout.strip()
                  for name in ("Package", "Version", "Architecture", "Depends", "Description")}
        self.assertEqual(fields["Package"], "pellory-desktop")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Architecture"], "amd64")
        depends = {re.sub(r"\s*\(.*\)", "", d).strip() for d in fields["Depends"].split(",")}
        for package in ("libgtk-3-0", "libwebkit2gtk-4.1-0", "libsecret-1-0", "libsodium23", "libcurl4",
                        "libkeybinder-3.0-0", "libnotify4", "libc6"):
            self.assertIn(package, depends)
        self.assertTrue(fields["Description"])

    def test_deb_program_is_marked_deb_and_launcher_claims_the_scheme(self):
        root = os.path.join(self.tmp, "deb-root")
        done = run(["dpkg-deb", "-x", self.deb(), root])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(marker_of(os.path.join(root, "usr/bin/pellory")), "deb")
        with open(os.path.join(root, "usr/share/applications/pellory.desktop")) as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertEqual(entry["Exec"], "/usr/bin/pellory %u")
        self.assertEqual(entry["Icon"], "pellory")
        self.assertEqual(entry["MimeType"], "x-scheme-handler/pellory;")
        self.assertNotIn("NoDisplay", entry)
        validated = run(["desktop-file-validate", os.path.join(root, "usr/share/applications/pellory.desktop")])
        self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)

    def test_deb_maintainer_scripts_refresh_the_desktop_database(self):
        control = os.path.join(self.tmp, "deb-control")
        done = run(["dpkg-deb", "-e", self.deb(), control])
        self.assertEqual(done.returncode, 0, done.stderr)
        for script in ("postinst", "postrm"):
            path = os.path.join(control, script)
            self.assertTrue(os.access(path, os.X_OK), script)
            with open(path) as f:
                self.assertIn("update-desktop-database", f.read())
            self.assertEqual(run(["sh", "-n", path]).returncode, 0, script)

    # Bundle, signature and feed

    def feed_dir(self):
        self.assertEqual(self.rel_run.returncode, 0, self.rel_run.stderr[-3000:])
        feed_dir = os.path.join(self.rel_out, "linux-x86_64")
        self.assertEqual(self.rel_run.stdout.strip().splitlines()[-1], os.path.join(feed_dir, "latest.json"))
        return feed_dir

    def bundle(self):
        return os.path.join(self.feed_dir(), f"pellory-{VERSION}-linux-x86_64")

    def test_bundle_is_an_executable_marked_appimage(self):
        bundle = self.bundle()
        self.assertTrue(os.access(bundle, os.X_OK))
        self.assertEqual(marker_of(bundle), "appimage")
        self.assertEqual(run(["strings", bundle]).stdout.count("PELLORY_BUNDLE_TYPE=appimage"), 1)

    def test_bundle_signature_verifies_and_names_the_version(self):
        bundle = self.bundle()
        checked = run(["minisign", "-V", "-p", self.pub, "-m", bundle])
        self.assertEqual(checked.returncode, 0, checked.stderr)
        comment = re.search(r"^Trusted comment: (.*)$", checked.stdout, re.M).group(1)
        self.assertEqual([f for f in comment.split() if f.startswith("version:")], [f"version:{VERSION}"])
        with open(bundle + ".minisig") as f:
            algorithm = base64.b64decode(f.read().splitlines()[1])[:2]
        self.assertEqual(algorithm, b"ED")  # prehashed, the form for large files

    def test_tampered_bundle_fails_verification(self):
        copy = os.path.join(self.tmp, "tampered")
        shutil.copyfile(self.bundle(), copy)
        with open(copy, "r+b") as f:
            f.seek(4096)
            byte = f.read(1)
            f.seek(4096)
            f.write(bytes([byte[0] ^ 1]))
        checked = run(["minisign", "-V", "-p", self.pub, "-m", copy, "-x", self.bundle() + ".minisig"])
        self.assertNotEqual(checked.returncode, 0)

    def test_feed_document(self):
        feed_dir = self.feed_dir()
        with open(os.path.join(feed_dir, "latest.json")) as f:
            feed = json.load(f)
        self.assertEqual(feed["version"], VERSION)
        self.assertIsInstance(feed["notes"], str)
        self.assertRegex(feed["pub_date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual(set(feed["platforms"]), {"linux-x86_64-appimage", "linux-x86_64"})
        with open(self.bundle() + ".minisig") as f:
            signature = f.read()
        for name, entry in feed["platforms"].items():
            self.assertEqual(entry["url"],
                             f"https://releases.example.test/linux-x86_64/pellory-{VERSION}-linux-x86_64", name)
            self.assertEqual(entry["signature"], signature, name)
        # The feed's signature text on its own verifies the bundle.
        sig_file = os.path.join(self.tmp, "from-feed.minisig")
        with open(sig_file, "w") as f:
            f.write(feed["platforms"]["linux-x86_64-appimage"]["signature"])
        checked = run(["minisign", "-V", "-p", self.pub, "-m", self.bundle(), "-x", sig_file])
        self.assertEqual(checked.returncode, 0, checked.stderr)

    def test_release_warns_when_the_key_is_not_the_built_in_one(self):
        self.feed_dir()
        self.assertIn("is not the key built into config/app.json", self.rel_run.stderr)

    def test_release_refuses_bad_arguments_before_building(self):
        cases = [
            ([self.sec, "http://releases.example.test/"], "must start with https://"),
            ([self.sec, "https://releases.example.test/a b"], "spaces, quotes or backslashes"),
            ([os.path.join(self.tmp, "missing.key"), "https://releases.example.test/"], "cannot read the secret key"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                out = os.path.join(self.tmp, "refused")
                done = run([os.path.join(SCRIPTS, "release"), *args, out, BUILD_DIR])
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
                self.assertFalse(os.path.exists(out))

    def test_release_signs_with_a_password_protected_key(self):
        self.feed_dir()  # the build directory is current, so this run only repackages
        pub, sec = os.path.join(self.tmp, "locked.pub"), os.path.join(self.tmp, "locked.key")
        # Deriving the key from a password is made slow on purpose; a busy machine takes minutes.
        made = run(["minisign", "-G", "-p", pub, "-s", sec], input="secret words\nsecret words\n", timeout=BUILD_TIMEOUT)
        self.assertEqual(made.returncode, 0, made.stderr)
        out = os.path.join(self.tmp, "locked-release")
        done = run([os.path.join(SCRIPTS, "release"), sec, "https://releases.example.test", out, BUILD_DIR],
                   timeout=BUILD_TIMEOUT, input="secret words\n")
        self.assertEqual(done.returncode, 0, done.stderr[-3000:])
        bundle = os.path.join(out, "linux-x86_64", f"pellory-{VERSION}-linux-x86_64")
        checked = run(["minisign", "-V", "-p", pub, "-m", bundle])
        self.assertEqual(checked.returncode, 0, checked.stderr)
        with open(os.path.join(out, "linux-x86_64", "latest.json")) as f:
            url = json.load(f)["platforms"]["linux-x86_64"]["url"]
        self.assertEqual(url, f"https://releases.example.test/linux-x86_64/pellory-{VERSION}-linux-x86_64")


if __name__ == "__main__":
    unittest.main()
