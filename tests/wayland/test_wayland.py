#!/usr/bin/env python3
"""The timer above full-screen slides on a Wayland session: a compositor started headless, the
timer started on it (through XWayland, as on a presenter's desktop), then Wayland-native slides
full screen after it (zathura's presentation mode, GTK on Wayland, a PDF in the slides' colour,
as the X11 scenes show it). A picture of the screen taken by the compositor shows whether the
timer is drawn above the slides; the compositor says which window has the keyboard. The timer is
dragged where it has no title bar; its menu is opened above the slides, its time dialog too,
which has the keyboard while open (a letter, digits and Tab typed into it, through the
compositor's own seat where a tool can: wtype on sway); 取消置顶 chosen: the slides cover it; 置顶显示 chosen again: it is above them again. Clicks go
through XWayland's pointer (a headless compositor has no pointer device). On Weston, where
nothing lifts an X window above a full-screen one, the scene proves that the slides cover it.

Usage (ctest runs it): WAYLAND_SCENE=sway|kwin|gnome|weston TIMER_PROGRAM=path test_wayland.py

Each scene runs in a private mount and network namespace with its own /tmp, so that the
compositor's XWayland takes display :0 there and no X display or socket of the machine is touched.
Where the machine cannot give that (not root, namespaces refused) or lacks the compositor, the
scene says in one line what it left out and why, and ctest counts it skipped (status 77).
"""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

# Nothing written into the source tree, which may be another user's checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from slides import SLIDE_COLOUR, write_pdf  # noqa: E402 (the X11 scenes' slides, as a PDF)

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
# The unprivileged user sway runs as (sway refuses to run as root).
SCENE_USER = "defence-scenes"

# What each scene needs beside the program, by command.
TOOLS = {
    "sway": ["sway", "swaymsg", "grim", "wtype", "zathura", "Xwayland", "xdotool", "xwininfo",
             "runuser", "useradd"],
    "kwin": ["kwin_wayland", "dbus-daemon", "gdbus", "zathura", "Xwayland", "xdotool", "xwininfo",
             "convert"],
    "gnome": ["gnome-shell", "dbus-daemon", "gdbus", "zathura", "Xwayland", "xwininfo",
              "xdotool", "convert"],
    "weston": ["weston", "weston-screenshooter", "zathura", "Xwayland", "xwininfo", "xdotool",
               "convert"],
}


def say(line):
    print(f"wayland-{SCENE}: {line}", flush=True)


def skip(reason):
    say(f"skipped: {reason}")
    sys.exit(SKIPPED)


# --- waiting and pictures -------------------------------------------------------------------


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

    def is_slide(self, x, y):
        return all(abs(a - b) <= 8 for a, b in zip(self.at(x, y), SLIDE_COLOUR))

    def red_points(self, box):
        """The points of `box` (x, y, w, h) drawn in the red of the dialog's message."""
        x, y, w, h = box
        return frozenset((px, py) for py in range(y, y + h) for px in range(x, x + w)
                         if self.is_red(px, py))

    def is_red(self, x, y):
        red, green, blue = self.at(x, y)
        return red > 150 and green < 100 and blue < 100

    def slide_share(self, box):
        """The share of the points of a grid over `box` (x, y, w, h) that show the slides."""
        x, y, w, h = box
        points = [(x + w * i // 8, y + h * j // 8) for i in range(1, 8) for j in range(1, 8)]
        points = [(px, py) for px, py in points if 0 <= px < self.width and 0 <= py < self.height]
        return sum(self.is_slide(px, py) for px, py in points) / len(points)


# --- compositors ----------------------------------------------------------------------------


class Compositor:
    """A compositor started headless with XWayland, in this namespace's /tmp."""

    name = ""
    user = None  # run everything as this user instead of root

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
        return subprocess.run(self.command(["env", "-i"] + [
            f"{k}={v}" for k, v in (env or self.env).items()] + command),
            check=True, capture_output=True, timeout=timeout, cwd=self.folder).stdout

    def x(self, *command):
        return self.run(list(command)).decode()

    def search(self, *arguments):
        """The visible X windows xdotool finds (none: it fails)."""
        try:
            found = self.x("xdotool", "search", "--onlyvisible", *arguments)
            return [int(window) for window in found.split()]
        except subprocess.CalledProcessError:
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

    # How keys are typed: through XWayland's own test extension (XTEST), to the window with the
    # X focus. No tool here types through KWin's or GNOME Shell's seat.
    seat_typing = False

    def typists(self, count):
        """`count` ways of typing one text each, readied before the window to type into opens:
        each a function of the text (\\b BackSpace, \\t Tab, \\x7f Delete)."""
        names = {"\b": "BackSpace", "\t": "Tab", "\x7f": "Delete", " ": "space"}
        return [lambda text: self.x("xdotool", "key", "--delay", "60",
                                    *[names.get(c, c) for c in text])] * count


class Sway(Compositor):
    name = "sway"
    user = SCENE_USER

    def start(self):
        config = os.path.join(self.folder, "sway.config")
        with open(config, "w") as file:
            file.write("xwayland enable\n"
                       f"output HEADLESS-1 resolution {WIDTH}x{HEIGHT} position 0 0\n")
        env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")
        del env["WAYLAND_DISPLAY"], env["DISPLAY"]
        self.spawn(["sway", "-c", config], "sway.log", env)
        socket = wait_for(lambda: next((n for n in os.listdir(self.runtime)
                                        if n.startswith("wayland-") and "." not in n), None),
                          "sway's socket")
        ipc = wait_for(lambda: next((n for n in os.listdir(self.runtime)
                                     if n.startswith("sway-ipc.")), None), "sway's IPC socket")
        self.env["WAYLAND_DISPLAY"] = socket
        self.env["SWAYSOCK"] = os.path.join(self.runtime, ipc)
        self.wait_for_xwayland()

    def swaymsg(self, *arguments):
        return self.x("swaymsg", *arguments)

    def screenshot(self):
        return Picture(self.run(["grim", "-t", "ppm", "-"]))

    def tree(self):
        return json.loads(self.swaymsg("-t", "get_tree", "-r"))

    def focused(self):
        def walk(node):
            if node.get("focused"):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.tree())

    def slides_have_keyboard(self):
        node = self.focused()
        return node is not None and "zathura" in (node.get("app_id") or "") and \
            node.get("fullscreen_mode") == 1

    def step_away(self, on):
        self.swaymsg("[app_id=zathura]", "fullscreen", "disable" if on else "enable")
        if not on:
            self.swaymsg("[app_id=zathura]", "focus")

    seat_typing = True

    def typists(self, count):
        """wtype, through sway's own seat. Each wtype adds a keyboard to the seat, and sway hands
        the seat's keys back to the focused tiled or floating window then, away from an unmanaged
        one: so each is started now, waiting for its text, and types it once told."""
        started = []
        for number in range(count):
            errors = open(os.path.join(self.folder, f"wtype-{number}.log"), "wb")
            process = subprocess.Popen(
                self.command(["env", "-i"] + [f"{k}={v}" for k, v in self.env.items()] +
                             ["wtype", "-"]),
                stdin=subprocess.PIPE, stdout=errors, stderr=subprocess.STDOUT, cwd=self.folder,
                start_new_session=True)
            errors.close()
            self.processes.append(process)
            started.append((process, errors.name))

        def typist(process, log):
            def type_text(text):
                process.stdin.write(text.encode())
                process.stdin.close()
                try:
                    status = process.wait(timeout=15)
                except subprocess.TimeoutExpired:
                    status = "still running after 15 s"
                if status != 0:
                    with open(log, errors="replace") as said:
                        raise AssertionError(f"wtype {text!r}: {status}: {said.read().strip()}")
            return type_text
        return [typist(process, log) for process, log in started]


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


class KWin(Compositor, Bus):
    name = "kwin"

    def start(self):
        self.start_bus()
        # Debian's binary carries a file capability that a sandbox may refuse to execute; a copy
        # has none. KWin loads its own platform plugin only into a program of its name.
        binary = os.path.join(self.folder, "kwin", "kwin_wayland")
        os.makedirs(os.path.dirname(binary))
        shutil.copy("/usr/bin/kwin_wayland", binary)
        env = dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
        del env["DISPLAY"]
        self.spawn([binary, "--virtual", "--xwayland", "--no-lockscreen", "--socket",
                    self.env["WAYLAND_DISPLAY"], "--width", str(WIDTH), "--height",
                    str(HEIGHT)], "kwin.log", env)
        wait_for(lambda: os.path.exists("/tmp/.X11-unix/X0"), "XWayland on :0", 30)
        self.wait_for_xwayland()
        self.scripts = 0

    def screenshot(self):
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        read, write = os.pipe()
        fds = Gio.UnixFDList.new()
        fds.append(write)
        os.close(write)
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
            "CaptureScreen", GLib.Variant("(sa{sv}h)", ("Virtual-0", {}, 0)),
            GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 15000, fds, None)
        bus.close_sync(None)
        del fds
        data = b""
        with os.fdopen(read, "rb") as pipe:
            data = pipe.read()
        info = reply.unpack()[0]
        width, height, stride = info["width"], info["height"], info["stride"]
        # QImage's 32-bit formats: blue, green, red, alpha in memory.
        rgb = bytearray(width * height * 3)
        for y in range(height):
            row = data[y * stride:y * stride + width * 4]
            rgb[y * width * 3:(y + 1) * width * 3:3] = row[2::4]
            rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
            rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
        return Picture(b"P6 %d %d 255\n" % (width, height) + bytes(rgb))

    def active(self):
        """The resource class of KWin's active window and whether it is full screen."""
        self.scripts += 1
        marker = f"active-{self.scripts}:"
        script = os.path.join(self.folder, f"active-{self.scripts}.js")
        with open(script, "w") as file:
            file.write(f"var w = workspace.activeClient;\n"
                       f"print('{marker}' + (w ? w.resourceClass + ',' + w.fullScreen + ','"
                       f" + w.caption : ''));\n")
        self.run_script(script, marker)

        def said():
            with open(os.path.join(self.folder, "kwin.log"), errors="replace") as log:
                lines = [line for line in log if marker in line]
            return lines[-1].split(marker, 1)[1].strip() + "." if lines else None
        answer = wait_for(said, "KWin's script's answer", 5)[:-1]
        self.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", marker)
        return answer

    def slides_have_keyboard(self):
        answer = self.active()
        return "zathura" in answer and ",true," in answer

    def keyboard_with(self):
        return self.active().rpartition(",")[2]

    def step_away(self, on):
        # As the presenter does: a key the slides' program does not take, KWin's own shortcut
        # would need a keyboard; the script does what the shortcut does.
        self.scripts += 1
        script = os.path.join(self.folder, f"full-screen-{self.scripts}.js")
        with open(script, "w") as file:
            file.write("workspace.clientList().forEach(function (w) {\n"
                       "  if (w.resourceClass.indexOf('zathura') >= 0) {\n"
                       + ("    w.minimized = true;\n" if on else
                          "    w.minimized = false;\n    w.fullScreen = true;\n"
                          "    workspace.activeClient = w;\n") +
                       "  }\n});\n")
        self.run_script(script, f"full-screen-{self.scripts}")
        self.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript",
                  f"full-screen-{self.scripts}")

    def run_script(self, path, name):
        self.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", path, name)
        self.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start")


class Weston(Compositor):
    name = "weston"

    def start(self):
        env = dict(self.env)
        del env["DISPLAY"]
        # --debug lets any client take pictures of the screen.
        self.spawn(["weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                    "--debug", f"--socket={self.env['WAYLAND_DISPLAY']}", f"--width={WIDTH}",
                    f"--height={HEIGHT}", "--idle-time=0"], "weston.log", env)
        wait_for(lambda: os.path.exists(os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"])),
                 "Weston's socket")
        self.wait_for_xwayland()

    def screenshot(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        env = dict(self.env)
        del env["DISPLAY"]
        subprocess.run(["env", "-i"] + [f"{k}={v}" for k, v in env.items()] +
                       ["weston-screenshooter"], check=True, capture_output=True, timeout=15,
                       cwd=folder)
        (name,) = os.listdir(folder)
        ppm = subprocess.run(["convert", os.path.join(folder, name), "ppm:-"], check=True,
                             capture_output=True, timeout=15).stdout
        shutil.rmtree(folder)
        return Picture(ppm)


class Gnome(Compositor, Bus):
    name = "gnome"

    def start(self):
        # gnome-shell's start now and then hangs before it answers on the bus (about 1 start in
        # 7 here): a fault of the compositor's start, not of the scene. Stopped after a while
        # and started once more.
        for attempt in (1, 2):
            try:
                self.start_once()
                return
            except AssertionError:
                if attempt == 2:
                    raise
                say("gnome-shell did not come up; started once more")
                self.stop()
                self.processes = []
                for bus in ("system_bus", "bus"):
                    if os.path.exists(os.path.join(self.folder, bus)):
                        os.remove(os.path.join(self.folder, bus))
                self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def start_once(self):
        # Its own system bus, and no systemd to talk to (hidden by the namespace's mount).
        if os.path.isdir("/run/systemd"):
            subprocess.run(["mount", "-t", "tmpfs", "tmpfs", "/run/systemd"], check=False)
        system = os.path.join(self.folder, "system_bus")
        self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    f"--address=unix:path={system}"], "system-bus.log")
        wait_for(lambda: os.path.exists(system), "the system bus")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system}"
        self.start_bus()
        self.env["GSETTINGS_BACKEND"] = "memory"
        env = dict(self.env)
        del env["DISPLAY"]
        self.spawn(["gnome-shell", "--headless", "--unsafe-mode", "--wayland", "--wayland-display",
                    self.env["WAYLAND_DISPLAY"], "--virtual-monitor", f"{WIDTH}x{HEIGHT}"],
                   "gnome-shell.log", env)
        # The overview it opens once started would be over every window.
        wait_for(lambda: self.eval("!Main.layoutManager._startingUp") == "true",
                 "GNOME Shell started", 30)
        wait_for(lambda: self.eval("Main.overview.hide(); !Main.overview.visible && "
                                   "!Main.overview.animationInProgress") == "true",
                 "GNOME Shell's overview closed")
        authority = wait_for(lambda: next((os.path.join(self.runtime, n)
                                           for n in os.listdir(self.runtime)
                                           if n.startswith(".mutter-Xwaylandauth")), None),
                             "Mutter's XWayland authority", 30)
        self.env["XAUTHORITY"] = authority
        self.wait_for_xwayland()

    def eval(self, script):
        """What GNOME Shell's JavaScript gives for `script` (its unsafe mode allows it)."""
        answer = self.call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Eval", script,
                           timeout=5).strip()
        ok, _, value = answer.strip("()").partition(", ")
        if ok != "true":
            raise ValueError(answer)
        # The value comes as JSON, in a string of gdbus's own quoting.
        value = value.strip()
        value = value[1:-1] if value.startswith("'") else value
        return value[1:-1] if value.startswith('"') else value

    def screenshot(self):
        path = os.path.join(self.folder, "screenshot.png")
        self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                  "org.gnome.Shell.Screenshot.Screenshot", "false", "false", path)
        ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True,
                             timeout=15).stdout
        os.remove(path)
        return Picture(ppm)

    def slides_have_keyboard(self):
        answer = self.eval("let w = global.display.focus_window; "
                           "w ? w.get_wm_class() + ',' + w.is_fullscreen() : ''")
        return "zathura" in answer and answer.endswith(",true")

    def keyboard_with(self):
        return self.eval("let w = global.display.focus_window; w ? w.get_title() : ''")

    def step_away(self, on):
        windows = ("global.get_window_actors().map(a => a.meta_window)"
                   ".filter(w => (w.get_wm_class() || '').indexOf('zathura') >= 0)")
        if on:
            self.eval(f"{windows}.forEach(w => w.minimize()); true")
        else:
            self.eval(f"{windows}.forEach(w => {{ w.unminimize(); w.make_fullscreen(); "
                      "w.activate(global.get_current_time()); }); true")


def user_ready():
    """The unprivileged user sway runs as, made when missing."""
    try:
        subprocess.run(["id", SCENE_USER], check=True, capture_output=True)
    except subprocess.CalledProcessError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                        "/usr/sbin/nologin", SCENE_USER], check=True, capture_output=True)


COMPOSITORS = {"sway": Sway, "kwin": KWin, "weston": Weston, "gnome": Gnome}


# --- the scene ------------------------------------------------------------------------------


class TimerAboveSlides(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="scene-", dir="/tmp")
        os.chmod(self.folder, 0o755)
        program = os.path.join(self.folder, "defence-timer")
        shutil.copy(PROGRAM, program)
        os.chmod(program, 0o755)
        self.desk = COMPOSITORS[SCENE](self.folder)
        if self.desk.user:
            shutil.chown(self.folder, self.desk.user)
        # Kept before the compositor stops, with a picture of its screen.
        self.addCleanup(self.desk.stop)
        self.addCleanup(self.keep_evidence)
        self.desk.start()
        self.trace = os.path.join(self.folder, "above.trace")
        env = dict(self.desk.env, DEFENCE_TIMER_ABOVE_TRACE=self.trace)
        if SCENE == "sway":
            # As many sway users export it for every Qt program: the timer sets it aside.
            env["QT_QPA_PLATFORM"] = "wayland"
        self.timer = self.desk.spawn([program], "timer.log", env)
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
        if not KEEP:
            return
        failed = any(error for _, error in self._outcome.result.errors +
                     self._outcome.result.failures)
        target = os.path.join(KEEP, f"wayland-{SCENE}")
        if failed or os.environ.get("WAYLAND_KEEP_TRACE"):
            try:
                picture = self.desk.screenshot()
                with open(os.path.join(self.folder, "screen.ppm"), "wb") as file:
                    file.write(b"P6 %d %d 255\n" % (picture.width, picture.height) +
                               picture.pixels)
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
        """A PDF viewer in its presentation mode, Wayland-native, after the timer."""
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


def enter_namespace():
    if SCENE not in COMPOSITORS:
        raise SystemExit(f"WAYLAND_SCENE must be one of {', '.join(COMPOSITORS)}")
    if not PROGRAM or not os.access(PROGRAM, os.X_OK):
        raise SystemExit("TIMER_PROGRAM must name the built program")
    missing = [tool for tool in TOOLS[SCENE] if shutil.which(tool) is None]
    if missing:
        skip(f"not installed here: {' '.join(missing)} "
             "(scripts/install-deps.sh test installs them)")
    if os.geteuid() != 0:
        skip("needs root for its own mount and network namespace (its own /tmp and X display)")
    probe = subprocess.run(["unshare", "-m", "-n", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        # In a chroot (the fresh-machine check) the root is no mount point, which unshare needs.
        skip("no private mount and network namespace here "
             f"({probe.stderr.strip() or probe.returncode})")
    if COMPOSITORS[SCENE].user:
        try:
            user_ready()
        except subprocess.CalledProcessError as error:
            skip(f"cannot make the unprivileged user {SCENE_USER} that {SCENE} runs as "
                 f"({error.stderr.decode(errors='replace').strip() or error.returncode})")
    # unshare runs the scene in place of itself: a stop from outside is handed on to it.
    scene = subprocess.Popen(["unshare", "-m", "-n", "--propagation", "private",
                              sys.executable, os.path.abspath(__file__), "--inside"] + sys.argv[1:])
    signal.signal(signal.SIGTERM, lambda number, _frame: scene.send_signal(number))
    sys.exit(scene.wait())


def inside_namespace():
    global PROGRAM, KEEP
    # The build, and the folder for a failed scene's evidence, may be under the machine's /tmp
    # (a checkout there), which is replaced here: reached through it, held open from before.
    machine_tmp = os.open("/tmp", os.O_RDONLY | os.O_DIRECTORY)

    def reached(path):
        real = os.path.realpath(path)
        if real == "/tmp" or real.startswith("/tmp/"):
            return f"/proc/self/fd/{machine_tmp}{real[len('/tmp'):]}"
        return path

    PROGRAM = reached(PROGRAM)
    KEEP = reached(KEEP) if KEEP else KEEP
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        skip(f"cannot mount a /tmp of its own ({mounted.stderr.strip() or mounted.returncode})")
    os.makedirs("/tmp/.X11-unix", mode=0o1777)
    os.chmod("/tmp/.X11-unix", 0o1777)
    if shutil.which("ip"):
        subprocess.run(["ip", "link", "set", "lo", "up"], capture_output=True)


def stopped(signal_number, _frame):
    """Stopped from outside (ctest's time limit), or out of its own time: the scene fails, and
    what it started is stopped on the way out."""
    raise AssertionError(f"the scene was stopped (signal {signal_number})")


if __name__ == "__main__":
    if "--inside" in sys.argv:
        sys.argv.remove("--inside")
        signal.signal(signal.SIGTERM, stopped)
        signal.signal(signal.SIGALRM, stopped)
        signal.alarm(150)
        inside_namespace()
        unittest.main(verbosity=2)
    else:
        enter_namespace()
