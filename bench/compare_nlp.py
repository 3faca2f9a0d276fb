# targets: nlp_tag process_floor_core
"""The language-model rows of bench/compare.sh: POS tagging of 100k words of passages as
whole processes, build/bin/nlp_tag against `perl -MLingua::EN::Tagger` on the same model
(Debian's liblingua-en-tagger-perl) and the same text, alternated; the program's whole
pipeline (Universal tags and lemmas too) on the same text; and how often the two taggers
agree on a word's tag (tokens aligned by their forms).

    python3 bench/compare_nlp.py BUILD_DIR SCRATCH_DIR
"""
import difflib
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_common import RUNS, alternate, binary, med, measured, ms, row  # noqa: E402

build, scratch = sys.argv[1], sys.argv[2]
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# 100,000 words of passages: the fixture's sentences over and over
lines = [l for l in open(os.path.join(source, 'tests/fixtures/nlp_sentences.txt'), encoding='utf-8').read().split('\n')
         if l.strip()]
words, i = [], 0
while len(words) < 100000:
    words += lines[i % len(lines)].split()
    i += 1
text = os.path.join(scratch, 'words.txt')
with open(text, 'w', encoding='utf-8') as f:
    f.write(' '.join(words[:100000]) + '\n')

PERL = ['perl', '-MLingua::EN::Tagger', '-e',
        'binmode(STDOUT, ":utf8"); local $/; my $t = <STDIN>; my $p = Lingua::EN::Tagger->new; '
        'my $r = $p->add_tags($t); utf8::decode($r) unless utf8::is_utf8($r); print $r, "\\n";']
ours_cmd = [binary(build, 'nlp_tag'), text]
pipe_cmd = [binary(build, 'nlp_tag'), '--pipeline', text]
floor_cmd = [binary(build, 'process_floor_core')]

runs = max(RUNS, 5)
results = [[] for _ in range(4)]
for k in range(runs + 1):
    for n, (cmd, stdin) in enumerate(((PERL, text), (ours_cmd, None), (pipe_cmd, None), (floor_cmd, None))):
        r = measured(cmd, stdin_path=stdin)
        if k > 0:
            results[n].append(r)
perl, ours, pipe, floor = results
row('POS tagging of 100k words, whole process', ms(med(ours)),
    'Perl tagger %s; process-start floor %s' % (ms(med(perl)), ms(med(floor))), '%.1fx faster' % (med(perl) / med(ours)),
    '>= 25x faster')
row('the same, CPU time', ms(med(ours, 'cpu')),
    'Perl tagger %s; process-start floor %s' % (ms(med(perl, 'cpu')), ms(med(floor, 'cpu'))),
    '%.1fx faster' % (med(perl, 'cpu') / med(ours, 'cpu')), '')
row('the same through the whole pipeline (Universal tags, lemmas)', ms(med(pipe)), 'Perl tagger %s' % ms(med(perl)),
    '%.1fx faster' % (med(perl) / med(pipe)), '')

pat = re.compile(r'<([a-z]+)>(.*?)</\1>')
a = pat.findall(perl[-1].text)
b = pat.findall(ours[-1].text)
m = difflib.SequenceMatcher(None, [w for _, w in a], [w for _, w in b], autojunk=False)
alike = same = 0
for blk in m.get_matching_blocks():
    for k in range(blk.size):
        alike += 1
        same += a[blk.a + k][0] == b[blk.b + k][0]
row('agreement with the Perl tagger on the same text', '%.2f%%' % (100.0 * same / max(alike, 1)),
    '%d words tokenised alike (Perl %d tokens, ours %d)' % (alike, len(a), len(b)), '', '>= 96%')
