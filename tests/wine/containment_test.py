"""The installer tried as an attacker would try an elevated one, under Wine:
link commands that point outside the installation folder, links planted in
a target folder others may write to, the registry template swapped there
while the installer runs, and a target that is itself a link. Each attack
fails, and the installation completes where it should.

usage: containment_test.py --stub STUB --pack VEZIV_PACK_EXE --driver DRIVER_EXE
                           --sample VEZIV_AR_EXE --payload DIR --read-rules READ_RULES_EXE
                           [unittest args]

What Wine stands in for here:
- A Unix symbolic link in the prefix's drive_c stands in for a Windows
  symbolic link or junction. Wine shows a link to a folder as a reparse point
  (in its attributes, though not on a handle) and resolves every link in a
  handle's final path; the installer tells links by both, as it tells
  junctions and symbolic links on Windows.
- Wine 8 enforces no access rules and keeps no security descriptor of its
  own: it turns the rules a folder is made with into Unix permission bits and
  reads them back from those (the owner's rights as the owner's bits,
  Everyone's as the others' bits). A folder made with the rules of Program
  Files therefore has no bits for others, and GetNamedSecurityInfoW shows no
  rule for Everyone; a folder made plainly shows one, with read and execute.
- Wine names the user, never Administrators, as the owner of every folder,
  so the installer takes every folder it finds for one others may write to,
  as it must take a folder under a drive's root on Windows; a folder with mode
  777 stands for one that lets everyone write.

$WINEPREFIX names the booted prefix of the run; each case copies it.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import install_e2e as e2e
from driver_transcript import Box, windows_path

CAPTION = e2e.CAPTION
DONE = e2e.DONE
ARGS = None

# Link commands that leave the installation folder: ".." with "/" or "\",
# a drive, a drive-relative path, a device path, a UNC path, a root.
ESCAPING_LINKS = [
    r"a/../../../../../../windows/system32/notepad.exe",
    r"..\..\..\..\..\..\windows\system32\notepad.exe",
    r"C:\windows\system32\notepad.exe",
    r"C:..\..\windows\system32\notepad.exe",
    r"\\?\C:\windows\system32\notepad.exe",
    r"\\localhost\C$\windows\system32\notepad.exe",
    r"/windows/system32/notepad.exe",
]

EVIL_TEMPLATE = (b'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veziv\\Veziv_AR]\r\n'
                 b'"InstallDir"="EVIL"\r\n')


def setUpModule():
    e2e.ARGS = ARGS
    e2e.setUpModule()
    # The sample payload once more, its link command file with escaping
    # lines added.
    payload = os.path.join(e2e.WORK, "escaping-payload")
    shutil.copytree(os.path.join(e2e.WORK, "payload"), payload)
    with open(os.path.join(payload, "C3.iqv"), "ab") as f:
        for target in ESCAPING_LINKS:
            f.write(b"\r\ncreatelink|2|" + target.encode() + b"|x")
    e2e.pack_installer(payload, os.path.join(e2e.WORK, "escaping-setup.exe"))


def tearDownModule():
    e2e.tearDownModule()


class ContainmentCase(e2e.InstallCase):
    def read_rules(self, folder):
        done = e2e.wine(self.prefix, windows_path(ARGS.read_rules), folder)
        return done.stdout.decode().strip()

    def link_names(self):
        return sorted(os.path.basename(p) for p in self.links())

    def assert_installed(self, t, target):
        self.assertEqual(t.boxes[-1:], [DONE], t.stderr)
        self.assertEqual(t.exit, 0)
        self.assertEqual(self.reg_query("InstallDir"), target)
        self.assertEqual(self.link_names(),
                         ["Veziv_AR.lnk", "Veziv_AR.lnk", "readme.lnk", "readme.lnk"])
        self.assertTrue(self.program_runs(target))


class LinkCommands(ContainmentCase):
    def setUp(self):
        super().setUp()
        shutil.copy2(os.path.join(e2e.WORK, "escaping-setup.exe"), self.setup)

    def test_targets_outside_the_folder_make_no_shortcut(self):
        target = r"C:\Contained"
        t = self.install(f'/s d="{target}"')
        self.assertEqual(t.boxes, [DONE], t.stderr)
        self.assert_installed(t, target)
        planted = [os.path.join(root, f) for root, _, files in os.walk(self.drive_c)
                   for f in files if f.lower() == "notepad.lnk"]
        self.assertEqual(planted, [])

    def test_folders_it_makes_are_closed_to_all_but_administrators(self):
        target = r"C:\Made\Veziv"
        t = self.install(f'/s /q d="{target}"')
        self.assertEqual(t.exit, 0)
        # A folder made plainly, for comparison: Everyone may read it.
        os.makedirs(self.host("Plain"))
        self.assertIn(";WD)", self.read_rules(r"C:\Plain"))
        for folder in (r"C:\Made", target, target + r"\docs"):
            rules = self.read_rules(folder)
            self.assertTrue(rules.startswith("O:"), rules)
            self.assertNotIn(";WD)", rules, folder)
            self.assertIn("(A;OICI;FA;;;SY)", rules, folder)
            host = self.host(*folder[3:].split("\\"))
            self.assertEqual(os.stat(host).st_mode & 0o007, 0, folder)


class PlantedLinks(ContainmentCase):
    def test_links_in_the_target_are_not_followed_and_the_template_not_swapped(self):
        victim = self.host("victim")
        os.makedirs(victim)
        for name in ("readme.txt", "settings.ini"):
            with open(os.path.join(victim, name), "w") as f:
                f.write("victim's " + name)
            os.utime(os.path.join(victim, name), (1000000000, 1000000000))
        folder = self.host("Target")
        os.makedirs(folder)
        os.chmod(folder, 0o777)
        os.symlink(victim, os.path.join(folder, "docs"))
        os.symlink(os.path.join(victim, "settings.ini"), os.path.join(folder, "settings.ini"))

        attacker = TemplateSwapper(folder, self.host("windows", "temp"))
        attacker.start()
        try:
            t = self.install(r'/s d="C:\Target"')
        finally:
            attacker.stop()

        self.assertEqual(sorted(t.boxes[:-1], key=lambda b: b.text), [
            Box("error", CAPTION, "Error Save File:\r\nC:\\Target\\docs\\readme.txt"),
            Box("error", CAPTION, "Error Save File:\r\nC:\\Target\\settings.ini"),
        ])
        self.assert_installed(t, r"C:\Target")
        for name in ("readme.txt", "settings.ini"):
            path = os.path.join(victim, name)
            with open(path) as f:
                self.assertEqual(f.read(), "victim's " + name)
            self.assertEqual(os.stat(path).st_mtime, 1000000000)
            self.assertEqual(os.stat(path).st_mode & 0o200, 0o200)
        self.assertEqual(sorted(os.listdir(victim)), ["readme.txt", "settings.ini"])
        self.assertTrue(os.path.islink(os.path.join(folder, "docs")))
        # The copy in the target was swapped, but the editor read the one in
        # a private folder, made with the closed rules, gone again.
        self.assertGreater(attacker.swaps, 0)
        self.assertTrue(attacker.private_modes, "no private folder seen")
        self.assertEqual([m & 0o007 for m in attacker.private_modes],
                         [0] * len(attacker.private_modes))
        self.assertEqual([n for n in os.listdir(self.host("windows", "temp"))
                          if n.startswith("Veziv_AR_Setup.")], [])


class LinkedTarget(ContainmentCase):
    def test_a_target_that_is_itself_a_link_is_refused(self):
        victim = self.host("victim")
        os.makedirs(victim)
        os.symlink(victim, self.host("LinkDir"))
        t = self.install(r'/s /q d="C:\LinkDir"')
        self.assertEqual(t.boxes, [])
        self.assertEqual(t.exit, 6)
        self.assertEqual(os.listdir(victim), [])


class TemplateSwapper(threading.Thread):
    """A program of the user's: it overwrites C3.reg in the target folder
    whenever one is there, and notes the private folders that appear in the
    Windows temp folder."""

    def __init__(self, folder, temp):
        super().__init__(daemon=True)
        self.folder, self.temp = folder, temp
        self.swaps = 0
        self.private_modes = []
        self.seen = set()
        self.done = threading.Event()

    def run(self):
        template = os.path.join(self.folder, "C3.reg")
        while not self.done.is_set():
            try:
                with open(template, "rb") as f:
                    ours = f.read() == EVIL_TEMPLATE
                if not ours:
                    with open(template, "wb") as f:
                        f.write(EVIL_TEMPLATE)
                    self.swaps += 1
            except OSError:
                pass
            try:
                for name in os.listdir(self.temp):
                    if name.startswith("Veziv_AR_Setup.") and name not in self.seen:
                        self.seen.add(name)
                        self.private_modes.append(os.stat(os.path.join(self.temp, name)).st_mode)
            except OSError:
                pass
            time.sleep(0.001)

    def stop(self):
        self.done.set()
        self.join()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("stub", "pack", "driver", "sample", "payload", "read-rules"):
        parser.add_argument("--" + name, required=True)
    ARGS, rest = parser.parse_known_args()
    # The shared set-up of the installation tests reads these too.
    ARGS.licences = None
    unittest.main(argv=[sys.argv[0]] + rest)
