"""The panel resized by its edge through the window manager: narrower than 516
points it shows the mini browser, it stops at its smallest width of 280
points, and widened again it shows the full browser."""

from urllib.parse import unquote

from harness.app import App, Host


def run(s):
    home = s.desktop.home
    for name in ("budget.txt", "letter.txt", "notes.txt"):
        (home / "Documents" / name).write_text(name + "\n")

    s.step("the application starts with the full browser in the panel")
    app = App(s, args=[home / "Documents"])
    app.wait_ready()
    panel = Host(app, Host.PANEL)
    panel.wait_shown()
    s.wait("the full browser", lambda: settled(app, panel, mini=False))

    s.step("dragged narrower by its right edge, the panel shows the mini browser")
    resize_right_edge(s, panel, to_width=420)
    s.wait("the mini browser, cross-faded in", lambda: settled(app, panel, mini=True))
    s.check(mini_controls(app, panel), "the mini browser's header has its favorites menu")
    notes = unquote((home / "Documents" / "notes.txt").as_uri())
    s.wait("the mini browser's rows", lambda: (app.items(notes), "no rows"))
    s.screenshot("mini-browser", host=True)

    s.step("it stops at its smallest width")
    resize_right_edge(s, panel, to_width=100, expect=280)

    s.step("widened again, it shows the full browser")
    resize_right_edge(s, panel, to_width=800)
    s.wait("the full browser, cross-faded in", lambda: settled(app, panel, mini=False))
    s.check(not mini_controls(app, panel), "the mini browser's controls are gone")


def settled(app, panel, mini):
    root = app.root_view(panel.window_id)
    return root is not None and root["mini"] == mini and not root["crossFading"], root


def mini_controls(app, panel):
    """The mini browser's header carries the favorites menu button."""
    return bool(app.widgets(window=str(panel.window_id), toolTip="Favorites"))


def resize_right_edge(s, panel, to_width, expect=None):
    expect = expect if expect is not None else to_width
    x, y, width, height = panel.geometry()
    grip = (x + width - 2, y + height // 2)

    def resized():
        now = panel.geometry()
        return abs(now[2] - expect) <= 2 and now[3] == height, now

    s.press_and_drag(grip, (x + to_width - 2, grip[1]), resized, f"the panel to be {expect} wide")
    now = panel.geometry()
    s.check(now[0] == x and now[1] == y, "the panel's left and top stay", (now, (x, y)))
