"""The time-setting dialog and the restart command on a real desktop, driven with mouse and keys
and through the accessibility interface."""

import time
import unittest

from desktop import (DIALOG_CAPTION, TITLE, Timer, assert_counts_once_a_second, children, click,
                     click_centre, close_button, extents, find, frame_geometry, key,
                     managed_windows, offer_text, pump, screenshot, seconds_of, showing,
                     shown_labels, text_of, transient_for, type_text, wait_for, wait_until_gone)

DIGITS_ONLY = "只能输入数字"
DESIGNED_PLACE = (418, 259)  # the dialog's outer top-left corner, frame included


class TimeDialogTest(unittest.TestCase):
    def setUp(self):
        self.timer = Timer()
        self.addCleanup(self.timer.stop)
        self.window = self.timer.window()

    def open_dialog(self):
        self.timer.choose(self.window, "时间设定")
        dialog = self.timer.window(DIALOG_CAPTION)
        return dialog, self.timer.accessible_window(DIALOG_CAPTION)

    @staticmethod
    def empty(edit):
        click_centre(edit)
        key("End", "BackSpace", "BackSpace")
        wait_for(lambda: text_of(edit) == "", "the seconds box to be empty")

    def test_dialog_pauses_the_count_refuses_bad_seconds_and_saves_a_new_time(self):
        timer = self.timer
        wait_for(lambda: timer.events.counts, "the first tick")
        dialog, shown = self.open_dialog()
        opened = time.monotonic()
        paused = timer.count()

        self.assertEqual(frame_geometry(dialog)[:2], DESIGNED_PLACE)
        self.assertEqual(transient_for(dialog), self.window)
        self.assertEqual(shown_labels(shown), ["设定总时间", "分", "秒"])
        minutes, seconds = find(shown, "combo box"), find(shown, "text")
        self.assertEqual((minutes.name, text_of(seconds)), ("08", "00"))
        screenshot(dialog, "time-dialog.png")

        self.empty(seconds)
        type_text("7")
        wait_for(lambda: text_of(seconds) == "7", "7 in the seconds box")
        type_text("5")
        wait_for(lambda: text_of(seconds) == "0", "75 to be replaced with 0")
        self.assertIn("只能是0~59之间", shown_labels(shown))
        type_text("a")
        wait_for(lambda: "只能输入数字" in shown_labels(shown), "the digits-only message")
        self.assertEqual(text_of(seconds), "0")

        # Two whole seconds with the dialog open, and the count has not moved.
        pump(max(0.0, opened + 2.2 - time.monotonic()))
        self.assertEqual(timer.count(), paused)
        self.assertEqual(timer.events.counts_since(opened), [])

        click_centre(minutes)
        popup = wait_for(lambda: find(minutes, "list"), "the minutes list")
        wait_for(lambda: any(showing(item) for item in children(popup)), "the list to open")
        key("Up", "Up", "Up", "Return")
        wait_for(lambda: minutes.name == "05", "05 to be chosen")
        self.empty(seconds)
        type_text("30")
        wait_for(lambda: text_of(seconds) == "30", "30 in the seconds box")

        saved = time.monotonic()
        click_centre(find(shown, "push button", "保存并退出"))
        wait_until_gone(dialog)
        wait_for(lambda: len(timer.events.counts_since(saved)) >= 2, "two ticks after saving")
        ticks = timer.events.counts_since(saved)
        self.assertEqual([text for _, text in ticks[:2]], ["05 : 30", "05 : 29"])
        self.assertLess(ticks[0][0] - saved, 2.0, "05 : 30 came late")

    def test_restart_with_empty_seconds_shows_the_error_and_the_count_goes_on(self):
        timer = self.timer
        wait_for(lambda: timer.events.counts, "the first tick")
        dialog, shown = self.open_dialog()
        paused = timer.count()
        self.empty(find(shown, "text"))
        click(*close_button(dialog))
        wait_until_gone(dialog)
        resumed = time.monotonic()

        timer.choose(self.window, "重新计时")
        box = timer.accessible_window(TITLE, role="alert")
        self.assertIsNotNone(find(box, "label", "'' is not a valid integer value."))
        box_window = timer.window(TITLE)
        self.assertIsNotNone(transient_for(box_window))

        # Unchanged: on from where the dialog paused it, once a second, while the box is up.
        wait_for(lambda: len(timer.events.counts_since(resumed)) >= 3, "three ticks")
        click_centre(find(box, "push button", "OK"))
        wait_until_gone(box_window)
        wait_for(lambda: len(timer.events.counts_since(resumed)) >= 4, "a tick after the box")
        ticks = timer.events.counts_since(resumed)
        self.assertEqual(seconds_of(ticks[0][1]), seconds_of(paused) - 1)
        assert_counts_once_a_second(self, ticks)


    # The seconds box takes only what typing could give, whatever the route: the accessibility
    # interface that screen readers and voice control use, the clipboard, the primary selection,
    # and text longer than the box.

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
                _, shown = self.open_dialog()
                seconds = find(shown, "text")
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
                dialog, shown = self.open_dialog()
                seconds = find(shown, "text")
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
