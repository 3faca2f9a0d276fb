/*
 * Finds base forms in WordNet's data files, which stay mapped read-only in memory. load opens
 * index.<pos> and <pos>.exc for the four parts of speech into Tables, each holding a mapping or a
 * heap copy, with `lines` set past the blank-led lines at the top. Table::find is a binary search
 * over line starts that compares the first blank-separated field byte by byte, so it depends on
 * each file being sorted that way. morphy turns the word into its WordNet key, returns the
 * exception list's base form if there is one, and otherwise tries the detachment rules in order,
 * returning the first candidate the index holds. close unmaps everything; it runs before every
 * load, when a load fails and in the destructor.
 */
#include "platform/nlp/lemmatizer.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nlp::detail {

namespace {

// The order matches the values of Pos (0 to 3): an index into this array names both index.<name>
// and <name>.exc.
const char* const kNames[4] = {"noun", "verb", "adj", "adv"};

struct Rule {
    // The suffix is cut off and the ending appended: the noun rule {"ies", "y"} turns "cities"
    // into the candidate "city".
    std::string_view suffix, ending;
};
// morphy's detachment rules
const std::vector<Rule>& rules(Lemmatizer::Pos pos) {
    // Rules are tried in the listed order and the first candidate in the index wins, so the order
    // matters: for the verb "hoped", {"ed", "e"} yields "hope" before {"ed", ""} could yield
    // "hop". The vectors are made with new and never freed, so they stay valid for any use during
    // static destruction.
    static const auto& noun = *new std::vector<Rule>{{"s", ""},      {"ses", "s"},   {"xes", "x"},   {"zes", "z"},
                                                     {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
    static const auto& verb = *new std::vector<Rule>{{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                                                     {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
    static const auto& adj = *new std::vector<Rule>{{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
    // Adverbs, and any other value, have no rules, so morphy for Pos::Adv consults only the
    // exception list.
    static const auto& none = *new std::vector<Rule>;
    switch (pos) {
    case Lemmatizer::Pos::Noun: return noun;
    case Lemmatizer::Pos::Verb: return verb;
    case Lemmatizer::Pos::Adj: return adj;
    default: return none;
    }
}

// With no blank in the line, the whole line is the field.
std::string_view first_field(std::string_view line) { return line.substr(0, line.find(' ')); }

// The inverse of wordnet_key: WordNet's underscores become blanks again.
QString from_wordnet(std::string_view s) {
    QString out = QString::fromUtf8(s.data(), qsizetype(s.size()));
    out.replace(u'_', u' ');
    return out;
}

// The file's lines without the licence text at its top (lines that start with a blank).
std::string_view body(std::string_view text) {
    // Each pass drops one line that starts with a blank; a last line with no newline takes the
    // rest of the text with it.
    while (!text.empty() && text.front() == ' ') {
        size_t nl = text.find('\n');
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    return text;
}

// The word as WordNet writes it: UTF-8, blanks as "_" (short words need no allocation).
void wordnet_key(QStringView word, std::string& out) {
    out.clear();
    for (QChar c : word) {
        if (c.unicode() >= 0x80) {
            out = word.toUtf8().toStdString();
            for (char& ch : out)
                if (ch == ' ') ch = '_';
            return;
        }
        out.push_back(c == u' ' ? '_' : char(c.unicode()));
    }
}

}  // namespace

Lemmatizer::~Lemmatizer() { close(); }

void Lemmatizer::close() {
    // Both arrays are walked through a pointer to their first element. Each Table is reset so that
    // `lines` no longer points into memory that has just been unmapped. A null map means a heap
    // copy or an empty file, with nothing to unmap.
    for (Table* group : {index_, exceptions_})
        for (int p = 0; p < 4; ++p) {
            Table& t = group[p];
            if (t.map) ::munmap(t.map, t.map_size);
            t = Table{};
        }
}

std::string_view Lemmatizer::Table::find(std::string_view key) const {
    // lower bound over lines: lo and hi are line starts; lines before lo sort before the key,
    // lines from hi on do not
    const char* data = lines.data();
    const size_t size = lines.size();
    const auto line_end = [&](size_t from) {
        const void* nl = std::memchr(data + from, '\n', size - from);
        return nl ? size_t(static_cast<const char*>(nl) - data) + 1 : size;
    };
    size_t lo = 0, hi = size;
    while (lo < hi) {
        size_t s = lo + (hi - lo) / 2;
        // s fell inside a line: move it to the start of the next line. s == lo is already a line
        // start.
        if (s > lo && data[s - 1] != '\n') s = line_end(s);  // the next line start
        // Falling back to lo guarantees progress: either lo moves past a whole line or hi drops to
        // lo.
        if (s >= hi) s = lo;  // no line starts in the upper half: look at the first one
        const size_t e = line_end(s);
        std::string_view field = first_field(std::string_view(data + s, e - s));
        while (!field.empty() && (field.back() == '\n' || field.back() == '\r')) field.remove_suffix(1);
        // std::string_view compares bytes as char. This matches the file's order as long as the
        // file is sorted by bytes.
        if (field < key) lo = e;
        else hi = s;
    }
    // lo at the end means every line sorts before the key.
    if (lo >= size) return {};
    std::string_view line(data + lo, line_end(lo) - lo);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // The whole line is returned, without its ending, so callers can read later fields; morphy
    // reads the base form of an exception line this way.
    return first_field(line) == key ? line : std::string_view{};
}

bool Lemmatizer::open(const QString& path, Table& table, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // S_ISREG rejects directories and other non-regular paths with the same message as a missing
    // file.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        if (error) *error = QStringLiteral("%1을(를) 읽을 수 없습니다").arg(path);
        return false;
    }
    std::string_view text;
    // A zero-length mapping cannot be made, so an empty file leaves text empty. load rejects an
    // empty index, but an empty exception list is accepted.
    if (st.st_size > 0) {
        void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            table.map = p;
            table.map_size = size_t(st.st_size);
            text = std::string_view(static_cast<const char*>(p), size_t(st.st_size));
        } else {
            // When mapping fails, the path is opened again through QFile and read whole into
            // table.copy.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                ::close(fd);
                if (error) *error = QStringLiteral("%1을(를) 읽을 수 없습니다: %2").arg(path, f.errorString());
                return false;
            }
            const QByteArray all = f.readAll();
            table.copy.assign(all.begin(), all.end());
            text = std::string_view(table.copy.data(), table.copy.size());
        }
    }
    ::close(fd);
    // lines points into either the mapping or table.copy, so copy must not be resized while the
    // Table is in use.
    table.lines = body(text);
    // WordNet keeps its files sorted by the first field (its own library searches them
    // the same way), so nothing is read until a word is looked up
    return true;
}

// Any failure closes every table, so a failed load leaves no partial state. A second load first
// drops the previous files.
bool Lemmatizer::load(const QString& dir, QString* error) {
    close();
    for (int p = 0; p < 4; ++p) {
        if (!open(dir + QStringLiteral("/index.") + QLatin1String(kNames[p]), index_[p], error) ||
            !open(dir + QStringLiteral("/") + QLatin1String(kNames[p]) + QStringLiteral(".exc"), exceptions_[p], error)) {
            close();
            return false;
        }
        if (index_[p].lines.empty()) {
            if (error) *error = QStringLiteral("%2의 WordNet index.%1이(가) 비어 있습니다").arg(QLatin1String(kNames[p]), dir);
            close();
            return false;
        }
    }
    return true;
}

bool Lemmatizer::in_index(std::string_view lemma, Pos pos) const {
    // An empty lemma is never looked up and counts as absent.
    return !lemma.empty() && !index_[int(pos)].find(lemma).empty();
}

bool Lemmatizer::in_index(QStringView lemma, Pos pos) const {
    std::string key;
    wordnet_key(lemma, key);
    return in_index(std::string_view(key), pos);
}

// Example: the exception line "geese goose" is found for "geese" and gives "goose". An exception
// line with no second field falls through to the rules.
QString Lemmatizer::morphy(const QString& lower_word, Pos pos) const {
    if (lower_word.isEmpty()) return lower_word;
    std::string word;
    wordnet_key(lower_word, word);
    const int p = int(pos);
    const std::string_view exc = exceptions_[p].find(word);
    if (!exc.empty() && exc.find(' ') != std::string_view::npos) {
        std::string_view base = exc.substr(exc.find(' ') + 1);
        base = first_field(base);
        if (!base.empty()) return from_wordnet(base);
    }
    std::string candidate;
    for (const Rule& r : rules(pos)) {
        // The word must be strictly longer than the suffix, so no candidate is ever built from an
        // empty stem. The verb "ed" is not turned into "" or "e".
        if (word.size() <= r.suffix.size() || word.compare(word.size() - r.suffix.size(), r.suffix.size(), r.suffix) != 0)
            continue;
        candidate.assign(word, 0, word.size() - r.suffix.size());
        candidate += r.ending;
        if (in_index(candidate, pos)) return from_wordnet(candidate);
    }
    // The caller's own string is returned, not the key form, so its blanks are kept.
    return lower_word;
}

}  // namespace nlp::detail
