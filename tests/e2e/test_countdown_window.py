"""The countdown window on a real desktop: how it appears, how it counts, how it stays on top, its
right-click menu, and how closing it ends the program."""

import subprocess
import sys
import time
import unittest

from desktop import (COUNTDOWN_CAPTION, MWM_DECOR_MAXIMIZE, MWM_DECOR_MINIMIZE,
                     MWM_FUNC_MAXIMIZE, MWM_FUNC_MINIMIZE, MWM_HINTS_DECORATIONS,
                     MWM_HINTS_FUNCTIONS, OtherWindow, Timer, activate,
                     assert_counts_once_a_second, cardinals, click,
                     client_geometry, close_button, net_wm_state, screenshot,
                     set_fullscreen, shown_labels, stacking, wait_for, window_name,
                     wm_name)

MENU = ["重新计时", "时间设定", "置顶显示", "取消置顶"]

class CountdownWindowTest(unittest.TestCase):
    def setUp(self):
        self.timer = Timer()
        self.addCleanup(self.timer.stop)

    def test_appears_above_with_eight_minutes_then_counts_down_once_a_second(self):
        timer = self.timer
        # The first tick comes a second after start: read the count as early as it can be.
        labels = shown_labels(timer.accessible_window(COUNTDOWN_CAPTION))
        read_at = time.monotonic()
        self.assertEqual(labels, ["分", "秒", "08 : 00"])

        window = timer.window()
        self.assertEqual(window_name(window), COUNTDOWN_CAPTION)
        self.assertIn("ABOVE", net_wm_state(window))
        # What the program asks of the window manager: no minimise, no maximise.
        flags, functions, decorations = cardinals(window, "_MOTIF_WM_HINTS")[:3]
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS and flags & MWM_HINTS_DECORATIONS)
        self.assertFalse(functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE))
        self.assertFalse(decorations & (MWM_DECOR_MINIMIZE | MWM_DECOR_MAXIMIZE))
        screenshot(window, "countdown-window.png")

        wait_for(lambda: len(timer.events.counts) >= 4, "four ticks")
        ticks = timer.events.counts
        self.assertEqual(ticks[0][1], "07 : 59")
        self.assertLess(ticks[0][0] - read_at, 1.5, "07 : 59 came late")
        assert_counts_once_a_second(self, ticks)

    def test_stays_above_a_normal_window_activated_after_it(self):
        window = self.timer.window()
        other = OtherWindow(geometry="900x600+100+50")
        self.addCleanup(other.close)
        activate(other.window)
        windows = stacking()
        self.assertGreater(windows.index(window), windows.index(other.window))
        self.assertIn("ABOVE", net_wm_state(window))

    def test_above_a_full_screen_window_as_far_as_the_window_manager_allows(self):
        window = self.timer.window()
        slides = OtherWindow("a full-screen slide show")
        self.addCleanup(slides.close)
        set_fullscreen(slides.window)
        activate(slides.window)
        windows = stacking()
        # Whether an active full-screen window may cover a window that asked to stay on top is
        # the window manager's rule; the run's log tells what this one did.
        where = "above" if windows.index(window) > windows.index(slides.window) else "below"
        print(f"\n{wm_name()}: the timer is {where} the active full-screen window", file=sys.stderr)
        self.assertIn("ABOVE", net_wm_state(window))

        # As soon as the full-screen window is not the active one, the timer is over it again.
        notes = OtherWindow("notes", geometry="300x200+20+20")
        self.addCleanup(notes.close)
        activate(notes.window)
        windows = stacking()
        self.assertEqual(windows[-1], window)
        self.assertIn("FULLSCREEN", net_wm_state(slides.window))

    def test_menu_lists_its_four_commands_in_order(self):
        window = self.timer.window()
        self.assertEqual(self.timer.menu_items(window),
                         [(caption, caption == "置顶显示") for caption in MENU])

    def test_stay_on_top_switches_keep_place_size_count_and_check_mark(self):
        timer = self.timer
        window = timer.window()
        other = OtherWindow(geometry="300x200+20+20")
        self.addCleanup(other.close)
        place = client_geometry(window)
        wait_for(lambda: timer.events.counts, "the first tick")
        since = timer.events.counts[-1][0]

        timer.choose(window, "取消置顶")
        wait_for(lambda: "ABOVE" not in net_wm_state(window), "the above state to go")
        self.assertEqual(client_geometry(window), place)
        activate(other.window)
        windows = stacking()
        self.assertLess(windows.index(window), windows.index(other.window))
        self.assertEqual(timer.menu_items(window)[2:], [("置顶显示", True), ("取消置顶", False)])

        timer.choose(window, "置顶显示")
        wait_for(lambda: "ABOVE" in net_wm_state(window), "the above state to come back")
        self.assertEqual(client_geometry(window), place)
        activate(other.window)
        windows = stacking()
        self.assertGreater(windows.index(window), windows.index(other.window))
        self.assertEqual(timer.menu_items(window)[2:], [("置顶显示", True), ("取消置顶", False)])

        last = timer.events.counts[-1][1]
        wait_for(lambda: timer.events.counts[-1][1] != last, "one more tick")
        assert_counts_once_a_second(self, timer.events.counts_since(since))

    def test_closing_the_window_ends_the_program_at_once_with_status_0(self):
        window = self.timer.window()
        self.timer.count()  # up and running
        click(*close_button(window))
        closed = time.monotonic()
        self.assertEqual(self.timer.process.wait(10), 0)
        # Generous: it ends in a fraction of a second.
        self.assertLess(time.monotonic() - closed, 3.0)

    def test_window_destroyed_from_outside_ends_the_program_with_status_0(self):
        window = self.timer.window()
        self.timer.count()  # up and running
        # XDestroyWindow, as a window manager or a tool may do, without asking the window to close.
        subprocess.run(["xdotool", "windowclose", str(window)], check=True, timeout=10)
        self.assertEqual(self.timer.process.wait(10), 0)


class PlatformTest(unittest.TestCase):
    def test_wayland_session_with_xwayland_runs_through_x11_to_stay_on_top(self):
        # No compositor answers on this socket: the program must not even try it.
        timer = Timer({"WAYLAND_DISPLAY": "wayland-e2e-none", "XDG_SESSION_TYPE": "wayland"})
        self.addCleanup(timer.stop)
        window = timer.window()
        self.assertIn("ABOVE", net_wm_state(window))
        self.assertNotIn("wayland", timer.stderr().lower())


if __name__ == "__main__":
    unittest.main()
