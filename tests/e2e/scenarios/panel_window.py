"""The floating panel: "Show as Window" in the popover moves the browser into
the panel, which hangs under the tray icon, stays above other windows, shows
on every desktop and has no taskbar entry; moved by its title row through
the window manager, it comes back at that frame when the application is
started again."""

from harness import defaults
from harness.app import App, Host, centre

EVERY_DESKTOP = 0xFFFFFFFF


def run(s):
    defaults.seed(s.desktop.home, {"popoverMode": True})
    other = s.drop_client((500, 200, 700, 500))

    s.step("the application starts in the popover")
    app = App(s)
    app.wait_ready()
    icon = app.wait_tray_icon()
    popover = Host(app, Host.POPOVER)
    popover.wait_shown()

    s.step('"Show as Window" in the popover shows the panel under the icon instead')
    toggle = app.wait_widget("the popover's window toggle", toolTip="Show as Window")
    s.x.click(*centre(toggle["rect"]))
    panel = Host(app, Host.PANEL)
    panel.wait_shown()
    popover.wait_hidden()
    x, y, width, height = panel.geometry()
    s.check(icon.y + icon.height <= y <= icon.y + icon.height + 40
            and x + width >= icon.x - 40, "the panel hangs under the icon",
            ((x, y, width, height), icon.describe()))
    s.wait("the panel's toggle to offer the popover again",
           lambda: app.widgets(toolTip="Show as Tray Popover"))

    s.step("the panel's window asks to stay above, on every desktop, out of the taskbar")
    state = s.x.atoms(panel.window_id, "_NET_WM_STATE")
    s.check("_NET_WM_STATE_ABOVE" in state, "the panel stays above other windows", state)
    s.check("_NET_WM_STATE_SKIP_TASKBAR" in state, "the panel has no taskbar entry", state)
    desktop = s.x.cardinal(panel.window_id, "_NET_WM_DESKTOP")
    s.check(desktop == EVERY_DESKTOP, "the panel is on every desktop", hex(desktop or 0))

    s.step("activating another application's window leaves the panel above it")
    s.x.click(*window_point_outside(other, panel))
    s.wait("the other window to be active", lambda: s.x.active_window() == other.window_id)
    s.wait("the panel to stay above the other window",
           lambda: above(s, panel.window_id, other.window_id))
    s.check(s.x.is_viewable(panel.window_id), "the panel still shows")
    s.screenshot("panel", host=True)

    s.step("on the other desktop the panel shows and the other window does not")
    s.x.set_desktop(1)
    s.wait("the second desktop", lambda: s.x.current_desktop() == 1)
    s.wait("the other window to leave with its desktop",
           lambda: not s.x.is_viewable(other.window_id))
    s.check(s.x.is_viewable(panel.window_id), "the panel shows on the second desktop")
    s.x.set_desktop(0)
    s.wait("the first desktop", lambda: s.x.current_desktop() == 0)
    s.wait("the other window to come back", lambda: s.x.is_viewable(other.window_id))

    s.step("the panel moves with its title row, through the window manager")
    x, y, width, height = panel.geometry()
    target = (80, 420)

    def moved():
        now = panel.geometry()
        return abs(now[0] - target[0]) <= 2 and abs(now[1] - target[1]) <= 2, now

    s.press_and_drag((x + 150, y + 10), (target[0] + 150, target[1] + 10), moved,
                     "the panel to follow the pointer")
    moved_frame = panel.geometry()
    s.check(moved_frame[2:] == (width, height), "the move kept the panel's size", moved_frame)
    s.wait("the application to see the panel's new place",
           lambda: (panel_geometry(app) == list(moved_frame), panel_geometry(app)))

    s.step("hidden, quit from the icon's menu, and started again")
    s.x.key("ctrl+alt+super+p")
    panel.wait_hidden()
    quit_from_menu(s, app, icon)
    again = App(s, name="app-again")
    again.wait_ready()
    panel_again = Host(again, Host.PANEL)
    panel_again.wait_shown("the panel to show at launch")
    s.check(panel_again.geometry() == moved_frame, "the panel is back at its saved frame",
            (panel_again.geometry(), moved_frame))


def panel_geometry(app):
    w = app.window_of_class(Host.PANEL)
    return w["geometry"] if w else None


def above(s, upper, lower):
    """Whether the window manager stacks upper above lower."""
    value = s.x.property("root", "_NET_CLIENT_LIST_STACKING") or ""
    order = [int(v.strip().split()[-1], 16) for v in value.split(",") if "0x" in v]
    if upper not in order or lower not in order:
        return False, order
    return order.index(upper) > order.index(lower), order


def window_point_outside(client, panel):
    """A point of the client's window that the panel does not cover."""
    cx, cy, cw, ch = client.geometry()
    px, py, pw, ph = panel.geometry()
    for x, y in ((cx + 20, cy + ch - 20), (cx + cw - 20, cy + ch - 20), (cx + 20, cy + 20),
                 (cx + cw - 20, cy + 20)):
        if not (px <= x < px + pw and py <= y < py + ph):
            return x, y
    raise AssertionError("the panel covers the whole client window")


def quit_from_menu(s, app, icon):
    s.x.click(*icon.centre(), button=3)
    item = s.wait('the menu\'s "Quit Quaddle"',
                  lambda: (app.menu_item("Quit Quaddle"), (app.describe() or {}).get("menus")))
    s.x.click(*centre(item["rect"]))
    s.wait("the application to quit", lambda: (not app.alive(), "still running"))
    s.check(app.process.exit_status() == 0, "the application quit with success",
            app.process.exit_status())
