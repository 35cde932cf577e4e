#!/usr/bin/env python3
"""tools/set_developer_password.py: the hash it writes verifies the password (and
only it) with libsodium, the file's other fields stay, and refused passwords
leave the file as it was."""
import ctypes
import ctypes.util
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "set_developer_password.py"


def verify(encoded, password):
    lib = ctypes.CDLL(ctypes.util.find_library("sodium") or "libsodium.so.23")
    assert lib.sodium_init() >= 0
    secret = password.encode()
    return lib.crypto_pwhash_str_verify(encoded.encode(), secret, ctypes.c_ulonglong(len(secret))) == 0


def run(data, typed):
    return subprocess.run([sys.executable, str(TOOL), "--data", str(data)], input=typed, capture_output=True,
                          text=True)


class SetDeveloperPasswordTest(unittest.TestCase):
    def test_writes_a_salted_hash_that_verifies_the_password_only(self):
        with tempfile.TemporaryDirectory() as data:
            done = run(data, "2468\n")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertNotIn("2468", done.stdout + done.stderr)
            text = (Path(data) / "EditorLoginSettings.json").read_text()
            self.assertNotIn("2468", text)
            settings = json.loads(text)
            self.assertEqual(settings["type"], "EditorLoginSettings")
            self.assertTrue(settings["passwordHash"].startswith("$argon2id$"))
            self.assertTrue(verify(settings["passwordHash"], "2468"))
            self.assertFalse(verify(settings["passwordHash"], "2469"))
            self.assertFalse(verify(settings["passwordHash"], ""))
            # A new salt every time: the same password never gives the same string.
            run(data, "2468\n")
            again = json.loads((Path(data) / "EditorLoginSettings.json").read_text())["passwordHash"]
            self.assertNotEqual(again, settings["passwordHash"])

    def test_keeps_the_other_fields_of_the_file(self):
        with tempfile.TemporaryDirectory() as data:
            (Path(data) / "EditorLoginSettings.json").write_text('{"type": "EditorLoginSettings", "note": 1}')
            self.assertEqual(run(data, "7\n").returncode, 0)
            settings = json.loads((Path(data) / "EditorLoginSettings.json").read_text())
            self.assertEqual(settings["note"], 1)
            self.assertTrue(verify(settings["passwordHash"], "7"))

    def test_refuses_anything_but_digits_and_writes_nothing(self):
        for typed in ["12a4\n", "\n", "１２\n", "12 3\n"]:
            with tempfile.TemporaryDirectory() as data:
                done = run(data, typed)
                self.assertEqual(done.returncode, 1, typed)
                self.assertIn("digits", done.stderr)
                self.assertEqual(list(Path(data).iterdir()), [])


if __name__ == "__main__":
    unittest.main()
