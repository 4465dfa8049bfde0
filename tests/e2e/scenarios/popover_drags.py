"""Drags through the tray icon and the popover: a file dragged from another
application over the tray icon opens the popover (the icon itself refuses
the drop), and dropped into the popover's listing it moves into the folder
shown, the popover staying open; a file dragged out of the popover into
another application closes the popover when the drag ends."""

from urllib.parse import unquote

from harness import defaults
from harness.app import App, Host, centre


def run(s):
    home = s.desktop.home
    incoming = home / "Downloads" / "incoming.txt"
    incoming.write_text("dragged in\n")
    report = home / "report.txt"
    report.write_text("dragged out\n")
    defaults.seed(s.desktop.home, {"popoverMode": True})
    source = s.drop_client((80, 560, 500, 300), drag=incoming)
    target = s.drop_client((80, 200, 500, 300))

    s.step("the popover, shown at launch, closed with a click on the icon")
    app = App(s)
    app.wait_ready()
    icon = app.wait_tray_icon()
    popover = Host(app, Host.POPOVER)
    popover.wait_shown()
    # Where the listing's empty space is: the popover opens there again.
    documents = app.wait_item("the Documents folder's item", folder_url(home / "Documents"))
    rows = [app.items(folder_url(home / name)) for name in ("Desktop", "Documents", "Downloads")]
    below_rows = (centre(documents["rect"])[0],
                  max(r[0]["rect"][1] + r[0]["rect"][3] for r in rows if r) + 80)
    s.x.click(*icon.centre())
    popover.wait_hidden()

    s.step("a file dragged over the tray icon opens the popover; dropped into its listing "
           "it moves into the folder shown")
    toasts = len(app.describe()["toasts"])

    def refused_by_icon():
        return popover.is_shown()[0] is not None and last_action(source) in (None, "none"), (
            popover.is_shown()[1], last_action(source))

    s.drag(source.centre(), below_rows, started=lambda: source.count("drag-start"),
           accepted=lambda: last_action(source) == "move", what="the listing to take the drag",
           via=[(icon.centre(), refused_by_icon, "the popover to open over a refused drop")])
    end = source.wait_event("drag-end", what="the client's drag to end")
    s.check(end["action"] == "move", "the listing took the drop as a move", end)
    moved = home / incoming.name
    s.wait("the file to move into the folder shown",
           lambda: (moved.exists() and not incoming.exists(), (moved.exists(), incoming.exists())))
    toast = s.wait("the toast", lambda: (app.describe()["toasts"][toasts:], "none yet"))
    s.check(toast == [f"Moved {incoming.name} to {home.name}"], "the toast says what happened",
            toast)
    s.check(popover.is_shown()[0] is not None, "a drop inside the browser leaves the popover open")

    s.step("a file dragged out of the popover into another application closes it")
    report_item = app.wait_item("the report's item", unquote(report.as_uri()))
    s.drag(centre(report_item["rect"]), target.centre(),
           started=lambda: (app.describe() or {}).get("dragging"),
           accepted=lambda: target.count("drag-over") >= 2, what="the client to take the drag")
    drop = target.wait_event("drop", what="the client to receive the drop")
    uris = [unquote(line) for line in drop["uri-list"].splitlines() if line]
    s.check(uris == [unquote(report.as_uri())], "the client received the file's URL", uris)
    popover.wait_hidden("the popover to close when the drag has ended")


def folder_url(path):
    return unquote(path.as_uri()) + "/"


def last_action(client):
    actions = [e["action"] for e in client.events() if e["event"] == "drag-action"]
    return actions[-1] if actions else None
