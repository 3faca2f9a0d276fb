# targets: held_edit_bench
"""The held edit's row of bench/compare.sh: what deciding "held" by comparing the table with
its sheet's rows adds, on a sheet of 2,000 rows (bench/held_edit_bench.cpp): to a table save
the rows it keeps, to a run's start the comparison (an edit in one cell, and the worst case,
no text shared), beside the table save itself in the same process.

    python3 bench/compare_held.py BUILD_DIR SCRATCH_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import binary, measured, row  # noqa: E402

build = sys.argv[1]
o = measured([binary(build, 'held_edit_bench')]).out
save, keep, compare, worst, start = (float(o[k])
                                     for k in ('save_ms', 'keep_ms', 'compare_ms', 'worst_ms', 'run_start_ms'))
row('the held edit decided by comparison, 2,000 rows: the rows a save keeps; a run\'s start with nothing held '
    '(the comparison; after an edit; worst, no text shared)',
    '%.3f ms; %.3f ms (%.3f ms; %.3f ms)' % (keep, start, compare, worst),
    'the table save of that sheet %.1f ms' % save,
    '%.2f %% (worst %.2f %%) of the save' % (100 * (keep + start) / save, 100 * (keep + worst) / save),
    '< 1 % of the save (the worst case, equal rows sharing no text, which no road of ours leaves, a few %)')
