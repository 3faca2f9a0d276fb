# targets: xlsx_io_tool process_floor_core
"""The workbook I/O rows of bench/compare.sh: saves and reads of a 43-sheet project
workbook (300 rows of 300-1,000-character cells), once written by us (inline strings) and
once as Excel writes it (shared strings), against an in-kernel copy, openpyxl and the
inflating of the shared strings alone.

    python3 bench/compare_xlsx.py BUILD_DIR SCRATCH_DIR
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import PY, RUNS, alternate, binary, floor_note, mb, med, measured, ms, row  # noqa: E402

build, scratch = sys.argv[1], sys.argv[2]
TOOL = binary(build, 'xlsx_io_tool')
FLOOR = [binary(build, 'process_floor_core')]
SHEET = '21'  # the middle sheet of 43

OPENPYXL_SAVE = """
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[int(sys.argv[2])]
for c in range(3, 6):
    ws.cell(150, c).value = 'changed question %d' % c
wb.save(sys.argv[1])
"""
OPENPYXL_READ = """
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.worksheets[int(sys.argv[2])]
n = sum(len(v) for row in ws.iter_rows(values_only=True) for v in row if isinstance(v, str))
print('chars', n)
"""

inline = os.path.join(scratch, 'inline.xlsx')
shared = os.path.join(scratch, 'shared.xlsx')
measured([TOOL, 'make-inline', inline])
measured([TOOL, 'make-shared', shared])
work = os.path.join(scratch, 'work.xlsx')
size_mb = os.path.getsize(inline) / 1e6


def fresh_work(_=None):
    shutil.copyfile(inline, work)


# 1. a one-result save of the workbook kept open, beside in-kernel copies of the file
fresh_work()
o = measured([TOOL, 'save-loop', work, SHEET, str(max(20, RUNS * 6))]).out
save_ms, copy_ms, fresh_ms = float(o['save_ms']), float(o['copy_ms']), float(o['fresh_copy_ms'])
row('one-result save of a 43-sheet, %.1f MB workbook kept open' % size_mb, '%.1f ms' % save_ms,
    'in-kernel copy over the existing file %.1f ms (into a fresh name %.1f ms)' % (copy_ms, fresh_ms),
    '%.2fx the copy' % (save_ms / copy_ms), '<= 2x the copy')

# 2. the same as whole processes: open, change a row, save
ours, floor = alternate([[TOOL, 'save-one', work, SHEET], FLOOR], before=lambda k: fresh_work() if k == 0 else None)
(anchor,) = alternate([[PY, '-c', OPENPYXL_SAVE, work, SHEET]], runs=max(1, RUNS // 2), before=fresh_work)
row('the same, whole process', ms(med(ours)),
    'openpyxl load + change a row + save %s; %s' % (ms(med(anchor)), floor_note(floor)),
    '%.0fx faster' % (med(anchor) / med(ours)), '>= 250x faster')

# 3. open + read one sheet, whole process, on both workbooks
for label, path in (('open + read one sheet, whole process', inline),
                    ('the same on an Excel-style workbook (shared strings)', shared)):
    ours, floor = alternate([[TOOL, 'read', path, SHEET], FLOOR])
    (anchor,) = alternate([[PY, '-c', OPENPYXL_READ, path, SHEET]], runs=max(1, RUNS // 2))
    if ours[-1].out.get('chars') != anchor[-1].out.get('chars'):
        print('warning: %s read %s characters, openpyxl %s' % (path, ours[-1].out.get('chars'),
                                                               anchor[-1].out.get('chars')), file=sys.stderr)
    row(label, ms(med(ours)), 'openpyxl read-only %s; %s' % (ms(med(anchor)), floor_note(floor)),
        '%.0fx faster' % (med(anchor) / med(ours)), '>= 50x faster')

# 4. the shared strings: reading one sheet against inflating that one part alone (the
# floor: the format gives no way to skip it), and the peak memory
part = 'xl/sharedStrings.xml'
ours, inflate, floor = alternate([[TOOL, 'read', shared, SHEET], [TOOL, 'inflate-part', shared, part], FLOOR])
part_mb = int(inflate[-1].out.get('bytes', '0')) / 1e6
row('shared strings: open + read one sheet of the Excel-style workbook, whole process', ms(med(ours)),
    'inflating its %s (%.1f MB) alone %s; %s' % (part, part_mb, ms(med(inflate)), floor_note(floor)),
    '%.2fx' % (med(ours) / med(inflate)), '<= 1.3x')
row('its peak memory', mb(med(ours, 'peak_kb')),
    'the part inflated alone %s; process-start floor %s' % (mb(med(inflate, 'peak_kb')), mb(med(floor, 'peak_kb'))),
    '%.1fx' % (med(ours, 'peak_kb') / med(inflate, 'peak_kb')), '<= 20 MB')
