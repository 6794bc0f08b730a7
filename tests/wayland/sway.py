"""sway 1.7 (wlroots) headless, as an unprivileged user (it refuses to run as root): its pictures
by grim, its window with the keyboard by swaymsg, keys typed through its own seat by wtype."""

import json
import os
import subprocess

from desk import HEIGHT, WIDTH, Compositor, Failed, Picture, checked, wait_for

# The unprivileged user sway runs as.
SCENE_USER = "defence-scenes"


class Sway(Compositor):
    name = "sway"
    user = SCENE_USER
    tools = ["sway", "swaymsg", "grim", "wtype", "zathura", "Xwayland", "xdotool", "xwininfo",
             "runuser", "useradd"]

    @classmethod
    def prepare(cls):
        """The unprivileged user sway runs as, made when missing."""
        if subprocess.run(["id", SCENE_USER], capture_output=True).returncode == 0:
            return None
        try:
            checked(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                     SCENE_USER])
        except Failed as failure:
            return f"cannot make the unprivileged user {SCENE_USER} that sway runs as ({failure})"
        return None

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

        def keyboards():
            inputs = json.loads(self.swaymsg("-t", "get_inputs", "-r"))
            return sum(device.get("type") == "keyboard" for device in inputs)
        # All on the seat before anything is typed, or one coming late would take the keys back.
        wait_for(lambda: keyboards() >= count, f"{count} wtype keyboards on sway's seat")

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
                        raise AssertionError(f"wtype {text!r}: status {status}: "
                                             f"{said.read().strip() or 'nothing said'}")
            return type_text
        return [typist(process, log) for process, log in started]
