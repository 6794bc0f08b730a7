"""KWin 5.27 on Wayland (--virtual), with a private session bus: its pictures through its
ScreenShot2 D-Bus interface, its active window and its window rules through KWin scripts, keys
typed through its own seat by its fake input protocol."""

import os
import shutil
import socket
import struct

from desk import HEIGHT, WIDTH, Bus, Compositor, Picture, key_codes, wait_for


class FakeInput:
    """A keyboard on KWin's seat: its fake input protocol (org_kde_kwin_fake_input, keys from
    version 4), spoken on KWin's Wayland socket directly. KWin hands the keys to the window it
    gave the keyboard, as a real keyboard's."""

    DISPLAY, REGISTRY = 1, 2
    INTERFACE = "org_kde_kwin_fake_input"

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(10)
        self.socket.connect(path)
        # New objects are numbered in order: a number skipped is an error.
        self.next_id = 3
        self.globals = {}
        self.send(self.DISPLAY, 1, self.REGISTRY)  # wl_display.get_registry
        self.roundtrip()
        offered = [(name, version) for name, (interface, version) in self.globals.items()
                   if interface == self.INTERFACE]
        if not offered or offered[0][1] < 4:
            raise AssertionError(f"KWin offers no {self.INTERFACE} of version 4 or later "
                                 f"(offered: {offered or 'none'}; restricted to trusted programs "
                                 "unless KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 is set for KWin)")
        # wl_registry.bind, with the interface spelt out, then authenticate: KWin takes no
        # input from a device that has not asked.
        self.device = self.new_id()
        self.send(self.REGISTRY, 0, offered[0][0], self.INTERFACE, 4, self.device)
        self.send(self.device, 0, "defence-timer scenes", "types into the timer's time dialog")
        self.roundtrip()

    def send(self, target, opcode, *arguments):
        body = b""
        for argument in arguments:
            if isinstance(argument, str):
                data = argument.encode() + b"\0"
                body += struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)
            else:
                body += struct.pack("=I", argument)
        self.socket.sendall(struct.pack("=II", target, (8 + len(body)) << 16 | opcode) + body)

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def receive(self, size):
        data = b""
        while len(data) < size:
            chunk = self.socket.recv(size - len(data))
            if not chunk:
                raise AssertionError("KWin closed its Wayland connection to the fake keyboard")
            data += chunk
        return data

    def roundtrip(self):
        """Waits until KWin has handled every request sent before; fails on an error it sent."""
        callback = self.new_id()
        self.send(self.DISPLAY, 0, callback)  # wl_display.sync
        while True:
            target, header = struct.unpack("=II", self.receive(8))
            body = self.receive((header >> 16) - 8)
            opcode = header & 0xFFFF
            if target == callback:
                return
            if target == self.DISPLAY and opcode == 0:  # wl_display.error
                culprit, code, length = struct.unpack("=III", body[:12])
                message = body[12:12 + length - 1].decode(errors="replace")
                raise AssertionError(f"KWin's Wayland error on object {culprit}: {code} "
                                     f"{message}")
            if target == self.REGISTRY and opcode == 0:  # wl_registry.global
                name, length = struct.unpack("=II", body[:8])
                interface = body[8:8 + length - 1].decode()
                version, = struct.unpack("=I", body[8 + (length + 3) // 4 * 4:][:4])
                self.globals[name] = (interface, version)

    def type(self, text):
        for code in key_codes(text):
            self.send(self.device, 10, code, 1)  # keyboard_key, pressed
            self.send(self.device, 10, code, 0)  # released
            self.roundtrip()


class KWin(Compositor, Bus):
    name = "kwin"
    tools = ["kwin_wayland", "dbus-daemon", "gdbus", "zathura", "Xwayland", "xdotool", "xwininfo",
             "convert"]

    def start(self):
        self.start_bus()
        # Debian's binary carries a file capability that a sandbox may refuse to execute; a copy
        # has none. KWin loads its own platform plugin only into a program of its name.
        binary = os.path.join(self.folder, "kwin", "kwin_wayland")
        os.makedirs(os.path.dirname(binary))
        shutil.copy("/usr/bin/kwin_wayland", binary)
        # Pictures and fake input for any client of this KWin, the scene's among them.
        env = dict(self.env, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1",
                   KWIN_WAYLAND_NO_PERMISSION_CHECKS="1")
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
        if len(data) < stride * (height - 1) + width * 4:
            raise AssertionError(f"KWin's picture of the screen: {len(data)} bytes for {info}")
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

    seat_typing = True
    keyboard = None

    def typists(self, count):
        """Through KWin's own seat: one fake keyboard, made once, before the dialog opens."""
        if self.keyboard is None:
            self.keyboard = FakeInput(os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"]))
        return [self.keyboard.type] * count

    def stop(self):
        if self.keyboard is not None:
            self.keyboard.socket.close()
        super().stop()
