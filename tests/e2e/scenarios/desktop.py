"""The end-to-end desktop itself: the virtual display, the window manager and
the tray host are up and answer, and the application starts on it, answers
its probe and puts its icon into the tray."""

from harness.app import App


def run(s):
    s.step("the desktop's pieces")
    wm_window = s.x.property("root", "_NET_SUPPORTING_WM_CHECK")
    s.check(wm_window is not None, "the window manager announces itself", wm_window)
    wm_id = int(wm_window.split("#")[-1].strip(), 16)
    name = s.x.property(wm_id, "_NET_WM_NAME")
    s.check(name == '"Openbox"', "the window manager is openbox", name)
    s.check(s.x.cardinal("root", "_NET_NUMBER_OF_DESKTOPS") == 2, "there are two desktops")
    s.check(s.desktop.tray_owner != 0, "a tray host owns the system tray")

    s.step("the application starts, answers its probe and shows its icon in the tray")
    app = App(s)
    snapshot = app.wait_ready()
    s.check(snapshot["pid"] == app.process.pid, "the probe answers from the started process",
            snapshot["pid"])
    icon = app.wait_tray_icon()
    s.check(s.x.is_viewable(icon.id) and icon.width >= 16 and icon.height >= 16,
            "the icon is a viewable window of icon size in the tray", icon.describe())
    s.check(app.alive(), "the application is still running")
