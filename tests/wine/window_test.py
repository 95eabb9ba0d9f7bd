"""The installer window, driven for real under Wine from a packed installer.

usage: window_test.py DRIVER_EXE SETUP_STUB_EXE VEZIV_PACK_EXE SCREENSHOT_DIR

Needs $WINEPREFIX (a booted prefix, cloned here so the run changes nothing
in it) and a display (xvfb-run). Controls are found by their ids
(app/window_binding.h); screenshots of the window in each language are kept
in SCREENSHOT_DIR.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

from driver_transcript import Box, run_driver, windows_path

DRIVER, STUB, PACK, SHOTS = sys.argv[1:5]

# Control ids, as app/window_binding.h gives them.
FRAME2, TEXT1, LI1, LI2, FRAME1, TEXT2, BROWSE, IMAGE1, FRAME3, COMBO1 = range(101, 111)
BEGIN, CANCEL = 120, 121
L1, L2 = 200, 210

CAPTION = "Installation of program: Veziv_AR"
WINDOW_BACK = (53, 83, 130)
OPTION_BACK = (255, 192, 255)


def t(id_):
    return "#%d" % id_


def read_png(path):
    """Pixels of an 8-bit RGB PNG as the driver writes it: rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    rows = []
    for y in range(height):
        row = raw[y * stride + 1:(y + 1) * stride]
        rows.append([tuple(row[x * 3:x * 3 + 3]) for x in range(width)])
    return rows


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="veziv-window-")
        cls.prefix = os.path.join(cls.work, "prefix")
        shutil.copytree(os.environ["WINEPREFIX"], cls.prefix, symlinks=True)
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all")
        # Drive D: for the folder dialog's cases.
        cls.drive_d = os.path.join(cls.work, "drive_d")
        for folder in ("Apps", os.path.join("Tools", "VEZIV_ar")):
            os.makedirs(os.path.join(cls.drive_d, folder))
        os.symlink(cls.drive_d, os.path.join(cls.prefix, "dosdevices", "d:"))

        payload = os.path.join(cls.work, "payload")
        os.makedirs(os.path.join(payload, "data"))
        with open(os.path.join(payload, "readme.txt"), "w") as f:
            f.write("Veziv AR\r\n")
        with open(os.path.join(payload, "data", "values.bin"), "wb") as f:
            f.write(bytes(range(256)))
        cls.setup = os.path.join(cls.work, "setup.exe")
        wine = ["wine"] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "wine"]
        subprocess.run(wine + [PACK, "build", "--stub", windows_path(STUB), "--from",
                               windows_path(payload), "-o", windows_path(cls.setup)],
                       env=cls.env, check=True, capture_output=True, timeout=120)
        os.makedirs(SHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    def drive(self, commands, arguments=None, timeout=60):
        transcript = run_driver(DRIVER, self.setup, arguments, ["window"] + commands,
                                timeout=timeout, env=self.env)
        self.assertEqual(transcript.errors, [], transcript.lines)
        self.assertFalse(transcript.timed_out, transcript.lines)
        return transcript

    def test_start_up_state_and_title_bar_close(self):
        shot = os.path.join(SHOTS, "window-english.png")
        rows = list(range(6))
        tr = self.drive(["title", "visible " + t(BEGIN), "caption " + t(TEXT2),
                         "caption " + t(COMBO1), "screenshot " + windows_path(shot)]
                        + ["visible " + t(L1 + i) for i in rows]
                        + ["visible " + t(L2 + i) for i in rows]
                        + ["caption " + t(L1 + i) for i in rows]
                        + ["close", "wait-exit"])
        self.assertEqual(tr.values("title"), [(CAPTION,)])
        self.assertFalse(tr.visible(t(BEGIN)))
        self.assertEqual(tr.caption(t(TEXT2)), "C:\\Program Files\\Veziv_AR")
        self.assertEqual(tr.caption(t(COMBO1)), "English")
        for i in rows:
            shown = i in (0, 4, 5)
            self.assertEqual(tr.visible(t(L1 + i)), shown, i)
            self.assertEqual(tr.visible(t(L2 + i)), shown, i)
            self.assertEqual(tr.caption(t(L1 + i)), "V", i)
        self.assertEqual(tr.exit, 1)

        # The window's own background, between the directory frame and the
        # first option row, and the background of option 0's text at its
        # right end, where no letter reaches.
        (_, x, y), = tr.values("screenshot")
        pixels = read_png(shot)
        left, top = int(x), int(y)
        self.assertEqual(pixels[top + 3660 // 15][left + 60], WINDOW_BACK)
        self.assertEqual(pixels[top + 3720 // 15 + 10][left + (480 + 6855) // 15 - 6], OPTION_BACK)

    def test_licence_acceptance_shows_and_hides_begin_then_cancel(self):
        tr = self.drive(["click " + t(LI1), "visible " + t(BEGIN),
                         "click " + t(LI2), "caption " + t(LI1), "visible " + t(BEGIN),
                         "click " + t(LI2), "caption " + t(LI1), "visible " + t(BEGIN),
                         "click " + t(CANCEL), "wait-exit"])
        self.assertEqual([v[1] for v in tr.values("visible")], ["1", "0", "1"])
        self.assertEqual([v[1] for v in tr.values("caption")], ["", "V"])
        self.assertEqual(tr.exit, 1)

    def test_option_toggles_and_language_switch(self):
        german = os.path.join(SHOTS, "window-german.png")
        russian = os.path.join(SHOTS, "window-russian.png")
        tr = self.drive([
            "click " + t(L2 + 0), "caption " + t(L1 + 0),   # text toggles the box
            "click " + t(L1 + 4), "caption " + t(L1 + 4),   # the box itself
            "click " + t(L1 + 0), "caption " + t(L1 + 0),
            "select 2 " + t(COMBO1),
            "title", "caption " + t(BEGIN), "caption " + t(COMBO1),
            "caption " + t(L1 + 0), "caption " + t(L1 + 4), "caption " + t(L1 + 5),
            "visible " + t(L2 + 4), "screenshot " + windows_path(german),
            "select 0 " + t(COMBO1), "screenshot " + windows_path(russian),
            "select 1 " + t(COMBO1), "title",
            "close", "wait-exit"])
        captions = [v for v in tr.values("caption")]
        self.assertEqual(captions[:3], [(t(L1), ""), (t(L1 + 4), ""), (t(L1), "V")])
        german_title, english_title = [v[0] for v in tr.values("title")]
        self.assertNotEqual(german_title, CAPTION)
        self.assertTrue(german_title.endswith(" Veziv_AR"), german_title)
        self.assertEqual(english_title, CAPTION)
        after = dict(captions[3:])
        self.assertEqual(after[t(COMBO1)], "Deutsch")
        self.assertNotEqual(after[t(BEGIN)], "Begin")
        # Marks stay as the user left them.
        self.assertEqual((after[t(L1)], after[t(L1 + 4)], after[t(L1 + 5)]), ("V", "", "V"))
        self.assertTrue(tr.visible(t(L2 + 4)))
        self.assertEqual(tr.exit, 1)

    def test_browse(self):
        cases = [
            # directory box before, answer, directory box after
            ("D:\\", "accept", "D:\\Veziv_AR"),
            ("D:\\Apps", "accept", "D:\\Apps\\Veziv_AR"),
            ("D:\\Tools\\VEZIV_ar", "accept", "D:\\Tools\\VEZIV_ar"),
            ("D:\\Apps", "cancel", "D:\\Apps"),
        ]
        commands = []
        for before, answer, _ in cases:
            commands += ["type %s %s" % (t(TEXT2), before), "click " + t(BROWSE),
                         "browse " + answer, "caption " + t(TEXT2)]
        tr = self.drive(commands + ["close", "wait-exit"])
        self.assertEqual([v[1] for v in tr.values("caption")], [c[2] for c in cases])
        for dialog in tr.values("browse"):
            self.assertIn("Where to set program...", dialog)
        self.assertEqual(tr.exit, 1)

    def test_directory_box_that_cannot_be_created_keeps_the_window_usable(self):
        texts = ["", "Q:\\Nowhere\\Veziv", "\"C:\\quoted\" \"x", "%NOSUCHVAR%\\x",
                 "C:\\" + "x" * 1000]
        commands = ["click " + t(LI1)]
        for text in texts:
            commands += ["type %s %s" % (t(TEXT2), text), "click " + t(BEGIN), "box", "ok",
                         "visible " + t(BEGIN)]
        commands += ["click " + t(L2 + 5), "caption " + t(L1 + 5), "click " + t(CANCEL),
                     "wait-exit"]
        tr = self.drive(commands, timeout=120)
        self.assertEqual(len(tr.boxes), len(texts), tr.lines)
        for box in tr.boxes:
            self.assertEqual((box.icon, box.title), ("error", CAPTION))
            self.assertTrue(box.text.startswith("Error create dir:\r\n"), box.text)
        self.assertEqual(tr.values("visible"), [(t(BEGIN), "1")] * len(texts))
        self.assertEqual(tr.caption(t(L1 + 5)), "")
        self.assertEqual(tr.exit, 1)

    def test_silent_start_that_returns_early_opens_the_window(self):
        tr = run_driver(DRIVER, self.setup, '/s d="Q:\\Nowhere"',
                        ["box", "ok", "window", "title", "caption " + t(TEXT2),
                         "visible " + t(BEGIN), "close", "wait-exit"], env=self.env)
        self.assertEqual(tr.boxes, [Box("error", CAPTION, "Error create dir:\r\nQ:\\Nowhere")])
        self.assertEqual(tr.values("title"), [(CAPTION,)])
        self.assertEqual(tr.caption(t(TEXT2)), "")
        self.assertFalse(tr.visible(t(BEGIN)))
        self.assertEqual(tr.exit, 1)

    def test_begin_installs_and_ignores_a_close_request_under_the_completion_message(self):
        target = os.path.join(self.prefix, "drive_c", "Test Dir", "Veziv")
        tr = self.drive(["click " + t(L1 + 0), "click " + t(L1 + 4), "click " + t(L1 + 5),
                         "click " + t(LI1), "type %s C:\\Test Dir\\Veziv" % t(TEXT2),
                         "click " + t(BEGIN), "box", "close", "sleep 500", "wait-exit"],
                        timeout=120)
        self.assertEqual(len(tr.boxes), 2, tr.lines)  # reported by box, then by wait-exit
        self.assertEqual(tr.boxes[0], tr.boxes[1])
        self.assertEqual((tr.boxes[0].icon, tr.boxes[0].title), ("information", CAPTION))
        self.assertEqual(tr.exit, 0)
        with open(os.path.join(target, "readme.txt"), "rb") as f:
            self.assertEqual(f.read(), b"Veziv AR\r\n")
        with open(os.path.join(target, "data", "values.bin"), "rb") as f:
            self.assertEqual(f.read(), bytes(range(256)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
