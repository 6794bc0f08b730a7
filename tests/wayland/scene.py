"""The scenes every compositor plays: the timer started through XWayland, Wayland-native slides
full screen after it, then the presenter's steps with the timer; or the slides first and the timer
started over them (see test_wayland.py)."""

import os
import shutil
import tempfile
import time
import unittest

import desk
from desk import (COUNTDOWN_CAPTION, DIALOG_CAPTION, HEIGHT, MESSAGE, SCENE, SECONDS_BOX, WIDTH,
                  say, wait_for)
from gnome import Gnome
from kwin import KWin
from slides import write_pdf
from sway import Sway
from weston import Weston

COMPOSITORS = {"sway": Sway, "kwin": KWin, "weston": Weston, "gnome": Gnome}


def write_ppm(picture, path):
    with open(path, "wb") as file:
        file.write(b"P6 %d %d 255\n" % (picture.width, picture.height) + picture.pixels)


class TimerAboveSlides(unittest.TestCase):
    def setUp(self):
        # Started late, the timer comes once the slides are full screen.
        self.late = self._testMethodName == "test_started_after_the_slides"
        self.folder = tempfile.mkdtemp(prefix="scene-", dir="/tmp")
        os.chmod(self.folder, 0o755)
        program = os.path.join(self.folder, "defence-timer")
        shutil.copy(desk.PROGRAM, program)
        os.chmod(program, 0o755)
        self.desk = COMPOSITORS[SCENE](self.folder)
        if self.desk.user:
            shutil.chown(self.folder, self.desk.user)
        # Kept before the compositor stops, with a picture of its screen.
        self.addCleanup(self.desk.stop)
        self.addCleanup(self.keep_evidence)
        self.desk.start()
        self.trace = os.path.join(self.folder, "above.trace")
        if not self.late:
            self.start_timer()

    def start_timer(self):
        env = dict(self.desk.env, DEFENCE_TIMER_ABOVE_TRACE=self.trace)
        if SCENE == "sway":
            # As many sway users export it for every Qt program: the timer sets it aside.
            env["QT_QPA_PLATFORM"] = "wayland"
        self.timer = self.desk.spawn([os.path.join(self.folder, "defence-timer")], "timer.log",
                                     env)
        self.window = wait_for(lambda: self.desk.search("--name", f"^{COUNTDOWN_CAPTION}$"),
                               "the timer's window")[0]
        if SCENE == "sway":
            # Said in one line before the toolkit starts, which found no plugin to complain of.
            with open(os.path.join(self.folder, "timer.log"), errors="replace") as log:
                said = [line for line in log.read().splitlines()
                        if "QT_QPA_PLATFORM" in line or "platform plugin" in line]
            self.assertEqual(len(said), 1, f"the timer said: {said}")
            self.assertRegex(said[0], r"^defence-timer: QT_QPA_PLATFORM=wayland .*set aside: "
                             r"the timer runs through XWayland \(DISPLAY=:0\)")

    def keep_evidence(self):
        if not desk.KEEP:
            return
        # This scene's failures, not another's run before it.
        failed = any(test is self and error for test, error in self._outcome.result.errors +
                     self._outcome.result.failures)
        target = os.path.join(desk.KEEP, f"wayland-{SCENE}" + ("-started-late" * self.late))
        if failed or os.environ.get("WAYLAND_KEEP_TRACE"):
            try:
                write_ppm(self.desk.screenshot(), os.path.join(self.folder, "screen.ppm"))
            except Exception:  # noqa: BLE001 (a compositor gone takes no picture)
                pass
            shutil.rmtree(target, ignore_errors=True)
            shutil.copytree(self.folder, target, ignore=lambda folder, names: [
                name for name in names if name in ("defence-timer", "kwin", "run") or
                not os.path.isfile(os.path.join(folder, name))])

    def visible_windows(self):
        found = self.desk.search("--pid", str(self.timer.pid), "")
        return [w for w in found if w != self.window]

    def geometry(self, window):
        """Where the window is on the screen: x, y, width, height."""
        # xwininfo's absolute corner (xdotool counts a window manager's frame twice).
        info = {}
        for line in self.desk.x("xwininfo", "-id", str(window)).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return tuple(int(info[key]) for key in (
            "Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def start_slides(self):
        """A PDF viewer in its presentation mode, Wayland-native, full screen."""
        path = os.path.join(self.folder, "slides.pdf")
        write_pdf(path, width=WIDTH, height=HEIGHT)
        env = dict(self.desk.env, GDK_BACKEND="wayland")
        del env["DISPLAY"]
        self.slides = self.desk.spawn(["zathura", "--mode=presentation", path], "slides.log", env)
        wait_for(lambda: self.desk.screenshot().slide_share((0, 0, WIDTH, HEIGHT)) > 0.5,
                 "slides on the screen")

    def wait_timer(self, above, what):
        """Waits for the timer drawn above the slides (or covered by them), saying what was seen."""
        self.seen = ""
        try:
            wait_for(lambda: self.timer_share() < 0.1 if above else self.timer_share() > 0.9, what)
        except AssertionError as error:
            raise AssertionError(f"{error}; last seen: {self.seen}") from None

    def timer_share(self):
        """How much of the timer's area shows the slides."""
        box = self.geometry(self.window)
        share = self.desk.screenshot().slide_share(box)
        self.seen = f"timer at {box}, {share:.0%} of it showing the slides"
        return share

    def menu(self, before):
        """The window and place of the timer's menu opened since `before` (its windows then)."""
        # Beside the dialog, and the toolkit's windows that are never drawn.
        for window in self.visible_windows():
            box = self.geometry(window)
            if window not in before and 20 < box[2] < WIDTH and 20 < box[3] < HEIGHT and \
                    self.desk.x("xdotool", "getwindowname", str(window)).strip() != DIALOG_CAPTION:
                return window, box
        return None

    def choose(self, item):
        """Right-click the timer, see its menu above the slides, click its `item`-th entry."""
        x, y, w, h = self.geometry(self.window)
        before = self.visible_windows()
        self.desk.click(x + w // 2, y + h // 2, 3)
        window, menu = wait_for(lambda: self.menu(before), "the timer's menu")
        # Drawn above the slides: where the menu is, no slides are seen.
        wait_for(lambda: self.desk.screenshot().slide_share(menu) < 0.1,
                 f"the menu drawn above the slides (menu at {menu})")
        mx, my, mw, mh = menu
        # Four entries of one height between small margins.
        self.desk.click(mx + mw // 2, my + mh * (2 * item + 1) // 8, 1)
        wait_for(lambda: window not in self.visible_windows(), "the menu closed")

    def type_into_dialog(self, box, typists):
        """Into the seconds box clicked: a letter, refused with the red 只能输入数字; the box
        emptied and 75, refused with another message (so the digits arrived); Tab to 恢复默认值,
        Tab to 保存并退出, the space bar to press it."""
        letter, digits, save = typists
        x, y = box[:2]
        message = (x + MESSAGE[0], y + MESSAGE[1], MESSAGE[2], MESSAGE[3])
        self.assertFalse(self.desk.screenshot().red_points(message), "a message before typing")
        self.desk.click(x + SECONDS_BOX[0], y + SECONDS_BOX[1], 1)
        letter("a")
        refused = wait_for(lambda: self.desk.screenshot().red_points(message),
                           "the red 只能输入数字 for a letter typed into the dialog")
        digits("\x7f\x7f\b\b75")
        wait_for(lambda: (self.desk.screenshot().red_points(message) or refused) != refused,
                 "another red message for 75 typed into the dialog")
        save("\t\t ")
        how = "through the compositor's seat" if self.desk.seat_typing else "through XTEST"
        say(f"a letter, digits, Tab and the space bar typed into the dialog {how}")

    def slides_keep_keyboard(self, after):
        """The compositor says the slides have the keyboard; if not, who has it and what the
        timer last saw and did."""
        try:
            wait_for(self.desk.slides_have_keyboard, f"the slides with the keyboard {after}")
        except AssertionError as error:
            with open(self.trace, errors="replace") as trace:
                last = "\n".join(trace.read().splitlines()[-16:])
            raise AssertionError(f"{error}; the keyboard with {self.desk.keyboard_with()!r}; "
                                 f"the timer's last events and decisions:\n{last}") from None

    def test_started_after_the_slides(self):
        """The presenter starts the slides first and the timer afterwards (from a launcher or a
        key binding): the timer is drawn above them and the slides keep the keyboard, so the next
        key turns the page; its menu opened over them and 重新计时 chosen leave both so."""
        started = time.monotonic()
        self.start_slides()
        if SCENE != "weston":
            wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard at first")
        self.start_timer()
        if SCENE == "weston":
            self.wait_timer(False, "the slides over the timer started after them")
            say(f"started after the slides, the timer is covered by them, as documented "
                f"({time.monotonic() - started:.1f} s)")
            return
        # Drawn on the screen, the timer has been shown: a compositor that gives a new window
        # the keyboard has done so by then.
        self.wait_timer(True, "the timer started after the slides drawn above them")
        self.slides_keep_keyboard("once the timer started after them is drawn")
        self.choose(0)  # 重新计时
        self.slides_keep_keyboard("after the timer's menu")
        self.wait_timer(True, "the timer above the slides after its menu")
        say(f"started after the slides, the timer is above them and leaves them the keyboard "
            f"({time.monotonic() - started:.1f} s)")

    def test_timer_above_full_screen_slides(self):
        started = time.monotonic()
        self.start_slides()
        if SCENE == "weston":
            self.wait_timer(False, "the slides over the timer")
            say(f"the slides cover the timer, as documented ({time.monotonic() - started:.1f} s)")
            return
        try:
            wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard", 3)
        except AssertionError:
            # As on X11, Mutter gives no keyboard to new slides that the timer kept on top
            # overlaps: the presenter clicks them once (README).
            self.assertEqual(SCENE, "gnome", "only Mutter keeps the keyboard from new slides")
            say("the new slides started without the keyboard: clicked once")
            self.desk.step_away(False)
            wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard once clicked")
        self.wait_timer(True, "the timer drawn above the slides")

        if SCENE in ("sway", "kwin"):
            # Without a title bar above the slides, the timer moves itself when dragged.
            x, y, w, h = self.geometry(self.window)
            self.desk.x("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "mousedown", "1")
            self.desk.x("xdotool", "mousemove", str(x + w // 2 + 60), str(y + h // 2 + 40))
            self.desk.x("xdotool", "mousemove", str(x + w // 2 + 100), str(y + h // 2 + 80),
                        "mouseup", "1")
            wait_for(lambda: self.geometry(self.window)[:2] == (x + 100, y + 80),
                     f"the timer dragged from {(x, y)} by (100, 80)")
            self.wait_timer(True, "the timer above the slides where it was dragged")

        # Clicked, or clicked for its menu, the timer leaves the keyboard with the slides: the
        # menu closed with Escape, or with a command that opens nothing. (Clicked off its middle,
        # where the next right click goes: two clicks at once in one place are a double click.)
        x, y, w, h = self.geometry(self.window)
        self.desk.click(x + 3 * w // 4, y + h // 2, 1)
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard after a click")
        before = self.visible_windows()
        self.desk.click(x + w // 4, y + h // 2, 3)
        window, _ = wait_for(lambda: self.menu(before), "the timer's menu")
        self.desk.x("xdotool", "key", "Escape")
        wait_for(lambda: window not in self.visible_windows(), "the menu closed with Escape")
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard after Escape")
        self.choose(0)  # 重新计时
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard after the menu")
        self.wait_timer(True, "the timer above the slides after its menu")

        # The time dialog opens above the slides too, and has the keyboard while open; saved with
        # the keyboard, it goes, and the slides have the keyboard again under the timer.
        typists = self.desk.typists(3)
        self.choose(1)  # 时间设定
        dialog = wait_for(lambda: self.desk.search("--name", f"^{DIALOG_CAPTION}$"),
                          "the time dialog")[0]
        box = self.geometry(dialog)
        wait_for(lambda: self.desk.screenshot().slide_share(box) < 0.1,
                 f"the time dialog drawn above the slides (at {box})")
        if self.desk.keyboard_with() is not None:
            wait_for(lambda: self.desk.keyboard_with() == DIALOG_CAPTION,
                     "the keyboard with the dialog")
        self.type_into_dialog(box, typists)
        wait_for(lambda: not self.desk.search("--name", f"^{DIALOG_CAPTION}$"),
                 "the dialog closed with Tab, Tab and the space bar on 保存并退出")
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard after the dialog")
        self.wait_timer(True, "the timer above the slides after the dialog")

        self.choose(3)  # 取消置顶
        self.wait_timer(False, "the slides over the timer after 取消置顶")
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard after the menu")

        # The presenter leaves full screen to reach the timer, keeps it on top, goes back. An
        # ordinary window again, the timer takes the keyboard when clicked.
        self.desk.step_away(True)
        self.wait_timer(True, "the timer in sight")
        if self.desk.keyboard_with() is not None:
            x, y, w, h = self.geometry(self.window)
            self.desk.click(x + 3 * w // 4, y + h // 2, 1)
            wait_for(lambda: self.desk.keyboard_with() == COUNTDOWN_CAPTION,
                     "the keyboard with the timer clicked")
        self.choose(2)  # 置顶显示
        self.desk.step_away(False)
        wait_for(self.desk.slides_have_keyboard, "the slides full screen with the keyboard again")
        self.wait_timer(True, "the timer above the slides again")
        say(f"the timer stays above the slides ({time.monotonic() - started:.1f} s)")
        if SCENE == "kwin":
            self.start_again_over_the_slides()
        self.close_the_slides()

    def close_the_slides(self):
        """The slides closed at the end of the defence: the timer stays, its face on the screen,
        and its menu still opens."""
        os.killpg(self.slides.pid, 15)
        self.slides.wait(timeout=10)
        wait_for(lambda: self.desk.screenshot().slide_share((0, 0, WIDTH, HEIGHT)) < 0.1,
                 "the slides gone from the screen")
        wait_for(lambda: self.desk.screenshot().share(
            self.geometry(self.window), lambda colour: min(colour) > 200) > 0.5,
            "the timer's face on the screen after the slides closed")
        self.choose(0)  # 重新计时
        say("the slides closed, the timer stays with its face and its menu")

    def start_again_over_the_slides(self):
        """Quit and started again over the full-screen slides, the timer shows the count from
        its first picture on the screen, never a black face (KWin showed the window as mapped,
        before it was painted): the count is its background as it is mapped.

        One black picture remains KWin's, not the timer's, and is told apart: KWin maps its frame
        around the timer at 1×1 and widens it a moment later; when XWayland hands KWin a first
        picture of the frame at 1×1 in between, KWin shows that one point, the timer's background
        and so the face's colour, at the top-left corner, and the rest black, until the next."""
        os.killpg(self.timer.pid, 15)
        self.timer.wait(timeout=10)
        wait_for(lambda: not self.desk.search("--name", f"^{COUNTDOWN_CAPTION}$"),
                 "the timer gone")
        started = time.monotonic()
        env = dict(self.desk.env, DEFENCE_TIMER_ABOVE_TRACE=self.trace)
        self.timer = self.desk.spawn([os.path.join(self.folder, "defence-timer")], "timer.log",
                                     env)
        seen = []
        # The first black picture, kept with the evidence of a failed scene: where the black was.
        black_picture = os.path.join(self.folder, "black-face.ppm")
        black_box = []

        def counting():
            windows = self.desk.search("--pid", str(self.timer.pid), "--name",
                                       f"^{COUNTDOWN_CAPTION}$")
            if not windows:
                return False
            box = self.geometry(windows[0])
            picture = self.desk.screenshot()
            black = picture.share(box, lambda colour: max(colour) < 40)
            face = picture.share(box, lambda colour: min(colour) > 200)
            corner = min(picture.at(box[0], box[1])) > 200
            seen.append((time.monotonic() - started, black, corner))
            self.window = windows[0]
            if black > 0.5 and not black_box:
                black_box.append(box)
                write_ppm(picture, black_picture)
            return face > 0.5
        wait_for(counting, "the count on the timer started over the slides")
        said = ", ".join(f"{at:.1f} s: {black:.0%} black" +
                         (" but the face's corner" * (corner and black > 0.5))
                         for at, black, corner in seen)
        self.assertFalse([at for at, black, corner in seen if black > 0.5 and not corner],
                         f"a black face before the count ({said}; the first black picture of "
                         "the screen kept as black-face.ppm, the timer at "
                         f"{black_box and black_box[0]})")
        # KWin's frame at 1×1 lasts until XWayland's next picture, a fraction of a second: seen
        # in more pictures than two, it is something else.
        frame_at_1x1 = sum(black > 0.5 for _, black, _ in seen)
        self.assertLessEqual(frame_at_1x1, 2, f"a black face for long before the count ({said})")
        wait_for(self.desk.slides_have_keyboard, "the slides with the keyboard")
        said += f"; KWin's frame shown at 1×1 first in {frame_at_1x1}" * bool(frame_at_1x1)
        say(f"started over the slides, the timer shows the count from its first picture ({said})")
