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


def wine(*args, **kwargs):
    return subprocess.run(["wine", *args], capture_output=True, text=True, timeout=60, **kwargs)


def probe():
    return json.loads(wine(PROBE).stdout)["windows"]


def form(windows, caption):
    return next((w for w in windows if w["class"] == "DefenceTimerForm" and w["text"] == caption),
                None)


def child(window, identifier):
    return next(c for c in window["children"] if c["id"] == identifier)


def error_box(windows):
    return next((w for w in windows
                 if w["class"] == "#32770" and w["text"] == "答辩计时用" and w["visible"]), None)


def count_text():
    return child(form(probe(), "倒计时"), COUNT_LABEL)["text"]


def wait_for(what, predicate, limit=LIMIT):
    """Polls the probe until predicate(windows) gives something true, and returns it."""
    deadline = time.monotonic() + limit
    while True:
        windows = probe()
        found = predicate(windows)
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {limit} s; windows: {json.dumps(windows)}")
        time.sleep(0.1)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)


def x_window(caption):
    out = subprocess.run(["xdotool", "search", "--name", f"^{caption}$"], capture_output=True,
                         text=True, timeout=30).stdout.split()
    return out[0] if out else None


def net_wm_state(caption):
    return subprocess.run(["xprop", "-id", x_window(caption), "_NET_WM_STATE"],
                          capture_output=True, text=True, timeout=30).stdout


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
    extents = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True, timeout=30).stdout
    left, right, top, _ = (int(v) for v in extents.split("=")[1].split(","))
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True,
                          timeout=30).stdout
    values = {k.strip(): v.strip() for k, v in
              (line.split(":", 1) for line in info.splitlines() if ":" in line)}
    x, y = int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])
    width = int(values["Width"])
    click(x + width + right - 11, y - top + top // 2)


def choose_from_menu(item):
    """Right-clicks the countdown window below its labels and clicks an item of the menu."""
    countdown = form(probe(), "倒计时")
    x, y = countdown["origin"]
    click(x + 12, y + countdown["client"][1] - 8, button=3)
    menu = wait_for("the context menu", lambda ws: next(
        (w for w in ws if w["class"] == "#32768" and w["visible"]), None))
    left, top, width, height = menu["rect"]
    # Four items of equal height inside a thin border.
    click(left + width // 2, top + round((item - 0.5) * height / 4))
    wait_for("the menu closed", lambda ws: not any(w["class"] == "#32768" and w["visible"]
                                                    for w in ws))


def screenshot(name, window):
    folder = os.environ.get("E2E_SCREENSHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    left, top, width, height = window["rect"]
    # Openbox's frame: a little to each side, the title bar above.
    subprocess.run(["import", "-window", "root", "-crop",
                    f"{width + 16}x{height + 40}+{max(left - 8, 0)}+{max(top - 32, 0)}",
                    os.path.join(folder, name)], check=True, timeout=30)


class WindowsProgram(unittest.TestCase):
    """One run of the program, step by step, as a user goes through it."""

    @classmethod
    def setUpClass(cls):
        # The watcher starts first, to see the window from its first appearance.
        cls.watch = subprocess.Popen(["wine", PROBE, "watch", "3500"], stdout=subprocess.PIPE,
                                     text=True)
        cls.program = subprocess.Popen(["wine", PROGRAM])
        cls.start_samples = [json.loads(line) for line in cls.watch.stdout]
        cls.watch.wait(timeout=60)

    @classmethod
    def tearDownClass(cls):
        if cls.program.poll() is None:
            cls.program.kill()
            cls.program.wait(timeout=30)

    def test_1_starts_at_eight_minutes_and_counts_once_a_second(self):
        # A sample is taken whenever any window changes (the dialog's, made after the first
        # frame, among them): each text counts from when it first showed.
        shown = []
        for s in self.start_samples:
            if form(s["windows"], "倒计时")["visible"]:
                text = child(form(s["windows"], "倒计时"), COUNT_LABEL)["text"]
                if not shown or shown[-1][1] != text:
                    shown.append((s["t"], text))
        texts = [text for _, text in shown]
        self.assertEqual(texts[:4], ["08 : 00", "07 : 59", "07 : 58", "07 : 57"], shown)
        changes = [t for t, _ in shown[1:4]]
        # The first tick about a second after the window appears, then one every second.
        self.assertLess(changes[0], 1300, shown)
        for earlier, later in zip(changes, changes[1:]):
            self.assertAlmostEqual(later - earlier, 1000, delta=150, msg=shown)

    def test_2_kept_on_top_with_close_box_only(self):
        countdown = form(probe(), "倒计时")
        self.assertTrue(countdown["exstyle"] & WS_EX_TOPMOST)
        self.assertTrue(countdown["style"] & WS_SYSMENU)
        self.assertFalse(countdown["style"] & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        self.assertIn("_NET_WM_STATE_ABOVE", net_wm_state("倒计时"))
        screenshot("countdown-window-wine.png", countdown)

    def test_3_menu_switches_keeping_on_top_in_place_and_the_count_goes_on(self):
        before = form(probe(), "倒计时")
        choose_from_menu(STOP_ON_TOP)
        after = wait_for("not top-most", lambda ws: (w := form(ws, "倒计时")) and
                         not w["exstyle"] & WS_EX_TOPMOST and w)
        self.assertEqual(after["rect"], before["rect"])
        deadline = time.monotonic() + LIMIT
        while "_NET_WM_STATE_ABOVE" in net_wm_state("倒计时") and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertNotIn("_NET_WM_STATE_ABOVE", net_wm_state("倒计时"))
        text = count_text()
        wait_for("the count going on", lambda ws: child(form(ws, "倒计时"), COUNT_LABEL)["text"]
                 not in (text,))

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
        dialog = wait_for("the dialog", lambda ws: (w := form(ws, "时间设定")) and w["visible"] and w)
        self.assertEqual(dialog["rect"][:2], [418, 259])
        windows = probe()
        self.assertFalse(form(windows, "倒计时")["enabled"], "modal: the countdown window waits")
        self.assertEqual(dialog["owner"], form(windows, "倒计时")["handle"], "owned: never under it")
        paused = child(form(windows, "倒计时"), COUNT_LABEL)["text"]
        self.assertFalse(child(dialog, MESSAGE_LABEL)["visible"])

        # Minutes: the list from 08 up to 05.
        click_middle(child(dialog, MINUTES))
        time.sleep(0.5)
        xdotool("key", "Up", "Up", "Up", "Return")
        # Seconds: emptied, a letter refused with the red message, then 30.
        click_middle(child(dialog, SECONDS))
        xdotool("key", "End", "BackSpace", "BackSpace", "a")
        message = wait_for("the refusal", lambda ws: (m := child(form(ws, "时间设定"), MESSAGE_LABEL))
                           ["visible"] and m)
        self.assertEqual(message["text"], "只能输入数字")
        xdotool("key", "3", "0")
        dialog = wait_for("30 typed", lambda ws: (w := form(ws, "时间设定")) and
                          child(w, SECONDS)["text"] == "30" and w)
        self.assertEqual(child(dialog, MINUTES)["text"], "05")
        screenshot("time-dialog-wine.png", dialog)
        self.assertEqual(count_text(), paused, "paused while the dialog is open")

        click_middle(child(dialog, SAVE))
        wait_for("the dialog closed", lambda ws: not form(ws, "时间设定")["visible"])
        self.assertTrue(form(probe(), "倒计时")["enabled"])
        wait_for("05 : 30", lambda ws: child(form(ws, "倒计时"), COUNT_LABEL)["text"] == "05 : 30")
        wait_for("05 : 29", lambda ws: child(form(ws, "倒计时"), COUNT_LABEL)["text"] == "05 : 29")

    def test_5_restart_with_empty_seconds_shows_the_error_box_and_the_count_goes_on(self):
        choose_from_menu(SET_TIME)
        dialog = wait_for("the dialog", lambda ws: (w := form(ws, "时间设定")) and w["visible"] and w)
        click_middle(child(dialog, SECONDS))
        xdotool("key", "End", "BackSpace", "BackSpace")
        wait_for("seconds emptied", lambda ws: child(form(ws, "时间设定"), SECONDS)["text"] == "")
        paused = count_text()
        click_close_box("时间设定")
        wait_for("the dialog closed", lambda ws: not form(ws, "时间设定")["visible"])
        wait_for("resumed", lambda ws: child(form(ws, "倒计时"), COUNT_LABEL)["text"] != paused)

        choose_from_menu(RESTART)
        box = wait_for("the error box", error_box)
        texts = [c["text"] for c in box["children"]]
        self.assertIn("'' is not a valid integer value.", texts)
        self.assertIn("OK", texts)
        shown = count_text()
        wait_for("the count going on under the error box",
                 lambda ws: child(form(ws, "倒计时"), COUNT_LABEL)["text"] != shown)
        xdotool("key", "Return")
        wait_for("the error box gone", lambda ws: not error_box(ws))

    def test_6_closing_the_countdown_window_ends_the_program_with_0(self):
        click_close_box("倒计时")
        self.assertEqual(self.program.wait(timeout=30), 0)


if __name__ == "__main__":
    PROGRAM, PROBE = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
