"""The countdown window above a full-screen slide show: on Openbox, which stacks an active
full-screen window above every "above" window, the timer makes itself transient for the slides;
on Xfwm4, where "above" wins by itself, it leaves the slides alone."""

import re
import subprocess
import tempfile
import time
import unittest

from desktop import (DIALOG_CAPTION, TIMEOUT, OtherWindow, Timer, activate, active_window,
                     assert_counts_once_a_second, cardinals, click, close_button, net_wm_state,
                     end_process, first_line, pump, screenshot, set_fullscreen, stacking,
                     transient_for, wait_for, wait_for_window, wait_until_gone, wm_name)

MENU = ["重新计时", "时间设定", "置顶显示", "取消置顶"]
# Long enough for the program to have answered any change it would answer.
SETTLE = 0.5


def x_tool(*command):
    return subprocess.run(command, capture_output=True, encoding="utf-8", errors="replace",
                          check=True, timeout=TIMEOUT).stdout


# A window of another program whose id the root names active before the window is there: as
# when the window manager still names closed slides active and the X server gives their id to the
# next program's window. Prints the id, then makes the window on the first line of its input.
WINDOW_UNDER_AN_ID_NAMED_ACTIVE = """
import sys
from Xlib import X, Xatom, display
from Xlib.protocol import request
shown = display.Display()
root = shown.screen().root
window = shown.display.allocate_resource_id()
root.change_property(shown.intern_atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW, 32, [window])
shown.sync()
print(window, flush=True)
sys.stdin.readline()
request.CreateWindow(display=shown.display, onerror=None, depth=0, wid=window, parent=root,
                     x=40, y=40, width=480, height=320, border_width=0,
                     window_class=X.InputOutput, visual=X.CopyFromParent,
                     attrs={"background_pixel": shown.screen().white_pixel})
made = shown.create_resource_object("window", window)
made.set_wm_name(sys.argv[1])
made.map()
shown.sync()
sys.stdin.readline()
"""


class WindowUnderAnIdNamedActive:
    def __init__(self, title):
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", "-c", WINDOW_UNDER_AN_ID_NAMED_ACTIVE, title],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._stderr, text=True)
        self.window = int(first_line(self.process, self._stderr, "the window maker"))
        self.title = title

    def make(self):
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        return wait_for_window(self.title)

    def close(self):
        end_process(self.process)
        self._stderr.close()


def top_level(window):
    """The window's frame: its ancestor that is a child of the root window."""
    while True:
        tree = x_tool("xwininfo", "-tree", "-id", str(window))
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
        if parent == root:
            return window
        window = parent


def drawn_bottom_first():
    """The root window's children as the X server stacks them, bottom first: what is drawn
    over what, whatever the window manager announces."""
    listing = x_tool("xwininfo", "-root", "-children")
    return [int(found, 16) for found in
            reversed(re.findall(r"^\s+(0x[0-9a-f]+) ", listing, re.MULTILINE))]


def viewable(window):
    return "IsViewable" in x_tool("xwininfo", "-id", str(window))


def settled_now():
    """Now, once the events that came while the test was busy elsewhere are delivered: they are
    stamped with the time they are delivered, and would seem to come late."""
    pump()
    return time.monotonic()


class FullScreenTest(unittest.TestCase):
    def setUp(self):
        self.wm = wm_name()
        if self.wm not in ("Openbox", "Xfwm4"):
            self.skipTest(f"written for Openbox and Xfwm4, not {self.wm}")
        # Openbox lifts the timer only as a transient of the slides; Xfwm4 must never see that.
        self.follows = self.wm == "Openbox"
        self.timer = Timer()
        self.addCleanup(self.timer.stop)
        self.window = self.timer.window()
        wait_for(lambda: self.timer.events.counts, "the first tick")

    def start_slides(self):
        slides = OtherWindow("a full-screen slide show")
        self.addCleanup(slides.close)
        set_fullscreen(slides.window)
        activate(slides.window)
        return slides

    def assert_above(self, slides):
        """The timer over the active full-screen slides, framed, linked to them as the window
        manager needs."""
        try:
            wait_for(lambda: stacking()[-1] == self.window, "the timer on top of the stacking")
        except AssertionError as error:
            raise AssertionError(
                f"{error}; stacking {[hex(w) for w in stacking()]}, active "
                f"{hex(active_window() or 0)}, timer {self.window:#x} "
                f"{net_wm_state(self.window)} transient for {transient_for(self.window)}, "
                f"slides {slides.window:#x} {net_wm_state(slides.window)}") from None
        if self.follows:
            wait_for(lambda: transient_for(self.window) == slides.window, "the link to the slides")
        else:
            pump(SETTLE)
            self.assertIsNone(transient_for(self.window))
        self.assertEqual(stacking()[-1], self.window)
        self.assertEqual(active_window(), slides.window)
        self.assertIn("FULLSCREEN", net_wm_state(slides.window))
        self.assertIn("ABOVE", net_wm_state(self.window))
        self.assertGreater(cardinals(self.window, "_NET_FRAME_EXTENTS")[2], 0, "no title bar")
        drawn = drawn_bottom_first()
        self.assertGreater(drawn.index(top_level(self.window)),
                           drawn.index(top_level(slides.window)))

    def assert_unlinked(self):
        wait_for(lambda: transient_for(self.window) is None, "the link to go")

    def test_stays_above_the_slides_with_its_frame_menu_dialog_and_count(self):
        timer = self.timer
        slides = self.start_slides()
        self.assert_above(slides)
        screenshot(self.window, f"above-full-screen-{self.wm.lower()}.png")
        since = settled_now()
        wait_for(lambda: len(timer.events.counts_since(since)) >= 3, "three ticks over the slides")
        assert_counts_once_a_second(self, timer.events.counts_since(since))

        # Focus moving from the slides to the timer passes through no active window on Openbox;
        # on a busy machine the timer reads that moment. Announced here for as long as it takes
        # to answer, it must not let go of the slides, nor once it is active itself.
        x_tool("xprop", "-root", "-remove", "_NET_ACTIVE_WINDOW")
        pump(SETTLE)
        self.assertEqual(transient_for(self.window), slides.window if self.follows else None)
        activate(self.window)
        pump(SETTLE)
        self.assertEqual(transient_for(self.window), slides.window if self.follows else None)
        # Made active on purpose, long after it was linked to the slides: it keeps the keyboard.
        self.assertEqual(active_window(), self.window)
        activate(slides.window)
        self.assert_above(slides)

        # The menu comes up over the slides; the dialog over the timer.
        self.assertEqual([caption for caption, _ in timer.menu_items(self.window)], MENU)
        timer.choose(self.window, "时间设定")
        dialog = timer.window(DIALOG_CAPTION)
        wait_for(lambda: stacking()[-1] == dialog, "the dialog on top")
        windows = stacking()
        self.assertGreater(windows.index(self.window), windows.index(slides.window))
        self.assertEqual(transient_for(dialog), self.window)
        click(*close_button(dialog))
        wait_until_gone(dialog)

        # Back in the slides, as the presenter clicks them.
        activate(slides.window)
        self.assert_above(slides)
        set_fullscreen(slides.window, False)
        self.assert_unlinked()
        set_fullscreen(slides.window)
        self.assert_above(slides)
        slides.close()
        wait_until_gone(slides.window)
        self.assert_unlinked()
        resumed = settled_now()
        wait_for(lambda: len(timer.events.counts_since(resumed)) >= 2, "ticks after the slides")
        assert_counts_once_a_second(self, timer.events.counts_since(resumed))

    def test_slides_under_an_id_named_active_before_they_were_there(self):
        slides = WindowUnderAnIdNamedActive("slides under a reused id")
        self.addCleanup(slides.close)
        wait_for(lambda: active_window() == slides.window, "the id named active")
        pump(SETTLE)
        self.assertEqual(slides.make(), slides.window)
        activate(slides.window)
        pump(SETTLE)
        set_fullscreen(slides.window)
        self.assert_above(slides)

    def test_minimised_slides_leave_the_timer_shown(self):
        slides = self.start_slides()
        self.assert_above(slides)
        # Window managers minimise transients along with their window: the timer must stay.
        x_tool("xdotool", "windowminimize", str(slides.window))
        wait_for(lambda: "HIDDEN" in net_wm_state(slides.window), "the slides to be minimised")
        self.assert_unlinked()
        pump(SETTLE)
        wait_for(lambda: "HIDDEN" not in net_wm_state(self.window) and viewable(self.window),
                 "the timer to be shown")
        self.assertIn("HIDDEN", net_wm_state(slides.window))

    def test_not_kept_on_top_the_slides_cover_it_until_kept_on_top_again(self):
        timer = self.timer
        slides = self.start_slides()
        self.assert_above(slides)

        timer.choose(self.window, "取消置顶")
        wait_for(lambda: "ABOVE" not in net_wm_state(self.window), "the above state to go")
        activate(slides.window)
        wait_for(lambda: stacking()[-1] == slides.window, "the slides on top")
        pump(SETTLE)
        self.assertEqual(stacking()[-1], slides.window)
        self.assertIsNone(transient_for(self.window))
        drawn = drawn_bottom_first()
        self.assertGreater(drawn.index(top_level(slides.window)),
                           drawn.index(top_level(self.window)))

        # Covered, it is brought up the way a user does (the task bar, Alt+Tab) to switch back.
        activate(self.window)
        timer.choose(self.window, "置顶显示")
        wait_for(lambda: "ABOVE" in net_wm_state(self.window), "the above state to come back")
        activate(slides.window)
        self.assert_above(slides)


if __name__ == "__main__":
    unittest.main()
