#!/usr/bin/env python3
"""Takes the README's screenshots: the main window with two files in its list, and the settings
dialog that adding a file opens, in English and in Chinese, each at the first start (no settings
kept), on a private X display driven as a person would drive it (drive.py).

    python3 scripts/screenshots.py DRIVE_FOLDER BUILD_DIR OUT_DIR
"""

import os
import re
import subprocess
import sys
import tempfile
import time

drive_folder, build, out = sys.argv[1:4]
sys.path.insert(0, drive_folder)
import drive  # noqa: E402  (runs this script again under Debian's python3 when it must)

BRELVANE = os.path.join(build, "bin", "brelvane")
OK = re.compile(r"^(OK|确定)$")


def make_clips(folder):
    """Two short clips of the kinds people have: a phone video and an old AVI."""
    clips = []
    for name, args in (("holiday.mp4", "-f lavfi -i testsrc2=size=640x360:rate=30:duration=8 -f lavfi -i "
                        "sine=frequency=440:duration=8 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest"),
                       ("concert.avi", "-f lavfi -i smptebars=size=320x240:rate=25:duration=5 -f lavfi -i "
                        "sine=frequency=660:duration=5 -c:v mpeg4 -c:a libmp3lame -shortest")):
        path = os.path.join(folder, name)
        subprocess.run(["ffmpeg", "-y", "-hide_banner", "-loglevel", "error", *args.split(), path], check=True)
        clips.append(path)
    return clips


def shoot(desk, app, window, path):
    """The window with its frame, as the window manager draws it."""
    xid = drive.wait_for(lambda: app.xid(window.name), 10, "the window's X id")
    time.sleep(1)  # let it finish drawing (the preview is decoded after the dialog shows)
    subprocess.run(["import", "-frame", "-window", xid, path], env=desk.env, check=True)
    print("wrote", path)


def main():
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work, drive.Desktop() as desk:
        clips = make_clips(work)
        for lang in ("en", "zh"):
            home = os.path.join(work, "home-" + lang)  # a first start: no settings, presets or log
            os.makedirs(home)
            env = {"BRELVANE_LANG": lang, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                   "XDG_DATA_HOME": os.path.join(home, ".local/share")}
            app = desk.launch(BRELVANE, *clips, env=env)
            main_window = app.window(role="frame")
            task_list = app.find(main_window, "table")
            for n, _ in enumerate(clips):
                # One dialog, shown again for each file.
                dialog = app.window(role="dialog", timeout=30)
                if n == 0:
                    shoot(desk, app, dialog, os.path.join(out, f"settings-{lang}.png"))
                app.click(app.find(dialog, "push button", OK))
                drive.wait_for(lambda: len(app.table(task_list)[1]) > n, 20, "the file in the list")
            shoot(desk, app, main_window, os.path.join(out, f"window-{lang}.png"))
            app.close(main_window)
            app.wait_exit(10)


main()
