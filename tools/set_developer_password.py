#!/usr/bin/env python3
"""Sets the developer password of the keypad login.

Only the password's salted hash is stored: the Argon2id string that libsodium's
crypto_pwhash_str writes (the game checks an entry with crypto_pwhash_str_verify,
which compares in constant time). It goes into the "passwordHash" field of
data/EditorLoginSettings.json; the file's other fields are kept, and the file is
replaced whole (written beside it, then renamed), so a failed run leaves the old one.

    tools/set_developer_password.py [--data DIR]

The password is asked for twice on a terminal, without echo; piped in, it is the
first line of standard input. Digits only, since only the keypad enters it. It is
never printed.
"""
import argparse
import ctypes
import ctypes.util
import getpass
import json
import os
import sys
import tempfile
from pathlib import Path

SETTINGS = "EditorLoginSettings.json"


def sodium():
    name = ctypes.util.find_library("sodium") or "libsodium.so.23"
    try:
        lib = ctypes.CDLL(name)
    except OSError as e:
        sys.exit(f"set_developer_password: libsodium is not installed ({e}); scripts/deps installs it")
    if lib.sodium_init() < 0:
        sys.exit("set_developer_password: libsodium could not start")
    for f in ("crypto_pwhash_strbytes", "crypto_pwhash_memlimit_interactive"):
        getattr(lib, f).restype = ctypes.c_size_t
    lib.crypto_pwhash_opslimit_interactive.restype = ctypes.c_ulonglong
    lib.crypto_pwhash_str.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_ulonglong, ctypes.c_ulonglong,
                                      ctypes.c_size_t]
    return lib


def hash_password(lib, password):
    out = ctypes.create_string_buffer(lib.crypto_pwhash_strbytes())
    secret = password.encode()
    if lib.crypto_pwhash_str(out, secret, len(secret), lib.crypto_pwhash_opslimit_interactive(),
                             lib.crypto_pwhash_memlimit_interactive()) != 0:
        sys.exit("set_developer_password: crypto_pwhash_str ran out of memory")
    return out.value.decode()


def read_password():
    if sys.stdin.isatty():
        first = getpass.getpass("New developer password (digits): ")
        if getpass.getpass("Once more: ") != first:
            sys.exit("set_developer_password: the two entries differ; nothing was written")
        return first
    return sys.stdin.readline().rstrip("\r\n")


def main():
    parser = argparse.ArgumentParser(description="Writes the salted hash of a new developer password.")
    default_data = Path(__file__).resolve().parent.parent / "data"
    parser.add_argument("--data", type=Path, default=default_data, help=f"data folder (default: {default_data})")
    args = parser.parse_args()
    if not args.data.is_dir():
        sys.exit(f"set_developer_password: {args.data} is not a folder")

    password = read_password()
    if not password or not password.isascii() or not password.isdigit():
        sys.exit("set_developer_password: the password must be one or more digits 0-9; nothing was written")

    file = args.data / SETTINGS
    settings = {"type": "EditorLoginSettings"}
    if file.exists():
        try:
            settings = json.loads(file.read_text())
        except (OSError, ValueError) as e:
            sys.exit(f"set_developer_password: {file} cannot be read ({e}); nothing was written")
        if not isinstance(settings, dict):
            sys.exit(f"set_developer_password: {file} does not hold an object; nothing was written")
    settings["passwordHash"] = hash_password(sodium(), password)

    fd, temp = tempfile.mkstemp(prefix=SETTINGS + ".", dir=args.data)
    try:
        with os.fdopen(fd, "w") as out:
            json.dump(settings, out, indent=2)
            out.write("\n")
            out.flush()
            os.fsync(out.fileno())
        os.replace(temp, file)
    except BaseException:
        os.unlink(temp)
        raise
    print(f"set_developer_password: wrote the new password's hash to {file}")


if __name__ == "__main__":
    main()
