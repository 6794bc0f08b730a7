"""What every Wayland scene shares: its settings, waiting with a deadline, helper programs run
with their failures said, pictures of the screen, and a compositor started headless with XWayland
(the base of each compositor's start-up: sway.py, kwin.py, gnome.py, weston.py), with a private
D-Bus session bus where it needs one."""

import os
import shutil
import subprocess
import sys
import time

from slides import SLIDE_COLOUR  # the X11 scenes' slides (tests/e2e)

SCENE = os.environ.get("WAYLAND_SCENE", "")
PROGRAM = os.environ.get("TIMER_PROGRAM", "")
# A folder for the pictures of a failed scene (and the trace of the timer's decisions).
KEEP = os.environ.get("E2E_SCREENSHOTS", "")
SKIPPED = 77

WIDTH, HEIGHT = 1280, 800
COUNTDOWN_CAPTION = "倒计时"
DIALOG_CAPTION = "时间设定"
# From the corner of the dialog's client area: the middle of its seconds box, and where its red
# message shows.
SECONDS_BOX = (88 + 16, 104 + 13)
MESSAGE = (144 - 4, 32 - 4, 114 + 8, 19 + 8)

# The keys the scenes type, by character: their Linux input event codes, which a compositor's own
# seat takes (QWERTY, as the compositors' default keymap).
KEY_CODES = {"\b": 14, "\t": 15, " ": 57, "\x7f": 111, "0": 11,
             **{digit: 2 + i for i, digit in enumerate("123456789")},
             **{letter: 16 + i for i, letter in enumerate("qwertyuiop")},
             **{letter: 30 + i for i, letter in enumerate("asdfghjkl")},
             **{letter: 44 + i for i, letter in enumerate("zxcvbnm")}}


def key_codes(text):
    """The input event codes of the keys that type `text`: one key each, no Shift."""
    unknown = sorted(set(text) - set(KEY_CODES))
    if unknown:
        raise ValueError(f"no key here types {unknown}")
    return [KEY_CODES[c] for c in text]

# What each scene needs beside the program, by command.

def say(line):
    print(f"wayland-{SCENE}: {line}", flush=True)


def skip(reason):
    say(f"skipped: {reason}")
    sys.exit(SKIPPED)


# --- waiting, helper programs and pictures --------------------------------------------------


def wait_for(probe, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # noqa: BLE001 (not there yet, whatever says so)
            last = error
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} after {timeout} s" + (f" ({last})" if last else ""))
        time.sleep(0.1)


class Failed(subprocess.CalledProcessError):
    """A helper program that failed, said with what it said."""

    def __str__(self):
        said = (self.stderr or self.stdout or b"").decode(errors="replace").strip()
        return (f"{' '.join(str(part) for part in self.cmd)}: status {self.returncode}"
                + (f": {said}" if said else ", nothing said"))


def checked(command, timeout=15, **options):
    """What the helper program wrote, once it ended well; Failed (with its errors) otherwise."""
    done = subprocess.run(command, capture_output=True, timeout=timeout, **options)
    if done.returncode != 0:
        raise Failed(done.returncode, command, done.stdout, done.stderr)
    return done.stdout


def read_ppm(data):
    """(width, height, pixel bytes) of a binary PPM (P6, 8 bits)."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


class Picture:
    """A picture of the whole screen, as the compositor took it."""

    def __init__(self, ppm):
        self.width, self.height, self.pixels = read_ppm(ppm)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def red_points(self, box):
        """The points of `box` (x, y, w, h) drawn in the red of the dialog's message."""
        x, y, w, h = box
        return frozenset((px, py) for py in range(y, y + h) for px in range(x, x + w)
                         if self.is_red(px, py))

    def is_red(self, x, y):
        red, green, blue = self.at(x, y)
        return red > 150 and green < 100 and blue < 100

    def share(self, box, test):
        """The share of the points of a grid over `box` (x, y, w, h) whose colour passes
        `test`."""
        x, y, w, h = box
        points = [(x + w * i // 8, y + h * j // 8) for i in range(1, 8) for j in range(1, 8)]
        points = [(px, py) for px, py in points if 0 <= px < self.width and 0 <= py < self.height]
        return sum(bool(test(self.at(px, py))) for px, py in points) / len(points)

    def slide_share(self, box):
        """The share of the points of a grid over `box` that show the slides."""
        return self.share(box, lambda colour: all(
            abs(a - b) <= 8 for a, b in zip(colour, SLIDE_COLOUR)))


# --- compositors ----------------------------------------------------------------------------


class Compositor:
    """A compositor started headless with XWayland, in this namespace's /tmp."""

    name = ""
    user = None  # run everything as this user instead of root
    tools = []  # what it needs beside the program, by command

    @classmethod
    def prepare(cls):
        """Readies the machine before the scene's namespace is entered: why it cannot, or None."""
        return None

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        self.runtime = os.path.join(folder, "run")
        os.makedirs(self.runtime, mode=0o700)
        if self.user:
            shutil.chown(self.runtime, self.user)
        self.env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "HOME": folder,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
            "XDG_SESSION_TYPE": "wayland",
            "WAYLAND_DISPLAY": "wayland-scene",
            "DISPLAY": ":0",
        }

    def command(self, command):
        return ["runuser", "-u", self.user, "--"] + command if self.user else command

    def spawn(self, command, log, env=None):
        with open(os.path.join(self.folder, log), "ab") as out:
            process = subprocess.Popen(self.command(["env", "-i"] + [
                f"{k}={v}" for k, v in (env or self.env).items()] + command),
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                cwd=self.folder, start_new_session=True)
        self.processes.append(process)
        return process

    def run(self, command, timeout=15, env=None):
        return checked(self.command(["env", "-i"] + [
            f"{k}={v}" for k, v in (env or self.env).items()] + command),
            timeout=timeout, cwd=self.folder)

    def x(self, *command):
        return self.run(list(command)).decode()

    def search(self, *arguments):
        """The visible X windows xdotool finds (none: it fails, and says nothing)."""
        try:
            found = self.x("xdotool", "search", "--onlyvisible", *arguments)
            return [int(window) for window in found.split()]
        except Failed as failure:
            if failure.stderr.strip():
                raise
            return []

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, 15)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, 9)
                process.wait()

    def wait_for_xwayland(self):
        # XWayland starts when the compositor is ready: its socket is the sign.
        wait_for(lambda: os.path.exists("/tmp/.X11-unix/X0"), "XWayland on :0", 20)
        wait_for(lambda: self.x("xdotool", "getmouselocation") is not None, "XWayland answering")

    def screenshot(self):
        raise NotImplementedError

    def slides_have_keyboard(self):
        """Whether the slides are the window with the keyboard, as the compositor says."""
        raise NotImplementedError

    def click(self, x, y, button):
        """A click on the X windows, through XWayland's own pointer (XTEST): a headless
        compositor has no pointer device to move (sway's seat without one announces none)."""
        self.x("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def step_away(self, on):
        """The presenter steps away from the slides to reach the timer they cover (`on`), or goes
        back to them, full screen, and clicks them."""
        raise NotImplementedError

    def keyboard_with(self):
        """The title of the window with the keyboard, where the compositor says it (None)."""
        return None

    # How keys are typed where the compositor gives no way onto its own seat: through XWayland's
    # own test extension (XTEST), to the window with the X focus, which proves nothing of the
    # compositor's keyboard. sway, KWin and GNOME Shell type through their seats.
    seat_typing = False

    def typists(self, count):
        """`count` ways of typing one text each, readied before the window to type into opens:
        each a function of the text (\\b BackSpace, \\t Tab, \\x7f Delete)."""
        names = {"\b": "BackSpace", "\t": "Tab", "\x7f": "Delete", " ": "space"}
        return [lambda text: self.x("xdotool", "key", "--delay", "60",
                                    *[names.get(c, c) for c in text])] * count



class Bus:
    """A private D-Bus session bus for the compositor and the scene."""

    def start_bus(self):
        path = os.path.join(self.folder, "bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={path}"
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    f"--address=unix:path={path}"], "bus.log")
        wait_for(lambda: os.path.exists(path), "the session bus")

    def call(self, destination, path, method, *arguments, timeout=15):
        return self.run(["gdbus", "call", "--session", "--dest", destination,
                         "--object-path", path, "--method", method, *arguments],
                        timeout=timeout).decode()
