#!/usr/bin/env bash
# The language-model rows of bench/compare.sh alone (bench/compare_nlp.py): POS tagging of
# 100k words, whole process, beside the Perl tagger, and the agreement of the two.
#
#   bench/compare_nlp.sh
exec bash "$(dirname "$0")/compare.sh" nlp
