// The unsaved rows' copy (unsaved_rows_copy): where a copy goes when the first places refuse
// it, what the note says when none can be made, what the session manager's request leaves
// once the program's end has settled it, and what the next start tells of the note: only
// copies that are there, names as plain text, a write the end cut short told as lost with
// nothing of it left, each once.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "support/test_support.h"
#include "workbook/unsaved_rows_copy.h"

namespace {

using ordered = nlohmann::ordered_json;

std::chrono::steady_clock::time_point soon() { return std::chrono::steady_clock::now() + std::chrono::seconds(60); }

QString write_workbook(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("과제.xlsx"));
    auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
    wb->sheet_at(0).set_text(1, 1, QStringLiteral("23-01"));
    wb->sheet_at(0).set_text(1, 2, QStringLiteral("the passage"));
    wb->save_as(path);
    return path;
}

// The recovery copies of held edits in `folder`.
QStringList copies_in(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*_수정내용_복구본_*")}, QDir::Files))
        out << QDir(folder).filePath(name);
    return out;
}

// The note as the next start would read it (null when there is none).
ordered note() {
    QFile f(unsaved_rows_copy::note_file());
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    return ordered::parse(f.readAll().toStdString());
}

void write_note(const ordered& value) {
    QFile f(unsaved_rows_copy::note_file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump()));
}

// Every copy's write refused as a full disk refuses it, while it stands.
struct EveryWriteRefused {
    ooxml::SaveSeams seams;
    EveryWriteRefused() {
        seams.at_start = [](const QString& target) {
            throw ooxml::Error(ooxml::ErrorKind::WriteFailed, QStringLiteral("%1에 쓸 수 없습니다: 디스크가 가득 찼습니다").arg(target));
        };
        unsaved_rows_copy::set_save_seams_for_tests(&seams);
    }
    ~EveryWriteRefused() { unsaved_rows_copy::set_save_seams_for_tests(nullptr); }
};

// The backups folder cannot be made: a file stands in its place.
void file_in_place_of_backups() {
    QDir(state::backup_data_dir()).removeRecursively();
    QFile f(state::backup_data_dir());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

bool has_control_character(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control) return true;
    return false;
}

}  // namespace

// Where the backups folder cannot be made (a file in its place) the rows typed after "New
// File" go into her home folder; an edit of a workbook whose folder refuses it (gone) the same,
// past the backups folder. The next start names the home folder.
TEST(UnsavedRowsCopy, GoesToHerHomeFolderWhenTheOtherPlacesRefuseIt) {
    testing_support::TempHome home;
    file_in_place_of_backups();
    const QString gone = QDir(home.path()).filePath(QStringLiteral("지운 폴더/과제.xlsx"));
    for (const QString& workbook : {QString(), gone}) {
        SCOPED_TRACE(workbook.toStdString());
        QString why;
        const unsaved_rows_copy::Kept kept = unsaved_rows_copy::keep(
            {workbook, QStringLiteral("대기열"), {TableRow{"23-01", workbook.isEmpty() ? "새 표" : "고친 지문"}}}, soon());
        const QString& copy = kept.copy;
        ASSERT_FALSE(copy.isEmpty()) << kept.why.toStdString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
        EXPECT_EQ(xlsx::Workbook::open(copy)->sheet(QStringLiteral("대기열")).text(1, 1), QStringLiteral("23-01"));
        const unsaved_rows_copy::Told told = unsaved_rows_copy::take_notes();
        ASSERT_EQ(told.lines.size(), 1) << told.lines.join(u'\n').toStdString();
        EXPECT_TRUE(told.lines[0].endsWith(QStringLiteral("(복구 파일 경로: %1)").arg(copy))) << told.lines[0].toStdString();
        EXPECT_TRUE(told.box.contains(QStringLiteral("파일: ") + QFileInfo(copy).fileName())) << told.box.toStdString();
        EXPECT_TRUE(told.box.contains(QStringLiteral("폴더: ") + QFileInfo(copy).absolutePath())) << told.box.toStdString();
        EXPECT_FALSE(told.lost);
    }
}

// No place takes a copy (every write refused, a full disk): the next start says so, once,
// naming the sheet and the workbook; and where not even the note can be written, it still
// says that an edit was lost. No temporary of the refused writes is left anywhere.
TEST(UnsavedRowsCopy, WhenNoCopyCanBeMadeTheNextStartSaysSoOnce) {
    testing_support::TempHome home;
    const QString workbook = write_workbook(home.path());
    struct Case {
        const char* name;
        QString workbook;
        bool note_writable;
        QString told;  // what the line says
    };
    const Case cases[] = {
        {"an edit of a workbook", workbook, true,
         QStringLiteral("⚠️ 지난번 프로그램이 끝날 때 저장하지 않은 '대기열' 시트의 수정 내용을 복구 파일에 담지 못해 그 "
                        "내용은 남아 있지 않습니다. 엑셀 파일(%1)은 그대로입니다. (이유: ")
             .arg(workbook)},
        {"the table of no workbook", QString(), true,
         QStringLiteral("⚠️ 지난번 프로그램이 끝날 때 표에 입력한 내용이 어느 엑셀 파일에도 저장되지 않았고, 복구 파일도 "
                        "만들지 못해 그 내용은 남아 있지 않습니다. (이유: ")},
        {"no note either", workbook, false,
         QStringLiteral("⚠️ 지난번 프로그램이 끝날 때 저장하지 않은 수정 내용을 복구 파일에 담지 못해 그 내용은 남아 있지 "
                        "않습니다.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a folder at the note's name: no note can be written there
        if (!c.note_writable) {
            ASSERT_TRUE(QDir().mkpath(unsaved_rows_copy::note_file()));
        }
        {
            EveryWriteRefused refused;
            const unsaved_rows_copy::Kept kept =
                unsaved_rows_copy::keep({c.workbook, QStringLiteral("대기열"), {TableRow{"23-01", c.name}}}, soon());
            EXPECT_TRUE(kept.copy.isEmpty());
            EXPECT_TRUE(kept.why.contains(QStringLiteral("디스크가 가득 찼습니다"))) << kept.why.toStdString();
        }
        unsaved_rows_copy::Told told = unsaved_rows_copy::take_notes();
        ASSERT_EQ(told.lines.size(), 1) << told.lines.join(u'\n').toStdString();
        EXPECT_TRUE(told.lines[0].startsWith(c.told)) << told.lines[0].toStdString();
        EXPECT_TRUE(told.lost);
        EXPECT_TRUE(told.box.startsWith(c.told.mid(3))) << told.box.toStdString();
        // once
        EXPECT_TRUE(unsaved_rows_copy::take_notes().lines.isEmpty());
        if (!c.note_writable) QDir(unsaved_rows_copy::note_file()).removeRecursively();
        for (const QString& folder : {home.path(), state::backup_data_dir()}) {
            const QStringList left = QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
            EXPECT_TRUE(left.isEmpty()) << folder.toStdString() << ": " << left.join(u' ').toStdString();
            EXPECT_TRUE(copies_in(folder).isEmpty());
        }
    }
}

// The session manager's request keeps the edit while the program goes on; the program's end
// settles that copy: kept where the end finds the same rows unsaved, or cannot keep its newer
// ones; withdrawn (its note and the copy as written here) where the edit was saved or she was
// asked about it (nothing held at the end), or the end kept newer rows. A copy she changed
// since stays hers, its note withdrawn all the same.
TEST(UnsavedRowsCopy, TheSessionManagersCopyIsSettledByTheProgramsEnd) {
    testing_support::TempHome home;
    const QString workbook = write_workbook(home.path());
    enum class AtTheEnd { NothingHeld, SameRows, NewerRows, NewerRowsRefused, NothingHeldCopyChanged };
    struct Case {
        const char* name;
        AtTheEnd end;
        bool request_copy_told;  // the next start tells the request's copy
        bool request_copy_there;
    };
    const Case cases[] = {
        {"saved, or asked and answered", AtTheEnd::NothingHeld, false, false},
        {"the same rows still unsaved", AtTheEnd::SameRows, true, true},
        {"edited on", AtTheEnd::NewerRows, false, false},
        {"edited on, the newer rows not kept", AtTheEnd::NewerRowsRefused, true, true},
        {"the copy changed by her since", AtTheEnd::NothingHeldCopyChanged, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsaved_rows_copy::Rows rows{workbook, QStringLiteral("대기열"),
                                           {TableRow{"23-01", QStringLiteral("요청 때의 수정 %1").arg(++n)}}};
        const unsaved_rows_copy::Rows newer{workbook, QStringLiteral("대기열"),
                                            {TableRow{"23-01", QStringLiteral("끝날 때의 수정 %1").arg(n)}}};
        unsaved_rows_copy::SessionCopies session;
        const QString request_copy = session.keep(rows, soon()).copy;
        ASSERT_FALSE(request_copy.isEmpty());
        // noted at once: a session that ends the program by force leaves it told
        ASSERT_TRUE(note().dump().find(request_copy.toStdString()) != std::string::npos);
        // a second request with the same rows: the same copy
        EXPECT_EQ(session.keep(rows, soon()).copy, request_copy);

        QString end_copy;
        switch (c.end) {
            case AtTheEnd::NothingHeld: session.keep_at_end(std::nullopt, soon()); break;
            case AtTheEnd::NothingHeldCopyChanged: {
                auto wb = xlsx::Workbook::open(request_copy);
                wb->sheet(QStringLiteral("대기열")).set_text(2, 1, QStringLiteral("그녀가 덧붙인 줄"));
                wb->save();
                session.keep_at_end(std::nullopt, soon());
                break;
            }
            case AtTheEnd::SameRows: EXPECT_EQ(session.keep_at_end(rows, soon()).copy, request_copy); break;
            case AtTheEnd::NewerRows:
                end_copy = session.keep_at_end(newer, soon()).copy;
                ASSERT_FALSE(end_copy.isEmpty());
                break;
            case AtTheEnd::NewerRowsRefused: {
                EveryWriteRefused refused;
                EXPECT_TRUE(session.keep_at_end(newer, soon()).copy.isEmpty());
                break;
            }
        }

        EXPECT_EQ(QFileInfo::exists(request_copy), c.request_copy_there);
        const unsaved_rows_copy::Told told = unsaved_rows_copy::take_notes();
        const QString all = told.lines.join(u'\n');
        EXPECT_EQ(all.contains(request_copy), c.request_copy_told) << all.toStdString();
        if (!end_copy.isEmpty()) {
            EXPECT_TRUE(all.contains(end_copy)) << all.toStdString();
        }
        const int expected = int(c.request_copy_told) + int(!end_copy.isEmpty()) + int(c.end == AtTheEnd::NewerRowsRefused);
        EXPECT_EQ(told.lines.size(), expected) << all.toStdString();
        for (const QString& copy : copies_in(home.path())) QFile::remove(copy);
    }
}

// The next start tells what the note says as plain text, and only copies that are there: a
// copy gone since is not offered to open; control characters in a name (a line break, an
// escape sequence, a turn of the text's direction) reach no line; a note of an earlier
// version (no "state") is told as a copy kept; a write the end cut short (still "writing")
// leaves nothing of ours: its temporary removed, told as lost, or told as kept where its name
// was taken whole. The note goes once told.
TEST(UnsavedRowsCopy, TheNextStartTellsOnlyCopiesThatAreThereInPlainText) {
    testing_support::TempHome home;
    const QDir folder(home.path());
    auto file_at = [&](const QString& name) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    };
    const QString there = file_at(QStringLiteral("과제\n가짜 줄\x1b[31m_수정내용_복구본_20250101_120000.xlsx"));
    const QString old_form = file_at(QStringLiteral("옛_수정내용_복구본_20250101_120000.xlsx"));
    const QString finished = file_at(QStringLiteral("끝난_수정내용_복구본_20250101_120000.xlsx"));
    const QString gone = folder.filePath(QStringLiteral("지운_수정내용_복구본_20250101_120000.xlsx"));
    const QString cut = folder.filePath(QStringLiteral("잘린_수정내용_복구본_20250101_120000.xlsx"));
    // what the cut write left, from before this process (as the next start finds it), and a
    // look-alike that is not ours
    const QString left = file_at(ooxml::temporary_prefix(cut) + QStringLiteral("Ab12Cd"));
    const QString not_ours = file_at(ooxml::temporary_prefix(cut) + QStringLiteral("other"));
    for (const QString& f : {left, not_ours}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    const std::string workbook = folder.filePath(QStringLiteral("과제.xlsx")).toStdString();
    write_note({{"copies",
                 {{{"entry", "1"}, {"state", "kept"}, {"copy", there.toStdString()}, {"workbook", workbook},
                   {"sheet", "대기열\r\u202e"}},
                  {{"entry", "2"}, {"state", "kept"}, {"copy", gone.toStdString()}, {"workbook", workbook}, {"sheet", "대기열"}},
                  {{"copy", old_form.toStdString()}, {"workbook", ""}, {"sheet", "대기열"}},
                  {{"entry", "3"}, {"state", "writing"}, {"copy", cut.toStdString()}, {"workbook", workbook}, {"sheet", "주제"}},
                  {{"entry", "4"}, {"state", "writing"}, {"copy", finished.toStdString()}, {"workbook", ""},
                   {"sheet", "대기열"}},
                  {"not an entry"}}}});

    const unsaved_rows_copy::Told told = unsaved_rows_copy::take_notes();
    const QString all = told.lines.join(u'\n');
    ASSERT_EQ(told.lines.size(), 4) << all.toStdString();
    for (const QString& line : told.lines) EXPECT_FALSE(has_control_character(line)) << line.toStdString();
    // the box's own line breaks aside
    EXPECT_FALSE(has_control_character(QString(told.box).remove(u'\n'))) << told.box.toStdString();
    EXPECT_FALSE(told.box.contains(QChar(0x202E)));
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("과제\\u000A가짜 줄\\u001B[31m_수정내용_복구본_"))) << told.lines[0].toStdString();
    EXPECT_TRUE(told.lines[0].contains(QStringLiteral("'대기열\\u000D\\u202E' 시트"))) << told.lines[0].toStdString();
    EXPECT_FALSE(all.contains(gone));
    EXPECT_TRUE(told.lines[1].contains(QStringLiteral("어느 엑셀 파일에도 저장되지 않아")) && told.lines[1].contains(old_form));
    EXPECT_TRUE(told.lines[2].contains(QStringLiteral("'주제' 시트의 수정 내용을 복구 파일에 담지 못해"))) << all.toStdString();
    EXPECT_FALSE(told.lines[2].contains(cut));
    EXPECT_TRUE(told.lines[3].contains(finished));
    EXPECT_TRUE(told.lost);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(not_ours));
    EXPECT_FALSE(QFileInfo::exists(unsaved_rows_copy::note_file()));
    EXPECT_TRUE(unsaved_rows_copy::take_notes().lines.isEmpty());
}
