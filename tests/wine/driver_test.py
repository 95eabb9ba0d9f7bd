"""The test driver against a program of known behaviour (veziv-box-demo.exe):
what it records of each message box, the exit status, and the time-out.

usage: driver_test.py DRIVER_EXE BOX_DEMO_EXE
"""

import sys
import unittest

from driver_transcript import Box, run_driver

DRIVER, DEMO = sys.argv[1], sys.argv[2]


class DriverTest(unittest.TestCase):
    def test_every_box_with_its_icon_title_and_text_then_the_status(self):
        t = run_driver(DRIVER, DEMO,
                       r'7 error "First line\r\nsecond \ line" warning W information '
                       r'"Готово: C:\Program Files" none "no icon"', timeout=60)
        self.assertEqual(t.boxes, [
            Box("error", "Box 1", "First line\r\nsecond \\ line"),
            Box("warning", "Box 2", "W"),
            Box("information", "Box 3", "Готово: C:\\Program Files"),
            Box("none", "Box 4", "no icon"),
        ])
        self.assertEqual(t.exit, 7)
        self.assertEqual(t.lines[-1], ("exit", "7"))
        self.assertFalse(t.timed_out)
        self.assertEqual(t.driver_status, 0)

    def test_no_box_and_status_zero(self):
        t = run_driver(DRIVER, DEMO, "0")
        self.assertEqual(t.lines, [("exit", "0")])

    def test_a_box_left_open_then_answered(self):
        t = run_driver(DRIVER, DEMO, "3 warning one information two",
                       commands=["box", "ok", "box", "wait-exit"])
        # "box" reports the box it waits for; wait-exit reports it once more
        # before it presses OK.
        self.assertEqual(t.boxes, [Box("warning", "Box 1", "one"), Box("information", "Box 2", "two"),
                                   Box("information", "Box 2", "two")])
        self.assertEqual(t.exit, 3)

    def test_a_program_that_never_shows_its_window_is_ended_on_time_out(self):
        t = run_driver(DRIVER, DEMO, "0 error stuck", commands=["window"], timeout=3)
        self.assertTrue(t.timed_out)
        self.assertIsNone(t.exit)
        self.assertEqual(t.driver_status, 2)

    def test_script_ending_early_ends_the_program(self):
        t = run_driver(DRIVER, DEMO, "0 error stuck", commands=["box"])
        self.assertEqual(t.lines, [("box", "error", "Box 1", "stuck"), ("killed",)])
        self.assertIsNone(t.exit)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
