"""Slide shows for the full-screen scenes: a real PDF viewer in its presentation mode, showing a
PDF written here, and an xterm made full screen. Both fill the screen with one colour, so a
picture of the screen shows whether they cover the timer."""

import os
import re
import subprocess
import tempfile

from desktop import (activate, active_window, end_process, managed_windows, net_wm_state, wait_for,
                     window_name)

# The slides' colour, as the screen shows it (red, green, blue).
SLIDE_COLOUR = (0x1a, 0x4d, 0xcc)


def write_pdf(path, pages=3, width=1280, height=800):
    """A PDF of `pages` pages, each filled with SLIDE_COLOUR, the screen's shape."""
    fill = " ".join(f"{channel / 255:.4f}" for channel in SLIDE_COLOUR)
    content = f"{fill} rg 0 0 {width} {height} re f".encode()
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>"]
    kids = " ".join(f"{3 + 2 * i} 0 R" for i in range(pages))
    objects.append(f"<< /Type /Pages /Kids [{kids}] /Count {pages} >>".encode())
    for i in range(pages):
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
                       f"/Contents {4 + 2 * i} 0 R >>".encode())
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    with open(path, "wb") as file:
        file.write(out)


class SlideShow:
    """A program showing slides full screen, active, as a presenter starts it (who clicks them
    when they did not get the keyboard, unless `click_if_inactive` is false)."""

    def __init__(self, command, name, click_if_inactive=True, env=None):
        self.name = name
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=env)
        try:
            self.window = wait_for(lambda: next(iter(managed_windows(pid=self.process.pid)),
                                                None), f"the window of {name}", timeout=20)
            wait_for(lambda: "FULLSCREEN" in net_wm_state(self.window), f"{name} full screen")
            if not click_if_inactive:
                return
            try:
                wait_for(lambda: active_window() == self.window, f"{name} active", timeout=2)
            except AssertionError:
                # Some window managers keep the keyboard with the window that has it when a
                # program starts without a launcher's timestamp: the presenter clicks the slides.
                activate(self.window)
        except AssertionError:
            self.close()
            raise

    def close(self):
        end_process(self.process)


class PdfPresentation(SlideShow):
    """Zathura in its presentation mode: the page fills the screen; F5 leaves and enters it, Right
    turns the page. Its window's title ends in the page shown, e.g. "[1 (1/3)]"."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory()
        path = os.path.join(self._folder.name, "slides.pdf")
        write_pdf(path, pages=9)
        with open(os.path.join(self._folder.name, "zathurarc"), "w", encoding="utf-8") as rc:
            rc.write("set window-title-page true\n")
        # Its own data folder: zathura opens a PDF it knows again at the page it was left at.
        super().__init__(["zathura", "--config-dir", self._folder.name, "--mode=presentation",
                          path], "the PDF slide show",
                         env=dict(os.environ, XDG_DATA_HOME=self._folder.name))

    def page(self):
        """The page shown, as its window's title says, or None."""
        found = re.search(r"(\d+)/\d+\)?\]\s*$", window_name(self.window) or "")
        return int(found.group(1)) if found else None

    def close(self):
        super().close()
        self._folder.cleanup()


class FullScreenTerminal(SlideShow):
    """An xterm made full screen, in the slides' colour."""

    def __init__(self, click_if_inactive=True):
        colour = "#%02x%02x%02x" % SLIDE_COLOUR
        super().__init__(["xterm", "-fullscreen", "-bg", colour, "-fg", colour],
                         "the full-screen xterm", click_if_inactive)

