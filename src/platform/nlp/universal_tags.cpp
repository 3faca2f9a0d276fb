/*
 * Turns the model's tags into Penn Treebank names and Universal POS tags, and answers whether a
 * token reads as punctuation or as a number. Most tags map through a fixed table, searched by the
 * tag packed into a 64-bit key. A few cases look at the word and at the tags after it: forms of
 * be, have and do, "not" and "n't", subordinators, "to", and the demonstratives. The word lists
 * are sorted vectors built on first use and never freed. universal_tags reads lower[i] for every i
 * < tags.size(), so `lower` must be at least as long as `tags`.
 */
#include "platform/nlp/universal_tags.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace nlp::detail {

namespace {

// A small sorted word list: looked up without hashing or copying the word.
class WordList {
public:
    // Splits on spaces, dropping empty parts, and copies each word as UTF-16. The list is sorted
    // so that contains() can search it by halves.
    explicit WordList(const char* words) {
        for (const auto& w : QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts))
            words_.emplace_back(reinterpret_cast<const char16_t*>(w.utf16()), size_t(w.size()));
        std::sort(words_.begin(), words_.end());
    }
    bool contains(QStringView w) const {
        const std::u16string_view key(w.utf16(), size_t(w.size()));
        // Takes a view of the word, so nothing is copied or hashed; u16string_view orders by code
        // unit, the same order std::sort gave the strings.
        auto it = std::lower_bound(words_.begin(), words_.end(), key,
                                   [](const std::u16string& a, std::u16string_view b) { return std::u16string_view(a) < b; });
        // lower_bound only finds where the word would go, so equality is checked as well.
        return it != words_.end() && std::u16string_view(*it) == key;
    }

private:
    std::vector<std::u16string> words_;
};

WordList word_set(const char* words) { return WordList(words); }

const WordList& be_forms() {
    // The list is made with new and never deleted, so the reference stays valid even while other
    // static objects are destroyed at exit.
    static const auto& s = *new WordList(word_set("be am is are was were been being 'm 're 's"));
    return s;
}
const WordList& have_forms() {
    static const auto& s = *new WordList(word_set("have has had having 've 'd"));
    return s;
}
const WordList& do_forms() {
    static const auto& s = *new WordList(word_set("do does did"));
    return s;
}
const WordList& subordinators() {
    static const auto& s = *new WordList(word_set("although though because if unless whether whereas while that lest"));
    return s;
}
const WordList& demonstratives() {
    static const auto& s = *new WordList(word_set("this that these those"));
    return s;
}

// Only a plain "rb" counts; "rbr" and "rbs" stop next_non_adverb.
bool is_adverbial(const QString& tag) { return tag == QLatin1String("rb"); }

// The next token after position i that is not an adverb ("not", "n't", "also", ...).
int next_non_adverb(const std::vector<QString>& tags, size_t i) {
    // Returns -1 when i is the last token or only adverbs follow it.
    for (size_t k = i + 1; k < tags.size(); ++k)
        if (!is_adverbial(tags[k])) return int(k);
    return -1;
}

// "do" helps a verb when a base-form verb follows after at most a few words of the subject
// ("Do you like it?", "did not go", "does the dog bark").
bool do_helps(const std::vector<QString>& tags, size_t i) {
    // Looks at most five tokens past i, for example "does the dog bark" with tags vbz det nn vb:
    // det and nn are skipped, vb gives true.
    static const auto& skippable = *new WordList(word_set("rb prp prps det nn nns nnp nnps jj cd pdt"));
    for (size_t k = i + 1; k < tags.size() && k <= i + 5; ++k) {
        if (tags[k] == QLatin1String("vb") || tags[k] == QLatin1String("vbp")) return true;
        // Any tag outside the list, such as "in" or a past-tense "vbd", ends the search with
        // false.
        if (!skippable.contains(tags[k])) return false;
    }
    return false;
}

}  // namespace

QString penn_tag(const QString& t) {
    static const auto& special = *new QHash<QString, QString>{
        {QStringLiteral("det"), QStringLiteral("DT")},   {QStringLiteral("pp"), QStringLiteral(".")},
        {QStringLiteral("ppc"), QStringLiteral(",")},    {QStringLiteral("ppd"), QStringLiteral("$")},
        {QStringLiteral("ppl"), QStringLiteral("``")},   {QStringLiteral("ppr"), QStringLiteral("''")},
        {QStringLiteral("pps"), QStringLiteral(":")},    {QStringLiteral("lrb"), QStringLiteral("-LRB-")},
        {QStringLiteral("rrb"), QStringLiteral("-RRB-")}, {QStringLiteral("prps"), QStringLiteral("PRP$")},
        {QStringLiteral("wps"), QStringLiteral("WP$")},
    };
    // A tag with no special name is upper-cased: "nn" gives "NN", "vbz" gives "VBZ".
    auto it = special.constFind(t);
    return it != special.constEnd() ? it.value() : t.toUpper();
}

std::vector<QString> universal_tags(const std::vector<QString>& lower, const std::vector<QString>& tags) {
    // Sorted once. Its only use is to build `packed` below.
    static const auto& plain = *new std::vector<std::pair<QString, QString>>([] {
        std::vector<std::pair<QString, QString>> v{
        {QStringLiteral("cc"), QStringLiteral("CCONJ")},  {QStringLiteral("cd"), QStringLiteral("NUM")},
        {QStringLiteral("det"), QStringLiteral("DET")},   {QStringLiteral("pdt"), QStringLiteral("DET")},
        {QStringLiteral("ex"), QStringLiteral("PRON")},   {QStringLiteral("fw"), QStringLiteral("X")},
        {QStringLiteral("ls"), QStringLiteral("X")},      {QStringLiteral("in"), QStringLiteral("ADP")},
        {QStringLiteral("rp"), QStringLiteral("ADP")},    {QStringLiteral("jj"), QStringLiteral("ADJ")},
        {QStringLiteral("jjr"), QStringLiteral("ADJ")},   {QStringLiteral("jjs"), QStringLiteral("ADJ")},
        {QStringLiteral("md"), QStringLiteral("AUX")},    {QStringLiteral("nn"), QStringLiteral("NOUN")},
        {QStringLiteral("nns"), QStringLiteral("NOUN")},  {QStringLiteral("nnp"), QStringLiteral("PROPN")},
        {QStringLiteral("nnps"), QStringLiteral("PROPN")}, {QStringLiteral("pos"), QStringLiteral("PART")},
        {QStringLiteral("prp"), QStringLiteral("PRON")},  {QStringLiteral("prps"), QStringLiteral("PRON")},
        {QStringLiteral("wp"), QStringLiteral("PRON")},   {QStringLiteral("wps"), QStringLiteral("PRON")},
        {QStringLiteral("wdt"), QStringLiteral("PRON")},  {QStringLiteral("rb"), QStringLiteral("ADV")},
        {QStringLiteral("rbr"), QStringLiteral("ADV")},   {QStringLiteral("rbs"), QStringLiteral("ADV")},
        {QStringLiteral("wrb"), QStringLiteral("ADV")},   {QStringLiteral("to"), QStringLiteral("PART")},
        {QStringLiteral("uh"), QStringLiteral("INTJ")},   {QStringLiteral("sym"), QStringLiteral("SYM")},
        {QStringLiteral("ppd"), QStringLiteral("SYM")},   {QStringLiteral("pp"), QStringLiteral("PUNCT")},
        {QStringLiteral("ppc"), QStringLiteral("PUNCT")}, {QStringLiteral("ppl"), QStringLiteral("PUNCT")},
        {QStringLiteral("ppr"), QStringLiteral("PUNCT")}, {QStringLiteral("pps"), QStringLiteral("PUNCT")},
        {QStringLiteral("lrb"), QStringLiteral("PUNCT")}, {QStringLiteral("rrb"), QStringLiteral("PUNCT")},
        };
        std::sort(v.begin(), v.end());
        return v;
    }());
    // keyed by the tag name packed into a number (model tags have at most four letters)
    const auto pack = [](QStringView t) -> uint64_t {
        // A tag longer than four characters, like the empty tag, packs to 0. Lookup treats 0 as
        // "not found".
        if (t.size() > 4) return 0;
        uint64_t k = 0;
        // Each 16-bit unit is shifted in, so "cd" becomes (0x63 << 16) | 0x64. Four units fill the
        // 64 bits.
        for (QChar c : t) k = (k << 16) | c.unicode();
        return k;
    };
    // Built on the first call only. It captures `pack` by reference, which is safe because it runs
    // inside that call.
    static const auto& packed = *new std::vector<std::pair<uint64_t, QString>>([&] {
        std::vector<std::pair<uint64_t, QString>> v;
        for (const auto& [name, upos] : plain) v.emplace_back(pack(name), upos);
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return v;
    }());
    const auto plain_upos = [&](const QString& t) -> const QString& {
        const uint64_t k = pack(t);
        auto it = std::lower_bound(packed.begin(), packed.end(), k,
                                   [](const std::pair<uint64_t, QString>& e, uint64_t key) { return e.first < key; });
        static const auto& other = *new QString(QStringLiteral("X"));
        // An unknown tag, or one that packs to 0, gets "X". The returned reference points into
        // static storage.
        return k != 0 && it != packed.end() && it->first == k ? it->second : other;
    };
    std::vector<QString> out(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        const QString& t = tags[i];
        const QString& w = lower[i];
        QString pos;
        // Every vb* tag starts as VERB and becomes AUX only by the rules below.
        if (t.startsWith(QLatin1String("vb"))) {
            pos = QStringLiteral("VERB");
            // Be forms, contractions included ("'s", "'re"), are always AUX.
            if (be_forms().contains(w)) {
                pos = QStringLiteral("AUX");
            } else if (have_forms().contains(w)) {
                // "has not gone" skips "not" and reaches vbn, so it is AUX. "have a dog" reaches
                // det, so it stays VERB.
                int k = next_non_adverb(tags, i);
                if (k >= 0 && (tags[k] == QLatin1String("vbn") || lower[k] == QLatin1String("been"))) pos = QStringLiteral("AUX");
            } else if (do_forms().contains(w) && do_helps(tags, i)) {
                pos = QStringLiteral("AUX");
            }
        } else if (t == QLatin1String("rb") && (w == QLatin1String("not") || w == QLatin1String("n't"))) {
            pos = QStringLiteral("PART");
        } else if (t == QLatin1String("in") && subordinators().contains(w)) {
            pos = QStringLiteral("SCONJ");
        } else if (t == QLatin1String("to")) {
            // "to go" and "to really go" (one rb, then vb) give PART. "to the park" gives ADP, and
            // so does "to" at the end of the sentence.
            bool verb_follows = i + 1 < tags.size() && (tags[i + 1] == QLatin1String("vb") || (tags[i + 1] == QLatin1String("rb") && i + 2 < tags.size() && tags[i + 2] == QLatin1String("vb")));
            pos = verb_follows ? QStringLiteral("PART") : QStringLiteral("ADP");
        } else if (t == QLatin1String("det") && demonstratives().contains(w)) {
            // "that is", "this will", "those in" and a sentence-final "this" stand alone. So does
            // a demonstrative before any tag beginning "pp" (punctuation); "that dog" is a DET.
            bool stands_alone = i + 1 >= tags.size() || tags[i + 1].startsWith(QLatin1String("vb")) || tags[i + 1] == QLatin1String("md") ||
                                tags[i + 1] == QLatin1String("in") || tags[i + 1].startsWith(QLatin1String("pp"));
            pos = stands_alone ? QStringLiteral("PRON") : QStringLiteral("DET");
        } else {
            pos = plain_upos(t);
        }
        out[i] = pos;
    }
    return out;
}

bool is_punct(const QString& text) {
    // Empty text is not punctuation; otherwise every UTF-16 unit must be punctuation.
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isPunct()) return false;
    return true;
}

bool like_num(const QString& input) {
    static const auto& number_words = *new WordList(word_set(
        "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
        "seventeen eighteen nineteen twenty thirty forty fifty sixty seventy eighty ninety hundred thousand "
        "million billion trillion quadrillion dozen"));
    static const auto& ordinal_words = *new WordList(word_set(
        "first second third fourth fifth sixth seventh eighth ninth tenth eleventh twelfth thirteenth fourteenth "
        "fifteenth sixteenth seventeenth eighteenth nineteenth twentieth thirtieth fortieth fiftieth sixtieth "
        "seventieth eightieth ninetieth hundredth thousandth millionth billionth trillionth"));
    QStringView v(input);
    // Strips one leading sign (+, -, ± or ~): "-5" and "~10" are judged as "5" and "10".
    if (!v.isEmpty() && (v[0] == u'+' || v[0] == u'-' || v[0] == u'\u00B1' || v[0] == u'~')) v = v.mid(1);
    bool has_digit = false;
    // QChar::isDigit accepts Unicode decimal digits, not only 0-9.
    for (QChar c : v)
        if (c.isDigit()) {
            has_digit = true;
            break;
        }
    if (!has_digit) {
        // number words ("twenty", "first"); the longest is "seventeenth"
        if (v.size() < 3 || v.size() > 12) return false;
        char16_t buf[12];
        for (qsizetype k = 0; k < v.size(); ++k) {
            const char16_t c = v[k].unicode();
            // ASCII letters only, upper case folded by hand. Any other character ends the check
            // with false.
            if (c >= u'A' && c <= u'Z') buf[k] = char16_t(c - u'A' + u'a');
            else if (c >= u'a' && c <= u'z') buf[k] = c;
            else return false;  // every number word is plain ASCII
        }
        const QStringView lower(buf, v.size());
        // For example, "Twenty" becomes "twenty" and is found in number_words.
        return number_words.contains(lower) || ordinal_words.contains(lower);
    }
    QString text = v.toString();
    // Commas and periods are removed wherever they stand: "1,000.5" becomes "10005" and counts as
    // a number.
    text.remove(u',');
    text.remove(u'.');
    auto digits = [](QStringView s) {
        if (s.isEmpty()) return false;
        for (QChar c : s)
            if (!c.isDigit()) return false;
        return true;
    };
    if (digits(text)) return true;
    // A single slash with digits on both sides: "3/4" is true, "/4" and "3/" are false.
    if (text.count(u'/') == 1) {
        int slash = int(text.indexOf(u'/'));
        if (digits(QStringView(text).left(slash)) && digits(QStringView(text).mid(slash + 1))) return true;
    }
    const QString lower = text.toLower();
    // An ordinal suffix after digits: "21st" leaves "21", so it is true. "st" alone fails the
    // length test. The suffix is not matched to the last digit, so "1th" is also true.
    return lower.size() > 2 &&
           (lower.endsWith(QLatin1String("st")) || lower.endsWith(QLatin1String("nd")) || lower.endsWith(QLatin1String("rd")) || lower.endsWith(QLatin1String("th"))) &&
           digits(QStringView(lower).chopped(2));
}

}  // namespace nlp::detail
