/*
 * Tags parts of speech with a hidden Markov model: log transition weights between tags and log
 * emission weights per word, all held in one flat binary image. load first tries a precompiled
 * image file, mapped read-only. It is accepted only when it records the same model folder and the
 * same sizes and modification times of the three model files; otherwise compile parses tags.yml,
 * words.yml and unknown.yml into an image the Tagger owns. attach checks the header and points the
 * members into the image, which find, key_for and tag then read. tag runs a Viterbi search over
 * the tokens, uses unknown_class keys for words the lexicon lacks, and writes out the decided part
 * of the path whenever only one state is left.
 */
#include "platform/nlp/tagger.h"

#include "platform/nlp/tokenizer.h"

#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#ifndef TOLVEX_TAGGER_IMAGE
#define TOLVEX_TAGGER_IMAGE ""
#endif

namespace nlp::detail {

namespace {

// Every tag id must be below this value. The transition matrix is therefore always 64 × 64, and
// back pointers fit a signed char.
constexpr size_t kMaxTags = 64;
// Names of 8 bytes or more are rejected by compile, so every stored name ends in a NUL within its
// field.
constexpr size_t kNameSize = 8;
// Transitions that are absent stay at -inf, so no best path ever goes through them.
constexpr double kNegInf = -std::numeric_limits<double>::infinity();
constexpr char kMagic[8] = {'T', 'V', 'X', 'T', 'A', 'G', '0', '1'};
const char* const kFiles[3] = {"tags.yml", "words.yml", "unknown.yml"};

}  // namespace

// The image: header, tag names, transition matrix, lexicon slots, emissions, key bytes.
struct Tagger::Header {
    char magic[8];
    uint32_t header_size;
    uint32_t tag_count;
    int32_t start_tag, noun_tag, symbol_tag, adjective_tag;
    // Example: 8 slots give a mask of 7, and `i & mask` wraps an index to the table.
    uint32_t slot_mask;  // slot count - 1 (a power of two)
    uint32_t entry_count;
    // Byte offsets from the start of the image; compile rounds each up to a multiple of 8.
    uint64_t names_off, transition_off, slots_off, emissions_off, keys_off, total_size;
    struct Source {
        // Compared against the model files when loading, to tell whether a precompiled image is
        // stale.
        int64_t size, mtime_ns;
    } sources[3];  // the model files it was made from, in kFiles order
    // The model folder as encoded file-name bytes, cut to 1023 bytes so a NUL always ends it.
    char dir[1024];
};
struct Tagger::Slot {
    // The full hash is kept so most non-matching slots are skipped without comparing keys. key_off
    // is an offset into the key bytes; em_off indexes the first of em_count emissions.
    uint32_t hash, key_off, em_off;
    uint16_t key_len, em_count;  // em_count 0: empty slot
};
struct Tagger::Emission {
    // Example: a count of 3 gives log 4 ≈ 1.386, and a count of 0 gives 0.
    double weight;  // log(count + 1)
    // compile writes pad as 0, and nothing reads it.
    int32_t tag, pad;
};

namespace {

// Each byte is XORed in and then multiplied. The hash is stored in the image, so compile and find
// must use this same function.
uint32_t hash_key(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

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
    // p skips an opening quote, so the search for the end of the key starts inside it.
    size_t p = (!line.empty() && line[0] == '"') ? 1 : 0;
    size_t q = line.find_first_of("{\"", p);
    // q == p means the key would be empty.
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
    // A blank must follow '{' and " }" must close the line. Empty braces "{ }" fail the `close <=
    // open + 1` check, so entries with no pairs are skipped.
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

// Seconds and nanoseconds are combined into one count, so two images made within the same second
// can still be told apart.
bool stat_file(const QString& path, Tagger::Header::Source& out) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    out.size = int64_t(st.st_size);
    out.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return true;
}

// The model files parsed: tag names, transitions, and the lexicon in file order.
struct ParsedModel {
    // names is indexed by tag id, and ids maps a name back to its id.
    std::vector<std::string> names;
    std::unordered_map<std::string, int> ids;
    // Row = previous tag, column = next tag, as log weights; pairs never given stay -inf.
    std::vector<double> transition = std::vector<double>(kMaxTags * kMaxTags, kNegInf);
    struct Entry {
        // key points into one of the buffers, which is why the bytes of every file read are kept.
        std::string_view key;
        std::vector<Tagger::Emission> emissions;
    };
    std::vector<Entry> entries;
    // Maps a key to its position in entries, so that a key met again updates its earlier entry.
    std::unordered_map<std::string_view, size_t> index;
    std::vector<QByteArray> buffers;

    // Ids are handed out in order of first appearance across all three files, so a tag that is
    // named only in words.yml still gets an id.
    int intern(std::string_view name) {
        auto it = ids.find(std::string(name));
        if (it != ids.end()) return it->second;
        int id = int(names.size());
        names.emplace_back(name);
        ids.emplace(std::string(name), id);
        return id;
    }
    // -1 when the tag never appeared.
    int id(const char* name) const {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }

    // Lines that do not parse are skipped. The file fails only when it cannot be read or no line
    // of it is accepted.
    bool parse_file(const QString& path, bool transitions, QString* error) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("%1을(를) 읽을 수 없습니다: %2").arg(path, file.errorString());
            return false;
        }
        buffers.push_back(file.readAll());
        const QByteArray& buf = buffers.back();
        std::string_view text(buf.constData(), size_t(buf.size()));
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
                    int next = intern(name);
                    // Only positive values are stored, as logs. Ids past kMaxTags are dropped
                    // here, and compile then rejects the model because it has too many names.
                    if (size_t(prev) < kMaxTags && size_t(next) < kMaxTags && v > 0)
                        transition[size_t(prev) * kMaxTags + size_t(next)] = std::log(v);
                });
                // Such a line is not counted, but any pairs before the bad one are already in the
                // matrix.
                if (!ok) continue;
            } else {
                // a key met again adds its tags to (or replaces them in) the earlier entry
                std::vector<Tagger::Emission> ems;
                auto it = index.find(key);
                // The earlier emissions are copied so that this line can update them. The copy
                // replaces the entry only if the whole line parses.
                if (it != index.end()) ems = entries[it->second].emissions;
                bool ok = for_each_pair(data, [&](std::string_view name, double v) {
                    int id = intern(name);
                    for (auto& e : ems)
                        if (e.tag == id) {
                            e.weight = std::log(v + 1.0);
                            return;
                        }
                    ems.push_back({std::log(v + 1.0), id, 0});
                });
                // A bad line, or one whose pairs all failed, changes nothing.
                if (!ok || ems.empty()) continue;
                if (it != index.end()) {
                    entries[it->second].emissions = std::move(ems);
                } else {
                    index.emplace(key, entries.size());
                    entries.push_back({key, std::move(ems)});
                }
            }
            ++lines;
        }
        if (lines == 0) {
            if (error) *error = QStringLiteral("%1에 모델 항목이 없습니다").arg(path);
            return false;
        }
        return true;
    }
};

}  // namespace

Tagger::~Tagger() {
    if (mapped_) ::munmap(mapped_, mapped_size_);
}

bool Tagger::compile(const QString& dir, std::string& image, QString* error) {
    ParsedModel m;
    if (!m.parse_file(dir + QStringLiteral("/tags.yml"), true, error) ||
        !m.parse_file(dir + QStringLiteral("/words.yml"), false, error) ||
        !m.parse_file(dir + QStringLiteral("/unknown.yml"), false, error))
        return false;
    // pp is used as the start state and nn and sym as forced tags, so all three must exist. jj is
    // optional; adjective_tag is -1 without it.
    if (m.id("pp") < 0 || m.id("nn") < 0 || m.id("sym") < 0 || m.entries.empty() || m.names.size() > kMaxTags) {
        if (error) *error = QStringLiteral("%1의 품사 모델이 완전하지 않습니다").arg(dir);
        return false;
    }
    for (const auto& n : m.names)
        if (n.size() >= kNameSize) {
            if (error) *error = QStringLiteral("%1의 품사 모델에 너무 긴 품사 이름이 있습니다").arg(dir);
            return false;
        }

    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.header_size = sizeof(Header);
    h.tag_count = uint32_t(m.names.size());
    h.start_tag = m.id("pp");
    h.noun_tag = m.id("nn");
    h.symbol_tag = m.id("sym");
    h.adjective_tag = m.id("jj");
    // The smallest power of two at least twice the entry count: 5000 entries give 16384 slots. The
    // table is then at most half full, so some slot is always empty to end a probe.
    uint32_t slot_count = 1;
    while (slot_count < m.entries.size() * 2) slot_count <<= 1;
    h.slot_mask = slot_count - 1;
    h.entry_count = uint32_t(m.entries.size());
    // A file that cannot be stat'd leaves its Source at zero.
    for (int k = 0; k < 3; ++k) stat_file(dir + u'/' + QLatin1String(kFiles[k]), h.sources[k]);
    const QByteArray d = QFile::encodeName(dir);
    // Longer folder names are cut to 1023 bytes; h was zeroed, so the NUL is already there.
    std::memcpy(h.dir, d.constData(), std::min(size_t(d.size()), sizeof h.dir - 1));

    std::vector<Slot> table(slot_count, Slot{});
    std::vector<Emission> ems;
    std::string keys;
    for (const auto& e : m.entries) {
        // Keys or emission lists too large for the 16-bit fields are left out, and such words are
        // later treated as unknown.
        if (e.key.size() > 0xFFFF || e.emissions.size() > 0xFFFF) continue;
        uint32_t hv = hash_key(e.key);
        uint32_t i = hv & h.slot_mask;
        while (table[i].em_count) i = (i + 1) & h.slot_mask;
        table[i] = Slot{hv, uint32_t(keys.size()), uint32_t(ems.size()), uint16_t(e.key.size()),
                        uint16_t(e.emissions.size())};
        keys.append(e.key);
        ems.insert(ems.end(), e.emissions.begin(), e.emissions.end());
    }
    // Rounds up to a multiple of 8: 13 becomes 16.
    auto align8 = [](uint64_t v) { return (v + 7) & ~uint64_t(7); };
    h.names_off = align8(sizeof(Header));
    // The names and transition regions always have room for 64 tags (512 and 32768 bytes),
    // whatever the tag count.
    h.transition_off = align8(h.names_off + kMaxTags * kNameSize);
    h.slots_off = align8(h.transition_off + kMaxTags * kMaxTags * sizeof(double));
    h.emissions_off = align8(h.slots_off + table.size() * sizeof(Slot));
    h.keys_off = align8(h.emissions_off + ems.size() * sizeof(Emission));
    h.total_size = h.keys_off + keys.size();

    // The image starts zero-filled, so name fields are NUL-padded and the alignment gaps are zero.
    image.assign(size_t(h.total_size), '\0');
    std::memcpy(image.data(), &h, sizeof h);
    for (size_t t = 0; t < m.names.size(); ++t)
        std::memcpy(image.data() + h.names_off + t * kNameSize, m.names[t].data(), m.names[t].size());
    std::memcpy(image.data() + h.transition_off, m.transition.data(), m.transition.size() * sizeof(double));
    std::memcpy(image.data() + h.slots_off, table.data(), table.size() * sizeof(Slot));
    std::memcpy(image.data() + h.emissions_off, ems.data(), ems.size() * sizeof(Emission));
    std::memcpy(image.data() + h.keys_off, keys.data(), keys.size());
    return true;
}

// /proc/self/exe gives the executable's path on Linux. When no file lies beside it, the path set
// at build time is returned; if that is empty, load goes straight to compiling.
QString Tagger::compiled_image_path() {
    // beside the executable when installed, else where the build put it; found without
    // QCoreApplication, as the model may load on a worker thread
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!exe.isEmpty()) {
        const QString beside = QFileInfo(exe).absolutePath() + QStringLiteral("/english_tagger.bin");
        if (QFileInfo::exists(beside)) return beside;
    }
    return QString::fromUtf8(TOLVEX_TAGGER_IMAGE);
}

// Checks the header, then points the members into data without copying, so data must stay valid
// while the Tagger is used; it is kept in mapped_ or owned_.
bool Tagger::attach(const char* data, size_t size) {
    if (size < sizeof(Header)) return false;
    header_ = reinterpret_cast<const Header*>(data);
    const Header& h = *header_;
    // total_size must match the real size, and the regions must lie in order within it.
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.header_size != sizeof(Header) || h.total_size != size ||
        h.tag_count == 0 || h.tag_count > kMaxTags || h.keys_off > size || h.emissions_off > h.keys_off ||
        h.slots_off + (uint64_t(h.slot_mask) + 1) * sizeof(Slot) > h.emissions_off)
        return false;
    const auto valid = [&](int32_t t) { return t >= 0 && uint32_t(t) < h.tag_count; };
    if (!valid(h.start_tag) || !valid(h.noun_tag) || !valid(h.symbol_tag)) return false;
    if (h.names_off + kMaxTags * kNameSize > h.transition_off ||
        h.transition_off + kMaxTags * kMaxTags * sizeof(double) > h.slots_off ||
        (h.keys_off - h.emissions_off) / sizeof(Emission) > UINT32_MAX ||
        (uint64_t(h.slot_mask) & (uint64_t(h.slot_mask) + 1)) != 0)
        return false;
    slots_ = reinterpret_cast<const Slot*>(data + h.slots_off);
    emissions_ = reinterpret_cast<const Emission*>(data + h.emissions_off);
    keys_ = data + h.keys_off;
    transition_ = reinterpret_cast<const double*>(data + h.transition_off);
    // find uses these two bounds to ignore slots that point past the image.
    emission_count_ = (h.keys_off - h.emissions_off) / sizeof(Emission);
    key_bytes_ = h.total_size - h.keys_off;
    tag_names_.clear();
    for (uint32_t t = 0; t < h.tag_count; ++t) {
        const char* n = data + h.names_off + t * kNameSize;
        // strnlen keeps the read inside the 8-byte field even when it holds no NUL.
        tag_names_.push_back(QString::fromLatin1(n, qsizetype(strnlen(n, kNameSize))));
    }
    start_tag_ = h.start_tag;
    noun_tag_ = h.noun_tag;
    symbol_tag_ = h.symbol_tag;
    adjective_tag_ = h.adjective_tag;
    return true;
}

// Any earlier image is dropped first, so a failed load leaves header_ null.
bool Tagger::load(const QString& dir, QString* error) {
    if (mapped_) ::munmap(mapped_, mapped_size_);
    mapped_ = nullptr;
    owned_.clear();
    header_ = nullptr;

    // the compiled image, when it was made from these very files
    const QString image = compiled_image_path();
    if (!image.isEmpty()) {
        int fd = ::open(QFile::encodeName(image).constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        // A file shorter than a header is not mapped at all.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && size_t(st.st_size) >= sizeof(Header)) {
            void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                const auto* h = static_cast<const Header*>(p);
                // It matches only when the magic agrees, the stored folder equals this one byte
                // for byte, and each model file exists with the recorded size and modification
                // time.
                bool same = std::memcmp(h->magic, kMagic, sizeof kMagic) == 0 &&
                            QFile::encodeName(dir) == QByteArray(h->dir, qsizetype(strnlen(h->dir, sizeof h->dir)));
                for (int k = 0; same && k < 3; ++k) {
                    Header::Source s{};
                    same = stat_file(dir + u'/' + QLatin1String(kFiles[k]), s) && s.size == h->sources[k].size &&
                           s.mtime_ns == h->sources[k].mtime_ns;
                }
                // attach may still reject the image, and then the mapping is undone.
                if (same && attach(static_cast<const char*>(p), size_t(st.st_size))) {
                    mapped_ = p;
                    mapped_size_ = size_t(st.st_size);
                } else {
                    ::munmap(p, size_t(st.st_size));
                }
            }
        }
        if (fd >= 0) ::close(fd);
        // A rejected or missing image falls through to compiling the model files.
        if (mapped_) return true;
    }
    // else the model files themselves
    if (!compile(dir, owned_, error)) return false;
    if (!attach(owned_.data(), owned_.size())) {
        if (error) *error = QStringLiteral("%1의 품사 모델이 완전하지 않습니다").arg(dir);
        return false;
    }
    return true;
}

// A linear scan of at most 64 names; -1 when the name is absent.
int Tagger::tag_id(std::string_view name) const {
    for (size_t t = 0; t < tag_names_.size(); ++t)
        if (tag_names_[t] == QLatin1String(name.data(), qsizetype(name.size()))) return int(t);
    return -1;
}

// The search stops at the first empty slot, because compile never leaves a gap inside a probe
// chain, and it stops after at most mask + 1 probes.
const Tagger::Slot* Tagger::find(std::string_view key) const {
    // a damaged image is read no further than its end: slots pointing outside it count as
    // absent, and the search ends after one round of the table
    const uint32_t hv = hash_key(key);
    const uint32_t mask = header_->slot_mask;
    for (uint32_t i = hv & mask, probes = 0; probes <= mask; i = (i + 1) & mask, ++probes) {
        const Slot& s = slots_[i];
        if (!s.em_count) return nullptr;
        // A slot whose key or emissions lie out of bounds is skipped and the probe goes on.
        if (s.hash == hv && s.key_len == key.size() && uint64_t(s.key_off) + s.key_len <= key_bytes_ &&
            uint64_t(s.em_off) + s.em_count <= emission_count_ &&
            std::memcmp(keys_ + s.key_off, key.data(), key.size()) == 0)
            return &s;
    }
    return nullptr;
}

bool Tagger::has_tag(std::string_view key, int tag) const {
    const Slot* e = find(key);
    if (!e) return false;
    for (unsigned k = 0; k < e->em_count; ++k)
        if (emissions_[e->em_off + k].tag == tag) return true;
    return false;
}

namespace {
// Like the lemmatizer's key builder but without replacing blanks: ASCII byte by byte, else the
// whole form as UTF-8.
void to_utf8(QStringView form, std::string& out) {
    out.clear();
    for (QChar c : form) {
        if (c.unicode() >= 0x80) {
            out = form.toUtf8().toStdString();
            return;
        }
        out.push_back(char(c.unicode()));
    }
}
}  // namespace

// Returns the key the lexicon is searched with: the word itself, the word with its first letter
// lowered, or an unknown-word class.
std::string Tagger::lookup_key(QStringView form) const {
    std::string scratch;
    const Slot* entry = nullptr;
    return std::string(key_for(form, scratch, &entry));
}

// Three tries in order: the exact UTF-8 form; the form with its first letter lowered ("The"
// becomes "the"); and the unknown class, whose entry may be null if the image has none. The result
// points into scratch or a string literal, so it is valid until scratch is next used.
std::string_view Tagger::key_for(QStringView form, std::string& scratch, const Slot** entry) const {
    to_utf8(form, scratch);
    if ((*entry = find(scratch))) return scratch;
    if (!form.isEmpty() && form[0].isUpper()) {
        const QChar lower = form[0].toLower();
        // With both forms ASCII, the first byte is replaced in place; otherwise the form is
        // converted again, since the UTF-8 length may change.
        if (lower.unicode() < 0x80 && form[0].unicode() < 0x80) {
            scratch[0] = char(lower.unicode());
        } else {
            QString lower_first = form.toString();
            lower_first[0] = lower;
            to_utf8(lower_first, scratch);
        }
        if ((*entry = find(scratch))) return scratch;
    }
    std::string_view cls = unknown_class(form);
    *entry = find(cls);
    return cls;
}

// The first test that matches decides the class, so the order matters. Examples: "(a" gives *LRB*,
// "3.25" and "12/25" give *NUM*, and "U.S." gives -abr-.
std::string_view Tagger::unknown_class(QStringView w) const {
    // unknown-word classes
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
        // After the leading digit, every character must be a word character.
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
            // The last hyphen decides: "state-of-the-art" checks only "art" for an adjective tag.
            int dash = int(w.lastIndexOf(u'-'));
            QStringView suffix = w.mid(dash + 1);
            std::string key;
            to_utf8(suffix, key);
            if (!suffix.isEmpty() && adjective_tag_ >= 0 && has_tag(key, adjective_tag_)) return "-hyp-adj-";
            return "-hyp-";
        }
    }
    {
        bool symbol = !w.isEmpty();
        for (QChar c : w) symbol = symbol && !is_word_char(c);
        if (symbol) return "-sym-";
    }
    // A first character equal to its title case is a capital, but this also holds for a character
    // that has no case.
    if (!w.isEmpty() && w[0].toTitleCase() == w[0]) return "-cap-";
    if (w.endsWith(QLatin1String("ing"))) return "-ing-";
    if (w.endsWith(u's')) return "-s-";
    if (w.endsWith(QLatin1String("tion"))) return "-tion-";
    if (w.endsWith(QLatin1String("ly"))) return "-ly-";
    if (w.endsWith(QLatin1String("ed"))) return "-ed-";
    return "-unknown-";
}

// Scores are sums of log weights. Only the tags in `active` are live, and each step extends them
// with the current token's emissions. Every token starts out tagged as a noun, and settle
// overwrites the decided ones.
std::vector<int> Tagger::tag(QStringView text, const Tokens& tokens) const {
    const size_t n = tokens.size();
    std::vector<int> result(n, noun_tag_);
    if (n == 0) return result;
    constexpr int T = int(kMaxTags);
    // Fixed arrays of 64 entries; only the entries of tags listed in active are read.
    double score[T], next[T];
    int active[T], next_active[T];
    int active_count = 1, next_count = 0;
    score[start_tag_] = 0;
    active[0] = start_tag_;
    // back[(i - segment) * T + tag]: the best previous tag; only entries of reached states
    // are read. When a single state stays live, the path up to it is decided: it is written
    // out and the back pointers start again.
    std::vector<signed char> back;
    back.reserve(64 * T);
    size_t segment = 0;
    std::string scratch;

    // Follows the back pointers from last_tag at token upto down to segment, writing each token's
    // tag, and then starts a new segment after upto.
    const auto settle = [&](size_t upto, int last_tag) {
        // tokens segment..upto are decided, ending in last_tag
        int t = last_tag;
        // `i-- > segment` counts down to segment inclusive without wrapping below 0.
        for (size_t i = upto + 1; i-- > segment;) {
            result[i] = t;
            t = back[(i - segment) * T + size_t(t)];
        }
        segment = upto + 1;
        back.clear();
    };

    for (size_t i = 0; i < n; ++i) {
        // One row of T back pointers for each token since the segment began.
        back.resize((i - segment + 1) * T);
        signed char* row = back.data() + (i - segment) * T;
        next_count = 0;
        int forced = -1;
        const Slot* entry = nullptr;
        // Tokens marked as symbol runs get the symbol tag with no lexicon lookup.
        if (tokens[i].symbol_run) {
            forced = symbol_tag_;
        } else {
            std::string_view key = key_for(tokens.form(text, i), scratch, &entry);
            // The -sym- class is forced to the symbol tag, and any lexicon entry for it is
            // ignored.
            if (key == "-sym-") {
                forced = symbol_tag_;
                entry = nullptr;
            } else if (!entry) {
                // With no entry at all, not even for the class, the token is forced to be a noun.
                forced = noun_tag_;
            }
        }
        if (entry) {
            for (unsigned k = 0; k < entry->em_count; ++k) {
                const Emission& em = emissions_[entry->em_off + k];
                // Tags outside the image's range are skipped, which protects the arrays from a
                // damaged image.
                if (em.tag < 0 || em.tag >= tag_count()) continue;
                double best = kNegInf;
                int arg = -1;
                // The weight from tag p to em.tag sits at p * T + em.tag, so each live p reads
                // column[p * T].
                const double* column = transition_ + em.tag;
                for (int a = 0; a < active_count; ++a) {
                    const int p = active[a];
                    // With -inf transitions from every live state, `s > best` never holds and arg
                    // stays -1, so this tag is not reached.
                    double s = score[p] + column[size_t(p) * T];
                    if (s > best) best = s, arg = p;
                }
                if (arg < 0) continue;
                next[em.tag] = best + em.weight;
                row[em.tag] = static_cast<signed char>(arg);
                next_active[next_count++] = em.tag;
            }
            // If none of the token's tags can be reached, it falls back to a forced noun.
            if (next_count == 0) forced = noun_tag_;  // no state reaches any of its tags
        }
        // A forced tag becomes the only state. It continues from the best live state and adds no
        // transition or emission weight.
        if (forced >= 0) {
            double best = kNegInf;
            int arg = active[0];
            for (int a = 0; a < active_count; ++a)
                if (score[active[a]] > best) best = score[active[a]], arg = active[a];
            next[forced] = best;
            row[forced] = static_cast<signed char>(arg);
            next_active[0] = forced;
            next_count = 1;
        }
        // Only the new live tags get scores. Older entries for other tags remain but are never
        // read.
        for (int a = 0; a < next_count; ++a) score[next_active[a]] = next[next_active[a]];
        std::memcpy(active, next_active, sizeof(int) * size_t(next_count));
        active_count = next_count;
        // A single live state decides every token up to i; a forced token therefore always
        // settles.
        if (active_count == 1) {
            settle(i, active[0]);
            score[active[0]] = 0;  // only differences between live states matter
        }
    }
    // The tokens left undecided end in the best-scoring live state.
    if (segment < n) {
        int best_tag = active[0];
        for (int a = 0; a < active_count; ++a)
            if (score[active[a]] > score[best_tag]) best_tag = active[a];
        settle(n - 1, best_tag);
    }
    return result;
}

}  // namespace nlp::detail
