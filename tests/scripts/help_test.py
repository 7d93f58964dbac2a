#!/usr/bin/env python3
"""Every script in scripts/ answers --help with its usage, and a mistake on
its command line with the cause in words. The development hub's script
builds the hub and lists the hub's own options, so this runs after the
windows build.

    help_test.py [unittest options]
"""
import glob
import os
import re
import subprocess
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = sorted(os.path.basename(path) for path in glob.glob(os.path.join(ROOT, "scripts", "*.sh")))
# Set up already: no script may install anything for --help.
ENVIRONMENT = dict(os.environ, HISTORY_SET_UP="1")


def run(*arguments):
    return subprocess.run(["bash", *arguments], cwd=ROOT, env=ENVIRONMENT, capture_output=True,
                          text=True, stdin=subprocess.DEVNULL, timeout=240)


class HelpTest(unittest.TestCase):
    # devhub.sh's is below, as it builds the hub.
    def test_every_script_answers_help_with_its_usage(self):
        self.assertIn("demo.sh", SCRIPTS)
        for name in SCRIPTS:
            if name == "devhub.sh":
                continue
            with self.subTest(name):
                result = run(os.path.join("scripts", name), "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout.splitlines()[0],
                                 rf"^usage: (\. )?scripts/{re.escape(name)}( |$)")

    def test_the_hubs_options_come_from_the_hub(self):
        for arguments in (["scripts/devhub.sh", "--help"], ["scripts/demo.sh", "--hub", "--help"]):
            with self.subTest(arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(lines[0], "usage: scripts/devhub.sh [OPTIONS] PORT")
                for option in ("--plugin PLUGIN.dll", "--reserve-nick NICK",
                               "--login-timeout SECONDS", "1 to 86400 (30)"):
                    self.assertIn(option, result.stdout)

    def test_a_mistake_is_named_in_words(self):
        cases = [
            (["scripts/demo.sh", "no-such-transcript.txt"],
             "demo.sh: cannot read no-such-transcript.txt"),
            (["scripts/demo.sh", "a.txt", "b.txt"], "demo.sh: one transcript at most, not 2"),
            (["scripts/devhub.sh", "--login-timeout", "0", "4111"],
             "devhub: --login-timeout takes a whole number of seconds from 1 to 86400, not '0'"),
        ]
        for arguments, problem in cases:
            with self.subTest(arguments):
                result = run(*arguments)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn(problem, result.stderr)


if __name__ == "__main__":
    unittest.main()
