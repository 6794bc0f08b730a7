#!/usr/bin/env bash
# Remakes the pictures in docs/ that the README shows: the countdown window and the time-setting
# dialog, on the same desktop as the end-to-end tests (Xvfb, openbox), cropped to each window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
E2E_SCREENSHOTS=$PWD/docs \
E2E_TESTS="test_countdown_window.CountdownWindowTest.test_appears_above_with_eight_minutes_then_counts_down_once_a_second
           test_time_dialog.TimeDialogTest.test_dialog_pauses_the_count_refuses_bad_seconds_and_saves_a_new_time" \
    bash tests/e2e/run.sh build/app/defence-timer
ls -l docs/countdown-window.png docs/time-dialog.png
