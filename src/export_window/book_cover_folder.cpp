/*
 * Widget-free rules for the cover folder: reading and rewriting the three-digit order prefix,
 * pairing each document with its thumbnail, turning a pointer position into an insertion slot and
 * a move target, and writing a new order into file names. save_order moves every changed document
 * and thumbnail first to a token-tagged temporary name and then to its prefixed final name,
 * rolling back any pair that fails. The rename and token functions are passed in, so the rename
 * logic can run against fakes. After a reorder, select_moved_cover and sync_selection_state carry
 * the new paths into the LayoutOptionsOwner and its saved state, swallowing any exception.
 */
#include "export_window/book_cover_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "export_window/layout_options_owner.h"

namespace book_covers {

std::optional<int> order_prefix(const QString& stem) {
    // Three digits followed by '_' are required: "007_a" gives 7, while "07_a", "abc_x" and "007"
    // give none.
    if (stem.size() < 4 || stem.at(3) != u'_') return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (stem.at(i) < u'0' || stem.at(i) > u'9') return std::nullopt;
    return stem.left(3).toInt();
}

QString strip_order_prefix(const QString& stem) { return order_prefix(stem) ? stem.mid(4) : stem; }

QString ordered_stem(int index, const QString& stem) {
    // The index is 0-based and any old prefix is dropped first, so index 2 with stem "005_cat"
    // gives "003_cat".
    return QStringLiteral("%1_").arg(index + 1, 3, 10, QLatin1Char('0')) + strip_order_prefix(stem);
}

QStringList sorted_thumbnails(QStringList paths) {
    auto key = [](const QString& p) {
        const QString stem = QFileInfo(p).completeBaseName();
        // Stems without a prefix get 999999, above any three-digit number, so they sort after
        // every prefixed stem. The key uses completeBaseName, so "001_a.b.png" has the stem
        // "001_a.b".
        return std::make_tuple(order_prefix(stem).value_or(999999), stem);
    };
    // stable_sort keeps equal keys, such as one stem in two folders, in their input order.
    std::stable_sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        const auto ka = key(a), kb = key(b);
        if (std::get<0>(ka) != std::get<0>(kb)) return std::get<0>(ka) < std::get<0>(kb);
        return QString::compare(std::get<1>(ka), std::get<1>(kb), Qt::CaseSensitive) < 0;
    });
    return paths;
}

namespace {
QString with_suffix(const QString& path, const QString& suffix) {
    const QFileInfo fi(path);
    // completeBaseName drops only the last suffix, so "a.b.png" becomes "a.b.docx" in the same
    // folder.
    return QDir(fi.path()).filePath(fi.completeBaseName() + suffix);
}
}  // namespace

QString docx_for_thumbnail(const QString& png_path) { return with_suffix(png_path, QStringLiteral(".docx")); }
QString thumbnail_for_docx(const QString& docx_path) { return with_suffix(docx_path, QStringLiteral(".png")); }

bool is_cover_document(const QString& file_name) {
    return file_name.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) && !file_name.startsWith(QStringLiteral("~$"));
}

QStringList existing_thumbnails(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    // The listing is unsorted; a thumbnail is returned only when its document and the PNG both
    // exist.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
        if (!is_cover_document(name)) continue;
        const QString png = thumbnail_for_docx(dir.filePath(name));
        if (QFileInfo::exists(png)) out.append(png);
    }
    return out;
}

std::optional<QString> normalized_cover_name(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(kNoButtonClicked)) return std::nullopt;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) return std::nullopt;
    // The prefix is stripped, so "003_cat.docx" and "001_cat.docx" give the same "cat.docx"; this
    // lets a selection be found again after renumbering.
    return order_prefix(name) ? name.mid(4) : name;
}

QString temp_name(const QString& token, const QString& final_name) {
    // The final name follows the token, so staged files of different covers never share a name,
    // for example "__tmp__<token>__001_cat.docx".
    return QStringLiteral("__tmp__") + token + QStringLiteral("__") + final_name;
}

QString new_token() { return QUuid::createUuid().toString(QUuid::Id128); }

// ---- drops ------------------------------------------------------------------------------

int slot_over_thumbnail(int index, double pointer_x, double left, double width) {
    // The slot falls after the thumbnail at or right of its midpoint: with left 100 and width 140,
    // pointer 170 gives index + 1.
    return pointer_x >= left + width / 2.0 ? index + 1 : index;
}

int slot_in_grid(QPoint p, const GridGeometry& g, int count) {
    if (count <= 0) return 0;
    // floor rather than truncation makes points left of or above the origin negative, which the
    // clamp then turns into 0. A zero pitch means column or row 0.
    int col = g.pitch_w > 0 ? static_cast<int>(std::floor(double(p.x() - g.x0) / g.pitch_w)) : 0;
    int row = g.pitch_h > 0 ? static_cast<int>(std::floor(double(p.y() - g.y0) / g.pitch_h)) : 0;
    col = std::clamp(col, 0, kColumns - 1);
    // The row is capped and the slot is capped at count, which means append. For example, with
    // count 7, row 1 and column 4 give 9, which becomes 7.
    row = std::clamp(row, 0, (count + 1 + kColumns - 1) / kColumns);
    return std::min(row * kColumns + col, count);
}

std::optional<int> drop_target(int source, int slot, int count) {
    // The slot is a gap between items (0..count). Taking the source out first shifts later gaps
    // down by one: count 5, source 1, slot 4 gives 3. Source 3 with slot 3 or 4 lands back on 3,
    // so nothing moves.
    if (count <= 0 || source < 0 || source >= count) return std::nullopt;
    int target = std::min(slot, count);
    if (source < target) --target;
    target = std::clamp(target, 0, count - 1);
    if (target == source) return std::nullopt;
    return target;
}

QPoint drop_marker_position(int slot, const GridGeometry& g) {
    // The marker is centred on the gap left of the slot's column and kept at x ≥ 0 for column 0.
    // Slot 5 starts row 1, column 0.
    const int x = std::max(0, g.x0 + (slot % kColumns) * g.pitch_w - kMarkerWidth / 2);
    return {x, g.y0 + (slot / kColumns) * g.pitch_h};
}

// ---- the rename -------------------------------------------------------------------------

RenameFn file_rename() {
    return [](const QString& from, const QString& to, QString* error) {
        // QFile::rename refuses an existing target, so no rename replaces a file
        QFile f(from);
        if (f.rename(to)) return true;
        // The error pointer may be null; then only false is returned.
        if (error) *error = f.errorString();
        return false;
    };
}

namespace {

void say(SaveOrderResult& r, const QString& line) {
    r.console.append(line);
    // Each line also goes to standard output, flushed at once.
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

struct Entry {
    int index;
    // These are the old, final and temporary paths of one document and thumbnail pair, with flags
    // for which of the two reached its temporary name.
    QString old_doc, old_png, new_doc, new_png, tmp_doc, tmp_png;
    bool doc_staged = false, png_staged = false;
};

}  // namespace

// Two phases are needed because a final name can be another cover's current name and the rename
// refuses existing targets. For ["x.docx", "001_x.docx"], the first cover wants "001_x.docx",
// which is freed only once the second has moved out.
SaveOrderResult save_order(const QStringList& docx_paths, const RenameFn& rename, const TokenFn& token) {
    SaveOrderResult r;
    r.docx_paths = docx_paths;
    std::vector<Entry> staged;
    auto name = [](const QString& p) { return QFileInfo(p).fileName(); };

    // plan and stage: every file that changes its name leaves it for a temporary one
    for (int i = 0; i < docx_paths.size(); ++i) {
        Entry e;
        e.index = i;
        e.old_doc = docx_paths[i];
        e.old_png = thumbnail_for_docx(e.old_doc);
        const QFileInfo fi(e.old_doc);
        const QDir dir(fi.path());
        const QString stem = ordered_stem(i, fi.completeBaseName());
        e.new_doc = dir.filePath(stem + QStringLiteral(".docx"));
        e.new_png = dir.filePath(stem + QStringLiteral(".png"));
        // A cover already at its final name is left alone, and its old path stays in the result.
        if (e.new_doc == e.old_doc) continue;
        // One token serves both files of the pair.
        const QString t = token();
        e.tmp_doc = dir.filePath(temp_name(t, name(e.new_doc)));
        e.tmp_png = dir.filePath(temp_name(t, name(e.new_png)));
        QString err;
        // A missing document or thumbnail is simply not moved. An entry with neither file present
        // still reaches the second phase, which renames nothing and records the new path.
        if (QFileInfo::exists(e.old_doc)) {
            if (!rename(e.old_doc, e.tmp_doc, &err)) {
                say(r, QStringLiteral("Error staging rename for %1: %2").arg(name(e.old_doc), err));
                // If the document cannot be staged, the pair is dropped and keeps its old path.
                continue;
            }
            e.doc_staged = true;
        }
        if (QFileInfo::exists(e.old_png)) {
            if (!rename(e.old_png, e.tmp_png, &err)) {
                say(r, QStringLiteral("Error staging rename for %1: %2").arg(name(e.old_doc), err));
                // the document goes back, so the pair stays together under its old names
                if (e.doc_staged) {
                    QString back_err;
                    if (rename(e.tmp_doc, e.old_doc, &back_err)) {
                        say(r, QStringLiteral("Restored %1 to its old name").arg(name(e.old_doc)));
                    } else {
                        say(r, QStringLiteral("Error restoring %1: %2 (the document is now %3)")
                                   .arg(name(e.old_doc), back_err, name(e.tmp_doc)));
                        // The result points at the temporary name, where the document now is.
                        r.docx_paths[i] = e.tmp_doc;
                    }
                }
                continue;
            }
            e.png_staged = true;
        }
        staged.push_back(e);
    }

    // finish: the temporary names become the final ones
    for (const Entry& e : staged) {
        QString err;
        // doc_done records whether the document already holds its new name, so the rollback knows
        // where to take it from.
        bool doc_done = !e.doc_staged;
        bool ok = true;
        if (e.doc_staged) {
            doc_done = rename(e.tmp_doc, e.new_doc, &err);
            ok = doc_done;
        }
        // The thumbnail is tried only after the document succeeded.
        if (ok && e.png_staged) ok = rename(e.tmp_png, e.new_png, &err);
        if (ok) {
            r.docx_paths[e.index] = e.new_doc;
            continue;
        }
        say(r, QStringLiteral("Error finalizing rename for %1: %2").arg(name(e.new_doc), err));
        // back to the old names: the document from wherever it is now, the thumbnail from
        // its temporary name
        QString doc_now = e.doc_staged ? (doc_done ? e.new_doc : e.tmp_doc) : e.old_doc;
        // On a failed rollback doc_now keeps the document's current location, and that location is
        // recorded as the result path.
        bool back_ok = true;
        QString back_err;
        if (e.doc_staged) {
            if (rename(doc_now, e.old_doc, &back_err))
                doc_now = e.old_doc;
            else
                back_ok = false;
        }
        // the thumbnail never left its temporary name here
        if (e.png_staged && !rename(e.tmp_png, e.old_png, &back_err))
            back_ok = false;
        if (back_ok)
            say(r, QStringLiteral("Restored %1 to its old name").arg(name(e.old_doc)));
        else
            say(r, QStringLiteral("Error restoring %1: %2 (the document is now %3)")
                       .arg(name(e.old_doc), back_err, name(doc_now)));
        r.docx_paths[e.index] = doc_now;
    }
    return r;
}

// ---- the owner after a reorder -----------------------------------------------------------

void select_moved_cover(LayoutOptionsOwner& owner, const QString& docx_path) {
    try {
        // Any exception from the owner or the JSON state is swallowed.
        owner.set_last_clicked_button(docx_path);
        owner.highlight_last_clicked_button(docx_path);
        ojson& state = owner.last_state();
        // A state that is not an object is replaced by an empty object, dropping its old content,
        // so the key can be set.
        if (!state.is_object()) state = ojson::object();
        state["last_clicked_button"] = docx_path.toStdString();
        owner.save_preset_last_state_to_file(state);
    } catch (...) {
        // the covers keep their new names whatever happens here
    }
}

void sync_selection_state(LayoutOptionsOwner& owner, const QStringList& docx_paths) {
    try {
        // The cover is matched by its name without the prefix, so the selection follows the
        // renamed cover. If nothing matches, or the selection is empty or "No button clicked", it
        // stays as it is.
        if (const auto wanted = normalized_cover_name(owner.last_clicked_button())) {
            for (const QString& p : docx_paths)
                if (normalized_cover_name(p) == wanted) {
                    owner.set_last_clicked_button(p);
                    owner.highlight_last_clicked_button(p);
                    break;
                }
        }
        // The first cover in display order becomes the owner's first button.
        if (!docx_paths.isEmpty()) owner.set_first_button(docx_paths.front());
        ojson& state = owner.last_state();
        if (!state.is_object()) state = ojson::object();
        // Whatever the selection is now, changed or not, is written back to the saved state.
        state["last_clicked_button"] = owner.last_clicked_button().toStdString();
        owner.save_preset_last_state_to_file(state);
    } catch (...) {
    }
}

}  // namespace book_covers
