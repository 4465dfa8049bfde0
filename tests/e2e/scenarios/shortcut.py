"""The global shortcut: Ctrl+Alt+Super+P, pressed while another
application's window has the keyboard, hides and shows the browser, which
leaves the keyboard where it was when it hides."""

from harness.app import App, Host

SHORTCUT = "ctrl+alt+super+p"


def run(s):
    other = s.drop_client((80, 500, 600, 400))

    s.step("the application starts with the panel shown")
    app = App(s)
    app.wait_ready()
    panel = Host(app, Host.PANEL)
    panel.wait_shown("the panel to show at launch")

    s.step("the shortcut in another application's window hides the panel")
    s.x.activate(other.window_id)
    s.x.key(SHORTCUT)
    panel.wait_hidden()
    s.check(s.x.active_window() == other.window_id, "the other window keeps the keyboard",
            s.x.active_window())

    s.step("pressed again there, it shows the panel")
    s.x.key(SHORTCUT)
    panel.wait_shown()

    s.step("and hides it again from the other window")
    s.x.activate(other.window_id)
    s.x.key(SHORTCUT)
    panel.wait_hidden()
