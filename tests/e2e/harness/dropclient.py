"""The test's own X client (DropClient.cpp), seen through its event log."""

import json


class DropClient:
    def __init__(self, scenario, name, geometry, drag=None):
        self.scenario = scenario
        self.name = name
        self.log_path = scenario.artifacts / f"{name}.events"
        self.log_path.write_text("")
        argv = [scenario.paths.drop_client, "--log", self.log_path, "--title", name,
                "--frame", ",".join(str(v) for v in geometry)]
        if drag is not None:
            argv += ["--drag", drag]
        self.process = scenario.desktop.spawn(name, argv)
        shown = self.wait_event("shown", what=f"{name} to show its window")
        self.window_id = int(shown["window"])
        scenario.wait(f"{name}'s window to be viewable",
                      lambda: scenario.x.is_viewable(self.window_id))

    def events(self):
        found = []
        for line in self.log_path.read_text().splitlines():
            if line.strip():
                found.append(json.loads(line))
        return found

    def count(self, event):
        return sum(1 for e in self.events() if e["event"] == event)

    def wait_event(self, event, after=0, what=None, timeout=10):
        """The first event of that kind past the first `after` events of the
        log."""

        def probe():
            if not self.process.alive():
                return None, f"{self.name} exited: {self.process.output()}"
            events = self.events()
            for e in events[after:]:
                if e["event"] == event:
                    return e, events
            return None, events[after:]

        return self.scenario.wait(what or f"{self.name} to log {event}", probe, timeout=timeout)

    def geometry(self):
        return self.scenario.x.geometry(self.window_id)

    def centre(self):
        x, y, w, h = self.geometry()
        return x + w // 2, y + h // 2
