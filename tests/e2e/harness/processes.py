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


class Detached:
    """A process that one of ours started in a session of its own (the
    command-line tool starts the application that way), known by its id."""

    def __init__(self, name, pid, log, output_of=None):
        self.name = name
        self.pid = pid
        self._log = log
        self._output_of = output_of
        log.note(f"{name} runs as pid {pid}")

    def alive(self):
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            return False
        return state != "Z"

    def exit_status(self):
        return None  # its parent, not the harness, learns it

    def output(self):
        return self._output_of.output() if self._output_of else ""

    def stop(self, grace=5.0):
        for signum in (signal.SIGTERM, signal.SIGKILL):
            if not self.alive():
                break
            try:
                os.kill(self.pid, signum)
            except ProcessLookupError:
                break
            deadline = time.monotonic() + grace
            while self.alive() and time.monotonic() < deadline:
                time.sleep(0.02)
        self._log.note(f"stopped {self.name}")
