# targets: docx_bench word_export_bench word_export_cli
"""The Word rows of bench/compare.sh: our .docx layer building and saving an export-sized
document beside python-docx building the same one (bench/docx_bench.cpp, only the build and
save timed on both sides), and the peak memory of a whole Word export (word_export_cli on
the job of bench/word_export_bench.cpp: 200 passages, then eight times the rows).

    python3 bench/compare_docx.py BUILD_DIR SCRATCH_DIR
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import binary, mb, measured, ms, row  # noqa: E402

build, scratch = sys.argv[1], sys.argv[2]

r = measured([binary(build, 'docx_bench'), '--benchmark_filter=BM_PythonDocxBeside'])
m = re.search(r'python-docx ([\d.]+) s, ours ([\d.]+) s per document', r.text)
if not m:
    sys.exit('docx_bench printed no comparison:\n' + r.text)
python_s, ours_s = float(m.group(1)), float(m.group(2))
row('Word document layer: 2,000 paragraphs and 50 tables built and saved', ms(ours_s),
    'python-docx building the same document %s' % ms(python_s), '%.1fx faster' % (python_s / ours_s),
    '>= 20x faster')

peaks = {}
for rows in (200, 1600):
    d = os.path.join(scratch, 'export%d' % rows)
    os.makedirs(d, exist_ok=True)
    job = measured([binary(build, 'word_export_bench'), '--write-job', d, str(rows)]).text.strip()
    run = measured([binary(build, 'word_export_cli'), job])
    doc_mb = os.path.getsize(os.path.join(d, 'questions.docx')) / 1e6
    peaks[rows] = run.peak_kb
    if rows == 200:
        row('Word export of word_export_bench\'s document, %d passages: peak memory' % rows, mb(run.peak_kb),
            'the document %.1f MB; export %s' % (doc_mb, ms(run.wall)), '%.0fx the document' % (run.peak_kb / 1024 / doc_mb),
            '<= 65 MB (half of 129 MB)')
    else:
        row('the same at eight times the rows (%d passages)' % rows, mb(run.peak_kb),
            'the document %.1f MB; export %s; 200 passages %s' % (doc_mb, ms(run.wall), mb(peaks[200])),
            '%.1fx the 200-passage peak' % (run.peak_kb / peaks[200]), '<= 440 MB (half of 881 MB), linear')
