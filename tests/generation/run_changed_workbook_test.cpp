// Whole runs against the stand-in while another program changes the workbook between two
// results: an older copy saved over it, a file that is no longer a workbook, one cut short
// or emptied in place, one rewritten in place with its old modification time put back,
// one only touched, one deleted, the queue sheet removed. Whatever it did, every result of
// the run ends up in the workbook (or, where the workbook cannot take it, in a recovery
// copy the log names), openpyxl reads what was written, and every backup slot opens.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <unistd.h>

#include "core/app_state.h"
#include "platform/ooxml/package.h"
#include "workbook/project_workbook.h"
#include "workbook/workbook_backups.h"
#include "generation/standin_run.h"
#include "support/log_capture.h"

using Lines = testing_support::LogCapture;
using testing_support::FullDisk;

namespace {

// The other program, one action a call: python3 other.py <action> <workbook> [<copy>].
const char* const kOtherProgram = R"(
import os, shutil, struct, sys, openpyxl
action, path = sys.argv[1], sys.argv[2]
if action == 'copy-with-memo':        # the teacher's office program reads the workbook and edits it
    wb = openpyxl.load_workbook(path)
    wb['대기열'].append(['23-09', 'A passage another program added.'])
    wb.create_sheet('메모')['A1'] = '다른 프로그램의 메모'
    wb.save(sys.argv[3])
elif action == 'save-over':           # ... and saves it over the workbook (a new file renamed over it)
    tmp = path + '.other'
    shutil.copyfile(sys.argv[3], tmp)
    os.replace(tmp, path)
elif action == 'not-a-workbook':
    with open(path + '.other', 'w') as f:
        f.write('not a workbook')
    os.replace(path + '.other', path)
elif action == 'cut-short':
    os.truncate(path, os.path.getsize(path) // 2)
elif action == 'empty':
    os.truncate(path, 0)
elif action == 'delete':
    os.remove(path)
elif action == 'touch':
    os.utime(path)
elif action == 'drop-queue':
    wb = openpyxl.load_workbook(path)
    del wb['대기열']
    wb.save(path + '.other')
    os.replace(path + '.other', path)
elif action == 'same-size':           # the same entries in another order, the old times put back
    st = os.stat(path)
    data = open(path, 'rb').read()
    end = data.rfind(b'PK\x05\x06')
    count = struct.unpack_from('<H', data, end + 10)[0]
    cd_off = struct.unpack_from('<I', data, end + 16)[0]
    records, pos = [], cd_off
    for _ in range(count):
        names, extra, comment = struct.unpack_from('<HHH', data, pos + 28)
        size = 46 + names + extra + comment
        records.append((struct.unpack_from('<I', data, pos + 42)[0], data[pos:pos + size]))
        pos += size
    starts = sorted(r[0] for r in records) + [cd_off]
    block = {starts[i]: data[starts[i]:starts[i + 1]] for i in range(len(starts) - 1)}
    out, cd = b'', b''
    for off, rec in reversed(records):
        cd += rec[:42] + struct.pack('<I', len(out)) + rec[46:]
        out += block[off]
    tail = data[end:]
    out += cd + tail[:16] + struct.pack('<I', len(out)) + tail[20:]
    assert len(out) == len(data) and out != data
    with open(path, 'r+b') as f:
        f.write(out)
    os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
else:
    sys.exit('unknown action ' + action)
)";

// What openpyxl reads: the sheets, 대기열's ids, the memo, each result sheet's rows as
// [A, whether C holds a question, whether C is wrapped], and whether each backup slot opens.
const char* const kReader = R"(
import glob, json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames,
       'queue': [r[0].value for r in wb['대기열'].iter_rows()] if '대기열' in wb.sheetnames else None,
       'memo': wb['메모']['A1'].value if '메모' in wb.sheetnames else None, 'rows': {}, 'slots': {}}
for name in wb.sheetnames:
    if name not in ('대기열', '메모'):
        out['rows'][name] = [[r[0].value, bool(r[2].value), bool(r[2].alignment.wrap_text)]
                             for r in wb[name].iter_rows(min_col=1, max_col=3) if r[0].value]
for f in sorted(glob.glob(sys.argv[2] + '/*_backup*.xlsx')):
    try:
        openpyxl.load_workbook(f)
        out['slots'][f] = 'ok'
    except Exception as e:
        out['slots'][f] = repr(e)
print(json.dumps(out, ensure_ascii=False))
)";

const QString kReadAgain = QStringLiteral(
    "⚠️ 출제 중에 다른 프로그램이 엑셀 파일을 바꾸어 파일을 다시 읽었습니다. 다른 프로그램이 바꾼 내용은 그대로 두고 "
    "출제 결과를 이어서 저장합니다. (파일 경로: ");

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ojson read_workbook(const QString& path) {
    const auto r = testing_support::run_python(QString::fromUtf8(kReader), {path, state::backup_data_dir()});
    EXPECT_EQ(r.exit_code, 0) << r.err.constData();
    return r.exit_code == 0 ? ojson::parse(r.out.toStdString()) : ojson();
}

void other_program(const QString& action, const QString& path, const QString& copy = {}) {
    QStringList args{action, path};
    if (!copy.isEmpty()) args << copy;
    const auto r = testing_support::run_python(QString::fromUtf8(kOtherProgram), args);
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
}

// The topic rows of passages 23-01 .. 23-0n, each with its question.
ojson topic_rows(int n, bool wrapped = true) {
    ojson rows = ojson::array();
    for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("23-0%1").arg(i).toStdString(), true, wrapped});
    return rows;
}

// some: at least one slot is expected (none is made of a version another program wrote into)
void expect_every_slot_opens(const ojson& seen, bool some = true) {
    if (some) {
        EXPECT_FALSE(seen["slots"].empty());
    }
    for (const auto& [slot, state] : seen["slots"].items()) EXPECT_EQ(state, "ok") << slot;
}

class RunChangedWorkbookTest : public RunStandinTest {
protected:
    // A run of 주제_Normal (or `live`) over n passages; `change` runs before the first single
    // request `at` accepts, or before the second slice on the batch road.
    using At = std::function<bool(const generation::PassageRequest&)>;
    static At passage(const QString& id) {
        return [id](const generation::PassageRequest& r) { return r.passage_id == id; };
    }
    void run(int n, const At& at, const std::function<void()>& change, BatchProcessor* bp = nullptr,
             LiveSelection live = topic_only()) {
        view.workbook = path;
        RunControl control(&view, {});
        RunServices& s = services(bp);
        bool changed = false;
        fake.fetch = [&](const generation::PassageRequest& r) {
            if (at(r) && !changed) {
                changed = true;
                change();
            }
            return client->fetch_result(r);
        };
        int posts = 0;
        fake.post = [&](const ojson& body, const QString& token) {
            if (++posts == 2 && !changed) {
                changed = true;
                change();
            }
            return post_batch_request(body, token);
        };
        RunDriver driver(control, std::make_shared<RunToken>(), s, window, ids_selection(n), live);
        state::processing_flag = true;
        driver.process_excel_기본(path, false);
        fake.fetch = nullptr;
        fake.post = nullptr;
        EXPECT_TRUE(changed);
    }
    // The same with several changes, each before the first single request its `At` accepts,
    // over the passages of `selection`.
    using Step = std::pair<At, std::function<void()>>;
    void run_steps(const RunSelection& selection, std::vector<Step> steps, LiveSelection live = topic_only()) {
        view.workbook = path;
        RunControl control(&view, {});
        RunServices& s = services();
        std::vector<bool> done(steps.size(), false);
        fake.fetch = [&](const generation::PassageRequest& r) {
            for (size_t i = 0; i < steps.size(); ++i)
                if (!done[i] && steps[i].first(r)) {
                    done[i] = true;
                    steps[i].second();
                }
            return client->fetch_result(r);
        };
        RunDriver driver(control, std::make_shared<RunToken>(), s, window, selection, live);
        state::processing_flag = true;
        driver.process_excel_기본(path, false);
        fake.fetch = nullptr;
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_TRUE(done[i]) << "step " << i;
    }
    QString copy_path() const { return QDir(dir).filePath("office-copy.xlsx"); }
    // The recovery copies beside the workbook.
    QStringList copies() const {
        const QDir folder(QFileInfo(path).absolutePath());
        QStringList out;
        for (const QString& name : folder.entryList({"run_출제결과_복구본_*.xlsx"}, QDir::Files)) out << folder.filePath(name);
        return out;
    }

    QString dir = home.path();
    QString path = make_workbook(dir, 5);
};

}  // namespace

// A teacher had the workbook open in an office program before the run and saves it during
// the run: every result the run saved before, the sheet it made and the rename it made are
// put back, and the office program's edits stay.
TEST_F(RunChangedWorkbookTest, AnOlderCopySavedOverTheWorkbookLosesNothingOfTheRun) {
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("동형문제").set_text(1, 1, "23-00");  // an earlier run's same-form sheet
        wb->save();
    }
    QDir().mkpath(home.app_data());
    {
        QFile sample(state::app_file(QStringLiteral("last_copy_question.txt")));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write("[Passage]\nA short sample passage.\n[Question]\n다음 글의 주제로 가장 적절한 것은?\n"
                     "① one\n② two\n③ three\n④ four\n⑤ five\n[Answer]\n②\n[Explanation]\n해설.");
    }
    other_program("copy-with-memo", path, copy_path());
    LiveSelection live = topic_only();
    live.문제checkbox_vars = {{"주제_Normal", true}, {"동형문제", true}};
    Lines lines;
    // the copy goes over the workbook before the third same-form request: five topic rows,
    // the rename, the new sheet and two of its rows are saved by then
    run(
        5, [](const generation::PassageRequest& r) { return r.sheet_type == "동형문제" && r.passage_id == "23-03"; },
        [&] { other_program("save-over", path, copy_path()); }, nullptr, live);

    EXPECT_EQ(lines.count(kReadAgain + path + u')'), 1) << lines.messages().join("\n").toStdString();
    EXPECT_EQ(lines.count("완료!"), 10);
    const ojson seen = read_workbook(path);
    EXPECT_EQ(seen["memo"], "다른 프로그램의 메모");
    EXPECT_EQ(seen["queue"], ojson::parse(R"(["23-01", "23-02", "23-03", "23-04", "23-05", "23-09"])"));
    EXPECT_EQ(seen["sheets"], ojson::parse(R"(["대기열", "동형문제 1회", "메모", "주제_Normal", "동형문제 2회"])"))
        << seen.dump();
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    EXPECT_EQ(seen["rows"]["동형문제 1회"], ojson::parse(R"([["23-00", false, false]])"));
    EXPECT_EQ(seen["rows"]["동형문제 2회"], topic_rows(5));
    expect_every_slot_opens(seen);
}

// The batch road writes its rows unwrapped; a re-read puts them back as they were written.
TEST_F(RunChangedWorkbookTest, BatchRowsPutBackAreWrittenAsTheBatchWroteThem) {
    other_program("copy-with-memo", path, copy_path());
    BatchProcessor bp(2);
    Lines lines;
    run(5, passage("-"), [&] { other_program("save-over", path, copy_path()); }, &bp);

    EXPECT_EQ(lines.count(kReadAgain + path + u')'), 1) << lines.messages().join("\n").toStdString();
    const ojson seen = read_workbook(path);
    EXPECT_EQ(seen["memo"], "다른 프로그램의 메모");
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5, false));
}

// A workbook that can no longer be written keeps nothing of the run's later results; they
// go to a recovery copy beside it, which holds every result, and the end of the log says
// how many results the workbook lacks and where the copy is. The other program's file is
// left as it left it.
TEST_F(RunChangedWorkbookTest, AWorkbookThatCannotBeWrittenAnyMoreSendsEveryResultToARecoveryCopy) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    for (const char* action : {"not-a-workbook", "cut-short", "empty"}) {
        SCOPED_TRACE(action);
        testing_support::TempHome own_home;
        QTemporaryDir own_dir;
        path = make_workbook(own_dir.path(), 5);
        QByteArray left;
        Lines lines;
        run(5, passage("23-02"), [&] {
            other_program(QString::fromUtf8(action), path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            left = f.readAll();
        });

        const QDir folder(own_dir.path());
        const QStringList copies = folder.entryList({"run_출제결과_복구본_*.xlsx"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << folder.entryList().join(", ").toStdString();
        const QString copy = folder.filePath(copies[0]);
        const QStringList all = lines.messages();
        const qsizetype end = all.indexOf("★★★작업 완료!★★★");
        ASSERT_GT(end, 0) << all.join("\n").toStdString();
        EXPECT_EQ(all[end - 1], "⚠️ 출제 결과 4개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. "
                                "(복구 파일 경로: " + copy + ")");
        EXPECT_EQ(lines.count("⚠️ 엑셀 파일에 저장하지 못해 지금까지의 출제 결과를 모두 복구 파일에 저장했습니다. 출제는 "
                              "계속하며, 엑셀 파일에 다시 저장할 수 있을 때까지 결과는 복구 파일에 저장합니다. (복구 파일 "
                              "경로: " + copy + ")"),
                  1);
        const ojson seen = read_workbook(copy);
        EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
        EXPECT_EQ(seen["queue"].size(), 5u) << seen.dump();  // the workbook as the run held it
        expect_every_slot_opens(seen, false);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), left);
    }
    project_workbook::set_sleeper_for_tests({});
}

// A workbook deleted during the run is written back whole at the next save, and the log
// says so.
TEST_F(RunChangedWorkbookTest, AWorkbookDeletedDuringTheRunIsWrittenBackWhole) {
    Lines lines;
    run(5, passage("23-02"), [&] { other_program("delete", path); });
    EXPECT_EQ(lines.count("⚠️ 출제 중에 엑셀 파일이 지워져, 지금까지의 출제 결과를 모두 담아 파일을 다시 만들었습니다. "
                          "(파일 경로: " + path + ")"),
              1)
        << lines.messages().join("\n").toStdString();
    const ojson seen = read_workbook(path);
    EXPECT_EQ(seen["queue"].size(), 5u);
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    expect_every_slot_opens(seen);
}

// Written in place with the same size and the old modification time put back, the file is
// still seen as changed: the run reads it again instead of copying from old offsets. A file
// only touched is not a change, and nothing says it was.
TEST_F(RunChangedWorkbookTest, AChangeInPlaceIsSeenHoweverItWasWrittenAndATouchIsNot) {
    for (const char* action : {"same-size", "touch"}) {
        SCOPED_TRACE(action);
        testing_support::TempHome own_home;
        QTemporaryDir own_dir;
        path = make_workbook(own_dir.path(), 5);
        Lines lines;
        run(5, passage("23-03"), [&] { other_program(QString::fromUtf8(action), path); });
        EXPECT_EQ(lines.count(kReadAgain + path + u')'), QByteArray(action) == "touch" ? 0 : 1)
            << lines.messages().join("\n").toStdString();
        EXPECT_EQ(lines.count("완료!"), 5);
        const ojson seen = read_workbook(path);
        EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
        expect_every_slot_opens(seen);
    }
}

// 대기열 removed by another program: the passages left are skipped, each with its line; a
// second ticked type, whose pass finds 대기열 gone, names each of its passages too. Only a
// sheet the workbook held as the run began is said to have been removed during the run.
TEST_F(RunChangedWorkbookTest, PassagesSkippedForAQueueSheetTheWorkbookLacksAreNamed) {
    enum Gone { DuringTheRun, BeforeTheRun };
    struct Case {
        Gone gone;
        bool two_types;
    };
    for (const Case c : {Case{DuringTheRun, false}, Case{DuringTheRun, true}, Case{BeforeTheRun, false}}) {
        SCOPED_TRACE(testing::Message() << (c.gone == DuringTheRun ? "during" : "before") << (c.two_types ? ", two types" : ""));
        testing_support::TempHome own_home;
        QTemporaryDir own_dir;
        path = make_workbook(own_dir.path(), 5);
        LiveSelection live = topic_only();
        if (c.two_types) live.문제checkbox_vars = {{"주제_Normal", true}, {"제목_Normal", true}};
        Lines lines;
        if (c.gone == DuringTheRun) {
            run(5, passage("23-02"), [&] { other_program("drop-queue", path); }, nullptr, live);
        } else {
            {
                auto wb = xlsx::Workbook::open(path);
                wb->append_sheet("메모").set_text(1, 1, "다른 시트");
                wb->remove_sheet("대기열");
                wb->save();
            }
            run_steps(ids_selection(5), {}, live);
        }
        auto skipped = [&](const QString& id, Gone gone) {
            return lines.count(QStringLiteral("●지문번호 '%1'을(를) 건너뜁니다: '대기열' 시트가 엑셀 파일에 없습니다.").arg(id) +
                               (gone == DuringTheRun ? QStringLiteral(" (출제 중에 시트가 지워졌습니다)") : QString()));
        };
        const QString log = lines.messages().join("\n");
        if (c.gone == BeforeTheRun) {
            for (const char* id : {"23-01", "23-02", "23-03", "23-04", "23-05"}) {
                EXPECT_EQ(skipped(id, BeforeTheRun), 1) << id << log.toStdString();
                EXPECT_EQ(skipped(id, DuringTheRun), 0) << id;
            }
            EXPECT_EQ(read_workbook(path)["rows"]["주제_Normal"], topic_rows(0));
            continue;
        }
        // 23-03 .. 23-05 by the first type; all five again by the second
        for (const char* id : {"23-01", "23-02"}) EXPECT_EQ(skipped(id, DuringTheRun), c.two_types ? 1 : 0) << id;
        for (const char* id : {"23-03", "23-04", "23-05"})
            EXPECT_EQ(skipped(id, DuringTheRun), c.two_types ? 2 : 1) << id << log.toStdString();
        const ojson seen = read_workbook(path);
        EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(2));
    }
}

// The workbook cut short in place while the disk is full: no recovery copy can be written
// either. The run says so at once with the reason, keeps every result, never writes into a
// backup slot, and once there is room again puts every result into a recovery copy; the end
// of the log counts them there. Results kept in memory alone are not "완료!".
TEST_F(RunChangedWorkbookTest, ResultsNoFileCanTakeAreKeptUntilACopyCanBeWritten) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    FullDisk disk;
    QByteArray left;
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-02"),
                                  [&] {
                                      other_program("cut-short", path);
                                      left = file_bytes(path);
                                      disk.fill(1024);
                                  }},
                                 {passage("23-04"), [&] { disk.lift(); }}});
    project_workbook::set_sleeper_for_tests({});

    const QStringList all = lines.messages();
    // the reason, whatever it ends with, a sentence before the next one
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^⚠️ 출제 결과를 복구 파일에도 저장하지 못했습니다: .*[^.]\\. "
                                                           "지금까지의 출제 결과는")))
                  .size(),
              1)
        << all.join("\n").toStdString();
    EXPECT_EQ(lines.count("완료!"), 3);  // 23-01 into the workbook, 23-04 and 23-05 into the copy
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(all[all.indexOf("★★★작업 완료!★★★") - 1],
              "⚠️ 출제 결과 4개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. (복구 파일 경로: " +
                  copies()[0] + ")");
    const ojson seen = read_workbook(copies()[0]);
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    EXPECT_EQ(seen["queue"].size(), 5u);
    // the backup slots hold what the workbook held: the one result saved into it
    ASSERT_EQ(seen["slots"].size(), 1u) << seen.dump();
    expect_every_slot_opens(seen);
    const ojson slot = read_workbook(QString::fromStdString(seen["slots"].begin().key()));
    EXPECT_EQ(slot["rows"]["주제_Normal"], topic_rows(1));
    EXPECT_EQ(file_bytes(path), left);  // the cut file is left as it was
}

// Cut short before any backup of it exists: the copy is built from what the run holds (대기열
// among it), so every passage the run was asked for is made, and the log names the sheet
// that could not be kept.
TEST_F(RunChangedWorkbookTest, AWorkbookCutShortBeforeAnyBackupStillMakesEveryPassage) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("메모").set_text(1, 1, "다른 시트");
        wb->save();
    }
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-01"), [&] { other_program("cut-short", path); }}});
    project_workbook::set_sleeper_for_tests({});

    ASSERT_EQ(copies().size(), 1) << lines.messages().join("\n").toStdString();
    EXPECT_EQ(lines.count("⚠️ 엑셀 파일이 손상되어 다음 시트의 내용은 복구 파일에 담지 못했습니다: 메모"), 1)
        << lines.messages().join("\n").toStdString();
    const ojson seen = read_workbook(copies()[0]);
    EXPECT_EQ(seen["queue"], ojson::parse(R"(["23-01", "23-02", "23-03", "23-04", "23-05"])"));
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    EXPECT_EQ(seen["sheets"], ojson::parse(R"(["대기열", "메모", "주제_Normal"])")) << seen.dump();
}

// The copy takes the results, then the disk fills: the end of the log says how many results
// are in the copy, where it is, and how many are in no file.
TEST_F(RunChangedWorkbookTest, TheEndOfTheLogCountsTheResultsNoFileHolds) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    FullDisk disk;
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-02"), [&] { other_program("not-a-workbook", path); }},
                                 {passage("23-04"), [&] { disk.fill(1024); }}});
    disk.lift();
    project_workbook::set_sleeper_for_tests({});

    ASSERT_EQ(copies().size(), 1);
    const QStringList all = lines.messages();
    EXPECT_EQ(all[all.indexOf("★★★작업 완료!★★★") - 1],
              "⚠️ 출제 결과 4개를 엑셀 파일에 저장하지 못했습니다. 그중 2개는 복구 파일에 있고(복구 파일 경로: " + copies()[0] +
                  "), 2개는 어느 파일에도 저장하지 못했습니다.")
        << all.join("\n").toStdString();
    EXPECT_EQ(read_workbook(copies()[0])["rows"]["주제_Normal"], topic_rows(3));
}

// The teacher, after reading the log, saves the recovery copy in an office program: the run
// reads the copy again and puts everything back, keeping the teacher's change.
TEST_F(RunChangedWorkbookTest, ARecoveryCopySavedByAnotherProgramIsReadAgain) {
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-02"), [&] { other_program("not-a-workbook", path); }},
                                 {passage("23-04"), [&] {
                                      ASSERT_EQ(copies().size(), 1);
                                      other_program("copy-with-memo", copies()[0], copy_path());
                                      other_program("save-over", copies()[0], copy_path());
                                  }}});
    ASSERT_EQ(copies().size(), 1);
    EXPECT_EQ(lines.count("⚠️ 다른 프로그램이 복구 파일을 바꾸어 복구 파일을 다시 읽었습니다. 바뀐 내용은 그대로 두고 출제 "
                          "결과를 이어서 저장합니다. (복구 파일 경로: " + copies()[0] + ")"),
              1)
        << lines.messages().join("\n").toStdString();
    const ojson seen = read_workbook(copies()[0]);
    EXPECT_EQ(seen["memo"], "다른 프로그램의 메모");
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    const QStringList all = lines.messages();
    EXPECT_EQ(all[all.indexOf("★★★작업 완료!★★★") - 1],
              "⚠️ 출제 결과 4개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. (복구 파일 경로: " +
                  copies()[0] + ")");
}

// A second ticked type goes on into the recovery copy: its sheet is made there and its
// passages are asked for; nothing ends the run.
TEST_F(RunChangedWorkbookTest, EveryTickedTypeGoesOnIntoTheRecoveryCopy) {
    LiveSelection live = topic_only();
    live.문제checkbox_vars = {{"주제_Normal", true}, {"제목_Normal", true}};
    Lines lines;
    run_steps(ids_selection(3), {{passage("23-02"), [&] { other_program("not-a-workbook", path); }}}, live);
    EXPECT_EQ(lines.messages().filter(QStringLiteral("관리자에게")).size(), 0) << lines.messages().join("\n").toStdString();
    EXPECT_EQ(lines.count("완료!"), 6);
    ASSERT_EQ(copies().size(), 1);
    const ojson seen = read_workbook(copies()[0]);
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(3));
    EXPECT_EQ(seen["rows"]["제목_Normal"], topic_rows(3));
}

// A full disk: the reason is said once, the workbook is not read again (nothing changed it),
// and once there is room again the next save writes every result into it.
TEST_F(RunChangedWorkbookTest, AWorkbookThatCannotBeWrittenForAWhileIsNotReadAgain) {
    FullDisk disk;
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-02"), [&] { disk.fill(1024); }}, {passage("23-04"), [&] { disk.lift(); }}});
    const QStringList all = lines.messages();
    EXPECT_EQ(lines.count(kReadAgain + path + u')'), 0) << all.join("\n").toStdString();
    EXPECT_EQ(all.filter(QStringLiteral("⚠️ 엑셀 파일에 저장하지 못했습니다: ")).size(), 1) << all.join("\n").toStdString();
    EXPECT_EQ(lines.count("엑셀 파일에 다시 저장했습니다. 지금까지의 출제 결과가 모두 엑셀 파일에 있습니다. (파일 경로: " + path + ")"), 1);
    EXPECT_EQ(all.filter(QStringLiteral("⚠️ 출제 결과 ")).size(), 0);  // no count at the end: all are in the workbook
    EXPECT_EQ(read_workbook(path)["rows"]["주제_Normal"], topic_rows(5));
}

// A number typed into A (an office program stores 12 as a number) is not the id "12": the
// reviewed question in that row stays, on the run's road and in the rows put back after
// another program's save; so does the row whose id has a blank after it.
TEST_F(RunChangedWorkbookTest, AReviewedRowWhoseIdIsANumberIsNeverWrittenOver) {
    const auto made = testing_support::run_python(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook(); q = wb.active; q.title = '대기열'
q.append(['12', 'Students in Seoul read many books. Reading helps them think clearly.'])
q.append(['7', 'Teachers in Busan walk to school. Walking keeps them healthy.'])
t = wb.create_sheet('주제_Normal')
t.append([12, 'An older passage, made and reviewed last term.', 'FINISHED QUESTION (reviewed by the teacher)', '③', 'E'])
t.append(['7 ', 'Another reviewed passage.', 'FINISHED QUESTION 7', '②', 'E7'])
wb.save(sys.argv[1])
)PY",
                                                  {path});
    ASSERT_EQ(made.exit_code, 0) << made.err.constData();
    other_program("copy-with-memo", path, copy_path());
    RunSelection sel = ojson::object();
    sel["지문번호모음_문제출제"] = {"12", "7"};
    Lines lines;
    run_steps(sel, {{passage("7"), [&] { other_program("save-over", path, copy_path()); }}});

    const auto r = testing_support::run_python(R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])['주제_Normal']
print(json.dumps([[c.value for c in row[:3]] for row in ws.iter_rows()], ensure_ascii=False))
)PY",
                                               {path});
    ASSERT_EQ(r.exit_code, 0) << r.err.constData();
    const ojson rows = ojson::parse(r.out.toStdString());
    ASSERT_EQ(rows.size(), 4u) << rows.dump();
    EXPECT_EQ(rows[0][0], 12);
    EXPECT_EQ(rows[0][2], "FINISHED QUESTION (reviewed by the teacher)");
    EXPECT_EQ(rows[1][0], "7 ");
    EXPECT_EQ(rows[1][2], "FINISHED QUESTION 7");
    EXPECT_EQ(rows[2][0], "12");
    EXPECT_EQ(rows[3][0], "7");
    for (int i : {2, 3}) EXPECT_TRUE(rows[i][2].is_string() && !rows[i][2].get<std::string>().empty()) << rows.dump();
}

// The recovery copy stops taking writes (made read-only, replaced by a folder, or by
// something that is not a workbook): a new copy under the next name takes every result,
// the log says where, and the end of the log counts every result there.
TEST_F(RunChangedWorkbookTest, ACopyThatRefusesAWriteGivesWayToANewCopyWithEveryResult) {
    enum Refusal { ReadOnly, AFolder, NotAWorkbook };
    for (const Refusal refusal : {ReadOnly, AFolder, NotAWorkbook}) {
        if (refusal == ReadOnly && ::geteuid() == 0) continue;  // root writes into any file
        SCOPED_TRACE(static_cast<int>(refusal));
        testing_support::TempHome own_home;
        QTemporaryDir own_dir;
        path = make_workbook(own_dir.path(), 5);
        QString first;
        Lines lines;
        run_steps(ids_selection(5), {{passage("23-02"), [&] { other_program("not-a-workbook", path); }},
                                     {passage("23-04"), [&] {
                                          ASSERT_EQ(copies().size(), 1);
                                          first = copies()[0];
                                          if (refusal == ReadOnly) {
                                              ASSERT_TRUE(QFile::setPermissions(first, QFileDevice::ReadOwner));
                                          } else if (refusal == AFolder) {
                                              ASSERT_TRUE(QFile::remove(first));
                                              ASSERT_TRUE(QDir().mkdir(first));
                                          } else {
                                              other_program("not-a-workbook", first);
                                          }
                                      }}});
        EXPECT_EQ(lines.count("완료!"), 5) << lines.messages().join("\n").toStdString();
        QStringList now = copies();
        now.removeAll(first);
        ASSERT_EQ(now.size(), 1) << copies().join(", ").toStdString();
        const QString second = now[0];
        const QStringList all = lines.messages();
        EXPECT_EQ(all.filter(QStringLiteral("⚠️ 복구 파일에 저장하지 못했습니다: ")).filter(QStringLiteral("(새 복구 파일 경로: ") + second + u')').size(), 1)
            << all.join("\n").toStdString();
        EXPECT_EQ(all[all.indexOf("★★★작업 완료!★★★") - 1],
                  "⚠️ 출제 결과 4개를 엑셀 파일에 저장하지 못했습니다. 모든 출제 결과는 복구 파일에 있습니다. (복구 파일 경로: " +
                      second + ")");
        const ojson seen = read_workbook(second);
        EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
        EXPECT_EQ(seen["queue"].size(), 5u);
    }
}

// Two workbooks of one name in two folders share their backup slots. One cut short before
// its first save gets a recovery copy built from what the run holds, never from the other
// workbook's slot: the other's memo is not in it, and the log names the sheet that could not
// be kept.
TEST_F(RunChangedWorkbookTest, ARecoveryCopyIsNeverBuiltFromAnotherWorkbooksBackup) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    QTemporaryDir elsewhere;
    {
        auto other = xlsx::Workbook::open(make_workbook(elsewhere.path(), 5));
        other->append_sheet("메모").set_text(1, 1, "다른 엑셀 파일의 메모");
        other->save();
        ASSERT_TRUE(workbook_backups::create_backup(*other));  // its slot, named run_backup.xlsx
    }
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("메모").set_text(1, 1, "이 엑셀 파일의 메모");
        wb->save();
    }
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-01"), [&] { other_program("cut-short", path); }}});
    project_workbook::set_sleeper_for_tests({});

    ASSERT_EQ(copies().size(), 1) << lines.messages().join("\n").toStdString();
    const ojson seen = read_workbook(copies()[0]);
    EXPECT_EQ(seen["memo"], nullptr) << seen.dump();
    EXPECT_EQ(seen["rows"]["주제_Normal"], topic_rows(5));
    EXPECT_EQ(lines.count("⚠️ 엑셀 파일이 손상되어 다음 시트의 내용은 복구 파일에 담지 못했습니다: 메모"), 1);
    EXPECT_EQ(lines.messages().filter(QStringLiteral("백업 파일에 있던 내용")).size(), 0);
}

// A copy built from this workbook's own backup, while the disk is full: the log says which
// sheets came from the backup only once the copy holding them is written.
TEST_F(RunChangedWorkbookTest, SheetsTakenFromABackupAreNamedOnceTheCopyHoldsThem) {
    project_workbook::set_sleeper_for_tests([](std::chrono::milliseconds) {});
    {
        auto wb = xlsx::Workbook::open(path);
        wb->append_sheet("메모").set_text(1, 1, "이 엑셀 파일의 메모");
        wb->save();
    }
    FullDisk disk;
    Lines lines;
    run_steps(ids_selection(5), {{passage("23-02"),
                                  [&] {
                                      other_program("cut-short", path);
                                      disk.fill(1024);
                                  }},
                                 {passage("23-04"), [&] { disk.lift(); }}});
    project_workbook::set_sleeper_for_tests({});

    ASSERT_EQ(copies().size(), 1);
    const QStringList all = lines.messages();
    const QStringList taken = all.filter(QStringLiteral("다음 시트는 백업 파일에 있던 내용으로 복구 파일에 담았습니다: 메모"));
    ASSERT_EQ(taken.size(), 1) << all.join("\n").toStdString();
    const QString written = all.filter(QStringLiteral("지금까지의 출제 결과를 모두 복구 파일에 저장했습니다")).value(0);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_GT(all.indexOf(taken[0]), all.indexOf(written));
    EXPECT_EQ(read_workbook(copies()[0])["memo"], "이 엑셀 파일의 메모");
}
