"""One scenario's run: its desktop, its log and its artifacts, with the steps'
helpers (waits, checks, screenshots) and the report of a failure."""

import shutil
import traceback
from dataclasses import dataclass
from pathlib import Path

from .desktop import Desktop
from .dropclient import DropClient
from .log import Log
from .wait import ScenarioFailure, wait_until


@dataclass
class Paths:
    app: Path
    drop_client: Path
    cli: Path  # the command-line tool; it may not exist in this build yet
    source_dir: Path
    output: Path  # the build folder's e2e folder


class Scenario:
    def __init__(self, name, paths):
        self.name = name
        self.paths = paths
        self.artifacts = paths.output / name
        if self.artifacts.exists():
            shutil.rmtree(self.artifacts)
        self.artifacts.mkdir(parents=True)
        self.screenshots = paths.output / "screenshots"
        self.screenshots.mkdir(parents=True, exist_ok=True)
        self.log = Log(self.artifacts / "log.txt")
        self.desktop = Desktop(self.artifacts, self.log)
        self.x = None
        self._clients = 0
        self.apps = []  # every application started, for the failure report

    # Steps ------------------------------------------------------------------

    def step(self, text):
        self.log.note(f"== {text}")
        if self.x is not None:
            self.desktop.check_alive()

    def wait(self, what, probe, timeout=10):
        self.log.note(f"  wait: {what}")
        return wait_until(what, probe, timeout=timeout, log=self.log)

    def check(self, condition, message, seen=None):
        if not condition:
            raise ScenarioFailure(message + (f"; saw: {seen!r}" if seen is not None else ""))
        self.log.note(f"  ok: {message}")

    def screenshot(self, name, host=False):
        """A picture of the whole screen; a host's picture also goes into the
        shared screenshots folder, where a reader finds one of each host."""
        path = self.artifacts / f"{name}.png"
        self.x.screenshot(path)
        if host:
            shutil.copyfile(path, self.screenshots / f"{name}.png")
        return path

    def drag(self, start, end, started, accepted, what="the drop target to accept the drag",
             via=()):
        """A real drag with the mouse: press at start, move past the drag
        distance until the source says its drag began (started()), move to
        end in steps, and hold there, moving a pixel to and fro so that the
        source keeps asking, until accepted() says the target takes the
        drop; then release. Each stop of `via`, a (point, condition, what),
        is visited on the way and held until its condition holds."""
        x0, y0 = start
        self.x.move_mouse(x0, y0)
        self.x.mouse_down()
        offset = [0]

        def nudge_from_start():
            offset[0] = min(offset[0] + 4, 40)
            self.x.nudge_mouse(x0 + offset[0], y0 + offset[0] // 2)
            return started()

        self.wait("the drag to start", nudge_from_start)
        for point, condition, stop in [*via, (end, accepted, what)]:
            self._drag_to(point)
            self._hold(point, condition, stop)
        self.x.mouse_up()

    def press_and_drag(self, start, end, arrived, what):
        """A press at start and a drag to end, held there, a pixel to and
        fro, until arrived() says what the drag did got there (a window the
        window manager moves or resizes follows only the motions that come
        after it took over); then the release."""
        self.x.move_mouse(*start)
        self.x.mouse_down()
        self._drag_to(end)
        self._hold(end, arrived, what)
        self.x.mouse_up()
        self.wait("the pointer to be free again", lambda: not self.x.pointer_grabbed())

    def _drag_to(self, point):
        sx, sy = self.x.mouse_position()
        x1, y1 = point
        steps = 12
        for i in range(1, steps + 1):
            self.x.nudge_mouse(sx + (x1 - sx) * i // steps, sy + (y1 - sy) * i // steps)

    def _hold(self, point, condition, what):
        x1, y1 = point
        wiggle = [0]

        def hold():
            wiggle[0] = 1 - wiggle[0]
            self.x.nudge_mouse(x1 + wiggle[0], y1)
            return condition()

        self.wait(what, hold)

    def drop_client(self, geometry, drag=None):
        self._clients += 1
        return DropClient(self, f"client{self._clients}", geometry, drag=drag)

    # Running ----------------------------------------------------------------

    def run(self, body):
        """Runs the scenario's body on a fresh desktop; True when it passed.
        The desktop is always taken down; a failure leaves its screenshot,
        the window list and the processes' output behind."""
        passed = False
        try:
            self.log.note(f"scenario {self.name}")
            self.desktop.start()
            self.x = self.desktop.display
            body(self)
            self.desktop.check_alive()
            passed = True
        except ScenarioFailure as failure:
            self.log.note(f"FAILED: {failure}")
            self._report()
        except Exception:
            self.log.note("FAILED with an error in the harness:\n" + traceback.format_exc())
            self._report()
        finally:
            self.desktop.stop()
            self.log.note("passed" if passed else "failed")
            self.log.close()
        return passed

    def _report(self):
        if self.x is None:
            return
        try:
            self.x.screenshot(self.artifacts / "failure.png")
            self.log.note(f"pointer grabbed by a client: {self.x.pointer_grabbed()}")
            self.log.note("windows at the failure:")
            for w in self.x.windows():
                if w.width > 1 and w.height > 1:
                    viewable = "viewable" if self.x.is_viewable(w.id) else "unmapped"
                    self.log.note(f"  {'  ' * w.depth}{w.describe()} {viewable}")
        except Exception as error:
            self.log.note(f"(the report itself failed: {error})")
        for app in self.apps:
            snapshot = app.describe()
            if snapshot is None:
                self.log.note(f"{app.name}'s probe does not answer")
                continue
            self.log.note(f"{app.name}'s probe at the failure:")
            for w in snapshot.get("windows", []):
                if w["visible"]:
                    self.log.note(f"  window {w['class']} {w['title']!r} id {w['id']} "
                                  f"{w['geometry']}{' active' if w['active'] else ''}")
            for key in ("state", "menus", "toasts", "dragging", "browserShows",
                        "browserHides"):
                self.log.note(f"  {key}: {snapshot.get(key)}")
        for child in self.desktop.children:
            # Pointer motions would drown the presses, releases and keys.
            lines = [line for line in child.output().splitlines()
                     if line.strip() and "mouse motion" not in line]
            if lines:
                self.log.note(f"output of {child.name}:")
                self.log.note("\n".join("  " + line for line in lines[-60:]))
