#!/usr/bin/env bash
# The language-model rows of the comparison, measured side by side in one run:
#
#   POS tagging of 100k words, whole process: build/bin/nlp_tag against
#   `perl -MLingua::EN::Tagger` on the same model (Debian's liblingua-en-tagger-perl) and
#   the same text, best of RUNS whole-process runs each, the ratio, and how often the two
#   agree on a word's tag (tokens aligned by their forms).
#   The same text through the program's whole pipeline (Universal tags and lemmas too).
#
#   bench/compare_nlp.sh [BUILD_DIR] [RUNS]
#
# The start-up row (start to an idle main window with a 43-sheet workbook reopened, against
# a minimal Qt Widgets program) is bench/mainframe_startup_runs.sh; set STARTUP=1 to run it
# from here too.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(dirname "$here")
build=${1:-$src/build}
runs=${2:-7}
cmake --build "$build" --target nlp_tag >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text=$work/words.txt
# 100,000 words of passages: the fixture's sentences over and over
/usr/bin/python3 - "$src/tests/fixtures/nlp_sentences.txt" "$text" <<'PY'
import sys
lines = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l.strip()]
words, i = [], 0
while len(words) < 100000:
    words += lines[i % len(lines)].split()
    i += 1
open(sys.argv[2], "w", encoding="utf-8").write(" ".join(words[:100000]) + "\n")
PY

perl_tag() {
    perl -MLingua::EN::Tagger -e 'binmode(STDOUT, ":utf8"); local $/; my $t = <STDIN>;
        my $p = Lingua::EN::Tagger->new; my $r = $p->add_tags($t);
        utf8::decode($r) unless utf8::is_utf8($r); print $r, "\n";' <"$text"
}

# best wall time in ms of RUNS runs of a command (after one warm-up run)
best_ms() {
    local best=999999999 start end ms
    "$@" >/dev/null
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000 ))
        (( ms < best )) && best=$ms
    done
    echo "$best"   # microseconds
}

perl_us=$(best_ms perl_tag)
ours_us=$(best_ms "$build/bin/nlp_tag" "$text")
pipe_us=$(best_ms "$build/bin/nlp_tag" --pipeline "$text")

perl_tag >"$work/perl.txt"
"$build/bin/nlp_tag" "$text" >"$work/ours.txt"
agreement=$(/usr/bin/python3 - "$work/perl.txt" "$work/ours.txt" <<'PY'
import difflib, re, sys
pat = re.compile(r"<([a-z]+)>(.*?)</\1>")
a = pat.findall(open(sys.argv[1], encoding="utf-8").read())
b = pat.findall(open(sys.argv[2], encoding="utf-8").read())
m = difflib.SequenceMatcher(None, [w for _, w in a], [w for _, w in b], autojunk=False)
alike = same = 0
for blk in m.get_matching_blocks():
    for k in range(blk.size):
        alike += 1
        same += a[blk.a + k][0] == b[blk.b + k][0]
print(f"{100.0 * same / max(alike, 1):.2f}% of {alike} words tokenised alike "
      f"(Perl {len(a)} tokens, ours {len(b)})")
PY
)

awk -v p="$perl_us" -v o="$ours_us" -v q="$pipe_us" 'BEGIN {
    printf "%-54s %12s %12s %10s\n", "row", "anchor", "ours", "ratio"
    printf "%-54s %9.1f ms %9.1f ms %8.1fx faster\n", "POS tagging of 100k words, whole process (Perl)", p / 1000, o / 1000, p / o
    printf "%-54s %9.1f ms %9.1f ms %8.1fx faster\n", "  the same through the whole pipeline (UPOS, lemmas)", p / 1000, q / 1000, p / q
}'
echo "agreement with the Perl tagger on the same text: $agreement"

if [[ "${STARTUP:-0}" == 1 ]]; then
    "$here/mainframe_startup_runs.sh" "$build"
fi
