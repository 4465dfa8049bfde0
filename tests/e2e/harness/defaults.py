"""The application's user defaults in the scenario's home, as a user's
earlier runs would have left them: a JSON document of keys and values under
$XDG_CONFIG_HOME/quaddle/ (src/platform/settings/UserDefaults)."""

import json


def path(home):
    return home / ".config" / "quaddle" / "defaults.json"


def seed(home, values):
    """Writes the document before the application first starts."""
    target = path(home)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(json.dumps(values, indent=2))

