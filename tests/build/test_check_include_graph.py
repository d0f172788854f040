"""The include-graph check finds a planted breach of each of its rules, and
passes the same tree without it."""

import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_include_graph  # noqa: E402

# A tree that keeps every rule.
CLEAN = {
    "strategy/host/clock.h": "",
    "strategy/rules/money.h": '#include "strategy/host/clock.h"\n',
    "platform/system_clock.h": '#include "strategy/host/clock.h"\n',
    "simhost/wheel.h": '#include "strategy/rules/money.h"\n',
    "parallel/lanes.h": '#include "simhost/wheel.h"\n',
    "wheel/wheel.h": '#include "strategy/host/clock.h"\n#include "strategy/rules/money.h"\n',
    "cli/main.cc": ('#include "parallel/lanes.h"\n#include "orvanta/version.h"\n'
                    '#include "cli/pictures/map.h"\n#include "wheel/wheel.h"\n'),
    "cli/pictures/map.h": '#include "simhost/wheel.h"\n#include "base/join.h"\n',
    "python/module.cc": ('#include "platform/system_clock.h"\n#include "orvanta/version.h"\n'
                         '#include "strategy/rules/money.h"\n'),
    "registration/tool.cc": ('#include "registration/tool.h"\n#include "orvanta/version.h"\n'
                             '#include "base/join.h"\n'),
    "registration/tool.h": "",
    "base/join.h": "",
    "tests/strategy/money_test.cc": '#include "simhost/wheel.h"\n',
}

# (case, file, what it includes, the words of the breach)
BREACHES = (
    ("core includes the platform", "strategy/rules/money.h", "platform/system_clock.h",
     "strategy/rules/money.h:2: includes platform/system_clock.h, but strategy/"),
    ("host interface includes a rule", "strategy/host/clock.h", "strategy/rules/money.h",
     "strategy/host/clock.h:1: includes strategy/rules/money.h, but strategy/host/"),
    ("platform includes the embedded host", "platform/system_clock.h", "simhost/wheel.h",
     "platform/system_clock.h:2: includes simhost/wheel.h, but platform/"),
    ("registration includes the core", "registration/tool.h", "strategy/rules/money.h",
     "registration/tool.h:1: includes strategy/rules/money.h, but registration/"),
    ("base includes the embedded host", "base/join.h", "simhost/wheel.h",
     "base/join.h:1: includes simhost/wheel.h, but base/"),
    ("module reaches the parallel layer", "python/module.cc", "parallel/lanes.h",
     "python/module.cc:4: reaches parallel/ through parallel/lanes.h"),
    ("module reaches the embedded host through the core", "strategy/rules/money.h",
     "simhost/wheel.h",
     "python/module.cc:3: reaches simhost/ through strategy/rules/money.h -> simhost/wheel.h"),
    ("embedded host reaches the command", "simhost/wheel.h", "cli/main.cc",
     "simhost/wheel.h:2: reaches cli/ through cli/main.cc"),
    ("wheel includes the embedded host", "wheel/wheel.h", "simhost/wheel.h",
     "wheel/wheel.h:3: includes simhost/wheel.h, but wheel/"),
    ("wheel includes the parallel layer", "wheel/wheel.h", "parallel/lanes.h",
     "wheel/wheel.h:3: includes parallel/lanes.h, but wheel/"),
    ("command reaches the registration tool", "cli/main.cc", "registration/tool.h",
     "cli/main.cc:5: reaches registration/ through registration/tool.h"),
    ("command reaches the tests through a picture", "cli/pictures/map.h",
     "tests/strategy/money_test.cc",
     "cli/main.cc:3: reaches tests/ through cli/pictures/map.h -> tests/strategy/money_test.cc"),
    ("picture includes the command", "cli/pictures/map.h", "cli/main.cc",
     "cli/pictures/map.h:3: includes cli/main.cc, but cli/pictures/"),
)


def plant(root, extra=None):
    files = dict(CLEAN)
    if extra:
        name, include = extra
        files[name] += f'#include "{include}"\n'
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


class IncludeGraphCheck(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name)

    def test_a_tree_that_keeps_the_rules_passes(self):
        plant(self.root)
        files, found = check_include_graph.breaches(str(self.root))
        self.assertEqual(len(files), len(CLEAN))
        self.assertEqual(found, [])

    def test_a_planted_breach_is_found(self):
        for case, name, include, breach in BREACHES:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                plant(pathlib.Path(folder), (name, include))
                _, found = check_include_graph.breaches(folder)
                self.assertTrue(any(line.startswith(breach) for line in found), found)
                self.assertEqual(check_include_graph.main(["check", folder]), 1)


if __name__ == "__main__":
    unittest.main()
