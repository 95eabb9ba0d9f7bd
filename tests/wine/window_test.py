"""The installer window, driven for real under Wine from a packed installer.

usage: window_test.py DRIVER_EXE SETUP_STUB_EXE VEZIV_PACK_EXE SCREENSHOT_DIR [TEST...]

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


# id: left, top, width, height in twips from the window's client area
# (frames' contents offset by their frame).
LAYOUT = {
    FRAME2: (0, 0, 9375, 2895),
    TEXT1: (120, 240, 9135, 2175),
    LI1: (120, 2520, 375, 300),
    LI2: (480, 2520, 8775, 300),
    FRAME1: (0, 2880, 9375, 735),
    TEXT2: (120, 2880 + 240, 7215, 405),
    BROWSE: (7440, 2880 + 240, 1815, 405),
    L1: (120, 3720, 375, 300),
    L2: (480, 3720, 6855, 300),
    L1 + 4: (120, 4080, 375, 300),
    L2 + 5: (480, 4440, 6855, 300),
    IMAGE1: (7560, 3720, 1650, 1650),
    FRAME3: (3120, 5280, 3495, 855),
    BEGIN: (7200, 5520, 1935, 495),
    CANCEL: (240, 5520, 1935, 495),
}

# The Tab order: reading order, the buttons at the bottom before the
# language list beside them; hidden Begin is passed over.
TAB_ORDER = [TEXT1, LI2, TEXT2, BROWSE, L2 + 0, L2 + 4, L2 + 5, BEGIN, CANCEL, COMBO1]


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


def wine_command():
    return ["wine"] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "wine"]


def set_log_pixels(env, dpi):
    """The display scale a user sets in Windows' display settings: the DPI
    that Windows reports to programs that say they are DPI aware, for the
    user and for the machine (Wine reads it from these two values)."""
    for key in (r"HKCU\Control Panel\Desktop",
                r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
        subprocess.run(wine_command() + ["reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                         "/d", str(dpi), "/f"],
                       env=env, check=True, capture_output=True, timeout=120)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=120)


def pack_installer(cls):
    payload = os.path.join(cls.work, "payload")
    os.makedirs(os.path.join(payload, "data"))
    with open(os.path.join(payload, "readme.txt"), "w") as f:
        f.write("Veziv AR\r\n")
    with open(os.path.join(payload, "data", "values.bin"), "wb") as f:
        f.write(bytes(range(256)))
    cls.setup = os.path.join(cls.work, "setup.exe")
    subprocess.run(wine_command() + [PACK, "build", "--stub", windows_path(STUB), "--from",
                                     windows_path(payload), "-o", windows_path(cls.setup)],
                   env=cls.env, check=True, capture_output=True, timeout=120)
    os.makedirs(SHOTS, exist_ok=True)


def copy_prefix(cls):
    cls.work = tempfile.mkdtemp(prefix="veziv-window-")
    cls.prefix = os.path.join(cls.work, "prefix")
    shutil.copytree(os.environ["WINEPREFIX"], cls.prefix, symlinks=True)
    cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all")


def installed_folder(cls, *parts):
    return os.path.join(cls.prefix, "drive_c", *parts)


class WindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        copy_prefix(cls)
        # Drive D: for the folder dialog's cases.
        cls.drive_d = os.path.join(cls.work, "drive_d")
        for folder in ("Apps", os.path.join("Tools", "VEZIV_ar")):
            os.makedirs(os.path.join(cls.drive_d, folder))
        os.symlink(cls.drive_d, os.path.join(cls.prefix, "dosdevices", "d:"))
        pack_installer(cls)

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

    @unittest.skipUnless(os.environ.get("LC_ALL", "").startswith("ru_RU"),
                         "run by wine.window.ru_RU, in a Russian locale")
    def test_start_up_in_a_russian_locale(self):
        shot = os.path.join(SHOTS, "window-russian-cp1251.png")
        tr = self.drive(["title", "caption " + t(COMBO1), "caption " + t(CANCEL),
                         "screenshot " + windows_path(shot), "close", "wait-exit"])
        self.assertEqual(tr.values("title"), [("Установка программы: Veziv_AR",)])
        self.assertEqual(tr.caption(t(COMBO1)), "Russian")
        self.assertEqual(tr.caption(t(CANCEL)), "Отмена")
        self.assertEqual(tr.exit, 1)

    def test_controls_stand_where_the_layout_puts_them(self):
        layout = LAYOUT
        tr = self.drive(["client"] + ["place " + t(i) for i in layout]
                        + ["place " + t(COMBO1), "close", "wait-exit"])
        self.assertEqual(tr.values("client"), [("626", "416")])
        places = {v[0]: tuple(int(n) for n in v[1:]) for v in tr.values("place")}
        for control, twips in layout.items():
            self.assertEqual(places[t(control)], tuple(n // 15 for n in twips), control)
        # The list's closed height is the system's; its place and width are ours.
        self.assertEqual(places[t(COMBO1)][:3], ((3120 + 360) // 15, (5280 + 360) // 15, 2775 // 15))

    def test_licence_acceptance_shows_and_hides_begin_then_cancel(self):
        tr = self.drive(["click " + t(LI1), "visible " + t(BEGIN),
                         "click " + t(LI2), "caption " + t(LI1), "visible " + t(BEGIN),
                         "click " + t(LI2), "caption " + t(LI1), "visible " + t(BEGIN),
                         "click Cancel", "wait-exit"])  # found by its caption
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

    # Keys go through the system's input queue (SendInput) to the window in
    # the foreground, as a keyboard's do on Windows, and Wine keeps the state
    # of Shift for the program to ask, as Windows does.
    def test_tab_and_shift_tab_visit_the_controls_in_reading_order(self):
        shown = [c for c in TAB_ORDER if c != BEGIN]
        commands = ["key tab", "focus"] * len(shown)
        commands += ["key shift+tab", "focus"] * len(shown)
        # Accepted, Begin takes its place in the order.
        commands += ["key tab", "key tab", "key space"] + ["key tab", "focus"] * (len(TAB_ORDER) - 2)
        commands += ["accessible " + t(LI2), "accessible " + t(L2 + 4), "accessible " + t(CANCEL),
                     "check " + t(LI2), "check " + t(L2 + 4), "key esc", "wait-exit"]
        tr = self.drive(commands)
        focus = [v[0] for v in tr.values("focus")]
        self.assertEqual(focus[:len(shown)], [t(c) for c in shown])
        backwards = list(reversed(shown[:-1])) + [shown[-1]]  # from the list back round to it
        self.assertEqual(focus[len(shown):2 * len(shown)], [t(c) for c in backwards])
        self.assertEqual(focus[2 * len(shown):], [t(c) for c in TAB_ORDER[2:]])
        # Screen readers: the rows are focusable and named by their text; on
        # Windows their role and state come from the check box button they
        # are, which Wine's accessibility does not tell apart (it answers
        # "client" for every control), so the button is read directly too.
        accessible = {v[0]: v for v in tr.values("accessible")}
        self.assertEqual(accessible[t(LI2)][3:], ("focusable", " Yes, I accept license agreement."))
        self.assertEqual(accessible[t(L2 + 4)][3:],
                         ("focusable", " Create group of programs in Main Menu"))
        self.assertEqual(accessible[t(CANCEL)][4], "Cancel")
        self.assertEqual(tr.values("check"), [(t(LI2), "checkbox", "1"), (t(L2 + 4), "checkbox", "1")])
        self.assertEqual(tr.exit, 1)

    def test_keys_alone_accept_toggle_and_install_with_enter(self):
        shot = os.path.join(SHOTS, "window-keyboard.png")
        tr = self.drive(
            ["key tab", "key tab", "focus", "key space", "visible " + t(BEGIN),
             "key enter", "caption " + t(LI1), "visible " + t(BEGIN),    # Enter toggles too
             "key space", "caption " + t(LI1), "check " + t(LI2),
             "key tab", "key tab", "key tab", "focus", "key space", "caption " + t(L1),
             "check " + t(L2), "screenshot " + windows_path(shot),
             "key tab", "key enter", "caption " + t(L1 + 4),
             "key tab", "key space", "caption " + t(L1 + 5),
             "key tab", "focus", "key enter", "wait-exit"], timeout=120)
        focus = [v[0] for v in tr.values("focus")]
        self.assertEqual(focus, [t(LI2), t(L2), t(BEGIN)])
        self.assertEqual([v[1] for v in tr.values("visible")], ["1", "0"])
        self.assertEqual([v[1] for v in tr.values("caption")], ["", "V", "", "", ""])
        self.assertEqual(tr.values("check"), [(t(LI2), "checkbox", "1"), (t(L2), "checkbox", "0")])
        # Nothing but the completion: the program is not started afterwards,
        # its row having been turned off.
        self.assertEqual(tr.boxes, [Box("information", CAPTION,
                                        "Installation is successfully completed!")])
        self.assertEqual(tr.exit, 0)
        with open(installed_folder(self, "Program Files", "Veziv_AR", "readme.txt"), "rb") as f:
            self.assertEqual(f.read(), b"Veziv AR\r\n")

    def test_esc_and_alt_f4_end_without_installing(self):
        for keys in ("esc", "alt+f4"):
            with self.subTest(keys=keys):
                folder = "Ended by " + keys.replace("+", " ")
                tr = self.drive(["type %s C:\\%s" % (t(TEXT2), folder), "key tab", "key tab",
                                 "key space", "visible " + t(BEGIN), "key " + keys, "wait-exit"])
                self.assertTrue(tr.visible(t(BEGIN)))
                self.assertEqual(tr.boxes, [])
                self.assertEqual(tr.exit, 1)
                self.assertFalse(os.path.exists(installed_folder(self, folder)))


class HighDpiWindowTest(unittest.TestCase):
    """At 150 % display scale: 144 DPI."""

    @classmethod
    def setUpClass(cls):
        copy_prefix(cls)
        set_log_pixels(cls.env, 144)
        pack_installer(cls)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.work, ignore_errors=True)

    drive = WindowTest.drive

    def test_layout_fonts_and_picture_at_one_and_a_half_times_the_size(self):
        shot = os.path.join(SHOTS, "window-english-144dpi.png")
        keyboard = os.path.join(SHOTS, "window-keyboard-144dpi.png")
        tr = self.drive(["client"] + ["place " + t(i) for i in LAYOUT]
                        + ["place " + t(COMBO1), "screenshot " + windows_path(shot),
                           "key tab", "key tab", "key space", "place " + t(BEGIN),
                           "key tab", "key tab", "key tab", "key space", "caption " + t(L1),
                           "screenshot " + windows_path(keyboard), "key esc", "wait-exit"])
        (width, height), = [tuple(int(n) for n in v) for v in tr.values("client")]
        self.assertLessEqual(abs(width - 939), 1)
        self.assertLessEqual(abs(height - 624), 1)
        places = {v[0]: tuple(int(n) for n in v[1:]) for v in tr.values("place")}
        for control, twips in LAYOUT.items():
            at_96 = [n // 15 for n in twips]
            for got, today in zip(places[t(control)], at_96):
                self.assertLessEqual(abs(got - 1.5 * today), 1, (control, places[t(control)], at_96))
        combo = places[t(COMBO1)][:3]
        for got, today in zip(combo, ((3120 + 360) // 15, (5280 + 360) // 15, 2775 // 15)):
            self.assertLessEqual(abs(got - 1.5 * today), 1, combo)
        self.assertEqual(tr.caption(t(L1)), "")
        self.assertEqual(tr.exit, 1)

        (_, x, y), _ = tr.values("screenshot")
        pixels = read_png(shot)
        left, top = int(x), int(y)
        row_left, row_top, row_width, row_height = places[t(L2)]
        # The text of option 0 is drawn with the font at 144 DPI: its letters
        # span 19 pixels from the top of "L" to the foot of "p" (13 at 96 DPI).
        inked = [y for y in range(row_height)
                 if any(sum(pixels[top + row_top + y][left + row_left + x]) < 150
                        for x in range(row_width))]
        self.assertGreaterEqual(max(inked) - min(inked) + 1, 18)
        # The picture fills its larger square: its corner is the picture's,
        # just beyond it the window's background.
        pic_left, pic_top, pic_size, _ = places[t(IMAGE1)]
        self.assertNotEqual(pixels[top + pic_top + pic_size - 3][left + pic_left + pic_size - 3],
                            WINDOW_BACK)
        self.assertEqual(pixels[top + pic_top + pic_size // 2][left + pic_left + pic_size + 3],
                         WINDOW_BACK)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)
