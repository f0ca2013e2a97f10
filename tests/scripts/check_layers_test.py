"""scripts/check-layers on small source trees built in a temporary folder of the test's own."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-layers"

# Three folders, lowest first: base <- middle <- top, as the game's folders are declared.
LISTS = {
    "src/CMakeLists.txt": "add_subdirectory(base)\n",
    "src/base/CMakeLists.txt": "mansion_gameplay_library(base base)\n"
                               "# a link in a comment is no link: target_link_libraries(base PUBLIC middle)\n",
    "src/middle/CMakeLists.txt": "mansion_gameplay_library(middle middle)\n"
                                 "target_link_libraries(middle PUBLIC base)\n",
    "src/top/CMakeLists.txt": "mansion_gameplay_library(top top)\n"
                              "target_link_libraries(top PUBLIC middle)\n",
    "src/base/Port.h": "#pragma once\n",
    "src/middle/Middle.h": '#pragma once\n#include "base/Port.h"\n',
    "src/top/Top.h": '#pragma once\n#include "middle/Middle.h"\n',
}


class CheckLayers(unittest.TestCase):
    def run_on(self, extra):
        with tempfile.TemporaryDirectory(prefix="check-layers-") as root:
            for path, text in {**LISTS, **extra}.items():
                file = pathlib.Path(root, path)
                file.parent.mkdir(parents=True, exist_ok=True)
                file.write_text(textwrap.dedent(text))
            done = subprocess.run([sys.executable, str(SCRIPT), "--root", root], capture_output=True, text=True)
            return done.returncode, done.stderr

    def test_includes_along_the_links_pass(self):
        cases = {
            "own folder": {"src/base/Base.cpp": '#include "base/Port.h"\n'},
            "the folder linked": {"src/middle/Middle.cpp": '#include "middle/Middle.h"\n#include "base/Port.h"\n'},
            "a folder reached through a public link": {"src/top/Top.cpp": '#include "base/Port.h"\n'},
            "system and library headers": {"src/base/Base.cpp": '#include <vector>\n#include "gtest/gtest.h"\n'},
        }
        for name, files in cases.items():
            with self.subTest(name):
                code, errors = self.run_on(files)
                self.assertEqual(code, 0, errors)

    def test_an_include_against_the_links_fails_naming_file_line_and_targets(self):
        cases = {
            "upward by one": ("src/base/Base.cpp", '// the port\n#include "middle/Middle.h"\n', 2, "middle", "base"),
            "upward by two, in a header": ("src/middle/Bad.h", '#pragma once\n#include "top/Top.h"\n', 2, "top",
                                           "middle"),
        }
        for name, (path, text, line, theirs, mine) in cases.items():
            with self.subTest(name):
                code, errors = self.run_on({path: text})
                self.assertEqual(code, 1)
                self.assertIn(f"{path}:{line}: includes", errors)
                self.assertIn(f"of {theirs}, which {mine} does not link", errors)

    def test_a_private_link_is_not_passed_on(self):
        code, errors = self.run_on({
            "src/middle/CMakeLists.txt": "mansion_gameplay_library(middle middle)\n"
                                         "target_link_libraries(middle PRIVATE base)\n",
            "src/top/Top.cpp": '#include "base/Port.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn("src/top/Top.cpp:1: includes \"base/Port.h\" of base, which top does not link", errors)

    def test_a_tree_without_include_roots_is_an_error_not_a_pass(self):
        code, errors = self.run_on({path: "" for path in LISTS if path.endswith("CMakeLists.txt")})
        self.assertEqual(code, 1)
        self.assertIn("no include roots", errors)


if __name__ == "__main__":
    unittest.main()
