"""GNOME Shell 43 on Wayland, headless, with private system and session buses: its pictures
through org.gnome.Shell.Screenshot, its window with the keyboard and keys typed through its own
seat by its JavaScript (unsafe mode), a second start when the first hangs."""

import os

from desk import HEIGHT, WIDTH, Bus, Compositor, Picture, checked, key_codes, say, wait_for


class Gnome(Compositor, Bus):
    name = "gnome"
    tools = ["gnome-shell", "dbus-daemon", "gdbus", "zathura", "Xwayland", "xwininfo", "xdotool",
             "convert"]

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
            checked(["mount", "-t", "tmpfs", "tmpfs", "/run/systemd"])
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
        ppm = checked(["convert", path, "ppm:-"])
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

    seat_typing = True

    def typists(self, count):
        """Through GNOME Shell's own seat: a virtual keyboard of Clutter's, made once, before the
        dialog opens, kept in the shell's JavaScript. Mutter hands its keys to the window with
        the keyboard, as a real keyboard's."""
        self.eval("const { Clutter } = imports.gi; globalThis.sceneKeyboard ??= Clutter"
                  ".get_default_backend().get_default_seat()"
                  ".create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE); true")

        def type_text(text):
            # Input event codes, pressed and released one after another in the seat's order.
            self.eval(f"const {{ Clutter, GLib }} = imports.gi; const codes = {key_codes(text)};"
                      " for (const code of codes) { const now = GLib.get_monotonic_time();"
                      " for (const state of [Clutter.KeyState.PRESSED, Clutter.KeyState.RELEASED])"
                      " globalThis.sceneKeyboard.notify_key(now, code, state); } true")
        return [type_text] * count
