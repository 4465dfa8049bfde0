"""Waiting for a condition, never for a time: a condition is polled until it
holds or its deadline passes, and a miss says what was last seen."""

import os
import time

# A slow machine (or a sanitizer build) may stretch every deadline.
SCALE = float(os.environ.get("QUADDLE_E2E_TIMEOUT_SCALE", "1"))


class ScenarioFailure(Exception):
    pass


def wait_until(what, probe, timeout=10.0, interval=0.02, log=None):
    """Calls probe until it returns something true and returns that. probe
    may return a (value, seen) pair instead, where seen describes the state
    it looked at; the last seen state goes into the failure's message."""
    deadline = time.monotonic() + timeout * SCALE
    started = time.monotonic()
    seen = None
    while True:
        result = probe()
        if isinstance(result, tuple) and len(result) == 2:
            value, seen = result
        else:
            value, seen = result, result
        if value:
            if log is not None:
                log.note(f"  ok after {time.monotonic() - started:.2f}s: {what}")
            return value
        if time.monotonic() >= deadline:
            raise ScenarioFailure(
                f"timed out after {timeout * SCALE:.1f}s waiting for {what}; last saw: {seen!r}")
        time.sleep(interval)
