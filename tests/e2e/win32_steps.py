"""What the Windows cases share beyond the driver: the menu's key paths, the
pause that keeps presses apart, and the moves and checks built on
win32_driver and faces.
"""

import time

import e2e_env
import win32_driver as d
from faces import BACKGROUND
from win32_driver import Failure

# A press on the background opens the move loop; two of them less than the
# double-click time apart would end the program.
PAST_DOUBLE_CLICK = 0.7

SNAPSHOT = ("Down", "Right", "Down", "Return")  # 起動時のﾎﾞﾘｭｰﾑ設定 ▶ 現在のﾎﾞﾘｭｰﾑを次回起動時にも有効
SMALL_KNOB = ("Down", "Down", "Right", "Return")  # ツマミの大きさ ▶ 小
HOVER = ("Down", "Down", "Down", "Return")  # ｶｰｿﾙが来たら調節可能にする
LOGIN = ("Down",) * 6 + ("Return",)  # ログオン時に起動, past 出力先
ABOUT = ("Down",) * 8 + ("Return",)  # バージョン情報, past ﾏｲｸも表示する and the separator
OUTPUTS = ("Down",) * 5 + ("Right",)  # 出力先 ▶

# Where Wine keeps a system setting changed for the session only.
SESSION_DESKTOP_KEY = r"HKCU\Software\Wine\Temporary System Parameters\Control Panel\Desktop"


def expect_settings(widget, expected, context):
    seen = widget.settings()
    wrong = {key: seen.get(key) for key, value in expected.items() if seen.get(key) != value}
    if wrong:
        raise Failure(f"{context}: expected {expected}, seen {wrong} in {seen}")
    return seen


def expect_position_in_twips(settings, left, top, context, twips_per_pixel=d.TWIPS_PER_PIXEL):
    for key, pixels in (("X", left), ("Y", top)):
        try:
            twips = float(settings[key])
        except (KeyError, ValueError):
            raise Failure(f"{context}: {key} is not a number: {settings.get(key)!r}")
        if twips != pixels * twips_per_pixel:
            raise Failure(f"{context}: expected {key}={pixels * twips_per_pixel:g} "
                          f"({pixels} pixels), seen {settings[key]}")


def focus(widget):
    """A click on the background, so that the widget's window has the keyboard and wheel."""
    time.sleep(PAST_DOUBLE_CLICK)
    widget.click(*BACKGROUND)
    time.sleep(PAST_DOUBLE_CLICK)


def exit_by_double_click(widget, x=BACKGROUND[0], y=BACKGROUND[1]):
    time.sleep(PAST_DOUBLE_CLICK)
    where = widget.position()
    widget.double_click(x, y)
    code = widget.wait_exit()
    if code != 0:
        raise Failure(f"the double-click exit ended with code {code}")
    return where


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]



def expect_tip(widget, ending):
    """The one hover tip, its text ending so, beside the widget and on the screen."""
    last = {}

    def shows():
        found = d.tips()
        last["seen"] = [e2e_env.tip_text(tip) for tip in found]
        return (found[0], last["seen"][0]) if len(found) == 1 and last["seen"][0] and \
            last["seen"][0].endswith(ending) else None

    tip, text = d.wait_for(f"the hover tip ending {ending!r}", shows, seen=lambda: last.get("seen"))
    where = d.geometry(tip)
    left, top, right, bottom = d.work_area()
    if overlaps(where, widget.geometry()):
        raise Failure(f"the tip at {where} lies over the widget at {widget.geometry()}")
    if where[0] < left or where[1] < top or where[0] + where[2] > right or \
            where[1] + where[3] > bottom:
        raise Failure(f"the tip at {where} is not on the screen's work area")
    return text, where


def rest_on(widget, x, y):
    """Moves the pointer onto the face and lets it rest there."""
    widget.at(x + 2, y + 1)
    time.sleep(0.1)
    widget.at(x, y)


def key(name):
    d.run("xdotool", "key", name)
    time.sleep(0.1)
