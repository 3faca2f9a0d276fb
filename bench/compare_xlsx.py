# targets: xlsx_io_tool
"""The workbook I/O rows of bench/compare.sh: saves and reads of a 43-sheet project
workbook (300 rows of 300-1,000-character cells), once written by us (inline strings) and
once as Excel writes it (shared strings), against an in-kernel copy and openpyxl.

    python3 bench/compare_xlsx.py BUILD_DIR SCRATCH_DIR
"""
import os
import resource
import statistics
import subprocess
import sys
import time

build, scratch = sys.argv[1], sys.argv[2]
TOOL = os.path.join(build, 'bin', 'xlsx_io_tool')
PY = '/usr/bin/python3'
SHEET = '21'  # the middle sheet of 43
RUNS = int(os.environ.get('COMPARE_RUNS', '5'))

OPENPYXL_SAVE = """
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[int(sys.argv[2])]
for c in range(3, 6):
    ws.cell(150, c).value = 'changed question %d' % c
wb.save(sys.argv[1])
"""
OPENPYXL_READ = """
import sys, resource, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[int(sys.argv[2])]
n = sum(len(v) for row in ws.iter_rows(values_only=True) for v in row if isinstance(v, str))
print('chars', n)
print('peak_kb', resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def run(cmd):
    """Wall time of a whole process (s) and what it printed as key value pairs."""
    t = time.perf_counter()
    p = subprocess.run(cmd, capture_output=True, text=True)
    elapsed = time.perf_counter() - t
    if p.returncode != 0:
        sys.exit('failed: %s\n%s' % (' '.join(cmd), p.stderr))
    out = {}
    for line in p.stdout.splitlines():
        parts = line.split()
        for k, v in zip(parts[::2], parts[1::2]):
            out[k] = v
    return elapsed, out


def best_of(n, cmd, before=None):
    times, outs = [], []
    for _ in range(n):
        if before:
            before()
        t, o = run(cmd)
        times.append(t)
        outs.append(o)
    return statistics.median(times), outs[-1]


def ms(s):
    return '%.1f ms' % (s * 1000) if s < 10 else '%.2f s' % s


def row(what, anchor, ours, ratio, goal):
    print('| %s | %s | %s | %s | %s |' % (what, anchor, ours, ratio, goal))


def fresh(src, dst):
    def copy():
        with open(src, 'rb') as a, open(dst, 'wb') as b:
            b.write(a.read())
    return copy


inline = os.path.join(scratch, 'inline.xlsx')
shared = os.path.join(scratch, 'shared.xlsx')
run([TOOL, 'make-inline', inline])
run([TOOL, 'make-shared', shared])
work = os.path.join(scratch, 'work.xlsx')
mb = os.path.getsize(inline) / 1e6

# 1. a one-result save of the workbook kept open, beside the in-kernel copy of the file
fresh(inline, work)()
_, o = run([TOOL, 'save-loop', work, SHEET, str(max(20, RUNS * 6))])
save_ms, copy_ms = float(o['save_ms']), float(o['copy_ms'])
row('one-result save of a 43-sheet, %.1f MB workbook kept open' % mb, 'in-kernel copy of the file, %.1f ms' % copy_ms,
    '%.1f ms' % save_ms, '%.1fx the copy' % (save_ms / copy_ms), '<= 2x the copy')

# 2. the same as whole processes: open, change a row, save
ours, _ = best_of(RUNS, [TOOL, 'save-one', work, SHEET], fresh(inline, work))
anchor, _ = best_of(max(1, RUNS // 2), [PY, '-c', OPENPYXL_SAVE, work, SHEET], fresh(inline, work))
row('the same, whole process', 'openpyxl load + change a row + save, %s' % ms(anchor), ms(ours),
    '%.0fx faster' % (anchor / ours), '>= 250x faster')

# 3. and 4. open + read one sheet, whole process, on both workbooks
for label, path in (('open + read one sheet, whole process', inline),
                    ('the same on an Excel-style workbook (shared strings)', shared)):
    ours, o = best_of(RUNS, [TOOL, 'read', path, SHEET])
    anchor, a = best_of(max(1, RUNS // 2), [PY, '-c', OPENPYXL_READ, path, SHEET])
    if o.get('chars') != a.get('chars'):
        print('warning: %s read %s characters, openpyxl %s' % (path, o.get('chars'), a.get('chars')), file=sys.stderr)
    mem = ''
    if path == shared:
        mem = ', peak %d MB vs %d MB' % (int(o['peak_kb']) // 1024, int(a['peak_kb']) // 1024)
    row(label, 'openpyxl read-only, %s' % ms(anchor), ms(ours) + mem, '%.0fx faster' % (anchor / ours),
        '>= 50x faster' + (', memory below openpyxl' if path == shared else ''))
