#!/usr/bin/env python3
"""The timer above full-screen slides on a Wayland session: a compositor started headless, the
timer started on it (through XWayland, as on a presenter's desktop), Wayland-native slides full
screen (zathura's presentation mode, GTK on Wayland, a PDF in the slides' colour, as the X11
scenes show it). A picture of the screen taken by the compositor shows whether the timer is drawn
above the slides; the compositor says which window has the keyboard. Two scenes, each on a
compositor of its own:

- The timer started first, the slides after it. The timer is dragged where it has no title bar;
  its menu is opened above the slides, its time dialog too, which has the keyboard while open (a
  letter, digits, Tab and the space bar typed into it through the compositor's own seat, so that
  the compositor is seen to give it its keyboard: wtype on sway, KWin's fake input protocol spoken
  on its socket, a virtual keyboard made in GNOME Shell's JavaScript); 取消置顶 chosen: the slides
  cover it; 置顶显示 chosen again: it is above them again. On KWin the timer is then quit and
  started again over the full-screen slides: its first picture on the screen is the count.
  Then the slides are closed: the timer stays, its face drawn, its menu opening.
- The slides full screen first, the timer started after them (from a launcher or a key binding):
  it is drawn above them and the slides keep the keyboard; its menu is opened above them and
  重新计时 chosen, and the slides still have the keyboard.

Clicks go through XWayland's own pointer (a headless compositor has no pointer device), and the
Escape that closes the menu through XWayland's own keyboard (XTEST). On Weston, where nothing
lifts an X window above a full-screen one, both scenes prove that the slides cover the timer.

Usage (ctest runs it): WAYLAND_SCENE=sway|kwin|gnome|weston TIMER_PROGRAM=path test_wayland.py

The scene itself is in scene.py, what the scenes share in desk.py, and each compositor's start-up
(and its ways of taking a picture, saying which window has the keyboard, typing) in its own
module: sway.py, kwin.py, gnome.py, weston.py.

Each scene runs in a private mount and network namespace with its own /tmp, so that the
compositor's XWayland takes display :0 there and no X display or socket of the machine is touched.
Where the machine cannot give that (not root, namespaces refused) or lacks the compositor, the
scene says in one line what it left out and why, and ctest counts it skipped (status 77).
"""

import os
import shutil
import signal
import subprocess
import sys
import unittest

# Nothing written into the source tree, which may be another user's checkout.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import desk  # noqa: E402 (after the path to the X11 scenes' slides)
from desk import SCENE, Failed, checked, say, skip  # noqa: E402
from scene import COMPOSITORS, TimerAboveSlides  # noqa: E402,F401 (run by unittest.main)


def enter_namespace():
    if SCENE not in COMPOSITORS:
        raise SystemExit(f"WAYLAND_SCENE must be one of {', '.join(COMPOSITORS)}")
    if not desk.PROGRAM or not os.access(desk.PROGRAM, os.X_OK):
        raise SystemExit("TIMER_PROGRAM must name the built program")
    missing = [tool for tool in COMPOSITORS[SCENE].tools if shutil.which(tool) is None]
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
    reason = COMPOSITORS[SCENE].prepare()
    if reason:
        skip(reason)
    # unshare runs the scene in place of itself: a stop from outside is handed on to it.
    scene = subprocess.Popen(["unshare", "-m", "-n", "--propagation", "private",
                              sys.executable, os.path.abspath(__file__), "--inside"] + sys.argv[1:])
    signal.signal(signal.SIGTERM, lambda number, _frame: scene.send_signal(number))
    sys.exit(scene.wait())


def inside_namespace():
    # The build, and the folder for a failed scene's evidence, may be under the machine's /tmp
    # (a checkout there), which is replaced here: reached through it, held open from before.
    machine_tmp = os.open("/tmp", os.O_RDONLY | os.O_DIRECTORY)

    def reached(path):
        real = os.path.realpath(path)
        if real == "/tmp" or real.startswith("/tmp/"):
            return f"/proc/self/fd/{machine_tmp}{real[len('/tmp'):]}"
        return path

    desk.PROGRAM = reached(desk.PROGRAM)
    desk.KEEP = reached(desk.KEEP) if desk.KEEP else desk.KEEP
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"],
                             capture_output=True, text=True)
    if mounted.returncode != 0:
        skip(f"cannot mount a /tmp of its own ({mounted.stderr.strip() or mounted.returncode})")
    os.makedirs("/tmp/.X11-unix", mode=0o1777)
    os.chmod("/tmp/.X11-unix", 0o1777)
    if shutil.which("ip"):
        try:
            checked(["ip", "link", "set", "lo", "up"])
        except Failed as failure:
            say(f"the namespace's loopback is left down: {failure}")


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
