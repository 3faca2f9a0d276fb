# targets: workbook_tools_bench
"""The workbook tools' rows of bench/compare.sh (bench/workbook_tools_bench.cpp): the
sheet-order tool, the queue sort of every sheet and a merge with a 10-sheet workbook, each
reading, rewriting and saving the 43-sheet project, beside an in-kernel copy of the project
file over an earlier copy.

    python3 bench/compare_tools.py BUILD_DIR SCRATCH_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import binary, measured, row  # noqa: E402

build = sys.argv[1]
o = measured([binary(build, 'workbook_tools_bench')]).out
copy, fresh = float(o['copy_ms']), float(o['fresh_copy_ms'])
for key, label in (('order_ms', 'workbook tool: sheet order'), ('queue_ms', 'workbook tool: queue sort of every sheet'),
                   ('merge_ms', 'workbook tool: merge with a 10-sheet workbook')):
    ours = float(o[key])
    row(label + ' (43 sheets of 300 rows)', '%.0f ms' % ours,
        'in-kernel copy of the project file over an earlier copy %.1f ms (into a fresh name %.1f ms: %.0fx)'
        % (copy, fresh, ours / fresh), '%.0fx the copy' % (ours / copy), '<= 100x the copy')
