// An edit held only in the window (kept out of another program's change by "아니오" to the
// teacher's own save), on every road that empties or refills the table or leaves the
// workbook, with each answer to the question the road asks, in the whole program against
// the stand-in (offscreen): "예" writes the edit and the road goes on, "아니오" drops it (the
// table shows the file's version) and the road goes on, "취소" keeps it and the road stays;
// the log says which, and the file read back by openpyxl holds what the answer said. Beside
// it, what is not a held edit (a row added to a table no sheet could fill, an empty row
// added) is never written nor asked about, no save goes nowhere after a failed load, and
// the sheet-step keys read the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <memory>

#include "library/library_chooser_popup.h"
#include "passage_editor/editor_host_frame.h"
#include "passage_editor/editor_window.h"
#include "platform/xlsx/workbook.h"
#include "shell/main_frame.h"
#include "shell/main_window.h"
#include "support/test_support.h"
#include "support_ui/frame_parts.h"
#include "workbook/project_workbook.h"
#include "workbook/table_editing.h"
#include "road_helpers.h"

namespace {

using testing_support::parts;
using testing_support::press;

// Python: the parts of the workbook at argv[1] (`parts`) and the part of a sheet by its name
// (`part_of`), through the workbook's relationships.
constexpr const char* kSheetParts =
    "import sys, zipfile, re\n"
    "with zipfile.ZipFile(sys.argv[1]) as z: parts={i.filename: z.read(i.filename) for i in z.infolist()}\n"
    "def part_of(sheet):\n"
    "    wb=parts['xl/workbook.xml'].decode(); rels=parts['xl/_rels/workbook.xml.rels'].decode()\n"
    "    rid=re.search(r'<sheet [^>]*name=\"'+sheet+r'\"[^>]*r:id=\"([^\"]+)\"', wb).group(1)\n"
    "    rel=next(r for r in re.findall(r'<Relationship [^>]*>', rels) if 'Id=\"'+rid+'\"' in r)\n"
    "    target=re.search(r'Target=\"([^\"]+)\"', rel).group(1)\n"
    "    return target.lstrip('/') if target.startswith('/') else 'xl/'+target\n";

library::LoadTextOrQuestionPopup* open_chooser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = dynamic_cast<library::LoadTextOrQuestionPopup*>(w); c && c->isVisible()) return c;
    return nullptr;
}

struct Road {
    const char* name;
    QString goes;    // what "예" and "아니오" say the road does
    QString stayed;  // what the log says it did not do after "취소"
    std::function<void(MainApp&, MainFrame&)> take;
    std::function<bool(MainApp&, MainFrame&)> went_on;
    std::function<void(MainApp&, MainFrame&)> put_back = nullptr;  // closes what the road opened
    QString dropped_line = {};  // what the road itself logs after "아니오", where it says so
};

}  // namespace

TEST(HeldEdit, EveryRoadThatRefillsTheTableOrLeavesAsksAndDoesWhatTheAnswerSays) {
    road::ProgramRoad program;
    testing_support::MainFrameSeams& seams = program.seams;
    size_t exits = 0;
    const std::vector<Road> roads = {
        {"New File", "새 파일을 시작합니다", "새 파일을 시작하지 않았습니다",
         [](MainApp&, MainFrame& f) { press(parts(f).newfile_button); },
         [](MainApp&, MainFrame& f) { return f.document().path().isEmpty(); }, nullptr,
         // not "기존 파일을 저장하고 새로 시작합니다": the edit was not saved
         "[알림] 창에만 남아 있던 수정은 버리고 새로 시작합니다. 기존 파일은 파일에 있는 그대로 남습니다. (기존 파일 경로: "},
        {"another sheet in the list", "고른 시트를 엽니다", "고른 시트를 열지 않았습니다",
         [](MainApp&, MainFrame& f) { parts(f).choose_sheet("주제_Normal"); },
         [](MainApp&, MainFrame& f) { return f.document().treeview_loaded_sheet() == "주제_Normal"; }},
        {"the next sheet's key", "고른 시트를 엽니다", "고른 시트를 열지 않았습니다",
         [](MainApp&, MainFrame& f) { parts(f).table().select_sheet(table_editing::SheetStep::Next); },
         [](MainApp&, MainFrame& f) { return f.document().treeview_loaded_sheet() == "주제_Normal"; }},
        {"the passage editor", "지문 편집기를 엽니다", "지문 편집기를 열지 않았습니다",
         [](MainApp&, MainFrame& f) { press(parts(f).editor_button); },
         [](MainApp&, MainFrame& f) { return passage_editor::open_editor(f) != nullptr; },
         [](MainApp&, MainFrame& f) {
             if (passage_editor::EditorApp* e = passage_editor::open_editor(f)) e->on_popup_close();
         }},
        {"Load from", "지문/문제 불러오기 창을 엽니다", "지문/문제 불러오기 창을 열지 않았습니다",
         [](MainApp&, MainFrame& f) { press(parts(f).loadfrom_button); },
         [](MainApp&, MainFrame&) { return open_chooser() != nullptr; },
         [](MainApp&, MainFrame&) {
             if (auto* c = open_chooser()) c->close();
         }},
        {"closing the program", "프로그램을 닫습니다", "프로그램을 닫지 않았습니다",
         [](MainApp& app, MainFrame&) { app.close(); },
         [&](MainApp& app, MainFrame&) { return app.ending() && program.f.exits.size() == exits + 1; }},
        {"logging out", "로그아웃합니다", "로그아웃하지 않았습니다",
         [](MainApp&, MainFrame& f) { parts(f).choose("로그아웃"); },
         [](MainApp& app, MainFrame&) { return !app.session()->is_logged_in(); }},
    };
    int n = 0;
    for (const Road& road : roads) {
        for (const prompts::Reply reply : {prompts::Reply::Yes, prompts::Reply::No, prompts::Reply::Cancel}) {
            SCOPED_TRACE(std::string(road.name) + " " + std::to_string(static_cast<int>(reply)));
            auto app = program.f.start();
            MainFrame* frame = road::sign_in(*app);
            ASSERT_NE(frame, nullptr);
            const QString path = QDir(program.f.home.path()).filePath(QStringLiteral("수업 %1.xlsx").arg(++n));
            {
                auto wb = xlsx::Workbook::create("대기열");
                for (int i = 1; i <= 2; ++i) {
                    wb->sheet("대기열").set_text(i, 1, QStringLiteral("23-0%1").arg(i));
                    wb->sheet("대기열").set_text(i, 2, road::readings(60, i));
                }
                wb->append_sheet("주제_Normal").set_text(1, 1, "23-01");
                wb->save_as(path);
            }
            frame->load_file(path);
            ASSERT_EQ(frame->document().path(), path);

            // another program writes 대기열!C1; the teacher's edit is kept out of it ("아니오")
            const auto outside = testing_support::run_python(
                "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\n"
                "wb.save(sys.argv[1])",
                {path});
            ASSERT_EQ(outside.exit_code, 0) << outside.err.toStdString();
            seams.box_answer = false;
            frame->document().table().set_cell(0, 1, "edited");
            ASSERT_EQ(frame->document().save_sheet(path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
            const QString passage = road::readings(60, 1);

            seams.answers.asked.clear();
            seams.answers.yes_no_cancel = reply;
            seams.log.clear();
            exits = program.f.exits.size();
            road.take(*app, *frame);
            QApplication::processEvents();

            EXPECT_EQ(seams.answers.count(prompts::Kind::YesNoCancel), 1);
            const prompts::Prompt asked = seams.answers.asked.empty() ? prompts::Prompt{} : seams.answers.asked.front();
            EXPECT_EQ(asked.title, "파일 변경 확인");
            EXPECT_TRUE(asked.text.contains("'예'를 누르면 '대기열' 시트를 지금 표의 내용으로 바꾸고 " + road.goes + "."))
                << asked.text.toStdString();
            EXPECT_TRUE(asked.text.contains("'아니오'를 누르면 아무것도 저장하지 않고 " + road.goes +
                                            ". 표에서 수정한 내용은 사라집니다."))
                << asked.text.toStdString();
            EXPECT_EQ(road.went_on(*app, *frame), reply != prompts::Reply::Cancel);
            const QStringList log = seams.log.messages();
            switch (reply) {
            case prompts::Reply::Yes:
                EXPECT_EQ(testing_support::first_queue_row_outside(path), "23-01|edited|None");
                EXPECT_TRUE(log.contains("'대기열' 시트를 표의 내용으로 바꾸어 저장했습니다. 다른 프로그램이 이 시트에 한 "
                                         "변경은 사라졌고, 다른 시트는 파일에 있던 그대로입니다. (파일 경로: " +
                                         path + ")"))
                    << log.join("\n").toStdString();
                break;
            case prompts::Reply::No:
                EXPECT_EQ(testing_support::first_queue_row_outside(path), "23-01|" + passage + "|outside");
                EXPECT_TRUE(log.contains("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았습니다. 표에서 "
                                         "수정한 내용 대신 파일에 있는 내용이 남습니다. (파일 경로: " +
                                         path + ")"))
                    << log.join("\n").toStdString();
                EXPECT_FALSE(frame->document().has_held_edit());
                if (!road.dropped_line.isEmpty()) {
                    EXPECT_EQ(log.filter(road.dropped_line + path + ")").size(), 1) << log.join("\n").toStdString();
                    EXPECT_TRUE(log.filter("기존 파일을 저장하고").isEmpty());
                }
                break;
            case prompts::Reply::Cancel:
                EXPECT_EQ(testing_support::first_queue_row_outside(path), "23-01|" + passage + "|outside");
                EXPECT_TRUE(log.contains("다른 프로그램에서 변경된 파일이라 '대기열' 시트를 저장하지 않았고 " + road.stayed +
                                         ". (파일 경로: " + path +
                                         ")\n수정한 내용은 창에만 남아 있습니다. 두 변경을 모두 남기려면 시트 목록에서 "
                                         "'대기열' 시트를 다시 골라 파일에 있는 내용을 불러온 뒤(창의 수정은 사라집니다) "
                                         "같은 수정을 다시 하세요."))
                    << log.join("\n").toStdString();
                EXPECT_EQ(frame->document().path(), path);
                EXPECT_EQ(frame->document().treeview_loaded_sheet(), "대기열");
                EXPECT_EQ(parts(frame).sheet_selector->currentText(), "대기열");
                EXPECT_EQ(frame->document().table().cell(0, 1), "edited");
                EXPECT_TRUE(frame->document().has_held_edit());
                break;
            }
            if (road.put_back) road.put_back(*app, *frame);
            QApplication::processEvents();
        }
    }
}

namespace {

// The program started and signed in on the stand-in, with a workbook of 12 passages in 대기열
// and two type sheets opened.
struct OpenProgram {
    explicit OpenProgram(road::ProgramRoad& program, int n) : program(program) {
        app = program.f.start();
        frame = road::sign_in(*app);
        if (!frame) return;
        path = QDir(program.f.home.path()).filePath(QStringLiteral("수업 %1.xlsx").arg(n));
        auto wb = xlsx::Workbook::create("대기열");
        for (int i = 1; i <= 12; ++i) {
            wb->sheet("대기열").set_text(i, 1, QStringLiteral("23-%1").arg(i, 2, 10, QChar(u'0')));
            wb->sheet("대기열").set_text(i, 2, road::readings(40, i));
        }
        wb->append_sheet("주제_Normal").set_text(1, 1, "23-01");
        wb->append_sheet("제목_Normal").set_text(1, 1, "23-02");
        wb->save_as(path);
        frame->load_file(path);
        queue = queue_outside();
    }
    // 대기열 as openpyxl reads it: a line "A|B" a row, the empty rows at the end aside. Every
    // other sheet is read as empty, so that one whose XML is cut does not stop the reader.
    QString queue_outside() const {
        const auto r = testing_support::run_python(
            QString::fromUtf8(kSheetParts) +
                "import io, openpyxl\nqueue=part_of('대기열')\nempty=b'<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                "spreadsheetml/2006/main\"><sheetData/></worksheet>'\nout=io.BytesIO()\n"
                "with zipfile.ZipFile(out, 'w') as z:\n"
                "    [z.writestr(n, empty if re.fullmatch(r'xl/worksheets/[^/]+\\.xml', n) and n != queue else b) for n, b in parts.items()]\n"
                "ws=openpyxl.load_workbook(out)['대기열']\n"
                "rows=[f'{a}|{b}' for a, b in ws.iter_rows(max_col=2, values_only=True)]\n"
                "while rows and rows[-1] == 'None|None': rows.pop()\nprint('\\n'.join(rows))",
            {path});
        return r.exit_code == 0 ? QString::fromUtf8(r.out).trimmed() : QString::fromUtf8(r.err);
    }
    void add_empty_row() const {
        for (QAction* a : parts(frame).empty_area_menu->actions())
            if (a->text() == "행 추가") return a->trigger();
        ADD_FAILURE() << "no 행 추가";
    }
    bool closed(MainApp& a) const { return a.ending() && program.f.exits.size() == exits + 1; }

    road::ProgramRoad& program;
    std::unique_ptr<MainApp> app;
    MainFrame* frame = nullptr;
    QString path, queue;
    size_t exits = program.f.exits.size();
};

// The roads that leave the sheet shown or the workbook, as the teacher takes them.
struct Leaving {
    const char* name;
    std::function<void(OpenProgram&)> take;
    std::function<bool(OpenProgram&)> went_on;
};
const std::vector<Leaving>& leaving_roads() {
    static const std::vector<Leaving> roads = {
        {"another sheet", [](OpenProgram& p) { parts(p.frame).choose_sheet("주제_Normal"); },
         [](OpenProgram& p) { return p.frame->document().treeview_loaded_sheet() == "주제_Normal"; }},
        {"New File", [](OpenProgram& p) { press(parts(p.frame).newfile_button); },
         [](OpenProgram& p) { return p.frame->document().path().isEmpty(); }},
        {"closing", [](OpenProgram& p) { p.app->close(); }, [](OpenProgram& p) { return p.closed(*p.app); }},
        {"opening another workbook",
         [](OpenProgram& p) {
             road::write_passages(p.path + ".other.xlsx", "대기열", {{"24-01", road::readings(40, 99)}});
             p.frame->load_file(p.path + ".other.xlsx");
         },
         [](OpenProgram& p) { return p.frame->document().path() == p.path + ".other.xlsx"; }},
    };
    return roads;
}

// The ways a load of 제목_Normal fails: another program removed the sheet; the file
// unreadable through the loader's retries, then back byte for byte; the sheet's XML cut
// half-way. `before` runs before the load, `after` after it.
struct Failure {
    const char* name;
    std::function<void(const QString& path)> before, after;
};
std::vector<Failure> failures_of_a_load(QByteArray& kept) {
    return {
        {"the sheet removed by another program",
         [](const QString& path) {
             const auto r = testing_support::run_python(
                 "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\ndel wb['제목_Normal']\nwb.save(sys.argv[1])",
                 {path});
             ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
         },
         [](const QString&) {}},
        {"the file unreadable, then back",
         [&](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             kept = f.readAll();
             f.resize(0);
             f.write("not a workbook, for a moment");
         },
         [&](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(kept);
         }},
        {"the sheet's XML cut half-way",
         [](const QString& path) {
             const auto r = testing_support::run_python(
                 QString::fromUtf8(kSheetParts) + "name=part_of('제목_Normal')\n"
                 "parts[name]=parts[name][:len(parts[name])//2]\n"
                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as out:\n"
                 "    [out.writestr(n, b) for n, b in parts.items()]",
                 {path});
             ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
         },
         [](const QString&) {}},
    };
}

}  // namespace

// A sheet that cannot be read empties the table, which then belongs to no sheet: a row
// added to it and then another sheet ("예" to any question), New File, closing or opening
// another workbook write nothing anywhere, and 대기열 reads back whole.
TEST(HeldEdit, ATableAFailedLoadEmptiedIsWrittenIntoNoSheet) {
    road::ProgramRoad program;
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    QByteArray kept;
    const std::vector<Failure> failures = failures_of_a_load(kept);
    int n = 0;
    for (const Failure& failure : failures) {
        for (const Leaving& road : leaving_roads()) {
            SCOPED_TRACE(std::string(failure.name) + ", then " + road.name);
            OpenProgram p(program, ++n);
            ASSERT_NE(p.frame, nullptr);
            ASSERT_EQ(p.queue.count(u'\n'), 11);
            failure.before(p.path);
            parts(p.frame).choose_sheet("제목_Normal");
            failure.after(p.path);
            EXPECT_EQ(p.frame->document().get_sheetname(), "제목_Normal");
            EXPECT_EQ(p.frame->document().table().row_count(), 0);
            EXPECT_EQ(p.frame->document().treeview_loaded_sheet(), QString());

            p.add_empty_row();
            EXPECT_EQ(p.frame->document().table().row_count(), 1);
            program.seams.answers.asked.clear();
            program.seams.answers.yes_no_cancel = prompts::Reply::Yes;
            program.seams.box_answer = true;
            program.seams.log.clear();
            road.take(p);
            QApplication::processEvents();
            EXPECT_TRUE(road.went_on(p));
            EXPECT_EQ(p.queue_outside().toStdString(), p.queue.toStdString());
            EXPECT_TRUE(program.seams.answers.asked.empty());
            EXPECT_TRUE(program.seams.log.messages().filter("저장했습니다").isEmpty())
                << program.seams.log.messages().join("\n").toStdString();
        }
    }
    project_workbook::set_sleeper_for_tests({});
}

// After a failed load the teacher does what the refusal's box advises and goes on: a row
// operation on the emptied table is refused in a box, she chooses 대기열 and presses Ctrl+Z.
// No step taken on the table of no sheet comes back, the selector never shows an empty name
// (a sheet removed by another program is no longer listed), a row deleted then goes into
// the file, and closing asks nothing: nothing is lost unasked.
TEST(HeldEdit, NoSaveGoesNowhereAfterAFailedLoad) {
    road::ProgramRoad program;
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    QByteArray kept;
    int n = 100;
    for (const Failure& failure : failures_of_a_load(kept)) {
        SCOPED_TRACE(failure.name);
        OpenProgram p(program, ++n);
        ASSERT_NE(p.frame, nullptr);
        failure.before(p.path);
        parts(p.frame).choose_sheet("제목_Normal");
        failure.after(p.path);
        ASSERT_EQ(p.frame->document().treeview_loaded_sheet(), QString());
        EXPECT_EQ(p.frame->document().sheet_selector_values().contains("제목_Normal"),
                  std::string(failure.name) != "the sheet removed by another program");

        program.boxes.clear();
        parts(p.frame).table().insert_row_below();
        ASSERT_EQ(program.boxes.size(), 1);
        // titled in Korean; a sheet the file no longer has is said gone, and the advice names
        // a sheet the list offers
        EXPECT_TRUE(program.boxes[0].startsWith(
            std::string(failure.name) == "the sheet removed by another program"
                ? "error|오류|'제목_Normal' 시트가 이제 엑셀 파일에 없습니다(다른 프로그램에서 지웠거나 이름을 바꾸었을 수 "
                  "있습니다). 표는 그 시트를 불러오지 못한 채로 있어 어느 시트에도 저장하지 않았습니다. 시트 목록에서 "
                  "'대기열' 시트처럼 목록에 있는 시트를 골라 불러온 뒤 다시 하세요."
                : "error|오류|표가 시트를 불러오지 못한 채로 있어 '제목_Normal' 시트에 저장하지 않았습니다."))
            << program.boxes[0].toStdString();
        parts(p.frame).choose_sheet("대기열");
        parts(p.frame).table().undo();
        EXPECT_EQ(p.frame->document().get_sheetname(), "대기열");
        EXPECT_EQ(parts(p.frame).sheet_selector->currentText(), "대기열");
        EXPECT_EQ(p.frame->document().treeview_loaded_sheet(), "대기열");

        ASSERT_EQ(p.frame->document().table().row_count(), 30);
        p.frame->select_rows({0}, 0);
        parts(p.frame).table().delete_row();
        EXPECT_EQ(p.frame->document().table().row_count(), 29);
        EXPECT_EQ(p.queue_outside().toStdString(), p.queue.section(u'\n', 1).toStdString());
        EXPECT_FALSE(p.frame->document().has_held_edit());

        program.seams.answers.asked.clear();
        program.boxes.clear();
        p.app->close();
        QApplication::processEvents();
        EXPECT_TRUE(p.closed(*p.app));
        EXPECT_TRUE(program.seams.answers.asked.empty());
        EXPECT_TRUE(program.boxes.isEmpty()) << program.boxes.join("\n").toStdString();
        EXPECT_EQ(p.queue_outside().toStdString(), p.queue.section(u'\n', 1).toStdString());
    }
    project_workbook::set_sleeper_for_tests({});
}

// An empty row added ("행 추가", no save) is no held edit: no road asks, writes or says it
// wrote anything; with the workbook moved away, closing and opening another workbook go on
// without a box.
TEST(HeldEdit, AnEmptyRowAddedIsNoHeldEdit) {
    road::ProgramRoad program;
    int n = 0;
    for (const bool moved : {false, true}) {
        for (const Leaving& road : leaving_roads()) {
            if (moved && std::string(road.name) != "closing" && std::string(road.name) != "opening another workbook") continue;
            SCOPED_TRACE(std::string(road.name) + (moved ? ", the workbook moved away" : ""));
            OpenProgram p(program, ++n);
            ASSERT_NE(p.frame, nullptr);
            const QByteArray before = [&] {
                QFile f(p.path);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            p.add_empty_row();
            EXPECT_EQ(p.frame->document().table().row_count(), 31);
            EXPECT_FALSE(p.frame->document().has_held_edit());
            if (moved) {
                ASSERT_TRUE(QFile::rename(p.path, p.path + ".moved"));
            }
            program.seams.answers.asked.clear();
            program.boxes.clear();
            program.seams.log.clear();
            road.take(p);
            QApplication::processEvents();
            EXPECT_TRUE(road.went_on(p));
            EXPECT_TRUE(program.seams.answers.asked.empty());
            EXPECT_TRUE(program.boxes.isEmpty()) << program.boxes.join("\n").toStdString();
            EXPECT_TRUE(program.seams.log.messages().filter("창에만 남아 있던 수정").isEmpty())
                << program.seams.log.messages().join("\n").toStdString();
            QFile f(moved ? p.path + ".moved" : p.path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
}

// The sheet-step keys onto the sheet shown (a workbook of one sheet, the first sheet's
// "first") fill the table from the file, so another program's change shows; with an edit
// held in the window the gate asks first, as on every other road.
TEST(HeldEdit, ASheetStepOntoTheSheetShownReadsTheFile) {
    road::ProgramRoad program;
    int n = 0;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "an edit held" : "nothing held");
        OpenProgram p(program, ++n);
        ASSERT_NE(p.frame, nullptr);
        const auto outside = testing_support::run_python(
            "import sys, openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nwb['대기열']['C1']='outside'\nwb.save(sys.argv[1])",
            {p.path});
        ASSERT_EQ(outside.exit_code, 0) << outside.err.toStdString();
        if (held) {
            program.seams.box_answer = false;
            p.frame->document().table().set_cell(0, 1, "edited");
            ASSERT_EQ(p.frame->document().save_sheet(p.path, "대기열").outcome, SaveOutcome::ChangedOnDisk);
        }
        program.seams.answers.asked.clear();
        program.seams.answers.yes_no_cancel = prompts::Reply::No;
        parts(p.frame).table().select_sheet(table_editing::SheetStep::First);
        EXPECT_EQ(program.seams.answers.count(prompts::Kind::YesNoCancel), held ? 1 : 0);
        if (held) {
            // the question says the shown sheet is read again, not that another one opens
            const QString q = program.seams.answers.asked.empty() ? QString() : program.seams.answers.asked.back().text;
            EXPECT_TRUE(q.contains("'아니오'를 누르면 아무것도 저장하지 않고 지금 보이는 시트를 파일에서 다시 불러옵니다."))
                << q.toStdString();
            EXPECT_TRUE(q.contains("'취소'를 누르면 지금 보이는 시트를 다시 불러오지 않습니다.")) << q.toStdString();
        }
        EXPECT_EQ(p.frame->document().treeview_loaded_sheet(), "대기열");
        EXPECT_EQ(p.frame->document().table().cell(0, 2), "outside");
        EXPECT_FALSE(p.frame->document().has_held_edit());
    }
}
