"""The installer end to end under Wine: the sample payload packed into a
setup.exe, installed by the Windows build in a fresh clone of the run's
prefix, every message box recorded by the driver.

usage: install_e2e.py --stub STUB --pack VEZIV_PACK_EXE --driver DRIVER_EXE
                      --sample VEZIV_AR_EXE --payload DIR --licences DIR
                      [unittest args]

$WINEPREFIX names the booted prefix of the run; each case copies it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from driver_transcript import Box, run_driver, windows_path

CAPTION = "Installation of program: Veziv_AR"
DONE = Box("information", CAPTION, "Installation is successfully completed!")
DAMAGED = Box("error", CAPTION, "Archive incorrect or damaged!")
ARGS = None
WORK = None  # packed installers shared by the cases


def wine_env(prefix):
    env = dict(os.environ)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    return env


def wine(prefix, *argv, check=True):
    run = ["wine"] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "wine"]
    return subprocess.run(run + list(argv), env=wine_env(prefix), capture_output=True,
                          check=check, timeout=300)


def pack(prefix, source, output):
    wine(prefix, windows_path(ARGS.pack), "build", "--stub", windows_path(ARGS.stub), "--from",
         windows_path(source), "-o", windows_path(output))


def clone_prefix(target):
    """A copy of $WINEPREFIX, a booted prefix that no Wine process uses."""
    subprocess.run(["cp", "-a", os.environ["WINEPREFIX"], target], check=True)


def pack_installer(source, output):
    """Packs `source` into the installer `output` with the Windows packer, in
    a prefix of its own that goes again afterwards."""
    prefix = output + ".pack-prefix"
    clone_prefix(prefix)
    try:
        pack(prefix, source, output)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env(prefix), capture_output=True)
        shutil.rmtree(prefix, ignore_errors=True)


def setUpModule():
    global WORK
    WORK = tempfile.mkdtemp(prefix="veziv-e2e-")
    payload = os.path.join(WORK, "payload")
    shutil.copytree(ARGS.payload, payload)
    shutil.copy2(ARGS.sample, os.path.join(payload, "Veziv_AR.exe"))
    pack_installer(payload, os.path.join(WORK, "setup.exe"))


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


def damage(installer):
    """Flips a byte of the payload's compressed data: its CRC-32 no longer
    matches."""
    with open(installer, "r+b") as f:
        f.seek(-200, os.SEEK_END)
        byte = f.read(1)
        f.seek(-200, os.SEEK_END)
        f.write(bytes([byte[0] ^ 0xFF]))


def attributes(path):
    """The DOS attribute word Wine keeps beside a file, 0 when none."""
    try:
        return int(os.getxattr(path, "user.DOSATTRIB").split(b"\0")[0].decode(), 16)
    except OSError:
        return 0


class InstallCase(unittest.TestCase):
    """One case: a fresh prefix and a copy of the installer of its own."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="veziv-case-", dir=WORK)
        self.prefix = os.path.join(self.dir, "prefix")
        clone_prefix(self.prefix)
        self.setup = os.path.join(self.dir, "setup.exe")
        shutil.copy2(os.path.join(WORK, "setup.exe"), self.setup)
        self.drive_c = os.path.join(self.prefix, "drive_c")

    def tearDown(self):
        subprocess.run(["wineserver", "-k"], env=wine_env(self.prefix), capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def install(self, arguments, commands=(), timeout=90):
        return run_driver(ARGS.driver, self.setup, arguments, commands, timeout=timeout,
                          env=wine_env(self.prefix))

    def host(self, *parts):
        return os.path.join(self.drive_c, *parts)

    def reg_query(self, name):
        done = wine(self.prefix, "reg", "query", r"HKCU\Software\Veziv\Veziv_AR", "/v", name,
                    check=False)
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            fields = line.split(None, 2)
            if len(fields) == 3 and fields[0] == name:
                return fields[2].strip()
        return None

    def links(self):
        users = os.path.join(self.drive_c, "users")
        found = []
        for root, _, files in os.walk(users):
            found += [os.path.relpath(os.path.join(root, f), users) for f in files
                      if f.endswith(".lnk")]
        return sorted(found)

    def installer_runs(self):
        """Whether the installer's process has been running for a moment.
        Found by this case's own folder: other tests run installers named
        setup.exe beside it."""
        needle = os.path.join(os.path.basename(self.dir),
                              os.path.basename(self.setup)).replace(os.sep, "\\").encode()
        for pid in os.listdir("/proc"):
            if pid.isdigit():
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as f:
                        cmd = f.read()
                except OSError:
                    continue
                if needle in cmd and b"veziv-driver" not in cmd:
                    time.sleep(2)
                    return True
        return False

    def program_runs(self, folder):
        """Whether the installed program runs from `folder` (a Windows path)."""
        needle = (folder + "\\Veziv_AR.exe").lower().encode()
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    if needle in f.read().lower():
                        return True
            except OSError:
                pass
        return False


class SilentInstall(InstallCase):
    def test_installs_everything_and_starts_the_program(self):
        target = r"C:\Test Dir\Veziv"
        t = self.install(f'/s d="{target}"')
        self.assertEqual(t.boxes, [DONE], t.stderr)
        self.assertEqual(t.exit, 0)
        folder = self.host("Test Dir", "Veziv")
        for name in ("Veziv_AR.exe", "settings.ini", "desktop.ini", os.path.join("docs", "readme.txt")):
            path = os.path.join(folder, name)
            source = os.path.join(ARGS.payload, name) if name != "Veziv_AR.exe" else ARGS.sample
            with open(path, "rb") as a, open(source, "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
            # Times come from the packed files (to the second: FAT-style
            # rounding is not involved, the set stores FILETIME).
            self.assertAlmostEqual(os.stat(path).st_mtime, os.stat(source).st_mtime, delta=1, msg=name)
        with open(os.path.join(folder, "EULA.txt"), "rb") as f:
            eula = f.read()
        with open(os.path.join(ARGS.licences, "licence_en.txt"), "rb") as f:
            self.assertEqual(eula.replace(b"\r\n", b"\n").strip(), f.read().replace(b"\r\n", b"\n").strip())
        with open(os.path.join(folder, "Lang.ini"), "rb") as f:
            self.assertEqual(f.read(), b"2")
        self.assertFalse(os.path.exists(os.path.join(folder, "C3.reg")))
        self.assertFalse(os.path.exists(os.path.join(folder, "C3.iqv")))
        # Wine keeps hidden and system, the part of 0x26 it can show.
        self.assertEqual(attributes(os.path.join(folder, "desktop.ini")) & 0x06, 0x06)
        self.assertEqual(self.reg_query("InstallDir"), target)
        self.assertEqual(self.reg_query("InstallDate"), time.strftime("%Y%m%d"))
        names = [os.path.basename(p) for p in self.links()]
        self.assertEqual(sorted(names), ["Veziv_AR.lnk", "Veziv_AR.lnk", "readme.lnk", "readme.lnk"])
        self.assertTrue(any(os.sep + "Desktop" + os.sep in p for p in self.links()))
        self.assertTrue(any(os.path.join("Programs", "Veziv_AR", "Veziv_AR.lnk") in p
                            for p in self.links()))
        self.assertTrue(self.program_runs(target))

    def test_reinstall_over_an_installation_writes_what_may_be_replaced(self):
        target = r"C:\Again"
        self.assertEqual(self.install(f'/s /q d="{target}"').exit, 0)
        subprocess.run(["wineserver", "-k"], env=wine_env(self.prefix), capture_output=True)
        t = self.install(f'/s d="{target}"')
        # The packer sets every file to be replaced, so a second run installs
        # again and ends as the first did.
        self.assertEqual(t.boxes, [DONE])
        self.assertEqual(t.exit, 0)

    def test_damaged_payload_writes_nothing(self):
        damage(self.setup)
        t = self.install(r'/s d="C:\Damaged"')
        self.assertEqual(t.boxes, [DAMAGED])
        self.assertEqual(t.exit, 4)
        self.assertEqual(os.listdir(self.host("Damaged")), [])

    def test_folder_that_cannot_be_created(self):
        t = self.install(r'/s d="Q:\Veziv"', commands=["box", "ok", "sleep 1000"])
        self.assertEqual(t.boxes, [Box("error", CAPTION, "Error create dir:\r\nQ:\\Veziv")])

    def test_running_program_of_the_folder(self):
        target = r"C:\Busy"
        os.makedirs(self.host("Busy", "bin"))
        shutil.copy2(ARGS.sample, self.host("Busy", "bin", "Tool.exe"))
        tool = subprocess.Popen(["wine", target + r"\bin\Tool.exe"], env=wine_env(self.prefix),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            t = self.install(f'/s d="{target}"', commands=["box", "ok", "sleep 1000"])
            self.assertEqual(t.boxes, [Box("warning", "Veziv AR Setup",
                                           "Please finish the program: Tool.exe")])
            self.assertEqual(sorted(os.listdir(self.host("Busy"))), ["bin"])
        finally:
            tool.kill()


class WindowInstall(InstallCase):
    """Cases that need the window: the user's Begin after start-up."""

    LI1, TEXT2, BEGIN = "#103", "#106", "#120"

    def test_installer_renamed_after_start(self):
        moved = os.path.join(self.dir, "moved.exe")
        argv = (["wine"] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "wine"]) + [
            windows_path(ARGS.driver), "--timeout", "90",
            "-c", "window", "-c", "sleep 4000", "-c", "click " + self.LI1,
            "-c", "type %s C:\\Renamed" % self.TEXT2, "-c", "click " + self.BEGIN,
            "-c", "box", "-c", "ok", "-c", "close", "-c", "wait-exit", windows_path(self.setup)]
        with tempfile.TemporaryFile() as out:
            driver = subprocess.Popen(argv, env=wine_env(self.prefix), stdout=out,
                                      stderr=subprocess.DEVNULL)
            # The window is up within the driver's first seconds; the file goes
            # while it waits, before Begin.
            deadline = time.time() + 60
            while time.time() < deadline and not self.installer_runs():
                time.sleep(0.2)
            os.rename(self.setup, moved)
            driver.wait(timeout=200)
            out.seek(0)
            from driver_transcript import parse
            lines = parse(out.read().decode("utf-8"))
        boxes = [Box(*line[1:4]) for line in lines if line[0] == "box"]
        self.assertEqual(boxes, [Box("error", CAPTION, "File not found:\r\n" + windows_path(self.setup))],
                         lines)
        # The folder of the first step stays; nothing was unpacked into it.
        self.assertEqual(os.listdir(self.host("Renamed")), [])
        self.assertIn(("exit", "1"), lines)


class UnattendedInstall(InstallCase):
    def log(self):
        users = os.path.join(self.drive_c, "users")
        for root, _, files in os.walk(users):
            if "Veziv_AR_Setup.log" in files:
                with open(os.path.join(root, "Veziv_AR_Setup.log"), "rb") as f:
                    return f.read().decode("cp1252").splitlines()
        return None

    def test_no_box_and_the_log(self):
        target = r"C:\Quiet"
        t = self.install(f'/s /q d="{target}"')
        self.assertEqual(t.boxes, [])
        self.assertEqual(t.exit, 0)
        self.assertEqual(self.log(), [f"[information] {CAPTION}: Installation is successfully completed!"])
        self.assertTrue(os.path.isfile(self.host("Quiet", "Veziv_AR.exe")))

    def test_early_ends_carry_their_status(self):
        cases = [
            (r'/s /q d="Q:\Veziv"', 6, f"[error] {CAPTION}: Error create dir: Q:\\Veziv"),
        ]
        for arguments, status, line in cases:
            t = self.install(arguments)
            self.assertEqual(t.boxes, [], arguments)
            self.assertEqual(t.exit, status, arguments)
            self.assertEqual(self.log(), [line], arguments)

    def test_running_program_ends_with_seven(self):
        os.makedirs(self.host("Busy"))
        shutil.copy2(ARGS.sample, self.host("Busy", "Veziv_AR.exe"))
        tool = subprocess.Popen(["wine", r"C:\Busy\Veziv_AR.exe"], env=wine_env(self.prefix),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(3)
            t = self.install(r'/s /q d="C:\Busy"')
            self.assertEqual(t.boxes, [])
            self.assertEqual(t.exit, 7)
            self.assertEqual(self.log(),
                             ["[warning] Veziv AR Setup: Please finish the program: Veziv_AR.exe"])
            self.assertEqual(os.listdir(self.host("Busy")), ["Veziv_AR.exe"])
        finally:
            tool.kill()

    def test_damaged_payload(self):
        damage(self.setup)
        t = self.install(r'/s /q d="C:\Damaged"')
        self.assertEqual(t.boxes, [])
        self.assertEqual(t.exit, 4)
        self.assertEqual(self.log(), [f"[error] {CAPTION}: Archive incorrect or damaged!"])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("stub", "pack", "driver", "sample", "payload", "licences"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
