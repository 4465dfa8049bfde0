"""The global shortcut: Ctrl+Alt+Super+P, pressed while another
application's window has the keyboard, hides and shows the browser, which
leaves the keyboard where it was when it hides. After another shortcut is
recorded in the preferences window, the new keys do that and the old keys
do nothing, whichever window has the keyboard."""

from harness.app import App, Host, centre

OLD = "ctrl+alt+super+p"
NEW = "ctrl+alt+super+o"


def run(s):
    other = s.drop_client((80, 500, 600, 400))

    s.step("the application starts with the panel shown")
    app = App(s)
    app.wait_ready()
    panel = Host(app, Host.PANEL)
    panel.wait_shown("the panel to show at launch")

    s.step("the shortcut in another application's window hides the panel")
    s.x.activate(other.window_id)
    s.x.key(OLD)
    panel.wait_hidden()
    s.check(s.x.active_window() == other.window_id, "the other window keeps the keyboard",
            s.x.active_window())

    s.step("pressed again there, it shows the panel")
    s.x.key(OLD)
    panel.wait_shown()

    s.step("and hides it again from the other window")
    s.x.activate(other.window_id)
    s.x.key(OLD)
    panel.wait_hidden()

    s.step("the preferences window, opened from the icon's menu, records another shortcut")
    prefs = open_preferences(s, app)
    recorder = app.wait_widget("the shortcut recorder", window=prefs["id"],
                               **{"class": "platform::ShortcutRecorder"})
    s.check(recorder["text"] == "⌃⌥❖P", "the recorder shows Ctrl+Alt+Super+P", recorder)
    s.screenshot("preferences", host=True)
    s.x.click(*centre(recorder["rect"]))
    s.x.key(NEW)
    s.wait("the recorder to show the new shortcut",
           lambda: (app.widgets(window=prefs["id"], text="⌃⌥❖O"),
                    app.widgets(window=prefs["id"], **{"class": "platform::ShortcutRecorder"})))

    s.step("the old keys do nothing; the new ones show and hide the panel")
    s.x.activate(other.window_id)
    before = app.describe()
    # The keys reach the application in the order they are pressed: had the
    # old ones shown the panel, the new ones would hide it again, and the
    # counts below would not match.
    s.x.key(OLD)
    s.x.key(NEW)
    panel.wait_shown()
    s.x.key(NEW)
    panel.wait_hidden()
    after = app.describe()
    s.check(after["browserShows"] - before["browserShows"] == 1
            and after["browserHides"] - before["browserHides"] == 1,
            "the panel was shown once and hidden once",
            (before["browserShows"], before["browserHides"],
             after["browserShows"], after["browserHides"]))

    s.step("the new keys work while the application's own preferences window has the keyboard")
    s.x.activate(int(prefs["id"]))
    s.x.key(NEW)
    panel.wait_shown()
    s.x.activate(int(prefs["id"]))
    s.x.key(NEW)
    panel.wait_hidden()


def open_preferences(s, app):
    icon = app.wait_tray_icon()
    s.x.click(*icon.centre(), button=3)
    item = s.wait("the menu's Preferences item",
                  lambda: (app.menu_item("Preferences…"), app.describe().get("menus")))
    s.x.click(*centre(item["rect"]))

    def shown():
        for w in app.windows():
            if w["title"] == "Quaddle Preferences" and w["visible"] and w["id"]:
                return w
        return None

    prefs = s.wait("the preferences window to show", lambda: (shown(), app.windows()))
    s.wait("the preferences window to be viewable", lambda: s.x.is_viewable(int(prefs["id"])))
    return prefs
