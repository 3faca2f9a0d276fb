#include "platform/nlp/lemmatizer.h"

#include <QFile>

#include <algorithm>

namespace nlp::detail {

namespace {

const char* const kNames[4] = {"noun", "verb", "adj", "adv"};

struct Rule {
    std::string_view suffix, ending;
};
// morphy's detachment rules
const std::vector<Rule>& rules(Lemmatizer::Pos pos) {
    static const std::vector<Rule> noun{{"s", ""},   {"ses", "s"},  {"xes", "x"}, {"zes", "z"},
                                        {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
    static const std::vector<Rule> verb{{"s", ""},  {"ies", "y"}, {"es", "e"},  {"es", ""},
                                        {"ed", "e"}, {"ed", ""},  {"ing", "e"}, {"ing", ""}};
    static const std::vector<Rule> adj{{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};
    static const std::vector<Rule> none;
    switch (pos) {
    case Lemmatizer::Pos::Noun: return noun;
    case Lemmatizer::Pos::Verb: return verb;
    case Lemmatizer::Pos::Adj: return adj;
    default: return none;
    }
}

template <typename F>
void for_each_line(const QByteArray& buf, F&& f) {
    std::string_view text(buf.constData(), size_t(buf.size()));
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) f(line);
    }
}

QString from_wordnet(std::string_view s) {
    QString out = QString::fromUtf8(s.data(), qsizetype(s.size()));
    out.replace(u'_', u' ');
    return out;
}

}  // namespace

bool Lemmatizer::read(const QString& path, QByteArray& into, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    into = file.readAll();
    return true;
}

bool Lemmatizer::load(const QString& dir, QString* error) {
    buffers_.clear();
    buffers_.reserve(8);
    for (int p = 0; p < 4; ++p) {
        index_[p].clear();
        exceptions_[p].clear();
        QByteArray index, exc;
        if (!read(dir + QStringLiteral("/index.") + QLatin1String(kNames[p]), index, error) ||
            !read(dir + QStringLiteral("/") + QLatin1String(kNames[p]) + QStringLiteral(".exc"), exc, error))
            return false;
        buffers_.push_back(std::move(index));
        index_[p].reserve(p == 0 ? 120000 : 25000);
        for_each_line(buffers_.back(), [&](std::string_view line) {
            if (line[0] == ' ') return;  // the licence text at the top
            index_[p].push_back(line.substr(0, line.find(' ')));
        });
        if (!std::is_sorted(index_[p].begin(), index_[p].end())) std::sort(index_[p].begin(), index_[p].end());
        buffers_.push_back(std::move(exc));
        for_each_line(buffers_.back(), [&](std::string_view line) {
            size_t sp = line.find(' ');
            if (sp == std::string_view::npos) return;
            std::string_view base = line.substr(sp + 1);
            base = base.substr(0, base.find(' '));
            if (!base.empty()) exceptions_[p].emplace_back(line.substr(0, sp), base);
        });
        // the first entry of a form wins
        std::stable_sort(exceptions_[p].begin(), exceptions_[p].end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        if (index_[p].empty()) {
            if (error) *error = QStringLiteral("WordNet index.%1 in %2 is empty").arg(QLatin1String(kNames[p]), dir);
            return false;
        }
    }
    return true;
}

bool Lemmatizer::in_index(std::string_view lemma, Pos pos) const {
    const auto& index = index_[int(pos)];
    return std::binary_search(index.begin(), index.end(), lemma);
}

QString Lemmatizer::morphy(const QString& lower_word, Pos pos) const {
    if (lower_word.isEmpty()) return lower_word;
    std::string word = lower_word.toStdString();
    for (char& c : word)
        if (c == ' ') c = '_';
    const int p = int(pos);
    const auto& exceptions = exceptions_[p];
    auto exc = std::lower_bound(exceptions.begin(), exceptions.end(), std::string_view(word),
                                [](const auto& e, std::string_view w) { return e.first < w; });
    if (exc != exceptions.end() && exc->first == word) return from_wordnet(exc->second);
    std::string candidate;
    for (const Rule& r : rules(pos)) {
        if (word.size() <= r.suffix.size() || word.compare(word.size() - r.suffix.size(), r.suffix.size(), r.suffix) != 0)
            continue;
        candidate.assign(word, 0, word.size() - r.suffix.size());
        candidate += r.ending;
        if (in_index(candidate, pos)) return from_wordnet(candidate);
    }
    return lower_word;
}

}  // namespace nlp::detail
