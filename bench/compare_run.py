# targets: run_bench standin_server
"""The run's row of bench/compare.sh: one run of 300 passages of one type against the
stand-in server, on a workbook of 43 sheets of 300 rows (bench/run_bench.cpp). Our own time
per passage is its time from the row before to its row less its server answer; the anchor
is the floor every saved result pays, the workbook copied in the kernel over an earlier copy.

    python3 bench/compare_run.py BUILD_DIR SCRATCH_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import binary, measured, row  # noqa: E402

build = sys.argv[1]
o = measured([binary(build, 'run_bench'), '--run-only']).out
own, mean, server, copy = (float(o[k]) for k in ('own_ms', 'own_mean_ms', 'server_ms', 'copy_ms'))
row('run of 300 passages, 43 sheets of 300 rows: our own time per passage (its time less its server answer)',
    '%.1f ms (over the whole run, opening and closing included, %.1f ms)' % (own, mean),
    'in-kernel copy of the workbook over an earlier copy %.1f ms; the server\'s answer %.1f ms' % (copy, server),
    '%.1fx the copy' % (own / copy), '<= 20 ms')
