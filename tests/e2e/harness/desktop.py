"""A fresh desktop for one scenario: a virtual X display, a private session
bus, a window manager, a tray host and a home folder of its own. Each piece
is waited for by what shows it is ready, and everything is ended, in the
reverse order, when the scenario is over, whatever happened in it."""

import os
import select
import shutil
import tempfile
import time
from pathlib import Path

from .processes import Child
from .wait import SCALE, ScenarioFailure, wait_until
from .x11 import Display

WIDTH, HEIGHT = 1600, 1000
HERE = Path(__file__).resolve().parent.parent


def _read_line(fd, what, timeout):
    """Reads one line that a starting process writes to a pipe."""
    deadline = time.monotonic() + timeout * SCALE
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise ScenarioFailure(f"timed out after {timeout * SCALE:.0f}s waiting for {what}")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise ScenarioFailure(f"{what}: the process closed its pipe without a word")
            data += chunk
    return data.split(b"\n", 1)[0].decode().strip()


class Desktop:
    def __init__(self, artifacts, log):
        self.artifacts = Path(artifacts)
        self.log = log
        self.children = []
        self.infrastructure = []
        self.display = None
        self.env = None
        # Sockets have short path limits, so the runtime folder is not under
        # the build folder.
        self.runtime = Path(tempfile.mkdtemp(prefix="quaddle-e2e-"))
        os.chmod(self.runtime, 0o700)
        self.home = self.artifacts / "home"

    # Start ------------------------------------------------------------------

    def start(self):
        self._make_home()
        self.env = self._base_environment()
        self._start_display()
        self._start_bus()
        self._start_window_manager()
        self._start_tray()
        self.infrastructure = list(self.children)

    def _make_home(self):
        if self.home.exists():
            shutil.rmtree(self.home)
        for folder in ("", ".config", ".local/share", ".local/state", ".cache", "Desktop",
                       "Documents", "Downloads"):
            (self.home / folder).mkdir(parents=True, exist_ok=True)

    def _base_environment(self):
        keep = ("PATH", "LANG", "LC_ALL")
        env = {k: os.environ[k] for k in keep if k in os.environ}
        env.setdefault("LANG", "C.UTF-8")
        # A sanitizer build of the application runs with the options every
        # test runs with (tests/support/run-test); the caller's come last.
        supp = HERE.parent / "support" / "lsan.supp"
        env["ASAN_OPTIONS"] = "halt_on_error=1:detect_leaks=1" + (
            ":" + os.environ["ASAN_OPTIONS"] if "ASAN_OPTIONS" in os.environ else "")
        env["LSAN_OPTIONS"] = f"suppressions={supp}:print_suppressions=0" + (
            ":" + os.environ["LSAN_OPTIONS"] if "LSAN_OPTIONS" in os.environ else "")
        env["UBSAN_OPTIONS"] = "halt_on_error=1:print_stacktrace=1" + (
            ":" + os.environ["UBSAN_OPTIONS"] if "UBSAN_OPTIONS" in os.environ else "")
        env.update({
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_STATE_HOME": str(self.home / ".local/state"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.runtime),
            "QT_QPA_PLATFORM": "xcb",
            # Points are pixels here, whatever the machine's settings.
            "QT_SCALE_FACTOR": "1",
            "QT_AUTO_SCREEN_SCALE_FACTOR": "0",
            "QT_ACCESSIBILITY": "0",
            "NO_AT_BRIDGE": "1",
        })
        return env

    def _start_display(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self.spawn("xvfb", [
                "Xvfb", "-displayfd", write_end, "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = _read_line(read_end, "the virtual display's number", 15)
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DISPLAY"] = f":{number}"
        self.display = Display(self.env["DISPLAY"], self.env, self.log)
        self.log.note(f"display {self.env['DISPLAY']} ({WIDTH}x{HEIGHT})")

    def _start_bus(self):
        read_end, write_end = os.pipe()
        try:
            self.spawn("dbus", [
                "dbus-daemon", "--session", "--nofork", "--nopidfile",
                f"--address=unix:path={self.runtime}/bus", f"--print-address={write_end}"],
                pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            address = _read_line(read_end, "the session bus's address", 15)
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.log.note(f"session bus {address}")

    def _start_window_manager(self):
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file",
                               HERE / "openbox-rc.xml"])
        wait_until("the window manager to manage the screen",
                   lambda: self.display.property("root", "_NET_SUPPORTING_WM_CHECK"),
                   timeout=15, log=self.log)

    def _start_tray(self):
        self.spawn("trayer", ["trayer", "--edge", "top", "--align", "right", "--widthtype",
                              "request", "--height", "24", "--SetDockType", "true",
                              "--SetPartialStrut", "true", "--transparent", "false",
                              "--tint", "0xd0d0d0"])
        self.tray_owner = wait_until(
            "the tray host to own the system tray",
            lambda: self.display.selection_owner("_NET_SYSTEM_TRAY_S0"),
            timeout=15, log=self.log)

    # Processes --------------------------------------------------------------

    def spawn(self, name, argv, env=None, pass_fds=(), cwd=None):
        child = Child(name, argv, env if env is not None else self.env,
                      self.artifacts / f"{name}.out", self.log, pass_fds=pass_fds, cwd=cwd)
        self.children.append(child)
        return child

    def check_alive(self):
        """The desktop's own processes must outlive every scenario step."""
        for child in self.infrastructure:
            if not child.alive():
                raise ScenarioFailure(
                    f"{child.name} exited with status {child.exit_status()}: {child.output()}")

    # Stop -------------------------------------------------------------------

    def stop(self):
        for child in reversed(self.children):
            try:
                child.stop()
            except Exception as error:  # one stubborn process must not keep the rest
                self.log.note(f"stopping {child.name} failed: {error}")
        shutil.rmtree(self.runtime, ignore_errors=True)
