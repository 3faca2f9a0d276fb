#include "platform/nlp/tagger.h"

#include "platform/nlp/tokenizer.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace nlp::detail {

namespace {

constexpr size_t kMaxTags = 64;
constexpr double kNegInf = -std::numeric_limits<double>::infinity();

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// One line of the model files: KEY: { tag: value, tag: value }. The key may be quoted; it
// never holds a double quote or a brace (lines that would need one are not part of the
// model). Returns false for lines of another shape (the "---" header).
bool parse_line(std::string_view line, std::string_view& key, std::string_view& data) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t p = (!line.empty() && line[0] == '"') ? 1 : 0;
    size_t q = line.find_first_of("{\"", p);
    if (q == std::string_view::npos || q == p) return false;
    size_t open;
    if (line[q] == '"') {
        if (line.substr(q + 1, 3) != ": {") return false;
        key = line.substr(p, q - p);
        open = q + 3;
    } else {
        if (q < p + 3 || line.substr(q - 2, 2) != ": ") return false;
        key = line.substr(p, q - 2 - p);
        open = q;
    }
    if (key.empty()) return false;
    size_t close = line.rfind(" }");
    if (close == std::string_view::npos || close <= open + 1 || line[open + 1] != ' ') return false;
    data = line.substr(open + 2, close - (open + 2));
    return true;
}

// "a: 1, b: 2.5e-05" -> pairs
template <typename F>
bool for_each_pair(std::string_view data, F&& f) {
    while (!data.empty()) {
        size_t colon = data.find(':');
        if (colon == std::string_view::npos) return false;
        std::string_view name = trim(data.substr(0, colon));
        data.remove_prefix(colon + 1);
        size_t comma = data.find(',');
        std::string_view value = trim(data.substr(0, comma));
        double v = 0;
        auto res = std::from_chars(value.data(), value.data() + value.size(), v);
        if (res.ec != std::errc() || name.empty()) return false;
        f(name, v);
        if (comma == std::string_view::npos) break;
        data.remove_prefix(comma + 1);
    }
    return true;
}


// -?(\d+(\.\d*)?|\.\d+)
bool decimal_number(QStringView s) {
    if (s.startsWith(u'-')) s = s.mid(1);
    if (s.isEmpty()) return false;
    int i = 0, n = int(s.size());
    int digits = 0;
    while (i < n && s[i].isDigit()) ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        int frac = 0;
        while (i < n && s[i].isDigit()) ++i, ++frac;
        if (digits == 0 && frac == 0) return false;
    } else if (digits == 0) {
        return false;
    }
    return i == n;
}

}  // namespace

int Tagger::intern(std::string_view name) {
    auto it = tag_ids_.find(std::string(name));
    if (it != tag_ids_.end()) return it->second;
    int id = int(tag_names_.size());
    tag_names_.push_back(QString::fromUtf8(name.data(), qsizetype(name.size())));
    tag_ids_.emplace(std::string(name), id);
    return id;
}

int Tagger::tag_id(const QString& name) const {
    auto it = tag_ids_.find(name.toStdString());
    return it == tag_ids_.end() ? -1 : it->second;
}

bool Tagger::load(const QString& dir, QString* error) {
    *this = Tagger{};
    lexicon_.reserve(50000);
    emissions_.reserve(70000);
    return parse_file(dir + QStringLiteral("/tags.yml"), true, error) &&
           parse_file(dir + QStringLiteral("/words.yml"), false, error) &&
           parse_file(dir + QStringLiteral("/unknown.yml"), false, error) && [&] {
               start_tag_ = tag_id(QStringLiteral("pp"));
               noun_tag_ = tag_id(QStringLiteral("nn"));
               symbol_tag_ = tag_id(QStringLiteral("sym"));
               adjective_tag_ = tag_id(QStringLiteral("jj"));
               if (start_tag_ < 0 || noun_tag_ < 0 || symbol_tag_ < 0 || lexicon_.empty() ||
                   tag_names_.size() > kMaxTags) {
                   if (error) *error = QStringLiteral("tagger model in %1 is incomplete").arg(dir);
                   return false;
               }
               return true;
           }();
}

bool Tagger::parse_file(const QString& path, bool transitions, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    buffers_.push_back(file.readAll());
    const QByteArray& buf = buffers_.back();
    std::string_view text(buf.constData(), size_t(buf.size()));

    struct Triple {
        int prev, next;
        double p;
    };
    std::vector<Triple> triples;
    int lines = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        std::string_view key, data;
        if (!parse_line(line, key, data)) continue;
        if (transitions) {
            int prev = intern(key);
            bool ok = for_each_pair(data, [&](std::string_view name, double v) {
                triples.push_back({prev, intern(name), v});
            });
            if (!ok) continue;
        } else {
            size_t start = emissions_.size();
            // a key met again adds its tags to (or replaces them in) the earlier entry
            auto it = lexicon_.find(key);
            if (it != lexicon_.end())
                for (unsigned k = 0; k < it->second.count; ++k) emissions_.push_back(emissions_[it->second.offset + k]);
            bool ok = for_each_pair(data, [&](std::string_view name, double v) {
                int id = intern(name);
                for (size_t k = start; k < emissions_.size(); ++k)
                    if (emissions_[k].tag == id) {
                        emissions_[k].weight = std::log(v + 1.0);
                        return;
                    }
                emissions_.push_back({id, std::log(v + 1.0)});
            });
            if (!ok || emissions_.size() == start) {
                emissions_.resize(start);
                continue;
            }
            lexicon_[key] = Entry{unsigned(start), unsigned(emissions_.size() - start)};
        }
        ++lines;
    }
    if (lines == 0) {
        if (error) *error = QStringLiteral("%1 holds no model entries").arg(path);
        return false;
    }
    if (transitions) {
        const size_t t = kMaxTags;  // room for tags first met in the word lists
        transition_.assign(t * t, kNegInf);
        successors_.assign(t, {});
        for (const auto& tr : triples) {
            if (tr.prev >= int(t) || tr.next >= int(t) || tr.p <= 0) continue;
            if (transition_[tr.prev * t + tr.next] == kNegInf) successors_[tr.prev].push_back(tr.next);
            transition_[tr.prev * t + tr.next] = std::log(tr.p);
        }
    }
    return true;
}

const Tagger::Entry* Tagger::find(std::string_view key) const {
    auto it = lexicon_.find(key);
    return it == lexicon_.end() ? nullptr : &it->second;
}

bool Tagger::has_tag(std::string_view key, int tag) const {
    const Entry* e = find(key);
    if (!e) return false;
    for (unsigned k = 0; k < e->count; ++k)
        if (emissions_[e->offset + k].tag == tag) return true;
    return false;
}

namespace {
void to_utf8(const QString& form, std::string& out) {
    out.clear();
    for (QChar c : form) {
        if (c.unicode() >= 0x80) {
            out = form.toStdString();
            return;
        }
        out.push_back(char(c.unicode()));
    }
}
}  // namespace

std::string Tagger::lookup_key(const QString& form) const {
    std::string scratch;
    const Entry* entry = nullptr;
    return std::string(key_for(form, scratch, &entry));
}

std::string_view Tagger::key_for(const QString& form, std::string& scratch, const Entry** entry) const {
    to_utf8(form, scratch);
    if ((*entry = find(scratch))) return scratch;
    if (!form.isEmpty() && form[0].isUpper()) {
        QString lower_first = form;
        lower_first[0] = form[0].toLower();
        to_utf8(lower_first, scratch);
        if ((*entry = find(scratch))) return scratch;
    }
    std::string_view cls = unknown_class(form);
    *entry = find(cls);
    return cls;
}

std::string_view Tagger::unknown_class(const QString& form) const {
    // unknown-word classes
    const QString& w = form;
    for (QChar c : w)
        if (c == u'(' || c == u'{' || c == u'[') return "*LRB*";
    for (QChar c : w)
        if (c == u')' || c == u'}' || c == u']') return "*RRB*";
    if (decimal_number(w)) return "*NUM*";
    {
        // number constructs: 12/25, 3:30, 1-2-3
        int n = int(w.size());
        bool ok = n >= 3 && w[0].isDigit() && w[n - 1].isDigit();
        for (int k = 1; ok && k < n - 1; ++k) ok = w[k].isDigit() || w[k] == u'/' || w[k] == u':' || w[k] == u'-';
        if (ok) return "*NUM*";
    }
    {
        // ordinals and decades: "3rd", "1990s"
        QStringView s(w);
        if (s.startsWith(u'-')) s = s.mid(1);
        bool ok = s.size() >= 2 && s[0].isDigit();
        for (int k = 1; ok && k < int(s.size()); ++k) ok = is_word_char(s[k]);
        if (ok) return "*ORD*";
    }
    {
        // all capitals, periods and hyphens, starting with a capital
        bool abbr = !w.isEmpty() && w[0].isUpper();
        for (int k = 1; abbr && k < w.size(); ++k) abbr = w[k].isUpper() || w[k] == u'.' || w[k] == u'-';
        if (abbr) return "-abr-";
    }
    for (int k = 1; k + 1 < w.size(); ++k) {
        if (w[k] == u'-' && is_word_char(w[k - 1]) && is_word_char(w[k + 1])) {
            int dash = int(w.lastIndexOf(u'-'));
            QString suffix = w.mid(dash + 1);
            if (!suffix.isEmpty() && adjective_tag_ >= 0 && has_tag(suffix.toStdString(), adjective_tag_))
                return "-hyp-adj-";
            return "-hyp-";
        }
    }
    {
        bool symbol = !w.isEmpty();
        for (QChar c : w) symbol = symbol && !is_word_char(c);
        if (symbol) return "-sym-";
    }
    if (!w.isEmpty() && w[0].toTitleCase() == w[0]) return "-cap-";
    if (w.endsWith(QLatin1String("ing"))) return "-ing-";
    if (w.endsWith(u's')) return "-s-";
    if (w.endsWith(QLatin1String("tion"))) return "-tion-";
    if (w.endsWith(QLatin1String("ly"))) return "-ly-";
    if (w.endsWith(QLatin1String("ed"))) return "-ed-";
    return "-unknown-";
}

std::vector<int> Tagger::tag(const std::vector<QString>& forms, const std::vector<bool>& symbol_run) const {
    const size_t n = forms.size();
    std::vector<int> result(n, noun_tag_);
    if (n == 0) return result;
    const int T = int(kMaxTags);
    std::vector<double> score(T, kNegInf), next(T, kNegInf);
    std::vector<int> active{start_tag_}, next_active;
    score[start_tag_] = 0;
    // back[i * T + tag]: the best previous tag; only entries of reached states are read
    std::unique_ptr<signed char[]> back(new signed char[n * T]);
    std::string scratch;

    for (size_t i = 0; i < n; ++i) {
        std::fill(next.begin(), next.end(), kNegInf);
        next_active.clear();
        int forced = -1;
        const Entry* entry = nullptr;
        if (symbol_run[i]) {
            forced = symbol_tag_;
        } else {
            std::string_view key = key_for(forms[i], scratch, &entry);
            if (key == "-sym-") {
                forced = symbol_tag_;
                entry = nullptr;
            } else if (!entry) {
                forced = noun_tag_;
            }
        }
        if (entry) {
            for (unsigned k = 0; k < entry->count; ++k) {
                const Emission& em = emissions_[entry->offset + k];
                double best = kNegInf;
                int arg = -1;
                for (int p : active) {
                    double s = score[p] + transition_[size_t(p) * T + em.tag];
                    if (s > best) best = s, arg = p;
                }
                if (arg < 0) continue;
                next[em.tag] = best + em.weight;
                back[i * T + em.tag] = static_cast<signed char>(arg);
                next_active.push_back(em.tag);
            }
            if (next_active.empty()) forced = noun_tag_;  // no state reaches any of its tags
        }
        if (forced >= 0) {
            double best = kNegInf;
            int arg = active.front();
            for (int p : active)
                if (score[p] > best) best = score[p], arg = p;
            next[forced] = best;
            back[i * T + forced] = static_cast<signed char>(arg);
            next_active.assign(1, forced);
        }
        score.swap(next);
        active.swap(next_active);
    }
    int best_tag = active.front();
    for (int t : active)
        if (score[t] > score[best_tag]) best_tag = t;
    for (size_t i = n; i-- > 0;) {
        result[i] = best_tag;
        best_tag = back[i * T + best_tag];
    }
    return result;
}

}  // namespace nlp::detail
