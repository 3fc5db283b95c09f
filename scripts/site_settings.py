#!/usr/bin/env python3
"""The program's settings file as `make run`'s private cluster needs it.

  site_settings.py check SETTINGS PORT ROLE
      prints "elsewhere" when the settings name another server, "keep" when they
      already connect to this one as ROLE with a password, else "write"
  site_settings.py write SETTINGS PORT ROLE DATABASE
      stores the connection to 127.0.0.1:PORT as ROLE (password on stdin) in
      DATABASE; the file stays readable by its owner only and is replaced atomically

The file is the program's JSON store: {"Kelvamoran": {"Name": {"type": "text",
"value": ...}}}, names compared without regard to case.
"""
import json
import os
import sys
import tempfile

KEY = "Kelvamoran"
LOCAL_HOSTS = {"", "localhost", "127.0.0.1"}


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            root = json.load(f)
    except FileNotFoundError:
        return {}
    except ValueError:
        sys.exit(f"The settings file {path} is damaged; start the program once to set it aside.")
    if not isinstance(root, dict):
        sys.exit(f"The settings file {path} is damaged; start the program once to set it aside.")
    return root


def section(root):
    for name, values in root.items():
        if name.lower() == KEY.lower() and isinstance(values, dict):
            return values
    return {}


def text(values, name):
    for stored, entry in values.items():
        if stored.lower() == name.lower() and isinstance(entry, dict):
            if entry.get("type") == "text" and isinstance(entry.get("value"), str):
                return entry["value"]
    return None


def check(path, port, role):
    values = section(load(path))
    host = text(values, "SQLConnection") or ""
    stored_port = text(values, "SQLPort") or ""
    if host not in LOCAL_HOSTS or stored_port not in ("", port):
        return "elsewhere"
    if text(values, "SQLUserName") == role and text(values, "SQLPassword"):
        return "keep"
    return "write"


def write(path, port, role, database, password):
    if not password:
        sys.exit("No password for the settings file.")
    root = load(path)
    name = next((n for n in root if n.lower() == KEY.lower()), KEY)
    values = root.get(name) if isinstance(root.get(name), dict) else {}
    wanted = {
        "SQLDatabaseName": database,
        "SQLUserName": role,
        "SQLPassword": password,
        "SQLConnection": "127.0.0.1",
        "SQLport": port,
    }
    for wanted_name, value in wanted.items():
        for stored in [n for n in values if n.lower() == wanted_name.lower()]:
            del values[stored]
        values[wanted_name] = {"type": "text", "value": value}
    root[name] = values
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, mode=0o700, exist_ok=True)
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".settings-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(root, f, indent=4)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, 0o600)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(args):
    if len(args) == 4 and args[0] == "check":
        print(check(args[1], args[2], args[3]))
    elif len(args) == 5 and args[0] == "write":
        write(args[1], args[2], args[3], args[4], sys.stdin.read())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
