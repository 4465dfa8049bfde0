"""The harness's own drag, between two windows of the test client: a real
drag with the mouse from one X client into another delivers the file's URL
as text/uri-list. The drags between the browser and the test client stand on
this working."""

from pathlib import Path


def run(s):
    s.step("a source and a target window side by side")
    item = s.desktop.home / "Documents" / "report one.txt"
    item.write_text("a file to drag\n")
    source = s.drop_client((100, 300, 400, 300), drag=item)
    target = s.drop_client((900, 300, 400, 300))

    s.step("drag the file from the source into the target")
    s.drag(source.centre(), target.centre(),
           started=lambda: source.count("drag-start"),
           accepted=lambda: source.count("drag-action") and
           source.events()[-1].get("action") == "copy")

    drop = target.wait_event("drop", what="the target to receive the drop")
    uris = [line for line in drop["uri-list"].splitlines() if line]
    s.check(uris == [Path(item).as_uri()], "the target received the file's URL", uris)
    end = source.wait_event("drag-end", what="the source's drag to end")
    s.check(end["action"] == "copy", "the source saw the drop taken as a copy", end)
    s.check(item.exists(), "the file is still where it was")
