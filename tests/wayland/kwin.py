"""KWin 5.27 on Wayland (--virtual), with a private session bus: its pictures through its
ScreenShot2 D-Bus interface, its active window and its window rules through KWin scripts."""

import os
import shutil

from desk import HEIGHT, WIDTH, Bus, Compositor, Picture, wait_for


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
