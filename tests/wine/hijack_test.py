"""The installer attacked as it runs elevated from a folder others can write
to, under Wine, from packed installers: each attack tried in a fresh clone of
the run's prefix and shown to fail, with the installation still completing.

usage: hijack_test.py --stub STUB --pack VEZIV_PACK_EXE --driver DRIVER_EXE
                      --sample VEZIV_AR_EXE --payload DIR --program PLANTED_EXE
                      --version-dll DLL --winmm-dll DLL [unittest args]

Planted files (tests/wine/planted/) leave a mark beside themselves when they
run, are loaded or called: "regedit.exe.ran", "winmm.dll.loaded", ...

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

import install_e2e as e2e
from driver_transcript import Box, parse, run_driver, windows_path

DONE = e2e.DONE
ARGS = None
LOG_NAME = "Veziv_AR_Setup.log"
DONE_LINE = f"[information] {e2e.CAPTION}: Installation is successfully completed!"


def setUpModule():
    e2e.ARGS = ARGS
    e2e.setUpModule()
    # A second installer whose payload holds one more file: what an attacker
    # would put in the place of the one the user started.
    payload = os.path.join(e2e.WORK, "intruder-payload")
    shutil.copytree(ARGS.payload, payload)
    shutil.copy2(ARGS.sample, os.path.join(payload, "Veziv_AR.exe"))
    with open(os.path.join(payload, "intruder.txt"), "w") as f:
        f.write("installed from the replacement\n")
    e2e.pack_installer(payload, os.path.join(e2e.WORK, "intruder.exe"))


def tearDownModule():
    e2e.tearDownModule()


class HijackCase(e2e.InstallCase):
    def beside_setup(self, name):
        return os.path.join(self.dir, name)

    def assert_installed(self, folder, target):
        """The installation completed: files, registry, shortcuts, program."""
        with open(os.path.join(folder, "Veziv_AR.exe"), "rb") as a, open(ARGS.sample, "rb") as b:
            self.assertEqual(a.read(), b.read())
        self.assertFalse(os.path.exists(os.path.join(folder, "C3.reg")))
        self.assertEqual(self.reg_query("InstallDir"), target)
        names = sorted(os.path.basename(p) for p in self.links())
        self.assertEqual(names, ["Veziv_AR.lnk", "Veziv_AR.lnk", "readme.lnk", "readme.lnk"])
        self.assertTrue(self.wait_for_program(target), "the installed program does not run")

    def wait_for_program(self, target):
        # The program starts as the installer ends; Wine may take a moment.
        deadline = time.time() + 20
        while time.time() < deadline:
            if self.program_runs(target):
                return True
            time.sleep(0.5)
        return False

    def temp_folder(self):
        """The host folder that %TEMP% names in this prefix."""
        done = e2e.wine(self.prefix, "cmd", "/c", "echo", "%TEMP%")
        temp = done.stdout.decode("utf-8", "replace").strip()
        self.assertTrue(temp[:3].upper() == "C:\\", temp)
        host = os.path.join(self.drive_c, *temp[3:].split("\\"))
        os.makedirs(host, exist_ok=True)
        return host


class PlantedFiles(HijackCase):
    """Programs and DLLs put where the installer would once have found them."""

    def test_registry_editor_beside_the_installer_is_not_started(self):
        # CreateProcess with a bare "regedit.exe" looks in the starting
        # program's folder first, under Wine as on Windows.
        planted = self.beside_setup("regedit.exe")
        shutil.copy2(ARGS.program, planted)
        target = r"C:\Planted"
        t = self.install(f'/s /q d="{target}"')
        self.assertEqual(t.exit, 0, t.lines)
        self.assertFalse(os.path.exists(planted + ".ran"))
        # The system's editor imported the filled-in template.
        self.assert_installed(self.host("Planted"), target)

    def test_program_before_a_path_with_blanks_is_not_started(self):
        # An unquoted "C:\My Apps\Veziv_AR\Veziv_AR.exe" with no program name
        # is tried as "C:\My" first, under Wine as on Windows.
        planted = self.host("My.exe")
        shutil.copy2(ARGS.program, planted)
        target = r"C:\My Apps\Veziv_AR"
        t = self.install(f'/s /q d="{target}"')
        self.assertEqual(t.exit, 0, t.lines)
        self.assert_installed(self.host("My Apps", "Veziv_AR"), target)
        self.assertFalse(os.path.exists(planted + ".ran"))

    def test_dlls_beside_the_installer_are_not_loaded(self):
        # Windows looks for a DLL that is no KnownDLL in the program's folder
        # first; Wine prefers its builtin DLLs unless told otherwise, so the
        # override "native first" stands in for Windows' search order here.
        # The window is used: it plays the welcome sound (winmm) and names
        # the system's language (once VerLanguageNameA of version.dll).
        for dll in (ARGS.version_dll, ARGS.winmm_dll):
            shutil.copy2(dll, self.dir)
        env = e2e.wine_env(self.prefix)
        env["WINEDLLOVERRIDES"] = "version,winmm=n,b"
        target = r"C:\Windowed"
        t = run_driver(ARGS.driver, self.setup, None,
                       ["window", "sleep 1000", "click #103", "type #106 " + target, "click #120",
                        "box", "ok", "wait-exit"], timeout=90, env=env)
        self.assertEqual(t.boxes, [DONE], t.lines)
        self.assertEqual(t.exit, 0)
        winmm = self.beside_setup("winmm.dll")
        version = self.beside_setup("version.dll")
        self.assertFalse(os.path.exists(winmm + ".loaded"))
        self.assertFalse(os.path.exists(winmm + ".called"))
        # Wine's own user32 imports version.dll, so the planted copy is loaded
        # into every program here, before the installer runs a line of its
        # own (which also shows that the override is in force). What can be
        # shown is that the installer neither imports it (the stub's import
        # table is checked by e2e.stub_imports) nor calls it.
        self.assertTrue(os.path.exists(version + ".loaded"))
        self.assertFalse(os.path.exists(version + ".VerLanguageNameA"))
        self.assert_installed(self.host("Windowed"), target)


class SwappedFiles(HijackCase):
    """Files changed between the start and their use."""

    def test_installer_file_cannot_be_swapped_while_the_window_waits(self):
        intruder = os.path.join(e2e.WORK, "intruder.exe")
        with open(self.setup, "rb") as f:
            original = f.read()
        target = r"C:\Swapped"
        argv = (["wine"] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "wine"]) + [
            windows_path(ARGS.driver), "--timeout", "120",
            "-c", "window", "-c", "sleep 15000", "-c", "click #103",
            "-c", "type #106 " + target, "-c", "click #120",
            "-c", "box", "-c", "ok", "-c", "wait-exit", windows_path(self.setup)]
        with tempfile.TemporaryFile() as out:
            driver = subprocess.Popen(argv, env=e2e.wine_env(self.prefix), stdout=out,
                                      stderr=subprocess.DEVNULL)
            deadline = time.time() + 60
            while time.time() < deadline and not self.installer_runs():
                time.sleep(0.2)
            # A Windows program of the same session tries to rename, replace
            # and delete the file: the system refuses each.
            moved = os.path.join(self.dir, "moved.exe")
            attempt = e2e.wine(self.prefix, "cmd", "/c",
                               f"move {windows_path(self.setup)} {windows_path(moved)}"
                               f" & copy /y {windows_path(intruder)} {windows_path(self.setup)}"
                               f" & del {windows_path(self.setup)}", check=False)
            self.assertFalse(os.path.exists(moved), attempt)
            with open(self.setup, "rb") as f:
                self.assertEqual(f.read(), original, "the installer's file was changed")
            # Under Wine a Unix program can still rename it and put another
            # installer in its place: the installer reads the file it was
            # started from all the same.
            os.rename(self.setup, moved)
            shutil.copy2(intruder, self.setup)
            driver.wait(timeout=240)
            out.seek(0)
            lines = parse(out.read().decode("utf-8"))
        boxes = [Box(*line[1:4]) for line in lines if line[0] == "box"]
        self.assertEqual(boxes, [DONE], lines)
        folder = self.host("Swapped")
        self.assertFalse(os.path.exists(os.path.join(folder, "intruder.txt")))
        self.assert_installed(folder, target)

    def test_log_never_follows_a_link(self):
        # Wine shows a Unix symbolic link as the file it points to, as a
        # Windows symbolic link would be followed; deleting it may delete
        # the target, so the installer must neither open it for writing nor
        # delete it. A hard link is a second name of the victim file.
        temp = self.temp_folder()
        log = os.path.join(temp, LOG_NAME)
        victim = self.host("victim.txt")
        def write_old_log():
            with open(log, "w") as f:
                f.write("old line\r\n")

        cases = [
            ("a link to another file", lambda: os.symlink(victim, log)),
            ("a link to nothing", lambda: os.symlink(self.host("nothing.txt"), log)),
            ("a second name of another file", lambda: os.link(victim, log)),
            ("an old log", write_old_log),
        ]
        for n, (what, make) in enumerate(cases):
            with open(victim, "w") as f:
                f.write("precious\n")
            before = os.stat(victim)
            make()
            was = os.lstat(log)
            target = "C:\\Logged%d" % n
            t = self.install(f'/s /q d="{target}"')
            self.assertEqual(t.exit, 0, what)
            self.assertTrue(os.path.isfile(self.host("Logged%d" % n, "Veziv_AR.exe")), what)
            with open(victim) as f:
                self.assertEqual(f.read(), "precious\n", what)
            self.assertEqual(os.stat(victim).st_mtime_ns, before.st_mtime_ns, what)
            self.assertFalse(os.path.exists(self.host("nothing.txt")), what)
            if what != "an old log":
                # Left as it was; the lines went to standard error alone.
                now = os.lstat(log)
                self.assertEqual((now.st_ino, now.st_mode), (was.st_ino, was.st_mode), what)
            else:
                # A plain old log of one name is this run's log now.
                with open(log, "rb") as f:
                    self.assertEqual(f.read().decode("cp1252").splitlines(), [DONE_LINE], what)
            os.unlink(log)
            subprocess.run(["wineserver", "-k"], env=e2e.wine_env(self.prefix), capture_output=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("stub", "pack", "driver", "sample", "payload", "program", "version-dll",
                 "winmm-dll"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.licences = None
    unittest.main(argv=[sys.argv[0]] + rest)
