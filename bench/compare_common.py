"""What the sections of bench/compare.sh share: whole-process runs with their wall time,
CPU time and peak memory (the kernel's accounting of that one child, wait4), runs
alternated between ours and the anchor, medians, and the table's rows:

    | measure | ours | anchor, same run | ratio | aim |
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

PY = '/usr/bin/python3'
RUNS = int(os.environ.get('COMPARE_RUNS', '5'))


class Run:
    def __init__(self, wall, cpu, peak_kb, text):
        self.wall = wall        # seconds
        self.cpu = cpu          # user + system seconds
        self.peak_kb = peak_kb  # peak resident memory
        self.text = text        # standard output
        self.out = {}           # its "key value" pairs
        for line in text.splitlines():
            parts = line.split()
            for k, v in zip(parts[::2], parts[1::2]):
                self.out[k] = v


def measured(cmd, env=None, stdin_path=None, check=True):
    """One whole process."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        stdin = open(stdin_path, 'rb') if stdin_path else subprocess.DEVNULL
        t = time.perf_counter()
        p = subprocess.Popen(cmd, stdout=out, stderr=err, stdin=stdin, env=env)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - t
        p.returncode = os.waitstatus_to_exitcode(status)
        if stdin_path:
            stdin.close()
        out.seek(0)
        err.seek(0)
        text = out.read().decode('utf-8', 'replace')
        if check and p.returncode != 0:
            sys.exit('failed (%d): %s\n%s' % (p.returncode, ' '.join(cmd), err.read().decode('utf-8', 'replace')[-3000:]))
    return Run(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, text)


def alternate(commands, runs=RUNS, before=None, env=None):
    """Runs each command `runs` times, in turn (after one warm-up round), so that the
    machine's load falls on all alike. Returns per command the list of runs."""
    results = [[] for _ in commands]
    for i in range(runs + 1):
        for k, cmd in enumerate(commands):
            if before:
                before(k)
            r = measured(cmd, env=env)
            if i > 0:
                results[k].append(r)
    return results


def med(runs, what='wall'):
    return statistics.median(getattr(r, what) for r in runs)


def ms(seconds):
    return '%.1f ms' % (seconds * 1000) if seconds < 10 else '%.2f s' % seconds


def mb(kb):
    return '%.0f MB' % (kb / 1024)


def row(measure, ours, anchor, ratio, aim):
    print('| %s | %s | %s | %s | %s |' % (measure, ours, anchor, ratio, aim), flush=True)


def binary(build, name):
    return os.path.join(build, 'bin', name)


def floor_note(runs, what='wall'):
    """The process-start floor beside a whole-process figure."""
    return 'process-start floor %s' % ms(med(runs, what))
