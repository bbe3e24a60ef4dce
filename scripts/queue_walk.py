#!/usr/bin/env python3
"""The kept task list in the real program: three files added and left waiting, the program killed
(SIGKILL), started again: it asks whether to restore the three tasks, and Yes brings back three
waiting rows. Runs on a private X display through the shared GUI tools' drive.py.

    /usr/bin/python3 scripts/queue_walk.py DRIVE_FOLDER BUILD_BIN_FOLDER
"""

import json
import os
import signal
import subprocess
import sys
import tempfile

drive_folder, build = sys.argv[1:3]
sys.path.insert(0, drive_folder)
import drive  # noqa: E402  (runs this script again under Debian's python3 when it must)

BRELVANE = os.path.join(build, "brelvane")


def main():
    with tempfile.TemporaryDirectory() as work, drive.Desktop() as desk:
        clips = []
        for name in ("a.avi", "b.mkv", "c.mp4"):
            path = os.path.join(work, name)
            subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:duration=2",
                            "-f", "lavfi", "-i", "sine=duration=2", "-shortest", path], check=True)
            clips.append(path)
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = {"BRELVANE_LANG": "en", "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local/share"),
               "XDG_STATE_HOME": os.path.join(home, ".local/state")}
        queue = os.path.join(home, ".local/state/brelvane/queue.json")

        app = desk.launch(BRELVANE, *clips, env=env)
        table = app.find(app.window(role="frame"), "table")
        for n, _ in enumerate(clips):
            dialog = app.window(role="dialog", timeout=30)
            app.click(app.find(dialog, "push button", "OK"))
            drive.wait_for(lambda: len(app.table(table)[1]) > n, 20, "the file in the list")
        drive.wait_for(lambda: os.path.exists(queue) and len(json.load(open(queue))["tasks"]) == 3, 10,
                       "the three tasks in the kept list")
        os.kill(app.pid, signal.SIGKILL)
        app.wait_exit(10)

        app = desk.launch(BRELVANE, env=env)
        box = app.message_box(timeout=30)
        asked = app.message_text(box)
        assert asked == "Restore the 3 unfinished tasks from last time?", asked
        app.answer(box, "Yes")
        main_window = app.window(role="frame")
        table = app.find(main_window, "table")
        drive.wait_for(lambda: len(app.table(table)[1]) == 3, 20, "three restored rows")
        rows = app.table(table)[1]
        assert [(r[0], r[-1]) for r in rows] == [("a.avi", "Waiting"), ("b.mkv", "Waiting"), ("c.mp4", "Waiting")], rows
        app.close(main_window)
        app.wait_exit(10)
        print("restored after a kill:", [r[0] for r in rows])


main()
