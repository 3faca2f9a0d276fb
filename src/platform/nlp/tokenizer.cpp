#include "platform/nlp/tokenizer.h"

#include <QSet>
#include <algorithm>

namespace nlp::detail {

bool is_word_char_slow(QChar c) {
    if (c.isLetterOrNumber() || c.isMark() || c == u'_')
        return true;
    return c.category() == QChar::Punctuation_Connector;
}

namespace {

// One character of a chunk being split, with the span of the original text it stands for.
// Inserted blanks have begin == -1.
struct Ch {
    QChar c;
    int begin = -1;
    int end = -1;
    bool kept = false;  // part of a long symbol run: the punctuation rules leave it alone
};
using Chars = std::vector<Ch>;

Ch blank() { return Ch{QChar(u' '), -1, -1, false}; }
bool is_blank(const Ch& ch) { return ch.begin < 0 && ch.c == u' '; }
bool word_at(const Chars& s, int i) { return i >= 0 && i < int(s.size()) && !is_blank(s[i]) && is_word_char(s[i].c); }

// true when a word character follows position i (exclusive) anywhere in the chunk
std::vector<bool> word_later(const Chars& s) {
    std::vector<bool> later(s.size() + 1, false);
    for (int i = int(s.size()) - 1; i >= 0; --i)
        later[i] = later[i + 1] || word_at(s, i + 1);
    return later;
}

void push_blank(Chars& out) { out.push_back(blank()); }

// A character of the text that the punctuation rules may still move (not part of a long
// symbol run, not an inserted blank).
bool free_char(const Chars& s, int i, QChar c) { return !s[i].kept && s[i].begin >= 0 && s[i].c == c; }
bool boundary_after(const Chars& s, int i) { return i >= int(s.size()) || !word_at(s, i); }

// The chunk with every character at which `at(i)` holds set apart between blanks, written
// as `as` (its own character when empty; each character of `as` stands for its span).
template <typename At>
Chars set_apart(const Chars& s, At at, QStringView as = {}) {
    Chars out;
    for (int i = 0; i < int(s.size()); ++i) {
        if (!at(i)) {
            out.push_back(s[i]);
            continue;
        }
        push_blank(out);
        if (as.isEmpty()) out.push_back(s[i]);
        for (QChar c : as) out.push_back(Ch{c, s[i].begin, s[i].end});
        push_blank(out);
    }
    return out;
}

// The chunk with a blank before (or after) every character at which `at(i)` holds.
template <typename At>
Chars blank_before(const Chars& s, At at) {
    Chars out;
    for (int i = 0; i < int(s.size()); ++i) {
        if (at(i)) push_blank(out);
        out.push_back(s[i]);
    }
    return out;
}
template <typename At>
Chars blank_after(const Chars& s, At at) {
    Chars out;
    for (int i = 0; i < int(s.size()); ++i) {
        out.push_back(s[i]);
        if (at(i)) push_blank(out);
    }
    return out;
}

// The chunk with every run of at least `shortest` characters at which `in(i)` holds set
// apart between blanks, written by `write(out, begin, end)`.
template <typename In, typename Write>
Chars set_runs_apart(const Chars& s, In in, int shortest, Write write) {
    Chars out;
    const int n = int(s.size());
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && in(j)) ++j;
        if (j - i < shortest) {
            out.push_back(s[i]);
            ++i;
            continue;
        }
        push_blank(out);
        write(out, i, j);
        push_blank(out);
        i = j;
    }
    return out;
}

// Runs of ten or more non-word characters stay together as one symbol token.
Chars keep_symbol_runs(const Chars& s) {
    return set_runs_apart(
        s, [&](int i) { return !is_word_char(s[i].c); }, 10,
        [&](Chars& out, int begin, int end) {
            for (int k = begin; k < end; ++k) {
                Ch ch = s[k];
                ch.kept = true;
                out.push_back(ch);
            }
        });
}

// Opening quotes: a backquote that opens a word, a double quote as ``, a single quote as `.
Chars split_opening_quotes(Chars s) {
    {
        const auto later = word_later(s);
        s = blank_after(s, [&](int i) {
            return free_char(s, i, u'`') && !(i + 1 < int(s.size()) && s[i + 1].c == u'`') && later[i];
        });
    }
    {
        const auto later = word_later(s);
        s = set_apart(s, [&](int i) { return free_char(s, i, u'"') && later[i]; }, u"``");
    }
    const auto later = word_later(s);
    return set_apart(
        s,
        [&](int i) {
            const bool prev_blocks = i > 0 && (word_at(s, i - 1) || s[i - 1].c.isSpace() || s[i - 1].c == u'\'');
            return free_char(s, i, u'\'') && !prev_blocks && later[i];
        },
        u"`");
}

// Closing quotes: the remaining double quotes as '', a single quote after a word.
Chars split_closing_quotes(Chars s) {
    s = set_apart(s, [&](int i) { return free_char(s, i, u'"'); }, u"''");
    const int n = int(s.size());
    return set_apart(s, [&](int i) {
        return free_char(s, i, u'\'') && word_at(s, i - 1) && !(i + 1 < n && s[i + 1].c == u'\'') &&
               (i + 1 >= n || !is_word_char(s[i + 1].c) || is_blank(s[i + 1]));
    });
}

// A run of two or more dashes becomes one "-" set apart.
Chars split_dashes(const Chars& s) {
    return set_runs_apart(
        s, [&](int i) { return free_char(s, i, u'-'); }, 2,
        [&](Chars& out, int begin, int end) { out.push_back(Ch{QChar(u'-'), s[begin].begin, s[end - 1].end}); });
}

// The first run of three or more periods set apart.
void split_first_ellipsis(Chars& s) {
    const int n = int(s.size());
    for (int i = 0; i + 2 < n; ++i) {
        if (free_char(s, i, u'.') && free_char(s, i + 1, u'.') && free_char(s, i + 2, u'.')) {
            int j = i;
            while (j < n && free_char(s, j, u'.')) ++j;
            s.insert(s.begin() + j, blank());
            s.insert(s.begin() + i, blank());
            return;
        }
    }
}

// Contractions: 'd 'm 's after a letter, n't, 've 'll 're.
Chars split_contractions(Chars s) {
    s = blank_before(s, [&](int i) {
        const int n = int(s.size());
        return free_char(s, i, u'\'') && i > 0 && !is_blank(s[i - 1]) && s[i - 1].c.isLetter() && i + 1 < n &&
               (s[i + 1].c == u'd' || s[i + 1].c == u'm' || s[i + 1].c == u's') && boundary_after(s, i + 2);
    });
    s = blank_before(s, [&](int i) {
        return i + 2 < int(s.size()) && free_char(s, i, u'n') && free_char(s, i + 1, u'\'') &&
               free_char(s, i + 2, u't') && boundary_after(s, i + 3);
    });
    return blank_before(s, [&](int i) {
        if (!(free_char(s, i, u'\'') && i + 2 < int(s.size()) && boundary_after(s, i + 3))) return false;
        const QChar a = s[i + 1].c, b = s[i + 2].c;
        return (a == u'v' && b == u'e') || (a == u'l' && b == u'l') || (a == u'r' && b == u'e');
    });
}

// The punctuation rules, applied in order; each rule reads the chunk as the previous rule
// left it.
Chars split_punct(Chars s) {
    s = keep_symbol_runs(s);
    s = split_opening_quotes(std::move(s));
    s = split_closing_quotes(std::move(s));
    s = split_dashes(s);
    // commas, except inside numbers
    s = set_apart(s, [&](int i) { return free_char(s, i, u',') && !(i + 1 < int(s.size()) && s[i + 1].c.isDigit()); });
    // a colon that ends the chunk
    if (!s.empty() && free_char(s, int(s.size()) - 1, u':')) s.insert(s.end() - 1, blank());
    split_first_ellipsis(s);
    // brackets and the other standard punctuation
    static const auto& shifted = *new QString(QStringLiteral("([{}])!?#$%;~|"));
    s = set_apart(s, [&](int i) { return !s[i].kept && s[i].begin >= 0 && shifted.contains(s[i].c); });
    return split_contractions(std::move(s));
}

struct Piece {
    int begin = 0;
    int end = 0;
    bool symbol_run = false;
    QString rewritten;  // empty when the form is the text itself
};

// The pieces of a chunk split by the punctuation rules; a piece's form is kept only when it
// differs from the text it stands for.
template <typename Out>
void split_at_blanks(const Chars& s, QStringView text, Out&& out) {
    Piece cur;
    QString form;
    bool open = false;
    const auto close = [&] {
        if (QStringView(form) != text.mid(cur.begin, cur.end - cur.begin)) cur.rewritten = form;
        out(std::move(cur));
        cur = Piece{};
        form.clear();
        open = false;
    };
    for (const auto& ch : s) {
        if (is_blank(ch)) {
            if (open) close();
            continue;
        }
        if (!open) {
            cur.begin = ch.begin;
            cur.end = ch.end;
            open = true;
        }
        cur.begin = std::min(cur.begin, ch.begin);
        cur.end = std::max(cur.end, ch.end);
        if (ch.kept) cur.symbol_run = true;
        form.append(ch.c);
    }
    if (open) close();
}

bool is_abbreviation(QStringView head) {
    static const auto& set = *new QSet<QString>([] {
        const char* words =
            // people, army, institutions
            "jr mr ms mrs dr prof esq sr sen sens rep reps gov attys supt det mssrs rev "
            "col gen lt cmdr adm capt sgt cpl maj brig dept univ assn bros ph.d "
            // places, companies
            "arc al ave blvd bld cl ct cres exp expy dist mt mtn ft fy fwy hwy hway la pde pd plz pl rd st tce "
            "mfg inc ltd co corp "
            // states and provinces
            "ala ariz ark cal calif colo conn del fed fla ga ida id ill ind ia kans kan ken ky me md is mass "
            "mich minn miss mo mont neb nebr nev mex okla ok ore penna penn pa dak tenn tex ut vt va wash wis "
            "wisc wy wyo usafa alta man ont que sask yuk "
            // months and the rest
            "jan feb mar apr may jun jul aug sep sept oct nov dec vs etc no esp";
        QSet<QString> s;
        for (const auto& w : QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts)) s.insert(w);
        return s;
    }());
    if (head.size() > 6) return false;  // the longest is "penna"
    return set.contains(head.toString().toLower());
}

bool has_upper_or_nonword(QStringView s) {
    for (QChar c : s)
        if (c.isUpper() || !is_word_char(c)) return true;
    return false;
}

// "U.S", "e.g": letters joined by single periods
bool dotted_letters(QStringView s) {
    if (s.size() < 3) return false;
    for (int i = 0; i < s.size(); ++i) {
        if (i % 2 == 0) {
            if (!s[i].isLetter()) return false;
        } else if (s[i] != u'.') {
            return false;
        }
    }
    return s.size() % 2 == 1;
}

QStringView form_of(const Piece& p, QStringView text) {
    return p.rewritten.isEmpty() ? text.mid(p.begin, p.end - p.begin) : QStringView(p.rewritten);
}

void push_token(Tokens& out, Piece&& p) {
    int rewrite = -1;
    if (!p.rewritten.isEmpty()) {
        rewrite = int(out.rewrites.size());
        out.rewrites.push_back(std::move(p.rewritten));
    }
    out.list.push_back(RawToken{p.begin, p.end, rewrite, p.symbol_run});
}

// "end." -> "end" and "." (a period is always a character of the text itself)
void push_split(Tokens& out, Piece&& p) {
    if (!p.rewritten.isEmpty()) p.rewritten.chop(1);
    p.end -= 1;
    const int dot = p.end;
    push_token(out, std::move(p));
    out.list.push_back(RawToken{dot, dot + 1, -1, false});
}

bool is_space(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return u == u' ' || (u >= u'\t' && u <= u'\r');
    return c.isSpace();
}

}  // namespace

Tokens tokenize(QStringView text) {
    Tokens out;
    const int n = int(text.size());
    // English prose runs some 5 to 6 characters a token, white space included
    out.list.reserve(size_t(n) / 4 + 4);

    // Each piece waits for the next one: a period that ends a sentence comes off its word
    // (abbreviations keep theirs), which the piece after it decides.
    Piece pending;
    bool have_pending = false;
    const auto take = [&](Piece&& next) {
        if (have_pending) {
            Piece& p = pending;
            const QStringView form = form_of(p, text);
            bool split = false;
            if (!p.symbol_run && form.size() >= 2 && form.back() == u'.' && has_upper_or_nonword(form_of(next, text))) {
                const QStringView head = form.chopped(1);
                split = !(is_abbreviation(head) || (head.size() == 1 && head[0].isLetter()) || dotted_letters(head));
            }
            if (split) push_split(out, std::move(p));
            else push_token(out, std::move(p));
        }
        pending = std::move(next);
        have_pending = true;
    };

    for (int i = 0; i < n;) {
        while (i < n && is_space(text[i])) ++i;
        if (i >= n) break;
        int j = i;
        bool all_word = true;
        while (j < n && !is_space(text[j])) {
            all_word = all_word && is_word_char(text[j]);
            ++j;
        }
        // the common shapes take a short road: "word", "word." (the period is decided
        // below), "word," "word;" "word!" "word?" "word:" "word)" and "(word"
        bool word_then_mark = false, mark_then_word = false;
        if (!all_word && j - i >= 2) {
            bool head = true, tail = true;
            for (int k = i; k < j - 1 && head; ++k) head = is_word_char(text[k]);
            for (int k = i + 1; k < j && tail; ++k) tail = is_word_char(text[k]);
            word_then_mark = head && QStringView(u",;!?:).").contains(text[j - 1]);
            mark_then_word = tail && QStringView(u"([{").contains(text[i]);
        }
        if (all_word || (word_then_mark && text[j - 1] == u'.')) {
            take(Piece{i, j, false, {}});
        } else if (word_then_mark) {
            take(Piece{i, j - 1, false, {}});
            take(Piece{j - 1, j, false, {}});
        } else if (mark_then_word) {
            take(Piece{i, i + 1, false, {}});
            take(Piece{i + 1, j, false, {}});
        } else {
            Chars chunk;
            chunk.reserve(size_t(j - i));
            for (int k = i; k < j; ++k) {
                // curly quotes are split like the straight ones the model was trained on
                QChar c = text[k];
                if (c == u'\u201C' || c == u'\u201D') c = u'"';
                else if (c == u'\u2018' || c == u'\u2019') c = u'\'';
                chunk.push_back(Ch{c, k, k + 1, false});
            }
            split_at_blanks(split_punct(std::move(chunk)), text, take);
        }
        i = j;
    }
    if (have_pending) {
        const QStringView form = form_of(pending, text);
        if (!pending.symbol_run && form.size() >= 2 && form.back() == u'.' && is_word_char(form[form.size() - 2]))
            push_split(out, std::move(pending));
        else
            push_token(out, std::move(pending));
    }
    return out;
}

}  // namespace nlp::detail
