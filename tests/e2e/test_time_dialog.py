"""The time-setting dialog and the restart command on a real desktop, driven with mouse and keys."""

import time
import unittest

from desktop import (DIALOG_CAPTION, TITLE, Timer, assert_counts_once_a_second, children, click, click_centre, close_button,
                     find, frame_geometry, key, pump, screenshot, seconds_of, showing,
                     shown_labels, text_of, transient_for, type_text, wait_for, wait_until_gone)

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


if __name__ == "__main__":
    unittest.main()
