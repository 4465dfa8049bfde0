"""The scenario's log: every command, wait and finding with the time since
the scenario began, written to its file as it happens and kept in memory
so that a failure can print all of it."""

import time


class Log:
    def __init__(self, path):
        self._start = time.monotonic()
        self._file = open(path, "w", encoding="utf-8")
        self.lines = []

    def elapsed(self):
        return time.monotonic() - self._start

    def note(self, text):
        for line in str(text).splitlines() or [""]:
            entry = f"[{self.elapsed():7.3f}] {line}"
            self.lines.append(entry)
            self._file.write(entry + "\n")
        self._file.flush()

    def close(self):
        self._file.close()
