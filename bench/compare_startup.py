# targets: tolvex standin_server mainframe_startup_bench minimal_qt_window process_floor_widgets
"""The start-up rows of bench/compare.sh: whole start-ups of the program to its idle
window, with a 43-sheet workbook (300 rows a sheet) reopened through last_saved_file.json
and the stand-in server answering the version check; each run quits at the first idle turn
of its event loop (TOLVEX_QUIT_AFTER_MS=0). The anchor, in the same X server and alternated
with it: a minimal Qt Widgets program that shows one window and quits at its first idle
turn; beside it the process-start floor, a program linking Qt Widgets that returns at once.
Also the shared libraries each loads at start (as the dynamic loader lists them).

    python3 bench/compare_startup.py BUILD_DIR SCRATCH_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import RUNS, alternate, binary, med, measured, ms, row  # noqa: E402

build, scratch = sys.argv[1], sys.argv[2]
ours_bin, anchor_bin, floor_bin = (binary(build, n) for n in ('tolvex', 'minimal_qt_window', 'process_floor_widgets'))

home = measured([binary(build, 'mainframe_startup_bench'), '--make-home', '300']).text.strip()
server = subprocess.Popen([binary(build, 'standin_server'), '--port', '0', '--quiet'], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
read_fd, write_fd = os.pipe()
xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', '1400x900x24', '-nolisten', 'tcp'],
                        pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(write_fd)
try:
    url = None
    deadline = time.time() + 10
    while url is None and time.time() < deadline:
        m = re.search(r'http://127\.0\.0\.1:\d+', server.stdout.readline())
        url = m.group(0) if m else None
    display = os.read(read_fd, 64).decode().strip()
    if not url or not display:
        sys.exit('the stand-in server or Xvfb did not start')
    env = dict(os.environ, HOME=home, TOLVEX_BASE_URL=url, TOLVEX_ACCOUNT_URL=url, TOLVEX_QUIT_AFTER_MS='0',
               DISPLAY=':' + display)
    env.pop('QT_QPA_PLATFORM', None)
    ours, anchor, floor = alternate([[ours_bin], [anchor_bin], [floor_bin]], runs=max(RUNS, 7), env=env)
    size_mb = sum(os.path.getsize(os.path.join(home, f)) for f in os.listdir(home) if f.endswith('.xlsx')) / 1e6
    row('start to an idle main window, 43-sheet workbook (%.1f MB) reopened: CPU time' % size_mb, ms(med(ours, 'cpu')),
        'minimal Qt Widgets window %s; process-start floor %s' % (ms(med(anchor, 'cpu')), ms(med(floor, 'cpu'))),
        '%.2fx' % (med(ours, 'cpu') / med(anchor, 'cpu')), '<= 2x')
    row('the same, wall time', ms(med(ours)),
        'minimal Qt Widgets window %s; process-start floor %s' % (ms(med(anchor)), ms(med(floor))),
        '%.2fx' % (med(ours) / med(anchor)), '')

    def libraries(program):
        r = measured([program], env=dict(env, LD_TRACE_LOADED_OBJECTS='1'))
        return [line.split()[0] for line in r.text.splitlines() if line.strip()]

    ours_libs, anchor_libs = libraries(ours_bin), libraries(anchor_bin)
    late = [n for n in ('libsndfile', 'libSDL2', 'libpoppler', 'libcurl') if any(l.startswith(n) for l in ours_libs)]
    row('shared libraries loaded at start', str(len(ours_libs)), 'minimal Qt Widgets window %d' % len(anchor_libs),
        '%.1fx' % (len(ours_libs) / len(anchor_libs)),
        'audio, PDF and HTTP libraries on first use' + (' (loaded now: %s)' % ', '.join(late) if late else ''))
finally:
    server.terminate()
    xvfb.terminate()
    server.wait()
    xvfb.wait()
    shutil.rmtree(home, ignore_errors=True)
