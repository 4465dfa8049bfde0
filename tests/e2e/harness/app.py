"""The application under test: started on the scenario's desktop with its
test probe (src/shell/TestProbe) listening on a socket of the run, and asked
through that probe what only the process itself knows."""

import json
import socket

from .wait import ScenarioFailure


class App:
    def __init__(self, scenario, args=(), name="app"):
        self.scenario = scenario
        self.name = name
        self.socket_path = scenario.desktop.runtime / "probe.socket"
        # A probe that finds its socket taken stays silent, so a socket that
        # a killed instance left behind must go first.
        if self.socket_path.exists():
            self.socket_path.unlink()
        env = dict(scenario.desktop.env, QUADDLE_E2E_PROBE=str(self.socket_path))
        self.process = scenario.desktop.spawn(name, [scenario.paths.app, *args], env=env)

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
