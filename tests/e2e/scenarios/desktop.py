"""The end-to-end desktop itself: the virtual display, the window manager and
the tray host are up and answer, and the application starts on it: it either
puts its icon into the tray and stays up, or, while it is still a stub,
exits with success."""


def run(s):
    s.step("the desktop's pieces")
    wm_window = s.x.property("root", "_NET_SUPPORTING_WM_CHECK")
    s.check(wm_window is not None, "the window manager announces itself", wm_window)
    wm_id = int(wm_window.split("#")[-1].strip(), 16)
    name = s.x.property(wm_id, "_NET_WM_NAME")
    s.check(name == '"Openbox"', "the window manager is openbox", name)
    s.check(s.x.cardinal("root", "_NET_NUMBER_OF_DESKTOPS") == 2, "there are two desktops")
    tray = s.desktop.tray_owner
    s.check(tray != 0, "a tray host owns the system tray")
    s.screenshot("desktop")

    s.step("the application starts")
    app = s.desktop.spawn("app", [s.paths.app])

    def settled():
        if not app.alive():
            return True, f"exited with status {app.exit_status()}"
        icons = tray_icons(s, app)
        return bool(icons), "running, no tray icon yet"

    s.wait("the application to exit or to show its tray icon", settled, timeout=20)
    if app.alive():
        s.check(True, "the application runs and shows its tray icon")
    else:
        s.check(app.exit_status() == 0, "the application exited with success", app.output())


def tray_icons(s, app):
    """Windows of the application that the tray host embedded."""
    windows = s.x.windows()
    trays = [w for w in windows if w.wm_class.lower() == "trayer" or w.instance == "trayer"]
    found = []
    for tray in trays:
        found += [w for w in s.x.descendants(tray.id, windows) if w.width > 1]
    return found
