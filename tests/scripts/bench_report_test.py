#!/usr/bin/env python3
"""scripts/bench-report pairs each run of ours with its declared partner's
run of the same case, whatever options of the run each names, gives the
bandwidths of the renumbering rows, and refuses a declared pair whose
partner did not run."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'bench-report')
DOCUMENT = "# Benchmarks\n\n<!-- bench-report:begin -->\nold\n<!-- bench-report:end -->\n\nthe rest\n"


def median(name, wall_ms, cpu_ms, **counters):
    run = {"name": name + "_median", "run_name": name, "aggregate_name": "median",
           "real_time": wall_ms, "cpu_time": cpu_ms, "time_unit": "ms"}
    run.update(counters)
    return run


class BenchReportTest(unittest.TestCase):
    def report(self, binaries):
        """Runs the script on JSON files of those binaries' runs; answers
        its exit status, its error output and the document it leaves."""
        with tempfile.TemporaryDirectory() as folder:
            for binary, runs in binaries.items():
                with open(os.path.join(folder, binary + ".json"), "w") as f:
                    json.dump({"benchmarks": runs}, f)
            document = os.path.join(folder, "benchmarks.md")
            with open(document, "w") as f:
                f.write(DOCUMENT)
            done = subprocess.run([sys.executable, SCRIPT, folder, document], capture_output=True, text=True)
            with open(document) as f:
                return done.returncode, done.stderr, f.read()

    def test_runs_pair_by_case_whatever_options_they_name(self):
        status, errors, text = self.report({"LargeProjectBench": [
            median("BM_ReopenProject/iterations:3/real_time", 740, 700),
            median("BM_ReadProjectBytes/real_time", 7, 7),
            median("BM_SaveProjectAs/iterations:3/real_time", 410, 390),
            median("BM_WriteProjectBytes/real_time", 110, 50),
        ]})
        self.assertEqual(status, 0, errors)
        self.assertIn("| `bench_LargeProjectBench` | `BM_ReopenProject` | - | 740 ms (CPU 700 ms) |", text)
        self.assertIn("| 105.71 (CPU 100.00) | wall |", text)
        self.assertIn("| `BM_SaveProjectAs` | - | 410 ms (CPU 390 ms) | as many bytes written", text)
        self.assertTrue(text.endswith("the rest\n"))

    def test_renumbering_rows_give_both_bandwidths_case_by_case(self):
        status, errors, text = self.report({"MeshEditingBench": [
            median("BM_OptimizeBandwidth/nodes:100000/threads:1/generated:1/real_time", 12000, 12000, bandwidth=432),
            median("BM_OptimizeBandwidth/nodes:100000/threads:8/generated:1/real_time", 3600, 1600, bandwidth=432),
            median("BM_BoostReverseCuthillMcKee/nodes:100000/threads:1/generated:1/real_time", 60, 60, bandwidth=504),
            median("BM_BoostReverseCuthillMcKee/nodes:100000/threads:8/generated:1/real_time", 61, 61, bandwidth=504),
        ]})
        self.assertEqual(status, 0, errors)
        self.assertIn("| nodes:100000/threads:1/generated:1 | 12 s (CPU 12 s), bandwidth 432 | "
                      "Boost reverse Cuthill-McKee (one thread) | 60 ms (CPU 60 ms), bandwidth 504 | 200.00", text)
        self.assertIn("| nodes:100000/threads:8/generated:1 | 3.6 s (CPU 1.6 s), bandwidth 432 |", text)
        self.assertIn("| 59.02 (CPU 26.23) |", text)

    def test_a_declared_pair_without_its_partner_is_an_error(self):
        status, errors, text = self.report({"MeshEditingBench": [
            median("BM_OptimizeBandwidth/nodes:100000/threads:8/generated:1/real_time", 3600, 1600, bandwidth=432),
            median("BM_BoostReverseCuthillMcKee/nodes:100000/threads:1/generated:1/real_time", 60, 60, bandwidth=504),
        ]})
        self.assertEqual(status, 1)
        self.assertIn("BM_OptimizeBandwidth/nodes:100000/threads:8/generated:1/real_time has no run of "
                      "BM_BoostReverseCuthillMcKee for the case nodes:100000/threads:8/generated:1", errors)
        self.assertEqual(text, DOCUMENT, "nothing is written")


if __name__ == "__main__":
    unittest.main()
