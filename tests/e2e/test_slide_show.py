"""The timer over real slide shows, on whatever window manager the run was started with: a PDF
viewer's presentation mode, and an xterm made full screen as a control. Seen as the audience sees
it (the X server's stacking and the pixels on the screen) and as the presenter uses it (the menu
over the slides, the keyboard staying with the slides, nothing lost on the way)."""

import os
import subprocess
import tempfile
import time
import unittest

from Xlib import X, display

from desktop import (COUNTDOWN_CAPTION, DIALOG_CAPTION, TIMEOUT, OtherWindow, Timer, activate,
                     active_window, cardinals, click_centre, client_geometry, extents, find,
                     first_line, key, net_wm_state, pump, screenshot, showing, shown_labels,
                     text_of, transient_for, type_text, wait_for, wait_until_gone, window_name,
                     wm_name)
from slides import SLIDE_COLOUR, FullScreenTerminal, PdfPresentation
from test_fullscreen import drawn_bottom_first, top_level, viewable

# Long enough for the program to have answered any change it would answer.
SETTLE = 0.5


def minimised(window):
    # Some window managers keep a minimised window mapped, marked hidden.
    return "HIDDEN" in net_wm_state(window) or not viewable(window)


def minimise(window, what=None):
    """Minimises the window as its title bar's button or a task bar does."""
    subprocess.run(["xdotool", "windowminimize", str(window)], check=True, timeout=TIMEOUT)
    wait_for(lambda: minimised(window), f"{what or f'window {window:#x}'} minimised")


def follows(wm):
    """Whether the timer attaches itself to the slides (WM_TRANSIENT_FOR) under this window
    manager, or None when it depends on what it sees (a window manager it does not know)."""
    name = wm.lower()
    if any(part in name for part in ("openbox", "fluxbox", "kwin", "marco", "metacity")):
        return True
    # Enlightenment: unmanaged while kept on top, linked to nothing.
    if any(part in name for part in ("xfwm", "mutter", "gnome shell", "jwm", "enlightenment")):
        return False
    return None


# Window managers on which nothing a program can do lifts it above a full-screen window, and no
# window rule either: the presenter uses a second screen (docs/desktops.md).
COVERED_WITHOUT_A_RULE = ("jwm",)

# Window managers that keep to the timer's Motif hints, which offer no minimise: a request to
# minimise it is ignored, so the presenter cannot minimise it there (under Enlightenment it is
# unmanaged while kept on top, which no window manager minimises).
NEVER_MINIMISE_THE_TIMER = ("icewm", "mutter", "gnome shell", "enlightenment")

# Window managers under which the timer kept on top is unmanaged (override-redirect), its dialog
# too, holding the keyboard while open: no window manager names the dialog active.
UNMANAGED_ON_TOP = ("enlightenment",)

# Window managers that make no other window active over active full-screen slides (a task bar's
# request is refused): the presenter minimises the slides to reach the timer they cover.
NO_ACTIVATION_OVER_FULL_SCREEN = ("enlightenment",)

# Compositing window managers seen to stop drawing the timer while the X server still shows it
# mapped and not hidden: there, the timer shown again is looked for on the screen too (a picture
# of the screen each time, which the others are spared).
DRAWN_APART_FROM_MAPPED = ("enlightenment",)


# Another client that asks the window manager to minimise a window once it is told to go, and
# again each time the window is mapped: a window manager that keeps minimising the timer along
# with minimised slides, however often it is shown again. Prints how often it saw the window
# mapped once its input closes.
KEEP_MINIMISING = """
import select, sys
from Xlib import X, display, protocol
shown = display.Display()
root = shown.screen().root
window = shown.create_resource_object("window", int(sys.argv[1]))
window.change_attributes(event_mask=X.StructureNotifyMask)
change_state = shown.intern_atom("WM_CHANGE_STATE")
def minimise():
    message = protocol.event.ClientMessage(window=window, client_type=change_state,
                                           data=(32, [3, 0, 0, 0, 0]))
    root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    shown.flush()
shown.sync()
print("ready", flush=True)
sys.stdin.readline()
minimise()
maps = 0
while True:
    readable = select.select([shown.fileno(), sys.stdin], [], [])[0]
    if sys.stdin in readable:
        break
    while shown.pending_events():
        if shown.next_event().type == X.MapNotify:
            maps += 1
            minimise()
print(maps, flush=True)
"""


class KeepMinimising:
    def __init__(self, window):
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", KEEP_MINIMISING, str(window)],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self._stderr, text=True)
        ready = first_line(self.process, self._stderr, "the minimiser")
        if ready != "ready":
            self.close()
            raise AssertionError(f"the minimiser said {ready!r}, not ready")

    def go(self):
        self.process.stdin.write("go\n")
        self.process.stdin.flush()

    def maps(self):
        """How often the window was mapped since go(); the helper ends."""
        said = self.process.communicate("", timeout=TIMEOUT)[0]
        if self.process.returncode != 0 or not said.strip().isdigit():
            self._stderr.seek(0)
            said_else = self._stderr.read().strip()
            raise AssertionError(f"the minimiser said {said!r}: exit status "
                                 f"{self.process.returncode}, stderr: {said_else}")
        return int(said)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._stderr.close()


def compositing():
    """Whether a compositing manager draws the screen (it owns _NET_WM_CM_S0): only then can a
    window the X server shows mapped be missing from the screen."""
    shown = display.Display()
    try:
        return shown.get_selection_owner(shown.intern_atom("_NET_WM_CM_S0")) != X.NONE
    finally:
        shown.close()


def drawn(window):
    """Whether the screen shows the window's own contents where the window is."""
    x, y, width, height = client_geometry(window)

    def pixels(*source):
        raw = subprocess.run(["import", *source, "-depth", "8", "rgb:-"], capture_output=True,
                             check=True, timeout=TIMEOUT).stdout
        return [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]

    own = pixels("-window", str(window))
    screen = pixels("-window", "root", "-crop", f"{width}x{height}+{x}+{y}")
    alike = sum(1 for a, b in zip(own, screen) if all(abs(p - q) <= 16 for p, q in zip(a, b)))
    # The count may change between the two pictures: a few digits' pixels differ.
    return len(own) == len(screen) and alike > 0.8 * len(own)


def slide_coloured_share(area):
    """The share of the screen's pixels in `area` (x, y, width, height) that are the slides'."""
    x, y, width, height = area
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True,
                         timeout=TIMEOUT).stdout
    pixels = [raw[i:i + 3] for i in range(0, len(raw) - 2, 3)]
    near = sum(1 for pixel in pixels
               if all(abs(channel - want) <= 8 for channel, want in zip(pixel, SLIDE_COLOUR)))
    return near / max(1, len(pixels))


class SlideShowTest(unittest.TestCase):
    def setUp(self):
        self.wm = wm_name() or ""
        self.follows = follows(self.wm)
        self.above = not any(part in self.wm.lower() for part in COVERED_WITHOUT_A_RULE)
        # What the timer saw and did, for a failure's message.
        self.trace = tempfile.NamedTemporaryFile(mode="r", suffix=".trace")
        self.addCleanup(self.trace.close)
        # Started first, as most presenters do; the scene of a late start starts it itself.
        if self._testMethodName != "test_started_after_the_slides":
            self.start_timer()

    def start_timer(self):
        self.timer = Timer({"DEFENCE_TIMER_ABOVE_TRACE": self.trace.name})
        self.addCleanup(self.timer.stop)
        self.window = self.timer.window()
        wait_for(lambda: self.timer.events.counts, "the first tick")

    def start(self, kind):
        slides = kind()
        self.addCleanup(slides.close)
        return slides

    def on_top(self, slides):
        """Whether the timer is drawn over the slides, by the server's order and its pixels."""
        drawn = drawn_bottom_first()
        return (drawn.index(top_level(self.window)) > drawn.index(top_level(slides.window)) and
                slide_coloured_share(client_geometry(self.window)) < 0.2)

    def covered(self, slides):
        drawn = drawn_bottom_first()
        return (drawn.index(top_level(slides.window)) > drawn.index(top_level(self.window)) and
                slide_coloured_share(client_geometry(self.window)) > 0.95)

    def situation(self, slides):
        """What the window manager and the X server say, for a failure's message."""
        drawn = drawn_bottom_first()
        return (f"{self.wm}: timer {self.window:#x} {net_wm_state(self.window)} at "
                f"{drawn.index(top_level(self.window))}, viewable {viewable(self.window)}, "
                f"transient for {transient_for(self.window)}; slides {slides.window:#x} "
                f"{net_wm_state(slides.window)} at {drawn.index(top_level(slides.window))}; "
                f"active {active_window()}; the timer's area "
                f"{slide_coloured_share(client_geometry(self.window)):.0%} slide-coloured; "
                "the timer's last events and decisions:\n" +
                "\n".join(open(self.trace.name, encoding="utf-8").read().splitlines()[-24:]))

    def wait(self, slides, probe, what):
        try:
            wait_for(probe, what)
        except AssertionError as error:
            folder = os.environ.get("E2E_SCREENSHOTS")
            if folder:
                os.makedirs(folder, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(
                    folder, f"failed-{self.wm.split()[0].lower()}.png")], timeout=TIMEOUT)
            raise AssertionError(f"{error}; {self.situation(slides)}") from None

    def back_to_the_slides(self):
        """The presenter's pointer leaves the timer for the slides, as after using its menu
        (window managers that focus the window under the pointer give the slides the keys)."""
        subprocess.run(["xdotool", "mousemove", "900", "600"], check=True, timeout=TIMEOUT)

    def assert_slides_in_control(self, slides):
        """The slides full screen and active: the presenter's keys go to them."""
        self.wait(slides, lambda: active_window() == slides.window, "the slides to be active")
        self.assertIn("FULLSCREEN", net_wm_state(slides.window))

    def assert_above(self, slides):
        if not self.above:
            self.wait(slides, lambda: self.covered(slides), "the slides over the timer")
            self.assert_slides_in_control(slides)
            return
        self.wait(slides, lambda: self.on_top(slides), "the timer drawn over the slides")
        if self.follows:
            self.wait(slides, lambda: transient_for(self.window) == slides.window,
                      "the timer attached to the slides")
        elif self.follows is False:
            pump(SETTLE)
            self.assertIsNone(transient_for(self.window), self.situation(slides))
        self.assert_slides_in_control(slides)
        # Made active, the slides may be raised over it a moment: it has to come back on top.
        self.wait(slides, lambda: self.on_top(slides), "the timer drawn over the active slides")

    def assert_shown_unlinked(self, slides_active=False):
        """Not attached to anything and shown on the screen; with the slides still active, not
        taking the keyboard from them."""
        wait_for(lambda: transient_for(self.window) is None, "the link to go")
        wait_for(lambda: viewable(self.window) and "HIDDEN" not in net_wm_state(self.window),
                 "the timer to be shown")
        pump(SETTLE)
        self.assertTrue(viewable(self.window), "shown only for a moment")
        if any(part in self.wm.lower() for part in DRAWN_APART_FROM_MAPPED) and compositing():
            wait_for(lambda: drawn(self.window), "the timer drawn on the screen")
        if slides_active:
            self.assertNotEqual(active_window(), self.window, "took the keyboard")

    def to_the_timer(self):
        """The presenter's pointer comes to the timer before clicking it, as a hand moves it:
        window managers that focus the window under the pointer have done so before the click
        (a focus arriving after it closes the menu it opened)."""
        x, y, width, height = client_geometry(self.window)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2)],
                       check=True, timeout=TIMEOUT)
        pump(SETTLE)

    def assert_menu_over_the_slides(self, slides):
        """The menu opens over the slides, and after Escape the keys go to the slides again."""
        self.to_the_timer()
        menu = self.timer.open_menu(self.window)
        x, y, width, height = extents(menu)
        self.wait(slides, lambda: slide_coloured_share((x, y, width, height)) < 0.2,
                  "the menu in sight")
        key("Escape")
        wait_for(lambda: not showing(menu), "the menu to close")
        self.back_to_the_slides()
        self.assert_above(slides)

    def test_pdf_presentation(self):
        slides = self.start(PdfPresentation)
        self.assert_above(slides)
        screenshot(self.window, f"slides-{self.wm.split()[0].lower()}.png")
        if not self.above:
            return
        self.assert_menu_over_the_slides(slides)

        # The presenter leaves the presentation and enters it again, with its own key.
        key("F5")
        wait_for(lambda: "FULLSCREEN" not in net_wm_state(slides.window), "the slides windowed")
        self.assert_shown_unlinked(slides_active=True)
        # Windowed, the slides are minimised, then the timer, by the presenter: both stay so (the
        # timer once came back by itself, as if minimised along with slides it had followed).
        if not any(part in self.wm.lower() for part in NEVER_MINIMISE_THE_TIMER):
            minimise(slides.window)
            minimise(self.window, "the timer, by the presenter, and staying so")
            pump(SETTLE)
            self.assertTrue(minimised(self.window), "shown again against the presenter's minimise")
            activate(self.window)  # both back, as from the task bar
        activate(slides.window)
        # Named active, a window that was minimised may be mapped a moment later (awesome).
        wait_for(lambda: viewable(slides.window), "the slides shown")
        key("F5")
        wait_for(lambda: "FULLSCREEN" in net_wm_state(slides.window), "the slides full screen")
        self.assert_above(slides)

        # Minimised and brought back, the slides never take the timer with them.
        minimise(slides.window)
        if self.follows:
            # Some minimise it once more along with the slides just after it was shown again
            # (Metacity, now and then): done here on purpose, the timer comes back all the same.
            wait_for(lambda: viewable(self.window) and "HIDDEN" not in net_wm_state(self.window),
                     "the timer to be shown")
            subprocess.run(["xdotool", "windowminimize", str(self.window)], check=True,
                           timeout=TIMEOUT)
            pump(SETTLE)
        self.assert_shown_unlinked()
        activate(slides.window)
        self.assert_above(slides)

        # Not kept on top, the timer lets the slides cover it; kept on top again, it is back.
        # (Not every window manager shows the "above" state in _NET_WM_STATE: judged by sight.)
        self.to_the_timer()
        self.timer.choose(self.window, "取消置顶")
        self.back_to_the_slides()
        activate(slides.window)
        self.wait(slides, lambda: self.covered(slides), "the slides over the timer")
        if any(part in self.wm.lower() for part in NO_ACTIVATION_OVER_FULL_SCREEN):
            minimise(slides.window)
            wait_for(lambda: viewable(self.window), "the timer shown with the slides minimised")
        else:
            activate(self.window)  # as a user does, from the task bar
        self.to_the_timer()
        self.timer.choose(self.window, "置顶显示")
        self.back_to_the_slides()
        activate(slides.window)
        self.assert_above(slides)

        slides.close()
        self.assert_shown_unlinked()
        self.assertEqual(self.timer.window(COUNTDOWN_CAPTION), self.window)

    def assert_next_key_turns_the_page(self, slides):
        page = slides.page()
        self.assertIsNotNone(page, f"no page in the slides' title {window_name(slides.window)!r}")
        key("Right")
        self.wait(slides, lambda: slides.page() == page + 1,
                  f"the next key to turn the slides from page {page}")

    def set_seconds(self, slides, seconds):
        """The presenter sets the time over the slides: 时间设定, the seconds typed, saved; the
        count starts again from the new time."""
        self.to_the_timer()
        self.timer.choose(self.window, "时间设定")
        dialog = self.timer.window(DIALOG_CAPTION)
        shown = self.timer.accessible_window(DIALOG_CAPTION)
        minutes, box = find(shown, "combo box"), find(shown, "text")
        if any(part in self.wm.lower() for part in UNMANAGED_ON_TOP):
            # Unmanaged, it holds the keyboard itself: the keys typed below show it has it.
            self.wait(slides, lambda: viewable(dialog), "the dialog to be shown")
        else:
            self.wait(slides, lambda: active_window() == dialog, "the dialog to have the keyboard")
        click_centre(box)
        key("End", "BackSpace", "BackSpace")
        wait_for(lambda: text_of(box) == "", "the seconds box to be empty")
        # A letter reaches the box too, and is refused there as anywhere.
        type_text("a")
        wait_for(lambda: "只能输入数字" in shown_labels(shown), "the digits-only message")
        self.assertEqual(text_of(box), "")
        type_text(seconds)
        wait_for(lambda: text_of(box) == seconds, f"{seconds} typed into the seconds box")
        wanted = f"{minutes.name} : {seconds}"
        saved = time.monotonic()
        click_centre(find(shown, "push button", "保存并退出"))
        wait_until_gone(dialog)
        wait_for(lambda: self.timer.events.counts_since(saved), "a tick after saving")
        self.assertEqual(self.timer.events.counts_since(saved)[0][1], wanted)

    def drag_the_timer(self, by):
        """The presenter drags the timer by its title bar (by its face where it has none)."""
        x, y, width, height = client_geometry(self.window)
        top = (cardinals(self.window, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0))[2]
        # Awesome and KWin fill a title bar as narrow as the timer's with buttons: awesome all but
        # a sliver after the icon, KWin's Breeze all but the gap between ⌄ and ^ (a third of the
        # way along is on ⌄, and a press there dragged off it moves nothing).
        wm = self.wm.lower()
        left = 21 if "awesome" in wm else 58 if "kwin" in wm else width // 3
        grab = (x + left, y - top // 2 if top > 4 else y + height // 2)
        subprocess.run(["xdotool", "mousemove", *map(str, grab), "mousedown", "1"], check=True,
                       timeout=TIMEOUT)
        for step in range(1, 6):
            pump(0.05)
            subprocess.run(["xdotool", "mousemove", str(grab[0] + by[0] * step // 5),
                            str(grab[1] + by[1] * step // 5)], check=True, timeout=TIMEOUT)
        subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=TIMEOUT)
        # Within a few pixels: some window managers snap a window to the edges nearby.
        try:
            wait_for(lambda: all(abs(now - (was + move)) <= 16 for now, was, move in zip(
                client_geometry(self.window)[:2], (x, y), by)), "the timer to be dragged")
        except AssertionError:
            raise AssertionError(f"{self.wm}: the timer dragged from {(x, y)} by {by} with the "
                                 f"pointer at {grab} is at {client_geometry(self.window)[:2]}")

    def test_started_after_the_slides(self):
        """The presenter starts the slides first and the timer afterwards (from a launcher or a
        key binding): the slides keep the keyboard, so the next key turns the page, and the
        timer is above them as when started first. Then the rest of the presenter's way over the
        slides: the time set in the dialog, the timer dragged aside."""
        slides = self.start(PdfPresentation)
        self.start_timer()
        # Long enough for the window manager to have given the new window the keyboard, if it
        # does, and for the timer to have answered that.
        pump(SETTLE)
        self.assert_above(slides)
        self.assert_next_key_turns_the_page(slides)
        if not self.above:
            self.skipTest(f"{self.wm}: the slides cover the timer, which shows no dialog over "
                          "them nor can be dragged there")
        self.set_seconds(slides, "30")
        self.back_to_the_slides()
        self.assert_above(slides)
        self.assert_next_key_turns_the_page(slides)
        self.drag_the_timer((60, 40))
        self.wait(slides, lambda: self.on_top(slides), "the dragged timer drawn over the slides")

    def test_no_longer_on_top_the_slides_have_the_keyboard_and_cover_it(self):
        """取消置顶 over full-screen slides: the next key turns the page, and the slides cover the
        timer at once, without the presenter clicking them first."""
        if not self.above:
            self.skipTest(f"on {self.wm} the slides cover the timer whatever it does")
        slides = self.start(PdfPresentation)
        self.assert_above(slides)
        self.to_the_timer()
        self.timer.choose(self.window, "取消置顶")
        self.assert_slides_in_control(slides)
        self.wait(slides, lambda: self.covered(slides), "the slides over the timer")
        pump(SETTLE)
        self.assertEqual(active_window(), slides.window, self.situation(slides))
        self.assertTrue(self.covered(slides), self.situation(slides))

    def test_a_window_manager_minimising_the_timer_again_and_again_is_not_fought(self):
        """The slides minimised, the window manager minimises the timer along, and again each
        time it is shown (FVWM once did, every few milliseconds): the timer is brought back a
        few times, each time once the window manager has answered, then left as it wants."""
        if not self.above or self.follows is False:
            self.skipTest(f"{self.wm} does not need the timer attached")
        slides = self.start(PdfPresentation)
        self.assert_above(slides)
        keeper = KeepMinimising(self.window)
        self.addCleanup(keeper.close)
        minimise(slides.window)
        keeper.go()
        pump(4.0)
        maps = keeper.maps()
        self.assertLessEqual(maps, 4, f"shown {maps} times in 4 s, each minimised again at once")

    def test_mutter_starts_slides_without_the_keyboard_under_any_window_kept_on_top(self):
        """Mutter refuses the keyboard to a new window that a window kept on top overlaps, and
        stacks it under the one that has the keyboard (LibreOffice Impress's show under its
        editor): the same with another program's window kept on top as with the timer, which
        asks nothing of the window manager meanwhile; not so beside an ordinary window."""
        if "mutter" not in self.wm.lower() and "gnome shell" not in self.wm.lower():
            self.skipTest("Mutter's own rule")
        self.timer.stop()
        editor = OtherWindow("the slides' editor", geometry="900x600+60+60")
        self.addCleanup(editor.close)
        trace = tempfile.NamedTemporaryFile(mode="r", suffix=".trace")
        self.addCleanup(trace.close)

        def slides_beside():
            activate(editor.window)
            # Full screen from the start, as a slide show's window is: it overlaps the window kept
            # on top wherever that is.
            slides = FullScreenTerminal(click_if_inactive=False)
            try:
                pump(1.5)  # time for the window manager to have made up its mind
                return "DEMANDS_ATTENTION" in net_wm_state(slides.window), \
                    active_window() == slides.window
            finally:
                slides.close()

        timer = Timer({"DEFENCE_TIMER_ABOVE_TRACE": trace.name})
        self.addCleanup(timer.stop)
        timer.window()
        wait_for(lambda: timer.events.counts, "the first tick")
        beside_the_timer = slides_beside()
        timer.stop()
        # Its decisions, written as it made them: watching windows asks nothing of anybody.
        decided = [line.split(" -> ")[1].split(" | ")[0] for line in trace.read().splitlines()
                   if " -> " in line]
        asked = [action for actions in decided for action in actions.split("; ")
                 if action.split()[0] not in ("nothing", "Watch", "Unwatch")]
        self.assertTrue(decided, "no trace written")
        self.assertEqual(asked, [], "the timer asked the window manager for something")

        other = OtherWindow("another program's window kept on top", geometry="145x135+100+100")
        self.addCleanup(other.close)
        subprocess.run(["wmctrl", "-i", "-r", hex(other.window), "-b", "add,above"], check=True,
                       timeout=TIMEOUT)
        wait_for(lambda: "ABOVE" in net_wm_state(other.window), "the other window kept on top")
        beside_another = slides_beside()
        subprocess.run(["wmctrl", "-i", "-r", hex(other.window), "-b", "remove,above"],
                       check=True, timeout=TIMEOUT)
        wait_for(lambda: "ABOVE" not in net_wm_state(other.window), "an ordinary window again")
        beside_an_ordinary_one = slides_beside()

        # (demanding attention, active)
        self.assertEqual(beside_the_timer, (True, False))
        self.assertEqual(beside_another, (True, False))
        self.assertEqual(beside_an_ordinary_one, (False, True))

    def test_slides_on_another_desktop_bring_the_timer_along(self):
        """Slides started on another desktop than the timer's: attached, it comes along."""
        if not self.above or self.follows is False:
            self.skipTest(f"{self.wm} does not need the timer attached")
        desktops = cardinals(None, "_NET_NUMBER_OF_DESKTOPS")
        if not desktops or desktops[0] < 2:
            self.skipTest(f"{self.wm} shows one desktop")
        subprocess.run(["wmctrl", "-s", "1"], check=True, timeout=TIMEOUT)
        self.addCleanup(subprocess.run, ["wmctrl", "-s", "0"], timeout=TIMEOUT)
        wait_for(lambda: cardinals(None, "_NET_CURRENT_DESKTOP") == [1], "the second desktop")
        slides = self.start(PdfPresentation)
        self.assert_above(slides)
        self.assertEqual(cardinals(self.window, "_NET_WM_DESKTOP"), [1])
        key("F5")
        wait_for(lambda: "FULLSCREEN" not in net_wm_state(slides.window), "the slides windowed")
        self.assert_shown_unlinked(slides_active=True)

    def test_full_screen_terminal(self):
        slides = self.start(FullScreenTerminal)
        self.assert_above(slides)
        if self.above:
            # On its way from the slides to the clicked timer the keyboard may pass through no
            # window at all (Xfwm4 did, now and then): after the menu it goes back all the same.
            # Unmanaged, the timer takes no keyboard from the slides: the window manager, which
            # sees no change of focus, would leave the root's word written here as it is.
            if not any(part in self.wm.lower() for part in UNMANAGED_ON_TOP):
                subprocess.run(["xprop", "-root", "-f", "_NET_ACTIVE_WINDOW", "32x", "-set",
                                "_NET_ACTIVE_WINDOW", "0"], check=True, timeout=TIMEOUT)
                wait_for(lambda: not active_window(), "no active window")
            self.assert_menu_over_the_slides(slides)
        slides.close()
        wait_for(lambda: transient_for(self.window) is None, "the link to go")
        wait_for(lambda: viewable(self.window), "the timer to be shown")


if __name__ == "__main__":
    unittest.main()
