"""The Windows program as a user meets it, under Wine on an X server with openbox.

Driven with xdotool as a user would (right-click, the menu, clicks, typing, the close
buttons) and read with the probe program, which reads the windows' texts and styles through the
Win32 API from another Windows process. Run inside tests/win32/session.sh (DISPLAY, WINEPREFIX):

    e2e_windows.py PROGRAM.exe PROBE.exe

E2E_SCREENSHOTS, when set, is a folder for pictures of the two windows.
"""

import json
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

WS_EX_TOPMOST = 0x8
WS_MINIMIZEBOX = 0x20000
WS_MAXIMIZEBOX = 0x10000
WS_SYSMENU = 0x80000

# Child windows by control identifier: the components in the order the forms create them.
COUNT_LABEL = 102                                   # Form1.Label4
MESSAGE_LABEL, MINUTES, SECONDS, SAVE = 103, 104, 105, 107   # Form2.Label4, ComboBox1, Edit1, Button2

# The context menu, top to bottom: 重新计时, 时间设定, 置顶显示, 取消置顶.
RESTART, SET_TIME, KEEP_ON_TOP, STOP_ON_TOP = 1, 2, 3, 4

PROGRAM = PROBE = None
LIMIT = 10.0  # seconds for anything that should happen within a second or two
START_LIMIT = 60.0  # Wine starting a program on a busy machine


class Probe:
    """The probe following the timer's windows from before it starts to its end: one Windows
    process for the whole run, whose every snapshot is kept, so that a state shown only for a
    moment (a count) is seen however late it is looked for."""

    def __init__(self):
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(["wine", PROBE, "follow"], stdout=subprocess.PIPE,
                                        stderr=self._stderr, text=True)
        self.samples = []  # {"t": ms since the timer's first window was shown, "windows": [...]}
        self._changed = threading.Condition()
        self._ended = False
        self._garbled = None
        first = self.process.stdout.readline()
        if first.strip() != '{"watching": true}':
            self.process.wait(timeout=60)
            raise AssertionError(f"the probe did not start: said {first!r}; {self.outcome()}")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.process.stdout:
                try:
                    sample = json.loads(line)
                except ValueError as error:
                    self._garbled = f"a line that is no JSON ({error}): {line!r}"
                    self.process.kill()
                    self.process.wait(timeout=30)
                    break
                with self._changed:
                    self.samples.append(sample)
                    self._changed.notify_all()
        finally:
            with self._changed:
                self._ended = True
                self._changed.notify_all()

    def outcome(self):
        """How the probe ended (or that it runs), with what it said on stderr."""
        status = self.process.poll()
        self._stderr.seek(0)
        said = self._stderr.read().strip()
        state = "still running" if status is None else f"ended with exit status {status}"
        garbled = f", after it printed {self._garbled}" if self._garbled else ""
        return f"the probe {state}{garbled}" + (f", stderr: {said}" if said else
                                               ", nothing on stderr")

    def mark(self):
        """Where the samples taken from now on begin."""
        with self._changed:
            return max(len(self.samples) - 1, 0)

    def wait_for(self, what, predicate, limit=LIMIT, since=None):
        """The first true value of predicate(windows) over the samples from `since` (by default
        the latest one: the windows as they are now) on, waiting for new samples up to `limit`
        seconds. Fails saying what was seen last, and how the probe ended if it did."""
        deadline = time.monotonic() + limit
        at = self.mark() if since is None else since
        with self._changed:
            while True:
                while at < len(self.samples):
                    found = predicate(self.samples[at]["windows"])
                    if found:
                        return found
                    at += 1
                left = deadline - time.monotonic()
                if left <= 0 or self._ended:
                    break
                self._changed.wait(left)
            last = self.samples[-1]["windows"] if self.samples else None
        ended = f"; {self.outcome()}" if self._ended else ""
        raise AssertionError(f"{what}: not within {limit} s{ended}; windows last seen: "
                             f"{json.dumps(last)}")

    def windows(self, what="the timer's windows"):
        """The latest sample's windows (waiting for the first one)."""
        return self.wait_for(what, lambda ws: ws, START_LIMIT)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=30)
        self._stderr.close()


PROBE_RUN = None  # the run's Probe


def form(windows, caption):
    return next((w for w in windows if w["class"] == "DefenceTimerForm" and w["text"] == caption),
                None)


def shown_form(windows, caption):
    window = form(windows, caption)
    return window if window and window["visible"] else None


def child(window, identifier):
    """The child window with this control identifier, or None (no window, or not made yet)."""
    if window is None:
        return None
    return next((c for c in window["children"] if c["id"] == identifier), None)


def text_of(window, identifier):
    """A control's text, or None where there is no such control or its text is unknown."""
    control = child(window, identifier)
    return control["text"] if control else None


def dialog_shown(windows):
    """The time dialog, shown with all its controls, or None."""
    dialog = shown_form(windows, "时间设定")
    if dialog and all(child(dialog, c) for c in (MESSAGE_LABEL, MINUTES, SECONDS, SAVE)):
        return dialog
    return None


def count_of(windows):
    """The count the countdown window shows, or None where the sample does not say."""
    return text_of(form(windows, "倒计时"), COUNT_LABEL)


def error_box(windows):
    return next((w for w in windows
                 if w["class"] == "#32770" and w["text"] == "答辩计时用" and w["visible"]), None)


def wait_for(what, predicate, limit=LIMIT, since=None):
    return PROBE_RUN.wait_for(what, predicate, limit, since)


def countdown():
    """The countdown window as it is now, its count read."""
    return wait_for("the countdown window", lambda ws: count_of(ws) and shown_form(ws, "倒计时"))


def count_text():
    return count_of([countdown()])


def run(*command):
    """A helper program's output; its failure fails the scene with its status and stderr."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)}: exit status {result.returncode}, stderr: "
                             f"{result.stderr.strip()}")
    return result.stdout


def xdotool(*args):
    run("xdotool", *map(str, args))


def x_window(caption):
    """The X window titled `caption`, waited for."""
    deadline = time.monotonic() + LIMIT
    while True:
        # xdotool's search fails when it finds nothing, and says why when anything else failed.
        result = subprocess.run(["xdotool", "search", "--name", f"^{caption}$"],
                                capture_output=True, text=True, timeout=30)
        found = result.stdout.split()
        if found:
            return found[0]
        if result.returncode not in (0, 1) or result.stderr.strip() or \
                time.monotonic() > deadline:
            raise AssertionError(f"no X window titled {caption!r} within {LIMIT} s: xdotool "
                                 f"search: exit status {result.returncode}, stderr: "
                                 f"{result.stderr.strip()}")
        time.sleep(0.1)


def net_wm_state(caption):
    return run("xprop", "-id", x_window(caption), "_NET_WM_STATE")


def click(x, y, button=1):
    xdotool("mousemove", x, y)
    time.sleep(0.2)
    xdotool("click", button)


def click_middle(window):
    left, top, width, height = window["rect"]
    click(left + width // 2, top + height // 2)


def click_close_box(caption):
    """Clicks the close button at the right end of openbox's title bar."""
    window = x_window(caption)
    extents = run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
    left, right, top, _ = (int(v) for v in extents.split("=")[1].split(","))
    info = run("xwininfo", "-id", window)
    values = {k.strip(): v.strip() for k, v in
              (line.split(":", 1) for line in info.splitlines() if ":" in line)}
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width = int(values["Width"])
    click(x + width + right - 11, y - top + top // 2)


def open_menu(windows):
    return next((w for w in windows if w["class"] == "#32768" and w["visible"]), None)


def lit_item(menu):
    """The item the menu shows lit (the one under the pointer), or None: read off the screen down
    the menu's left margin, where a lit item's highlight is the only long run of another colour
    than the menu's own (its border is a pixel or two)."""
    left, top, _, height = menu["rect"]
    picture = run("import", "-window", "root", "-crop", f"1x{height}+{left + 3}+{top}", "+repage",
                  "-depth", "8", "txt:-")
    colours = [line.split()[2] for line in picture.splitlines()[1:]]
    plain = max(set(colours), key=colours.count)
    row = 0
    while row < len(colours):
        end = row
        while end < len(colours) and colours[end] == colours[row]:
            end += 1
        if colours[row] != plain and end - row >= height / 8:
            return 1 + (row + end) // 2 * 4 // height
        row = end
    return None


def choose_from_menu(item):
    """Right-clicks the countdown window below its labels and clicks an item of the menu once
    it shows that item lit under the pointer, as a user does."""
    window = countdown()
    x, y = window["origin"]
    since = PROBE_RUN.mark()
    click(x + 12, y + window["client"][1] - 8, button=3)
    menu = wait_for("the context menu", open_menu, since=since)
    left, top, width, height = menu["rect"]
    # Four items of equal height inside a thin border.
    xdotool("mousemove", left + width // 2, top + round((item - 0.5) * height / 4))
    deadline = time.monotonic() + LIMIT
    while (lit := lit_item(menu)) != item:
        if time.monotonic() > deadline:
            raise AssertionError(f"the menu at {menu['rect']} did not light item {item} under "
                                 f"the pointer within {LIMIT} s: lit {lit}; windows now: "
                                 f"{json.dumps(PROBE_RUN.windows())}")
        time.sleep(0.1)
    since = PROBE_RUN.mark()
    xdotool("click", 1)
    wait_for("the menu closed", lambda ws: not open_menu(ws), since=since)


def screenshot(name, window):
    folder = os.environ.get("E2E_SCREENSHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    left, top, width, height = window["rect"]
    # Openbox's frame: a little to each side, the title bar above.
    run("import", "-window", "root", "-crop",
        f"{width + 16}x{height + 40}+{max(left - 8, 0)}+{max(top - 32, 0)}",
        os.path.join(folder, name))


class WindowsProgram(unittest.TestCase):
    """One run of the program, step by step, as a user goes through it."""

    @classmethod
    def setUpClass(cls):
        global PROBE_RUN
        # The probe is watching before the program starts, so it sees the window's first
        # appearance.
        PROBE_RUN = Probe()
        cls.program = subprocess.Popen(["wine", PROGRAM])

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.kill()
            cls.program.wait(timeout=30)
        PROBE_RUN.stop()

    def test_1_starts_at_eight_minutes_and_counts_once_a_second(self):
        # A sample is taken whenever any window changes (the dialog's, made after the first
        # frame, among them), timed from the first one that showed a window of the timer: each
        # count is timed from the first sample of the shown countdown window with that count.
        wait_for("the count at 07 : 56", lambda ws: (count_of(ws) or "99") <= "07 : 56",
                 START_LIMIT, since=0)
        shown = []
        for s in PROBE_RUN.samples[:]:
            text = count_of(s["windows"]) if shown_form(s["windows"], "倒计时") else None
            if text and (not shown or shown[-1][1] != text):
                shown.append((s["t"], text))
        texts = [text for _, text in shown]
        self.assertEqual(texts[:4], ["08 : 00", "07 : 59", "07 : 58", "07 : 57"], shown)
        changes = [t for t, _ in shown[1:4]]
        # The first tick about a second after the window appears, then one every second: loose
        # enough for a busy machine, where a skipped or doubled tick is a whole second off.
        self.assertLess(changes[0], 1400, shown)
        for i, change in enumerate(changes):
            self.assertAlmostEqual(change - changes[0], 1000 * i, delta=400, msg=shown)

    def test_2_kept_on_top_with_close_box_only(self):
        window = countdown()
        self.assertTrue(window["exstyle"] & WS_EX_TOPMOST)
        self.assertTrue(window["style"] & WS_SYSMENU)
        self.assertFalse(window["style"] & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        self.assertIn("_NET_WM_STATE_ABOVE", net_wm_state("倒计时"))
        screenshot("countdown-window-wine.png", window)

    def test_3_menu_switches_keeping_on_top_in_place_and_the_count_goes_on(self):
        before = countdown()
        choose_from_menu(STOP_ON_TOP)
        after = wait_for("not top-most", lambda ws: (w := form(ws, "倒计时")) and
                         not w["exstyle"] & WS_EX_TOPMOST and w)
        self.assertEqual(after["rect"], before["rect"])
        deadline = time.monotonic() + LIMIT
        while "_NET_WM_STATE_ABOVE" in net_wm_state("倒计时") and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertNotIn("_NET_WM_STATE_ABOVE", net_wm_state("倒计时"))
        text = count_text()
        wait_for("the count going on", lambda ws: count_of(ws) not in (None, text))

        choose_from_menu(KEEP_ON_TOP)
        again = wait_for("top-most again", lambda ws: (w := form(ws, "倒计时")) and
                         w["exstyle"] & WS_EX_TOPMOST and w)
        self.assertEqual(again["rect"], before["rect"])
        deadline = time.monotonic() + LIMIT
        while "_NET_WM_STATE_ABOVE" not in net_wm_state("倒计时") and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertIn("_NET_WM_STATE_ABOVE", net_wm_state("倒计时"))

    def test_4_dialog_pauses_refuses_letters_and_saves(self):
        choose_from_menu(SET_TIME)
        # A sample reads one window after the other: the countdown window may be read before
        # the dialog came, the dialog after. Modal: the countdown window waits.
        windows = wait_for("the dialog, the countdown window waiting for it",
                           lambda ws: dialog_shown(ws) and count_of(ws) and
                           not form(ws, "倒计时")["enabled"] and ws)
        dialog, window = form(windows, "时间设定"), form(windows, "倒计时")
        self.assertEqual(dialog["rect"][:2], [418, 259])
        self.assertEqual(dialog["owner"], window["handle"], "owned: never under it")
        paused = count_of(windows)
        self.assertFalse(child(dialog, MESSAGE_LABEL)["visible"])

        # Minutes: the list from 08 up to 05.
        click_middle(child(dialog, MINUTES))
        time.sleep(0.5)
        xdotool("key", "Up", "Up", "Up", "Return")
        # Seconds: emptied, a letter refused with the red message, then 30.
        click_middle(child(dialog, SECONDS))
        xdotool("key", "End", "BackSpace", "BackSpace", "a")
        message = wait_for("the refusal", lambda ws: (m := child(form(ws, "时间设定"),
                                                                  MESSAGE_LABEL)) and
                           m["visible"] and m)
        self.assertEqual(message["text"], "只能输入数字")
        xdotool("key", "3", "0")
        dialog = wait_for("30 typed, 05 chosen", lambda ws: (w := form(ws, "时间设定")) and
                          text_of(w, SECONDS) == "30" and text_of(w, MINUTES) is not None and w)
        self.assertEqual(text_of(dialog, MINUTES), "05")
        screenshot("time-dialog-wine.png", dialog)
        self.assertEqual(count_text(), paused, "paused while the dialog is open")

        since = PROBE_RUN.mark()
        click_middle(child(dialog, SAVE))
        windows = wait_for("the dialog closed", lambda ws: not shown_form(ws, "时间设定") and
                           form(ws, "倒计时") and ws, since=since)
        self.assertTrue(form(windows, "倒计时")["enabled"], windows)
        # Every sample since the click is looked at: 05 : 30 shows for a second only.
        wait_for("05 : 30", lambda ws: count_of(ws) == "05 : 30", since=since)
        wait_for("05 : 29", lambda ws: count_of(ws) == "05 : 29", since=since)

    def test_5_restart_with_empty_seconds_shows_the_error_box_and_the_count_goes_on(self):
        choose_from_menu(SET_TIME)
        dialog = wait_for("the dialog", dialog_shown)
        click_middle(child(dialog, SECONDS))
        xdotool("key", "End", "BackSpace", "BackSpace")
        wait_for("seconds emptied", lambda ws: text_of(form(ws, "时间设定"), SECONDS) == "")
        paused = count_text()
        since = PROBE_RUN.mark()
        click_close_box("时间设定")
        wait_for("the dialog closed", lambda ws: not shown_form(ws, "时间设定"), since=since)
        wait_for("resumed", lambda ws: count_of(ws) not in (None, paused), since=since)

        choose_from_menu(RESTART)
        box = wait_for("the error box", error_box)
        texts = [c["text"] for c in box["children"]]
        self.assertIn("'' is not a valid integer value.", texts)
        self.assertIn("OK", texts)
        shown = count_text()
        wait_for("the count going on under the error box",
                 lambda ws: error_box(ws) and count_of(ws) not in (None, shown))
        since = PROBE_RUN.mark()
        xdotool("key", "Return")
        wait_for("the error box gone", lambda ws: not error_box(ws), since=since)

    def test_6_closing_the_countdown_window_ends_the_program_with_0(self):
        click_close_box("倒计时")
        self.assertEqual(self.program.wait(timeout=30), 0)
        # The probe ends by itself once the timer's windows are gone.
        PROBE_RUN.wait_for("the timer's windows gone", lambda ws: not ws)
        self.assertEqual(PROBE_RUN.process.wait(timeout=30), 0, PROBE_RUN.outcome())


if __name__ == "__main__":
    PROGRAM, PROBE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
