"""The tray icon and the popover: a left click on the icon shows the browser
in a popover hung under the icon; a second click, Escape, and a click into
another application's window each close it; a right click shows the menu
under the icon and leaves the browser as it was; the menu's "Preferences…"
and clicks in the preferences window leave it open; the global shortcut
shows and hides it too."""

from harness import defaults
from harness.app import App, Host, centre

MENU = ["Preferences…", "Check for Updates…", "Quit Quaddle"]


def run(s):
    defaults.seed(s.desktop.home, {"popoverMode": True})
    other = s.drop_client((80, 400, 600, 400))

    s.step("the application starts with its icon in the tray and the popover under it")
    app = App(s)
    app.wait_ready()
    icon = app.wait_tray_icon()
    popover = Host(app, Host.POPOVER)
    popover.wait_shown("the popover to show at launch")
    # The tray places the icon a moment after the application shows it; the
    # popover then moves under it.
    s.wait("the popover to hang under the icon", lambda: under_icon(popover, icon))
    check_under_icon(s, popover, icon)

    s.step("a second click on the icon closes the popover")
    s.x.click(*icon.centre())
    popover.wait_hidden()

    s.step("a click on the icon shows it again under the icon")
    s.x.click(*icon.centre())
    popover.wait_shown()
    check_under_icon(s, popover, icon)
    s.screenshot("popover", host=True)

    s.step("Escape closes it")
    s.x.key("Escape")
    popover.wait_hidden()

    s.step("a click into another application's window closes it")
    s.x.click(*icon.centre())
    popover.wait_shown()
    s.x.click(*other.centre())
    popover.wait_hidden()
    s.check(s.x.active_window() == other.window_id, "the other application's window is active")

    s.step("a right click shows the menu under the icon; the popover stays closed")
    shows = app.describe()["browserShows"]
    s.x.click(*icon.centre(), button=3)
    items = wait_menu(s, app)
    s.check([i["text"].replace("&", "") for i in items] == MENU, "the menu's items", items)
    menu_rect = items[0]["rect"]
    s.check(menu_rect[1] >= icon.y + icon.height - 2, "the menu opens under the icon", menu_rect)
    s.screenshot("tray-menu")
    s.x.key("Escape")
    s.wait("the menu to close", lambda: (not app.describe()["menus"], app.describe()["menus"]))
    s.check(app.describe()["browserShows"] == shows and popover.is_hidden()[0],
            "the popover stayed closed")

    s.step("a right click while the popover shows leaves it shown")
    s.x.click(*icon.centre())
    popover.wait_shown()
    s.x.click(*icon.centre(), button=3)
    wait_menu(s, app)
    s.check(popover.is_shown()[0] is not None, "the popover still shows under the menu")
    s.x.key("Escape")
    s.wait("the menu to close", lambda: (not app.describe()["menus"], app.describe()["menus"]))
    s.check(popover.is_shown()[0] is not None, "the popover still shows after the menu")

    s.step('"Preferences…" from the menu opens the preferences; clicks there leave the popover')
    s.x.click(*icon.centre(), button=3)
    wait_menu(s, app)
    item = app.menu_item("Preferences…")
    s.x.click(*centre(item["rect"]))
    prefs = s.wait("the preferences window to show",
                   lambda: (next((w for w in app.windows() if w["title"] == "Quaddle Preferences"
                                  and w["visible"] and w["id"]), None), app.windows()))
    s.wait("the preferences window to be viewable", lambda: s.x.is_viewable(int(prefs["id"])))
    s.check(popover.is_shown()[0] is not None, "choosing the menu's item left the popover open")
    px, py, pw, ph = prefs["geometry"]
    s.x.click(px + pw // 2, py + ph - 20)
    s.wait("the preferences window to be active",
           lambda: (s.x.active_window() == int(prefs["id"]), s.x.active_window()))
    s.check(popover.is_shown()[0] is not None, "a click in the preferences left the popover open")
    s.x.click(*other.centre())
    popover.wait_hidden("a click in another application's window to close the popover")

    s.step("in popover mode the shortcut shows the popover under the icon and hides it")
    s.x.key("ctrl+alt+super+p")
    popover.wait_shown()
    check_under_icon(s, popover, icon)
    s.x.key("ctrl+alt+super+p")
    popover.wait_hidden()


def under_icon(popover, icon):
    x, y, width, height = popover.geometry()
    bottom = icon.y + icon.height
    return bottom <= y <= bottom + 24 and x <= icon.x + icon.width // 2 <= x + width, (
        (x, y, width, height), icon.describe())


def check_under_icon(s, popover, icon):
    x, y, width, height = popover.geometry()
    icon_bottom = icon.y + icon.height
    s.check(icon_bottom <= y <= icon_bottom + 24, "the popover's top is just under the icon",
            ((x, y, width, height), icon.describe()))
    s.check(x <= icon.x + icon.width // 2 <= x + width, "the popover spans the icon's centre",
            ((x, y, width, height), icon.describe()))
    s.check(width >= 280 and height >= 300, "the popover is at least 280 x 300", (width, height))


def wait_menu(s, app):
    def probe():
        snapshot = app.describe() or {}
        menus = snapshot.get("menus", [])
        return (menus[0]["items"] if menus else None), menus

    return s.wait("the menu to open", probe)
