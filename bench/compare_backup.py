# targets: backup_bench run_bench review_steps_bench standin_server
"""The backups' rows of bench/compare.sh: one backup of the 43-sheet project beside the copy it
makes, in one process (bench/backup_bench.cpp), the table's save opened afresh (CPU of the
saving thread) and the versions a run with a slow backups folder holds open. With
ANCHOR_BUILD naming the build folder of another commit (built with the same flags), the
last two beside that build's backup_bench (a build whose bench does not measure them says
so), and the two roads a backup follows, beside that build in paired rounds, the order
flipped each round: the run's own time per passage at the stand-in's pace
(bench/run_bench.cpp --run-only) and the review window's row step after an edit, whose
save hands the backup on (bench/review_steps_bench.cpp).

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


def table_save_and_slow_folder(runs):
    """The table's saves (their median and each run's) and the most versions held open, or
    None when the build's bench does not measure them."""
    runs = [r for r in runs if 'table_save_thread_cpu_ms' in r]
    if not runs:
        return None
    saves = [float(r['table_save_thread_cpu_ms']) for r in runs]
    held = max((int(r['slow_folder_open_versions']), float(r['slow_folder_open_mb'])) for r in runs)
    return statistics.median(saves), saves, held


ours_runs, anchor_runs = [o], []
if anchor:
    ours_runs = []
    for i in range(RUNS):
        pair = [(ours_runs, build), (anchor_runs, anchor)]
        for into, b in (pair if i % 2 == 0 else pair[::-1]):
            into.append(measured([binary(b, 'backup_bench')]).out)
ours_m = table_save_and_slow_folder(ours_runs)
anchor_m = table_save_and_slow_folder(anchor_runs)
unmeasured = 'not measured by that build' if anchor else ''


def saves_text(m):
    return '%.2f ms (rounds: %s)' % (m[0], ' '.join('%.2f' % v for v in m[1]))


row('the table\'s save over our own last save, opened afresh (one cell, durable): CPU of the saving thread',
    saves_text(ours_m), saves_text(anchor_m) if anchor_m else unmeasured,
    '%.2fx (ours lower in %d of %d rounds)' % (ours_m[0] / anchor_m[0], sum(a < b for a, b in zip(ours_m[1], anchor_m[1])),
                                                len(ours_m[1])) if anchor_m else '',
    'below the anchor (no entry read back)')
row('a run with a slow backups folder (each copy held 400 ms), 25 saves 20 ms apart: replaced versions held open at most',
    '%d (%.0f MB)' % ours_m[2], '%d (%.0f MB)' % anchor_m[2] if anchor_m else unmeasured, '',
    '<= 2 (the one being copied, one replaced)')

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
