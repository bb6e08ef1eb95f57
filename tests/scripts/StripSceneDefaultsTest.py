"""scripts/strip-scene-defaults.py on a copy of small scenes, with the real scene-defaults tool.

    StripSceneDefaultsTest.py SCENE_DEFAULTS_TOOL
"""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SCRIPT = HERE.parent.parent / "scripts" / "strip-scene-defaults.py"
TOOL = None


class StripSceneDefaults(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp())
        self.content = self.dir / "content"
        shutil.copytree(HERE / "fixtures" / "content", self.content)
        (self.content / "scenes" / "Layout.expected.json").rename(self.dir / "Layout.expected.json")
        self.scenes = self.content / "scenes"

    def tearDown(self):
        shutil.rmtree(self.dir)

    def strip(self, *args):
        return subprocess.run([sys.executable, str(SCRIPT), "--tool", TOOL, "--content", str(self.content), *args],
                              capture_output=True, text=True)

    def test_removes_only_the_defaults_and_keeps_every_other_byte(self):
        plain = (self.scenes / "Plain.json").read_bytes()
        self.strip("scenes/Layout.json", "scenes/Plain.json")
        self.assertEqual((self.scenes / "Layout.json").read_text(), (self.dir / "Layout.expected.json").read_text())
        self.assertEqual((self.scenes / "Plain.json").read_bytes(), plain)

    def test_a_second_run_changes_nothing(self):
        self.strip("scenes/Layout.json")
        once = (self.scenes / "Layout.json").read_bytes()
        again = self.strip("scenes/Layout.json")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(again.stdout, "")
        self.assertEqual((self.scenes / "Layout.json").read_bytes(), once)

    def test_windows_line_endings_stay(self):
        layout = self.scenes / "Layout.json"
        layout.write_bytes(layout.read_bytes().replace(b"\n", b"\r\n"))
        self.strip("scenes/Layout.json")
        expected = (self.dir / "Layout.expected.json").read_bytes().replace(b"\n", b"\r\n")
        self.assertEqual(layout.read_bytes(), expected)

    def test_check_reports_and_writes_nothing(self):
        before = (self.scenes / "Layout.json").read_bytes()
        result = self.strip("--check", "scenes/Layout.json")
        self.assertEqual(result.returncode, 1)
        self.assertIn("would strip scenes/Layout.json", result.stdout)
        self.assertEqual((self.scenes / "Layout.json").read_bytes(), before)

    def test_a_file_that_does_not_load_is_left_alone_and_named(self):
        before = (self.scenes / "Broken.json").read_bytes()
        result = self.strip()  # every scene: the others are still stripped
        self.assertEqual(result.returncode, 1)
        self.assertIn("scenes/Broken.json: /objects/0/components/0/type", result.stderr)
        self.assertEqual((self.scenes / "Broken.json").read_bytes(), before)
        self.assertEqual((self.scenes / "Layout.json").read_text(), (self.dir / "Layout.expected.json").read_text())


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
