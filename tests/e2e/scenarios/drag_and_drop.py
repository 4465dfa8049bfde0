"""Drags between the browser and another application, with the mouse: a file
dragged from the browser into the test client arrives there as its path in
text/uri-list, and a file dragged from the client onto a folder of the
browser is moved into that folder, with the toast that says so."""

from urllib.parse import unquote

from harness.app import App, Host, centre


def run(s):
    home = s.desktop.home
    documents = home / "Documents"
    report = documents / "quarterly report.txt"
    report.write_text("numbers\n")
    archive = documents / "Archive"
    archive.mkdir()
    incoming = home / "Desktop" / "incoming notes.txt"
    incoming.write_text("to be filed\n")

    s.step("the browser shows the Documents folder; two client windows beside it")
    target = s.drop_client((900, 150, 500, 350))
    source = s.drop_client((900, 580, 500, 300), drag=incoming)
    app = App(s, args=[documents])
    app.wait_ready()
    panel = Host(app, Host.PANEL)
    panel.wait_shown()
    report_item = app.wait_item("the report's item in the listing", unquote(report.as_uri()))
    archive_url = unquote(archive.as_uri()) + "/"
    archive_item = app.wait_item("the Archive folder's item in the listing", archive_url)

    s.step("a file dragged from the browser into the client arrives as text/uri-list")
    s.drag(centre(report_item["rect"]), target.centre(),
           started=lambda: (app.describe() or {}).get("dragging"),
           accepted=lambda: target.count("drag-over") >= 2,
           what="the client to take the drag")
    drop = target.wait_event("drop", what="the client to receive the drop")
    uris = [unquote(line) for line in drop["uri-list"].splitlines() if line]
    s.check(uris == [unquote(report.as_uri())], "the client received the file's URL", uris)
    s.check(report.exists(), "the client took a copy: the file stays where it was")
    s.wait("the browser's drag to end", lambda: not (app.describe() or {}).get("dragging"))
    s.check(panel.is_shown()[0] is not None, "the panel still shows")

    s.step("a file dragged from the client onto a folder of the browser moves into it")
    toasts = len(app.describe()["toasts"])

    def folder_takes_it():
        # A folder's row takes the drop itself once the drag has rested on
        # it (before that the drop goes to the folder shown); its ring then
        # shows.
        highlight = app.drop_highlight(archive_url)
        ringed = highlight is not None and highlight["ring"] > 0
        return ringed and last_action(source) == "move", (highlight, last_action(source))

    s.drag(source.centre(), centre(archive_item["rect"]),
           started=lambda: source.count("drag-start"), accepted=folder_takes_it,
           what="the folder's row to take the drag")
    end = source.wait_event("drag-end", what="the client's drag to end")
    s.check(end["action"] == "move", "the drop was taken as a move", end)
    moved = archive / incoming.name
    s.wait("the file to be in the folder and gone from where it was",
           lambda: (moved.exists() and not incoming.exists(),
                    (moved.exists(), incoming.exists())))
    s.check(moved.read_text() == "to be filed\n", "the moved file is whole")
    toast = s.wait("the toast", lambda: (new_toasts(app, toasts), app.describe()["toasts"]))
    s.check(toast == [f"Moved {incoming.name} to Archive"], "the toast says what happened", toast)
    card = s.wait("the toast card to have come in",
                  lambda: (lambda c: (c if c and c["presence"] >= 1 else None, c))(
                      app.toast_card(toast[0])))
    s.check(card["window"] == str(panel.window_id), "the toast shows over the browser", card)
    s.screenshot("drop-toast")


def last_action(client):
    actions = [e["action"] for e in client.events() if e["event"] == "drag-action"]
    return actions[-1] if actions else None


def new_toasts(app, before):
    snapshot = app.describe() or {}
    return snapshot.get("toasts", [])[before:]
