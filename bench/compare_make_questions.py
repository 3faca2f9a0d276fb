# targets: make_questions_bench
"""The make-questions row of bench/compare.sh: "Make Questions" pressed on the 43-sheet
project (300 rows a sheet, about 8.7 MB), the window painted, beside the project's own open
(MainFrame::load_file) in the same process, alternated over the rounds
(bench/make_questions_bench.cpp); medians of each process, then the median of the processes.

    python3 bench/compare_make_questions.py BUILD_DIR SCRATCH_DIR
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import RUNS, binary, measured, row  # noqa: E402

build = sys.argv[1]
window, opened = [], []
for _ in range(RUNS):
    o = measured([binary(build, 'make_questions_bench'), '7']).out
    window.append(float(o['window_ms']))
    opened.append(float(o['open_ms']))
ratios = [w / o for w, o in zip(window, opened)]
row('"Make Questions" on the 43-sheet project: press to the window painted',
    '%.1f ms (processes: %s)' % (statistics.median(window), ' '.join('%.1f' % v for v in window)),
    "the project's open, same process: %.1f ms (processes: %s)"
    % (statistics.median(opened), ' '.join('%.1f' % v for v in opened)),
    '%.2fx the open (processes: %s)' % (statistics.median(ratios), ' '.join('%.2f' % r for r in ratios)),
    '<= 2x the open')
