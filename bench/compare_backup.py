# targets: backup_bench run_bench review_steps_bench standin_server
"""The backups' row of bench/compare.sh: one backup of the 43-sheet project beside the copy it
makes, in one process (bench/backup_bench.cpp). With ANCHOR_BUILD naming the build folder of
another commit (built with the same flags), also the two roads a backup follows, beside that
build in paired rounds, the order flipped each round: the run's own time per passage at the
stand-in's pace (bench/run_bench.cpp --run-only) and the review window's row step after an
edit, whose save hands the backup on (bench/review_steps_bench.cpp).

    python3 bench/compare_backup.py BUILD_DIR SCRATCH_DIR
    ANCHOR_BUILD=/path/to/build COMPARE_RUNS=8 bash bench/compare.sh backup
"""
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import RUNS, binary, measured, row  # noqa: E402

build = sys.argv[1]
anchor = os.environ.get('ANCHOR_BUILD', '')

o = measured([binary(build, 'backup_bench')]).out
backup, copy, inflate = (float(o[k]) for k in ('backup_cpu_ms', 'copy_cpu_ms', 'inflate_check_cpu_ms'))
row('one backup of the 43-sheet project (run\'s road), CPU of all threads',
    '%.1f ms (wall %.1f ms)' % (backup, float(o['backup_wall_ms'])),
    'the copy it makes, in-kernel, same process: %.1f ms (wall %.1f ms); every entry inflated: %.1f ms'
    % (copy, float(o['copy_wall_ms']), inflate),
    '%.2fx the copy' % (backup / copy), '<= 2x the copy')

if not anchor:
    sys.exit(0)


def run_own(b):
    return float(measured([binary(b, 'run_bench'), '--run-only']).out['own_ms'])


def review_step(b):
    text = measured([binary(b, 'review_steps_bench'), '--benchmark_filter=BM_RowStepAfterEdit',
                     '--benchmark_format=json']).text
    return json.loads(text[text.index('{'):])['benchmarks'][0]['step_ms']


for name, measure, aim, limit in (
        ('the run\'s own time per passage, 300 passages at the stand-in\'s pace', run_own, '<= 1.10x the anchor', 1.10),
        ('review window: a row step after an edit (save, backup handed on, reload)', review_step,
         '<= 1.00x the anchor', 1.00)):
    ours, theirs = [], []
    for i in range(RUNS):
        pair = [(ours, build), (theirs, anchor)]
        for into, b in (pair if i % 2 == 0 else pair[::-1]):
            into.append(measure(b))
    m_ours, m_theirs = statistics.median(ours), statistics.median(theirs)
    faster = sum(a < b for a, b in zip(ours, theirs))
    row(name, '%.2f ms (rounds: %s)' % (m_ours, ' '.join('%.2f' % v for v in ours)),
        '%.2f ms (rounds: %s)' % (m_theirs, ' '.join('%.2f' % v for v in theirs)),
        '%.2fx (ours faster in %d of %d rounds)' % (m_ours / m_theirs, faster, RUNS), aim)
