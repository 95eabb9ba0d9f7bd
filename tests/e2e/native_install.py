"""The native installer installs the sample payload silently into a
temporary Wine-style prefix: files, licence and language files, attributes,
registry values (imported with Wine's regedit when Wine is there), shortcuts,
the unattended log and the exit status.

usage: native_install.py --pack VEZIV_PACK --stub NATIVE_SETUP --payload DIR
                         --make-prefix tests/wine/make-prefix
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
CAPTION = "Installation of program: Veziv_AR"


def attributes(path):
    try:
        return int(os.getxattr(path, "user.DOSATTRIB").split(b"\0")[0].decode(), 16)
    except OSError:
        return 0


class NativeInstall(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="veziv-native-install-")
        self.prefix = os.path.join(self.work, "prefix")
        if shutil.which("wine"):
            # A booted prefix whose Desktop and the like are folders of its
            # own: booting one on the way (the registry editor would) links
            # them to the home folder, where shortcuts must not go.
            subprocess.run([ARGS.make_prefix, self.prefix], check=True, capture_output=True,
                           timeout=300)
        else:
            os.makedirs(os.path.join(self.prefix, "drive_c", "users", "user", "Desktop"))
            os.makedirs(os.path.join(self.prefix, "dosdevices"))
            os.symlink("../drive_c", os.path.join(self.prefix, "dosdevices", "c:"))
        payload = os.path.join(self.work, "payload")
        shutil.copytree(ARGS.payload, payload)
        # Any bytes do for the program: the native build starts it through
        # Wine, which is not asked to run it well.
        with open(os.path.join(payload, "Veziv_AR.exe"), "wb") as f:
            f.write(b"MZ" + bytes(1000))
        self.setup = os.path.join(self.work, "setup.exe")
        subprocess.run([ARGS.pack, "build", "--stub", ARGS.stub, "--from", payload, "-o",
                        self.setup], check=True, capture_output=True)
        os.chmod(self.setup, 0o755)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        # The log then lies beside the installer.
        self.env.pop("TEMP", None)
        self.env.pop("DISPLAY", None)

    def tearDown(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        shutil.rmtree(self.work, ignore_errors=True)

    def run_setup(self, arguments):
        return subprocess.run([self.setup, arguments], env=self.env, capture_output=True,
                              timeout=240)

    def log(self):
        with open(os.path.join(self.work, "Veziv_AR_Setup.log"), "rb") as f:
            return f.read().decode("latin-1").splitlines()

    def test_silent_unattended_installation(self):
        done = self.run_setup(r'/s /q d="C:\Test Dir\Veziv"')
        self.assertEqual(done.returncode, 0, done.stderr)
        folder = os.path.join(self.prefix, "drive_c", "Test Dir", "Veziv")
        for name in ("settings.ini", "desktop.ini", os.path.join("docs", "readme.txt")):
            with open(os.path.join(folder, name), "rb") as a, \
                    open(os.path.join(ARGS.payload, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
            self.assertAlmostEqual(os.stat(os.path.join(folder, name)).st_mtime,
                                   os.stat(os.path.join(ARGS.payload, name)).st_mtime, delta=1)
        with open(os.path.join(folder, "Lang.ini"), "rb") as f:
            self.assertIn(f.read(), (b"1", b"2", b"3"))
        self.assertGreater(os.path.getsize(os.path.join(folder, "EULA.txt")), 100)
        self.assertFalse(os.path.exists(os.path.join(folder, "C3.reg")))
        self.assertFalse(os.path.exists(os.path.join(folder, "C3.iqv")))
        self.assertEqual(attributes(os.path.join(folder, "desktop.ini")) & 0x27, 0x26)
        self.assertEqual(attributes(folder) & 0x01, 0x01)
        self.assertEqual(self.log(),
                         [f"[information] {CAPTION}: Installation is successfully completed!"])
        links = sorted(os.path.relpath(os.path.join(r, f), self.prefix)
                       for r, _, fs in os.walk(os.path.join(self.prefix, "drive_c", "users"))
                       for f in fs if f.endswith(".lnk"))
        self.assertEqual(len([l for l in links if l.endswith("Veziv_AR.lnk")]), 2, links)
        if shutil.which("wine"):
            with open(os.path.join(self.prefix, "user.reg"), "rb") as f:
                registry = f.read().decode("latin-1")
            self.assertIn('"InstallDir"="C:\\\\Test Dir\\\\Veziv"', registry)
            self.assertIn(f'"InstallDate"="{time.strftime("%Y%m%d")}"', registry)

    def test_early_ends_and_damage(self):
        cases = [
            (r'/s /q d="Q:\Veziv"', 6, f"[error] {CAPTION}: Error create dir: Q:\\Veziv"),
        ]
        for arguments, status, line in cases:
            done = self.run_setup(arguments)
            self.assertEqual(done.returncode, status, arguments)
            self.assertEqual(self.log(), [line])
        with open(self.setup, "r+b") as f:
            f.seek(-200, os.SEEK_END)
            byte = f.read(1)
            f.seek(-200, os.SEEK_END)
            f.write(bytes([byte[0] ^ 0xFF]))
        done = self.run_setup(r'/s /q d="C:\Damaged"')
        self.assertEqual(done.returncode, 4)
        self.assertEqual(self.log(), [f"[error] {CAPTION}: Archive incorrect or damaged!"])
        self.assertEqual(os.listdir(os.path.join(self.prefix, "drive_c", "Damaged")), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("pack", "stub", "payload", "make-prefix"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
