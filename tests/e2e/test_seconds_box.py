"""The seconds box of the time dialog takes only what typing could give, whatever the route: the
accessibility interface that screen readers and voice control use, the clipboard, the primary
selection, and text longer than the box."""

import time
import unittest

from desktop import (DIALOG_CAPTION, Timer, children, click, click_centre, close_button, extents,
                     find, key, managed_windows, offer_text, showing, shown_labels, text_of, wait_for,
                     wait_until_gone)

DIGITS_ONLY = "只能输入数字"


class SecondsBoxTest(unittest.TestCase):
    def setUp(self):
        self.timer = Timer()
        self.addCleanup(self.timer.stop)
        self.window = self.timer.window()

    def open_dialog(self):
        self.timer.choose(self.window, "时间设定")
        dialog = self.timer.window(DIALOG_CAPTION)
        shown = self.timer.accessible_window(DIALOG_CAPTION)
        return dialog, shown, find(shown, "text")

    def close_dialog(self):
        """Closes the dialog with its close button if it is open, so the next case can open it."""
        for dialog in managed_windows(DIALOG_CAPTION, self.timer.pid):
            key("Escape")  # a menu left open
            click(*close_button(dialog))
            wait_until_gone(dialog)

    def paste_from_context_menu(self, seconds):
        before = len(self.timer.events.popups)
        click_centre(seconds, button=3)
        menu = wait_for(lambda: next((p for p in self.timer.events.popups[before:]
                                      if showing(p)), None), "the box's context menu")
        item = wait_for(lambda: next((i for i in children(menu)
                                      if (i.name or "").replace("&", "").startswith("Paste")),
                                     None), "its Paste item")
        click_centre(item)

    def test_text_that_typing_could_not_give_is_refused_on_every_route(self):
        def accessible(call):
            return lambda seconds: call(seconds.queryEditableText())

        def keys(*names):
            def route(seconds):
                click_centre(seconds)
                key(*names)
            return route

        def middle_click(seconds):
            x, y, width, height = extents(seconds)
            click(x + width - 3, y + height // 2, button=2)

        routes = [
            ("accessible setTextContents ab", "", accessible(lambda e: e.setTextContents("ab"))),
            ("accessible setTextContents -5", "", accessible(lambda e: e.setTextContents("-5"))),
            ("accessible insertText x", "", accessible(lambda e: e.insertText(2, "x", 1))),
            ("accessible pasteText a1", "a1", accessible(lambda e: e.pasteText(2))),
            ("Shift+Insert 12abc", "12abc", keys("End", "BackSpace", "BackSpace",
                                                "shift+Insert")),
            ("context menu Paste 12abc", "12abc", self.paste_from_context_menu),
            ("middle click 12abc", "12abc", middle_click),
        ]
        for name, offered, route in routes:
            with self.subTest(name):
                if offered:
                    offer_text(offered, "clipboard")
                    offer_text(offered, "primary")
                self.close_dialog()  # left open by the case before
                _, shown, seconds = self.open_dialog()
                self.assertNotIn(DIGITS_ONLY, shown_labels(shown))
                before = text_of(seconds)
                route(seconds)
                wait_for(lambda: DIGITS_ONLY in shown_labels(shown), "the digits-only message")
                # Emptied by the keys of the Shift+Insert route; otherwise as it was.
                self.assertIn(text_of(seconds), (before, ""))
                self.assertTrue(all(c.isdigit() for c in text_of(seconds)), text_of(seconds))

    def test_refused_text_never_reaches_the_count(self):
        # A sign the conversion would accept must not change the time saved: "-5" would start
        # the count from 07 : 55, and "-9" with 00 minutes would end it at once.
        wait_for(lambda: self.timer.events.counts, "the first tick")  # 08 : 00 shows as a change
        for minutes_keys, written, first in ((None, "-5", "08 : 00"),
                                             (None, "35", "08 : 35"),
                                             (("Home",), "-9", "00 : 35")):
            with self.subTest(written):
                self.close_dialog()  # left open by a failed case
                dialog, shown, seconds = self.open_dialog()
                if minutes_keys:
                    minutes = find(shown, "combo box")
                    click_centre(minutes)
                    popup = wait_for(lambda: find(minutes, "list"), "the minutes list")
                    wait_for(lambda: any(showing(item) for item in children(popup)),
                             "the list to open")
                    key(*minutes_keys, "Return")
                    wait_for(lambda: minutes.name == "00", "00 minutes")
                before = text_of(seconds)
                seconds.queryEditableText().setTextContents(written)
                if first.endswith(written):
                    wait_for(lambda: text_of(seconds) == written, f"{written} in the box")
                else:
                    wait_for(lambda: DIGITS_ONLY in shown_labels(shown),
                             "the digits-only message")
                    self.assertEqual(text_of(seconds), before)
                saved = time.monotonic()
                click_centre(find(shown, "push button", "保存并退出"))
                wait_until_gone(dialog)
                wait_for(lambda: self.timer.events.counts_since(saved), "a tick after saving")
                self.assertEqual(self.timer.events.counts_since(saved)[0][1], first)


if __name__ == "__main__":
    unittest.main()
