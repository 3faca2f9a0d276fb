// The passage-analysis box and cells, the two-column passage table, the sentence cuts of a
// translation and the writing-practice tokens.
#include "word_export/textbook_blocks.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/nlp/nlp.h"
#include "word_export/converter.h"

namespace word_export {

namespace {

// Stands for a period that does not end a sentence while the text is cut; only this
// character turns back into ".".
constexpr char16_t kKeptPeriod = 0xE000;

// Matches exactly the characters circled_number gives for 1 to 50: each range runs from one of its
// three bases over 20, 15 or 15 code points.
bool is_circled(char16_t u) {
    return (u >= 0x2460 && u <= 0x2473) || (u >= 0x3251 && u <= 0x325F) || (u >= 0x32B1 && u <= 0x32BF);
}

// Font, size and colour as direct formatting on the runs from `first` on.
void format_runs(docx::Paragraph p, size_t first, const QString& font, double size, const QString& color) {
    // Only runs from `first` on are restyled, so a caller passing the run count taken before
    // appending leaves earlier runs as they were; a `first` at or past the end changes nothing.
    const std::vector<docx::Run> runs = p.runs();
    for (size_t i = first; i < runs.size(); ++i) {
        docx::Run r = runs[i];
        r.set_font(font);
        r.set_size(size);
        r.set_color(color);
    }
}

// No space before or after, so the lines of a box or cell are spaced by the line spacing alone.
void block_paragraph(docx::Paragraph p, double line_spacing) {
    p.set_line_spacing(line_spacing);
    p.set_space_before(0);
    p.set_space_after(0);
}

struct CellBlock {
    QString font;
    double size;
    QString color;
    double line;
};

// The four span forms of a cell line, in this order at each position.
void write_cell_line(docx::Paragraph p, const QString& line, const CellBlock& b) {
    // Alternatives are tried in order at each position, so "[[x]]" takes the double-bracket form,
    // not the single one; no form nests, as each body excludes its own closing mark.
    static const auto& forms =
        *new QRegularExpression(QStringLiteral("<([^>]*)>|\\[\\[([^\\]]*)\\]\\]|\\[([^\\]]*)\\]|\\{([^}]*)\\}"));
    auto add = [&](const QString& text, bool bold, bool underline) {
        if (text.isEmpty()) return;
        docx::Run r = p.add_run(text);
        if (bold) r.set_bold(true);
        if (underline) r.set_underline(QStringLiteral("single"));
        r.set_font(b.font);
        r.set_size(b.size);
        r.set_color(b.color);
    };
    qsizetype pos = 0;
    auto it = forms.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        add(line.mid(pos, m.capturedStart() - pos), false, false);
        pos = m.capturedEnd();
        // capturedStart is -1 for a group that took no part, which tells the form: <..> and [..]
        // bold, [[..]] and {..} underlined; "a <b> {c}" gives plain "a ", bold "b", plain " ",
        // underlined "c".
        if (m.capturedStart(1) >= 0) add(m.captured(1), true, false);
        else if (m.capturedStart(2) >= 0) add(m.captured(2), false, true);
        else if (m.capturedStart(3) >= 0) add(m.captured(3), true, false);
        else add(m.captured(4), false, true);
    }
    // The rest after the last span, or the whole line when there is none, as plain text.
    add(line.mid(pos), false, false);
}

void write_cell_lines(docx::Cell cell, const QStringList& lines, const CellBlock& b) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line fills the cell's existing first paragraph, so the cell gets no leading
        // blank paragraph; each further line adds one, and an empty list writes nothing.
        docx::Paragraph p = i == 0 ? cell.first_paragraph() : cell.add_paragraph();
        block_paragraph(p, b.line);
        write_cell_line(p, lines[i], b);
    }
}

}  // namespace

// ---- circled numbers and sentences -------------------------------------------------------------

QString circled_number(int n) {
    if (n >= 1 && n <= 20) return QString(QChar(char16_t(0x2460 + n - 1)));
    if (n >= 21 && n <= 35) return QString(QChar(char16_t(0x3251 + n - 21)));
    if (n >= 36 && n <= 50) return QString(QChar(char16_t(0x32B1 + n - 36)));
    return QStringLiteral("(%1)").arg(n);
}

QString split_text_at_circled_numbers(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        // No break while the output is still empty; "①A ②B" becomes "①A \n②B", the space before ②
        // left at the end of the first line.
        if (is_circled(c.unicode()) && !out.isEmpty()) out += u'\n';
        out += c;
    }
    return out;
}

namespace {

// Each pattern needs whitespace after the period; the period becomes kKeptPeriod and the
// whitespace one space, so the sentence-end pattern, which needs a real period and a space, cannot
// cut there. Titles are matched case-sensitively, so "MR. " still cuts.
QString protect_periods(QString t) {
    const QString kept = QString(QChar(kKeptPeriod));
    static const auto& titles = *new QRegularExpression(QStringLiteral(
        "\\b(Mr|Mrs|Ms|Mt|Dr|Prof|St|Ave|Blvd|Capt|Col|Gen|Lt|Pvt|Jr|Sr|Rev|Etc|Inc|Ltd|Co|esp|Fig|Op|No|Vol|Rd|Tel|"
        "Gov|Esq|Maj|Sgt|Cpl|Adm|Mdm|Fr|Bros|Dept|Assn|Univ|Inst|Corp|Rep|Sen|Ed|Fwd|Mfg|Jan|Feb|Mar|Apr|Aug|Sept|"
        "Oct|Nov|Dec|CEO|CFO|CIO|vs)\\.\\s+"));
    // "5 ft. tall" becomes "5 ft" + kept period + " tall", the two groups rejoined by one space.
    static const auto& units =
        *new QRegularExpression(QStringLiteral("(\\d+|\\bsq|\\bcu)\\s+(in|ft|oz|lb|ct|yr|wk|mo)\\.\\s+"));
    // Dotted initials: in "U.S. Army" the match ".S. " keeps ".S" and its closing period is kept;
    // the first period has no space after it and never cuts.
    static const auto& initials = *new QRegularExpression(QStringLiteral("(\\.[A-Za-z])\\.\\s+"));
    t.replace(titles, QStringLiteral("\\1") + kept + u' ');
    t.replace(units, QStringLiteral("\\1 \\2") + kept + u' ');
    t.replace(initials, QStringLiteral("\\1") + kept + u' ');
    return t;
}

}  // namespace

namespace {

// Cuts every paragraph of the text into sentences and numbers them with one count for the
// whole text; the runs of line breaks between paragraphs stay as they are. A paragraph's
// numbered sentences are joined by `joiner`; a blank paragraph stays unchanged when
// `keep_blank` (else it gives nothing).
QString number_sentences(const QString& text, const QString& joiner, bool keep_blank) {
    QString t = text;
    // CRLF is replaced before lone CR, else each CRLF would become two newlines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    static const auto& breaks = *new QRegularExpression(QStringLiteral("\n+"));
    // A sentence ends at ., ? or !, with at most one closing bracket or quote, then exactly one
    // space, which becomes the cut: 'He left. "Why?" she asked.' gives He left. / "Why?" / she
    // asked.
    static const auto& ends = *new QRegularExpression(QStringLiteral("([.?!][)\"'\u2019\u201D]?) "));
    // Shared by all paragraphs: if the first paragraph ends at ③ the next starts at ④.
    int counter = 1;
    auto number_text = [&](const QString& piece) {
        // Break runs take all consecutive newlines, so a blank piece is whitespace only or empty;
        // without keep_blank it numbers nothing and gives "".
        if (keep_blank && piece.trimmed().isEmpty()) return piece;
        QString marked = protect_periods(piece);
        marked.replace(ends, QStringLiteral("\\1\n"));
        QStringList out;
        for (QString s : marked.split(u'\n')) {
            s = s.trimmed();
            if (s.isEmpty()) continue;
            // Placeholders turn back into periods only after cutting; the number is prefixed with
            // no space, as in "①He left.".
            s.replace(QChar(kKeptPeriod), u'.');
            out << circled_number(counter++) + s;
        }
        return out.join(joiner);
    };
    QString result;
    qsizetype pos = 0;
    auto it = breaks.globalMatch(t);
    // "A. B.\n\nC." gives "①A.\n②B.\n\n③C." with a newline joiner and "①A. ②B.\n\n③C." with a
    // blank joiner.
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += number_text(t.mid(pos, m.capturedStart() - pos));
        result += m.captured();
        pos = m.capturedEnd();
    }
    result += number_text(t.mid(pos));
    return result;
}

}  // namespace

QString add_circled_numbers_to_sentences(const QString& text) {
    return number_sentences(text, QStringLiteral("\n"), false);
}

QString number_sentences_inline(const QString& text) { return number_sentences(text, QStringLiteral(" "), true); }

// ---- tokens -----------------------------------------------------------------------------------

QStringList _tokenize_keep_brackets(const QString& text, const nlp::Pipeline* pipeline) {
    // Bracketed phrases of at least one character; the text between them and each phrase alternate
    // in `pieces`, the tail coming last.
    static const auto& bracketed = *new QRegularExpression(QStringLiteral("\\[[^\\]]+\\]|<[^>]+>"));
    static const auto& blanks = *new QRegularExpression(QStringLiteral("\\s+"));
    QStringList pieces;
    qsizetype pos = 0;
    auto it = bracketed.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        pieces << text.mid(pos, m.capturedStart() - pos) << m.captured();
        pos = m.capturedEnd();
    }
    pieces << text.mid(pos);

    QStringList tokens;
    for (const QString& raw : pieces) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty()) continue;
        if (piece.startsWith(u'[') || piece.startsWith(u'<')) {
            tokens << piece;
            continue;
        }
        // The pipeline's tokens except punctuation, number-like and blank ones.
        if (pipeline) {
            for (const nlp::Token& tok : pipeline->tokens(piece))
                if (!tok.is_punct && !tok.like_num && !tok.text.trimmed().isEmpty()) tokens << tok.text;
            continue;
        }
        static const auto& strip = *new QString(QStringLiteral(".,!?;:"));
        // Without a pipeline, outer .,!?;: are stripped and all-digit words dropped, so "In 2020,
        // he ran!" gives In, he, ran.
        for (QString w : piece.split(blanks, Qt::SkipEmptyParts)) {
            while (!w.isEmpty() && strip.contains(w.front())) w.remove(0, 1);
            while (!w.isEmpty() && strip.contains(w.back())) w.chop(1);
            if (w.isEmpty()) continue;
            bool digits = true;
            for (QChar c : w) digits = digits && c.isDigit();
            if (!digits) tokens << w;
        }
    }
    return tokens;
}

// Each token is tagged on its own, so one token may yield several; pronouns, punctuation and
// determiners with lemma a, an or the are dropped, proper nouns keep their text and other words
// become lower-case lemmas.
QStringList _lemmatize_tokens(const QString& sentence, const nlp::Pipeline* pipeline) {
    QStringList out;
    for (const QString& token : _tokenize_keep_brackets(sentence, pipeline)) {
        if (token.startsWith(u'[') || token.startsWith(u'<')) {
            out << token;
            continue;
        }
        if (!pipeline) {
            // Without a pipeline nothing is dropped, only lower-cased.
            out << token.toLower();
            continue;
        }
        for (const nlp::Token& t : pipeline->tokens(token)) {
            if (t.is_punct || t.pos == u"PRON") continue;
            const QString lemma = t.lemma.toLower();
            if (t.pos == u"DET" && (lemma == u"a" || lemma == u"an" || lemma == u"the")) continue;
            out << (t.pos == u"PROPN" ? t.text : lemma);
        }
    }
    return out;
}

QStringList ExcelToWordConverter::_tokenize_keep_brackets(const QString& text) const {
    // The converter's own pipeline, which may be null.
    return word_export::_tokenize_keep_brackets(text, nlp);
}

QStringList ExcelToWordConverter::_lemmatize_tokens(const QString& sentence) const {
    return word_export::_lemmatize_tokens(sentence, nlp);
}

// ---- passage-analysis box ---------------------------------------------------------------------

void ExcelToWordConverter::apply_jimun_analysis_formatting(docx::Paragraph placeholder, const QStringList& lines) const {
    docx::BlockContainer container = placeholder.container();
    apply_bold_underline_to_paragraph(placeholder, lines);
    // the box's lines are the last paragraphs of the container
    const std::vector<docx::Paragraph> ps = container.paragraphs();
    // Capped at both counts so the unsigned start index cannot go below zero; with 5 paragraphs
    // and 3 lines, paragraphs 2 to 4 are restyled.
    const size_t n = std::min(ps.size(), static_cast<size_t>(lines.size()));
    for (size_t i = ps.size() - n; i < ps.size(); ++i) {
        block_paragraph(ps[i], jimun_analysis_line_spacing);
        format_runs(ps[i], 0, jimun_analysis_font, jimun_analysis_font_size, jimun_analysis_font_color.hex());
    }
}

void ExcelToWordConverter::add_jimun_analysis_formatted_text(docx::Paragraph paragraph, const QString& text,
                                                             const QStringList& words, const QString& color) const {
    // Counted before adding so only the new runs get the analysis font and size and the given
    // colour.
    const size_t first = paragraph.runs().size();
    add_formatted_text(paragraph, text, words);
    format_runs(paragraph, first, jimun_analysis_font, jimun_analysis_font_size, color);
}

void ExcelToWordConverter::process_jimun_analysis_nested_formatting(docx::Paragraph paragraph, const QString& span_text,
                                                                    bool bold, bool underline,
                                                                    const QString& color) const {
    const size_t first = paragraph.runs().size();
    process_nested_formatting(paragraph, span_text, bold, underline);
    format_runs(paragraph, first, jimun_analysis_font, jimun_analysis_font_size, color);
}

// ---- the text width, the two-column passage table ----------------------------------------------

std::optional<int> usable_page_width(docx::Document& doc) {
    const std::vector<docx::Section> sections = doc.sections();
    if (sections.empty()) return std::nullopt;
    const docx::Section s = sections.back();
    const auto left = s.margin(docx::BorderSide::Left), right = s.margin(docx::BorderSide::Right);
    const int width = s.page_width();
    if (width <= 0 || !left || !right) return std::nullopt;
    // E.g. width 11906 and margins of 1134 give 9638; with two columns 425 apart, (9638 - 425) / 2
    // = 4606 after integer division.
    int usable = width - *left - *right;
    // in a section of several columns a table fits one column
    if (const int n = s.column_count(); n > 1) usable = (usable - (n - 1) * s.column_space()) / n;
    if (usable <= 0) return std::nullopt;
    return usable;
}

int text_width(docx::Document& doc) { return usable_page_width(doc).value_or(docx::twips_from_cm(16.0)); }

void fit_columns_to_text_width(docx::Document& doc, docx::Table table, const std::vector<double>& shares) {
    const int cols = table.column_count();
    if (cols == 0) return;
    std::vector<double> share(static_cast<size_t>(cols), 1.0);
    // Missing shares default to 1; shares beyond the column count are ignored.
    for (size_t c = 0; c < share.size() && c < shares.size(); ++c) share[c] = shares[c];
    double total = 0;
    for (double x : share) total += x;
    const int usable = text_width(doc);
    // each column ends where its share of the width ends, rounded: together exactly the width
    double before = 0;
    int start = 0;
    for (int c = 0; c < cols; ++c) {
        before += share[static_cast<size_t>(c)];
        // Rounding the running end, not each width, keeps errors from adding up: usable 9000 and
        // shares 1:1:3:3 give ends 1125, 2250, 5625, 9000 and widths 1125, 1125, 3375, 3375.
        const int end = c + 1 == cols ? usable : static_cast<int>(std::lround(usable * before / total));
        table.set_column_width(c, end - start);
        start = end;
    }
}

std::pair<docx::Cell, docx::Cell> ExcelToWordConverter::create_two_column_passage_table(docx::Document& doc,
                                                                                        int left_ratio,
                                                                                        int right_ratio) const {
    const int usable = text_width(doc);
    // A ratio sum of zero or less falls back to 10; the product runs in long long; the right
    // column takes the rest. E.g. 9638 at 6:4 gives 5782 and 3856.
    const int total = left_ratio + right_ratio > 0 ? left_ratio + right_ratio : 10;
    const int left_width = static_cast<int>(static_cast<long long>(usable) * std::max(0, left_ratio) / total);
    const int right_width = usable - left_width;
    docx::Table table = doc.body().add_table(1, 2, left_width);
    table.set_column_width(0, left_width);
    table.set_column_width(1, right_width);
    // Both cells get a black single border of size 10 on all four edges, margins of 5 and an
    // emptied first paragraph for write_cell_lines to fill.
    const docx::Border edge{QStringLiteral("single"), 10, 0, QStringLiteral("000000")};
    for (int c = 0; c < 2; ++c) {
        docx::Cell cell = table.cell(0, c);
        set_cell_border(cell, all_four_edges(edge));
        set_cell_margins(cell, 5, 5, 5, 5);
        cell.first_paragraph().remove_content();
    }
    return {table.cell(0, 0), table.cell(0, 1)};
}

// The same cell writer, with the analysis look here and the translation look below.
void ExcelToWordConverter::apply_jimun_analysis_formatting_to_cell(docx::Cell cell, const QStringList& lines) const {
    write_cell_lines(cell, lines,
                     {jimun_analysis_font, jimun_analysis_font_size, jimun_analysis_font_color.hex(), jimun_analysis_line_spacing});
}

void ExcelToWordConverter::apply_hanjul_haesuk_formatting_to_cell(docx::Cell cell, const QStringList& lines) const {
    write_cell_lines(cell, lines,
                     {hanjul_haesuk_font, hanjul_haesuk_font_size, hanjul_haesuk_font_color.hex(), hanjul_haesuk_line_spacing});
}

}  // namespace word_export
