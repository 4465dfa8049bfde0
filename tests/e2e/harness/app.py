"""The application under test: started on the scenario's desktop with its
test probe (src/shell/TestProbe) listening on a socket of the run, and asked
through that probe what only the process itself knows."""

import json
import socket

from .processes import Detached
from .wait import ScenarioFailure

_tools_run = [0]


class _Pending:
    """The process of an application that is still being started."""

    def alive(self):
        return True


def run_tool(scenario, path):
    """Runs the command-line tool with the path and waits for it to end with
    success."""
    _tools_run[0] += 1
    tool = scenario.desktop.spawn(f"quaddle-{_tools_run[0]}", [scenario.paths.cli, path],
                                  env=environment(scenario))
    scenario.wait(f"{tool.name} to end", lambda: (not tool.alive(), "still running"))
    scenario.check(tool.exit_status() == 0, f"{tool.name} {path} ended with success",
                   (tool.exit_status(), tool.output()))
    return tool


def probe_socket(scenario):
    return scenario.desktop.runtime / "probe.socket"


def environment(scenario):
    """What the application, or the tool that starts it, runs with: the
    probe's socket, and Qt's account of every input event it receives, so
    that a failure can show what reached the application."""
    return dict(scenario.desktop.env, QUADDLE_E2E_PROBE=str(probe_socket(scenario)),
                QT_LOGGING_RULES="qt.qpa.input.events=true")


class App:
    def __init__(self, scenario, args=(), name="app", process=None):
        self.scenario = scenario
        self.name = name
        self.socket_path = probe_socket(scenario)
        scenario.apps.append(self)
        if process is not None:
            self.process = process
            return
        # A probe that finds its socket taken stays silent, so a socket that
        # a killed instance left behind must go first.
        if self.socket_path.exists():
            self.socket_path.unlink()
        self.process = scenario.desktop.spawn(name, [scenario.paths.app, *args],
                                              env=environment(scenario))

    @classmethod
    def started_by_tool(cls, scenario, path, name="app"):
        """Runs `quaddle <path>` while no instance runs, and takes the
        application that the tool starts."""
        socket_path = probe_socket(scenario)
        if socket_path.exists():
            socket_path.unlink()
        tool = run_tool(scenario, path)
        app = cls(scenario, name=name, process=_Pending())
        snapshot = app.scenario.wait(f"the application that {tool.name} started to answer",
                                     lambda: (app.describe(), "no answer from the probe"),
                                     timeout=20)
        app.process = Detached(name, snapshot["pid"], scenario.log, output_of=tool)
        scenario.desktop.children.append(app.process)
        return app

    def alive(self):
        return self.process.alive()

    def describe(self):
        """The probe's snapshot, or None while it does not answer."""
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
                connection.settimeout(5)
                connection.connect(str(self.socket_path))
                connection.sendall(b"describe\n")
                data = b""
                while not data.endswith(b"\n"):
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    data += chunk
            return json.loads(data) if data.strip() else None
        except (OSError, ValueError):
            return None

    def wait_ready(self, timeout=20):
        def probe():
            if not self.alive():
                raise ScenarioFailure(
                    f"{self.name} exited with status {self.process.exit_status()}: "
                    f"{self.process.output()}")
            return self.describe(), "no answer from the probe"

        return self.scenario.wait(f"{self.name} to answer its probe", probe, timeout=timeout)

    def stop(self):
        return self.process.stop()

    # What the probe says about windows and controls ---------------------------

    def windows(self, snapshot=None):
        snapshot = snapshot or self.describe() or {}
        return snapshot.get("windows", [])

    def browser_windows(self, snapshot=None):
        """The browser's windows that are shown: the panel, the popover."""
        return [w for w in self.windows(snapshot) if w["browser"] and w["visible"]]

    def window_of_class(self, fragment, snapshot=None, visible=True):
        for w in self.windows(snapshot):
            if fragment in w["class"] and (w["visible"] or not visible):
                return w
        return None

    def widgets(self, snapshot=None, **match):
        """The visible controls whose fields have the given values."""
        snapshot = snapshot or self.describe() or {}
        return [w for w in snapshot.get("widgets", [])
                if all(w.get(key) == value for key, value in match.items())]

    def root_view(self, window_id, snapshot=None):
        """The browser's root view in the host window: whether it shows the
        mini browser, and whether it is cross-fading between the two."""
        found = self.widgets(snapshot, window=str(window_id), **{"class": "RootView"})
        return found[0] if found else None

    def toast_card(self, text, snapshot=None):
        """The toast card showing the text, with how far it has come in."""
        found = self.widgets(snapshot, text=text, **{"class": "ToastCard"})
        return found[0] if found else None

    def items(self, url, snapshot=None):
        """The listing's (or sidebar's) visible items that show the URL."""
        return [w for w in self.widgets(snapshot, url=url) if w["class"] != "DropHighlight"]

    def drop_highlight(self, url, snapshot=None):
        """The drop highlight over the item of the URL: its ring shows once a
        resting drag made the item the drop's destination."""
        found = self.widgets(snapshot, url=url, **{"class": "DropHighlight"})
        return found[0] if found else None

    def wait_item(self, what, url, timeout=10):
        def probe():
            found = self.items(url)
            return (found[0] if found else None), f"no visible item of {url}"

        return self.scenario.wait(what, probe, timeout=timeout)

    def wait_widget(self, what, timeout=10, **match):
        def probe():
            found = self.widgets(**match)
            return (found[0] if found else None), f"no visible control with {match}"

        return self.scenario.wait(what, probe, timeout=timeout)

    def menu_item(self, text, snapshot=None):
        snapshot = snapshot or self.describe() or {}
        for menu in snapshot.get("menus", []):
            for item in menu["items"]:
                if item["text"].replace("&", "") == text:
                    return item
        return None

    def tray_icon(self):
        """The application's icon window inside the tray host."""
        x = self.scenario.x
        windows = x.windows()
        binary = self.scenario.paths.app.name.lower()
        for tray in (w for w in windows if w.instance == "panel" and w.wm_class == "trayer"):
            for w in x.descendants(tray.id, windows):
                if w.instance.lower() == binary and w.width > 1:
                    return w
        return None

    def wait_tray_icon(self, timeout=20):
        return self.scenario.wait("the application's icon in the tray",
                                  lambda: (self.tray_icon(), "no icon of ours in the tray"),
                                  timeout=timeout)


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class Host:
    """One of the browser's hosts as the probe names it and X shows it."""

    POPOVER = "Popover"
    PANEL = "PickerPanel"

    def __init__(self, app, kind):
        self.app = app
        self.kind = kind

    def entry(self, snapshot=None):
        """The probe's entry for the host's window while it is shown."""
        for w in self.app.browser_windows(snapshot):
            if self.kind in w["class"] and w["id"]:
                return w
        return None

    def is_shown(self):
        """Shown by the probe's account and viewable on the X display."""
        entry = self.entry()
        if entry is None:
            return None, "the probe lists no shown window of the kind"
        viewable = self.app.scenario.x.is_viewable(int(entry["id"]))
        return (entry if viewable else None), f"{entry}, viewable: {viewable}"

    def is_hidden(self):
        snapshot = self.app.describe()
        if snapshot is None:
            return False, "no answer from the probe"
        entry = self.entry(snapshot)
        return entry is None, entry

    def wait_shown(self, what=None, timeout=10):
        entry = self.app.scenario.wait(what or f"the {self.kind} to show", self.is_shown,
                                       timeout=timeout)
        self.window_id = int(entry["id"])
        return entry

    def wait_hidden(self, what=None, timeout=10):
        self.app.scenario.wait(what or f"the {self.kind} to hide", self.is_hidden,
                               timeout=timeout)
        if getattr(self, "window_id", None):
            self.app.scenario.check(not self.app.scenario.x.is_viewable(self.window_id),
                                    f"the {self.kind}'s window is unmapped")

    def geometry(self):
        """x, y, width, height on the screen, from X."""
        return self.app.scenario.x.geometry(self.window_id)
