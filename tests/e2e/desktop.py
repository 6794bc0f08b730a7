"""What the end-to-end tests share: the timer started as a user starts it, its windows as the X
server and the window manager see them, its text as a screen reader reads it (AT-SPI), and input
given as a user gives it (xdotool).

Needs what tests/e2e/run.sh sets up: DISPLAY (an X server with an EWMH window manager), a D-Bus
session with the accessibility bus, and DEFENCE_TIMER, the program to start. With
E2E_SCREENSHOTS set to a folder, screenshot() writes pictures of windows there.
"""

import os
import re
import subprocess
import tempfile
import time

import pyatspi
from gi.repository import GLib

# Generous: every wait polls and ends as soon as what it waits for is there.
TIMEOUT = 10.0

COUNTDOWN_CAPTION = "倒计时"
DIALOG_CAPTION = "时间设定"
TITLE = "答辩计时用"
COUNT_PATTERN = re.compile(r"^(\d\d) : (\d\d)$")
# How AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer begin a report, for a
# program built with them.
SANITIZER_REPORT = re.compile(r"^(==\d+==ERROR: \w+Sanitizer|.*: runtime error: )", re.MULTILINE)

# Motif hints: which field is present, and the minimise and maximise bits of the other two.
MWM_HINTS_FUNCTIONS = 0x1
MWM_HINTS_DECORATIONS = 0x2
MWM_FUNC_MINIMIZE = 0x8
MWM_FUNC_MAXIMIZE = 0x10
MWM_DECOR_MINIMIZE = 0x20
MWM_DECOR_MAXIMIZE = 0x40


# --- waiting ---------------------------------------------------------------------------------


def pump(seconds=0.0):
    """Delivers the accessibility events that have arrived, for at least `seconds`."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= deadline:
            return
        time.sleep(min(0.02, max(0.0, deadline - time.monotonic())))


def wait_for(probe, what, timeout=TIMEOUT):
    """Polls `probe` until it returns something true and returns that; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except (LookupError, ValueError, RuntimeError, GLib.GError) as error:
            # Windows and accessible objects come and go while the program works.
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise AssertionError(f"waited {timeout:.0f} s for {what}{detail}")
        pump(0.03)


# --- the X server and the window manager -----------------------------------------------------


def _run(*command, timeout=TIMEOUT):
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout,
                            env=dict(os.environ, LC_ALL="C.UTF-8"))
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: exit status {result.returncode}: "
                           f"{result.stderr.strip()}")
    return result.stdout


def _property(window, name):
    """The value part of `xprop`'s line for one property, or None when the window lacks it."""
    target = ["-root"] if window is None else ["-id", str(window)]
    line = _run("xprop", *target, "-notype", name).strip()
    if line.endswith("not found.") or line.endswith("no such atom on any window."):
        return None
    return line[len(name):].lstrip(":= ").strip()


def atoms(window, name):
    value = _property(window, name)
    return [] if not value else [atom.strip() for atom in value.split(",")]


def cardinals(window, name):
    value = _property(window, name)
    return [] if not value else [int(number, 0) for number in value.split(",")]


def window_ids(window, name):
    """A property holding windows, such as the root's _NET_CLIENT_LIST_STACKING."""
    value = _property(window, name)
    return [int(word, 16) for word in re.findall(r"0x[0-9a-fA-F]+", value or "")]


def stacking():
    """Managed windows as the window manager stacks them, bottom first."""
    return window_ids(None, "_NET_CLIENT_LIST_STACKING")


def active_window():
    ids = window_ids(None, "_NET_ACTIVE_WINDOW")
    return ids[0] if ids else None


def net_wm_state(window):
    return [atom.removeprefix("_NET_WM_STATE_") for atom in atoms(window, "_NET_WM_STATE")]


def window_name(window):
    return _run("xdotool", "getwindowname", str(window)).rstrip("\n")


def window_pid(window):
    pid = cardinals(window, "_NET_WM_PID")
    return pid[0] if pid else None


def transient_for(window):
    ids = window_ids(window, "WM_TRANSIENT_FOR")
    return ids[0] if ids else None


def wm_name():
    """The running window manager's name, as it announces itself."""
    check = window_ids(None, "_NET_SUPPORTING_WM_CHECK")
    if not check:
        return None
    return window_name(check[0])


def managed_windows(title=None, pid=None):
    """Windows the window manager manages now, optionally only those with this title or pid."""
    found = []
    for window in window_ids(None, "_NET_CLIENT_LIST"):
        try:
            if title is not None and window_name(window) != title:
                continue
            if pid is not None and window_pid(window) != pid:
                continue
        except RuntimeError:
            continue  # closed meanwhile
        found.append(window)
    return found


def wait_for_window(title, pid=None, timeout=TIMEOUT):
    return wait_for(lambda: managed_windows(title, pid),
                    f"a window titled {title!r}", timeout)[0]


def wait_until_gone(window, timeout=TIMEOUT):
    wait_for(lambda: window not in window_ids(None, "_NET_CLIENT_LIST"),
             f"window {window:#x} to go away", timeout)


def client_geometry(window):
    """(x, y, width, height) of the window's own area on the screen, frame left out."""
    info = _run("xwininfo", "-id", str(window))

    def field(label):
        return int(re.search(label + r":\s+(-?\d+)", info).group(1))

    return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height"))


def frame_geometry(window):
    """(x, y, width, height) of the window with the frame the window manager draws around it."""
    x, y, width, height = client_geometry(window)
    left, right, top, bottom = cardinals(window, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0)
    return x - left, y - top, width + left + right, height + top + bottom


def close_button(window):
    """Where to click to close the window with its title bar's close button.

    Window managers draw their buttons as small square windows inside the frame; the close
    button is the right-most of those in the title bar, as in the usual title layouts."""
    frame = window
    while True:
        tree = _run("xwininfo", "-tree", "-id", str(frame))
        parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
        root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
        if parent == root:
            break
        frame = parent
    fx, fy, fwidth, _ = frame_geometry(window)
    top = (cardinals(window, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0))[2]
    squares = []
    listing = _run("xwininfo", "-tree", "-id", str(frame))
    for match in re.finditer(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", listing):
        width, height, x, y = map(int, match.groups())
        if width == height and 8 <= width <= 40 and fy <= y and y + height <= fy + top \
                and fx <= x and x + width <= fx + fwidth:
            squares.append((x + width, x + width // 2, y + height // 2))
    if squares:
        _, x, y = max(squares)
        return x, y
    # No button windows: the usual corner of the title bar.
    return fx + fwidth - top // 2 - 2, fy + top // 2


# --- input, as a user gives it ---------------------------------------------------------------


def click(x, y, button=1):
    _run("xdotool", "mousemove", str(x), str(y), "click", str(button))


def click_centre(accessible, button=1):
    x, y, width, height = extents(accessible)
    click(x + width // 2, y + height // 2, button)


def right_click(window, x, y):
    """A right click at (x, y) inside the window's own area."""
    left, top, _, _ = client_geometry(window)
    click(left + x, top + y, 3)


def key(*names):
    _run("xdotool", "key", "--delay", "40", *names)


def type_text(text):
    _run("xdotool", "type", "--delay", "60", text)


def offer_text(text, selection="clipboard"):
    """Puts `text` on the clipboard or the primary selection (what a middle click pastes), as
    another program holds it."""
    subprocess.run(["xclip", "-selection", selection, "-i"], input=text, text=True, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT)


def activate(window):
    _run("xdotool", "windowactivate", str(window))
    wait_for(lambda: active_window() == window, f"window {window:#x} to become active")


def set_fullscreen(window, on=True):
    """Asks the window manager to make the window full-screen, as a slide show asks for itself."""
    _run("wmctrl", "-i", "-r", hex(window), "-b", ("add" if on else "remove") + ",fullscreen")
    wait_for(lambda: ("FULLSCREEN" in net_wm_state(window)) == on,
             f"window {window:#x} to {'enter' if on else 'leave'} full screen")


class OtherWindow:
    """A plain window of another program (xmessage), for stacking the timer against."""

    _count = 0

    def __init__(self, text="another program's window", geometry="480x320+40+40"):
        OtherWindow._count += 1
        self.title = f"other window {os.getpid()}-{OtherWindow._count}"
        self.process = subprocess.Popen(
            ["xmessage", "-title", self.title, "-geometry", geometry, text],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.window = wait_for_window(self.title)
        except AssertionError:
            self.close()
            raise

    def close(self):
        end_process(self.process)


def end_process(process):
    """Asks a process to end, and kills it if it has not within the usual wait."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def first_line(process, stderr, what):
    """The first line a helper started with stdout=PIPE prints; when it prints none, the helper
    is ended and the failure says its exit status and what it wrote to `stderr` (a file)."""
    line = process.stdout.readline()
    if line.strip():
        return line.strip()
    end_process(process)
    stderr.seek(0)
    raise AssertionError(f"{what} said nothing: exit status {process.returncode}, stderr: "
                         f"{stderr.read().strip()}")


def screenshot(window, name):
    """Saves the window with its frame as E2E_SCREENSHOTS/name, when that folder is given."""
    folder = os.environ.get("E2E_SCREENSHOTS")
    if not folder:
        return None
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    x, y, width, height = frame_geometry(window)
    _run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
         "-strip", path)
    return path


# --- reading it as assistive technology does --------------------------------------------------


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def checked(accessible):
    return accessible.getState().contains(pyatspi.STATE_CHECKED)


def children(accessible):
    return [child for child in (accessible.getChildAtIndex(i)
                                for i in range(accessible.childCount)) if child is not None]


def text_of(accessible):
    """What a control shows: an entry's text, otherwise its accessible name."""
    if accessible.getRoleName() == "text":
        return accessible.queryText().getText(0, -1)
    return accessible.name


def find(accessible, role, name=None):
    """The first descendant with this role (and name), depth first, or None."""
    for child in children(accessible):
        if child.getRoleName() == role and (name is None or child.name == name):
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def shown_labels(window):
    return [child.name for child in children(window)
            if child.getRoleName() == "label" and showing(child)]


def count_label(window):
    for child in children(window):
        if child.getRoleName() == "label" and COUNT_PATTERN.match(child.name or ""):
            return child
    return None


def seconds_of(count):
    """'07 : 59' -> 479."""
    match = COUNT_PATTERN.match(count)
    if match is None:
        raise ValueError(f"not a count: {count!r}")
    return int(match.group(1)) * 60 + int(match.group(2))


class Events:
    """Accessibility events of one program, collected while the tests pump them."""

    def __init__(self, pid):
        self.pid = pid
        self.counts = []  # (monotonic time, text) each time the count changes
        self.popups = []  # popups (menus, lists) that became visible, latest last
        self._listener = self._on_event
        pyatspi.Registry.registerEventListener(
            self._listener, "object:property-change:accessible-name",
            "object:state-changed:showing")

    def close(self):
        pyatspi.Registry.deregisterEventListener(
            self._listener, "object:property-change:accessible-name",
            "object:state-changed:showing")

    def _on_event(self, event):
        at = time.monotonic()
        try:
            if event.source.get_process_id() != self.pid:
                return
            if event.type.startswith("object:property-change:accessible-name"):
                name = event.source.name or ""
                if COUNT_PATTERN.match(name) and (not self.counts or self.counts[-1][1] != name):
                    self.counts.append((at, name))
            elif event.detail1 == 1 and event.source.getRoleName() in ("popup menu", "menu",
                                                                         "list", "window"):
                self.popups.append(event.source)
        except (RuntimeError, GLib.GError):
            pass  # gone before it could be read

    def counts_since(self, start):
        return [(at, text) for at, text in self.counts if at >= start]


def assert_counts_once_a_second(test, ticks):
    """Each change of the count is one second less, a second after the one before."""
    test.assertGreaterEqual(len(ticks), 2, ticks)
    first_at, first = ticks[0]
    for i, (at, text) in enumerate(ticks):
        test.assertEqual(seconds_of(text), seconds_of(first) - i, f"skipped or repeated: {ticks}")
        # Loose enough for a busy machine; a skipped or doubled tick is a whole second off.
        test.assertAlmostEqual(at - first_at, i, delta=0.4, msg=f"not once a second: {ticks}")


class Timer:
    """The timer, started as a separate process exactly as a user starts it."""

    def __init__(self, extra_env=None, program=None):
        self.program = program or os.environ["DEFENCE_TIMER"]
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(extra_env or {})
        self._stderr = tempfile.TemporaryFile(mode="w+")
        self.started = time.monotonic()
        self.process = subprocess.Popen([self.program], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.pid = self.process.pid
        self.events = Events(self.pid)
        self._app = None

    # -- its windows on the X server

    def window(self, title=COUNTDOWN_CAPTION, timeout=TIMEOUT):
        return wait_for_window(title, self.pid, timeout)

    # -- its text, read from outside

    def application(self, timeout=TIMEOUT):
        def probe():
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}: "
                                     f"{self.stderr()}")
            for app in children(pyatspi.Registry.getDesktop(0)):
                if app.get_process_id() == self.pid:
                    return app
            return None

        if self._app is None:
            self._app = wait_for(probe, "the program on the accessibility bus", timeout)
        return self._app

    def accessible_window(self, name, role=None, timeout=TIMEOUT):
        def probe():
            for window in children(self.application()):
                if window.name == name and showing(window) and \
                        (role is None or window.getRoleName() == role):
                    return window
            return None

        return wait_for(probe, f"a shown window named {name!r}", timeout)

    def count(self):
        """The count the countdown window shows now, e.g. '07 : 59'."""
        label = count_label(self.accessible_window(COUNTDOWN_CAPTION))
        if label is None:
            raise LookupError("no count label")
        return label.name

    def wait_count(self, text, timeout=TIMEOUT):
        wait_for(lambda: self.count() == text, f"the count to show {text!r}", timeout)

    # -- its right-click menu

    def open_menu(self, window):
        """Right-clicks the countdown window and returns the menu that pops up."""
        # A right click that comes while the toolkit still holds the pointer for a menu that was
        # just closed opens the menu and closes it at once: then click again, as a user would.
        def opened(before, timeout):
            return wait_for(lambda: next((p for p in self.events.popups[before:]
                                          if p.getRoleName() in ("popup menu", "menu")
                                          and showing(p)), None),
                            "the right-click menu", timeout=timeout)

        for attempt in range(3):
            before = len(self.events.popups)
            right_click(window, 60, 80)
            try:
                return opened(before, 3 if attempt < 2 else TIMEOUT)
            except AssertionError:
                # On a busy machine the menu's event can come seconds after the menu: one on
                # the screen already is waited for, not closed by another click.
                if attempt == 2:
                    raise
                if self.popup_on_screen():
                    return opened(before, TIMEOUT)
        raise AssertionError("unreachable")

    def popup_on_screen(self):
        """Whether one of the program's popups (its menu) is on the screen, as the X server has
        it: a viewable window of the program that the window manager does not manage."""
        search = ["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)]
        result = subprocess.run(search, capture_output=True, text=True, timeout=TIMEOUT)
        # xdotool's search fails when it finds nothing; anything it says is another failure.
        if result.returncode not in (0, 1) or result.stderr.strip():
            raise RuntimeError(f"{' '.join(search)}: exit status {result.returncode}: "
                               f"{result.stderr.strip()}")
        for window in result.stdout.split():
            try:
                if "Override Redirect State: yes" in _run("xwininfo", "-id", window):
                    return True
            except RuntimeError:
                continue  # closed meanwhile
        return False

    def menu_items(self, window):
        """[(caption, checked)] of the right-click menu; the menu is closed again."""
        menu = self.open_menu(window)
        items = wait_for(lambda: children(menu), "the menu's items")
        listed = [(item.name, checked(item)) for item in items]
        key("Escape")
        wait_for(lambda: not showing(menu), "the menu to close")
        return listed

    def choose(self, window, caption):
        """Right-clicks the countdown window and clicks the menu command `caption`."""
        menu = self.open_menu(window)
        item = wait_for(lambda: find(menu, "menu item", caption), f"menu item {caption!r}")
        click_centre(item)
        wait_for(lambda: not showing(menu), "the menu to close")

    # -- the end

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read()

    def stop(self):
        """Ends the program; fails when a sanitizer reported a fault in it meanwhile."""
        if self._stderr.closed:
            return
        self.events.close()
        end_process(self.process)
        said = self.stderr()
        self._stderr.close()
        report = SANITIZER_REPORT.search(said)
        if report:
            raise AssertionError(f"the program's sanitizer report:\n{said[report.start():]}")
