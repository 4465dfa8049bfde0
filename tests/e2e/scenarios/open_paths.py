"""`quaddle <path>` opens the browser there: at a folder, or at a file's folder
with the file selected, both when the application runs (one instance takes
the path) and when it does not (the tool starts it with the path)."""

from urllib.parse import unquote

from harness.app import App, Host, run_tool


def folder_url(path):
    return unquote(path.as_uri()) + "/"


def file_url(path):
    return unquote(path.as_uri())


def run(s):
    home = s.desktop.home
    projects = home / "Projects"
    projects.mkdir()
    (projects / "plan.txt").write_text("the plan\n")
    photos = home / "Photos"
    photos.mkdir()
    for name in ("a first.txt", "beach day.txt", "z last.txt"):
        (photos / name).write_text(name + "\n")
    photo = photos / "beach day.txt"

    s.step("while none runs, quaddle <folder> starts the application at the folder")
    app = App.started_by_tool(s, projects)
    expect_browser_at(s, app, folder_url(projects), selection=None)
    pid = app.describe()["pid"]

    s.step("while it runs, quaddle <file> shows the file's folder with the file selected")
    s.x.key("ctrl+alt+super+p")
    Host(app, Host.PANEL).wait_hidden()
    run_tool(s, photo)
    expect_browser_at(s, app, folder_url(photos), selection=file_url(photo))
    s.check(app.describe()["pid"] == pid, "the running instance took the path")
    s.wait("the file's item to show in the listing",
           lambda: (app.items(file_url(photo)), "not shown"))

    s.step("while it runs, quaddle <folder> goes to the folder")
    run_tool(s, projects)
    expect_browser_at(s, app, folder_url(projects), selection=None)
    s.check(app.describe()["pid"] == pid, "the running instance took the path")

    s.step("while none runs, quaddle <file> starts it at the file's folder, the file selected")
    app.stop()
    again = App.started_by_tool(s, photo, name="app-again")
    expect_browser_at(s, again, folder_url(photos), selection=file_url(photo))
    s.check(again.describe()["pid"] != pid, "a new instance took the path")


def expect_browser_at(s, app, folder, selection):
    def state():
        snapshot = app.describe() or {}
        state = snapshot.get("state", {})
        current = unquote(state.get("currentURL", ""))
        focused = state.get("selection")
        focused = unquote(focused) if focused else None
        selected = sorted(unquote(u) for u in state.get("selectedURLs", []))
        wanted = [selection] if selection else []
        return (current == folder and focused == selection and selected == wanted), state

    s.wait(f"the browser at {folder}" + (f" with {selection} selected" if selection else ""),
           state)
    Host(app, Host.PANEL).wait_shown("the browser to show")
