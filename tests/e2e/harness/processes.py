"""Child processes of a run: each in a session of its own, so that it and
whatever it starts can be ended together, and each told to die with the
harness, so that nothing outlives a run that ctest kills on a timeout."""

import ctypes
import os
import signal
import subprocess
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Child:
    def __init__(self, name, argv, env, log_path, log, pass_fds=(), cwd=None):
        self.name = name
        self.argv = [str(a) for a in argv]
        self.log_path = log_path
        self._log = log
        self._output = open(log_path, "ab")
        log.note(f"start {name}: {' '.join(self.argv)}")
        self.popen = subprocess.Popen(
            self.argv,
            env=env,
            cwd=cwd,
            stdin=subprocess.DEVNULL,
            stdout=self._output,
            stderr=self._output,
            start_new_session=True,
            preexec_fn=_die_with_parent,
            pass_fds=pass_fds,
        )
        self.pid = self.popen.pid

    def alive(self):
        return self.popen.poll() is None

    def exit_status(self):
        return self.popen.poll()

    def output(self):
        """What the process wrote to its standard output and error so far."""
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def stop(self, grace=5.0):
        """Ends the process and its session: a polite signal first, then,
        past the grace period, a kill."""
        if self.alive():
            self._signal_group(signal.SIGTERM)
            deadline = time.monotonic() + grace
            while self.alive() and time.monotonic() < deadline:
                time.sleep(0.02)
        if self.alive():
            self._log.note(f"{self.name} ignored SIGTERM for {grace}s; killing it")
        # Whatever the process started in its session goes too.
        self._signal_group(signal.SIGKILL)
        try:
            self.popen.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self._log.note(f"{self.name} (pid {self.pid}) survived SIGKILL")
        self._output.close()
        self._log.note(f"stopped {self.name}: exit status {self.popen.returncode}")
        return self.popen.returncode

    def _signal_group(self, signum):
        try:
            os.killpg(self.pid, signum)
        except ProcessLookupError:
            pass
        except PermissionError:
            pass
