"""Weston 10 headless (pixman): nothing lifts an X window above a full-screen one there; its
pictures by weston-screenshooter (allowed with --debug)."""

import os
import shutil
import tempfile

from desk import HEIGHT, WIDTH, Compositor, Picture, checked, wait_for


class Weston(Compositor):
    name = "weston"
    tools = ["weston", "weston-screenshooter", "zathura", "Xwayland", "xwininfo", "xdotool",
             "convert"]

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
        checked(["env", "-i"] + [f"{k}={v}" for k, v in env.items()] + ["weston-screenshooter"],
                cwd=folder)
        written = os.listdir(folder)
        if len(written) != 1:
            raise AssertionError(f"weston-screenshooter wrote {written}, not one picture")
        ppm = checked(["convert", os.path.join(folder, written[0]), "ppm:-"])
        shutil.rmtree(folder)
        return Picture(ppm)
