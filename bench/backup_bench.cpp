// One backup of the large teacher's project (43 sheets of 300 rows, about 8.7 MB) beside the
// copy it makes, in one process: the CPU time of every thread of the process (getrusage:
// the backup is made on a worker) and the wall time of each, the two alternated over the
// rounds, medians. The workbook is kept open and saved as a run saves it after each result,
// and each backup is one a run makes (on its BackupQueue's worker, without the flush of
// finish()); the copy is the workbook's saved version copied in the kernel over an earlier
// copy in the backups folder, as the backups copied before they checked their bytes. The
// slots are full first, so every backup also drops the oldest copy, as the copy replaces
// its earlier one. Beside them, for scale: the entry-by-entry check a backup of a version
// this process only read still makes (every entry inflated to its CRC-32).
//
// Then the two roads a backup's costs come back on. The table's save: the workbook opened
// afresh, one cell set and saved durably, as the window's save does at every edit: the CPU
// of the saving thread alone (a save over our own last save reads none of the entries it
// copies back), medians. And a run whose backups folder is slow (each copy held 400 ms before
// it starts, the backups' test seam): 25 results saved 20 ms apart, and the most versions
// of the workbook the saves replaced that the process holds open at once (deleted files
// still open), with their size.
//
//   build/bin/backup_bench [rounds]     (21 unless given)
//
// The last line is for bench/compare_backup.py: "backup_cpu_ms <median> copy_cpu_ms
// <median> backup_wall_ms <median> copy_wall_ms <median> inflate_check_cpu_ms <median>
// table_save_thread_cpu_ms <median> slow_folder_open_versions <most> slow_folder_open_mb <MB>".
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench_workbook.h"
#include "core/app_state.h"
#include "platform/atomic_file.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"
#include "workbook/workbook_backups.h"
#include "assembly/program_assembly_frame.h"
#include "platform/program_end.h"

namespace {

// CPU time of every thread of the process so far, in ms.
double process_cpu_ms() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

struct Cost {
    std::vector<double> cpu, wall;
    template <class F>
    void measure(F&& step) {
        QElapsedTimer t;
        const double before = process_cpu_ms();
        t.start();
        step();
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(process_cpu_ms() - before);
    }
};

// CPU time of the calling thread so far, in ms.
double thread_cpu_ms() {
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// The versions of the file at `path` a newer file replaced that this process holds open
// (deleted, still open): how many, and their bytes.
std::pair<int, qint64> open_replaced_versions(const QString& path) {
    const QByteArray deleted = QFile::encodeName(path) + " (deleted)";
    int n = 0;
    qint64 bytes = 0;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        char target[4096];
        const ssize_t len = ::readlink(link.constData(), target, sizeof target);
        struct stat st {};
        if (len > 0 && QByteArray(target, static_cast<qsizetype>(len)) == deleted && ::stat(link.constData(), &st) == 0) {
            ++n;
            bytes += st.st_size;
        }
    }
    return {n, bytes};
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // the process's one end, the program's list, made first as the program's main makes it
    ProgramEnd end;
    add_program_end_steps(end);
    QCoreApplication app(argc, argv);
    const QDir home = bench::private_home();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;

    const QString path = home.filePath(QStringLiteral("project_43.xlsx"));
    bench::write_project_workbook(path);
    std::printf("workbook: %.1f MB on disk\n", QFile(path).size() / 1e6);

    // kept open and saved as the run saves it: one cell of a result sheet at a time
    auto book = xlsx::Workbook::open(path);
    int saves = 0;
    auto save = [&] {
        book->sheet(QStringLiteral("유형21_Normal")).set_text(150, 3, QStringLiteral("question %1").arg(++saves));
        book->save();
    };
    workbook_backups::BackupQueue queue;  // the run's, kept for every backup as a run keeps it
    auto backup = [&] {
        queue.push(*book);
        queue.wait();
    };
    const QString copy = QDir(state::backup_data_dir()).filePath(QStringLiteral("plain_copy.xlsx"));
    auto plain_copy = [&] {
        const file_version::Held held = book->held_version();
        QString error;
        if (!atomic_file::copy_from_descriptor(held.fd(), copy, &error, {.keep_modification_time = true})) {
            std::printf("the copy failed: %s\n", qPrintable(error));
            ProgramEnd::end_process(1);
        }
    };
    save();
    plain_copy();
    for (int k = 0; k < state::MAX_BACKUPS; ++k) {
        save();
        backup();
    }

    Cost backups, copies, inflate;
    for (int r = 0; r < rounds; ++r) {
        save();
        if (r % 2) {
            backups.measure(backup);
            copies.measure(plain_copy);
        } else {
            copies.measure(plain_copy);
            backups.measure(backup);
        }
        inflate.measure([&] { ooxml::Package::reads_whole(path); });
    }
    // the table's save: opened afresh at every save, as the window's save opens it
    std::vector<double> table_saves;
    book.reset();
    for (int r = 0; r < rounds; ++r) {
        auto fresh = xlsx::Workbook::open(path);
        fresh->sheet(QStringLiteral("대기열")).set_text(10, 2, QStringLiteral("edited %1").arg(r));
        const double before = thread_cpu_ms();
        fresh->save({.durable = true});
        table_saves.push_back(thread_cpu_ms() - before);
    }

    // a run whose backups folder is slow
    int most_open = 0;
    qint64 most_bytes = 0;
    {
        book = xlsx::Workbook::open(path);
        workbook_backups::BackupQueue slow(workbook_backups::BackupQueue::Flush::AtFinish, [](char*, size_t, uint64_t at) {
            if (at == 0) std::this_thread::sleep_for(std::chrono::milliseconds(400));
        });
        for (int k = 0; k < 25; ++k) {
            save();
            slow.push(*book);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto [n, bytes] = open_replaced_versions(path);
            if (n > most_open) most_open = n, most_bytes = bytes;
        }
        slow.finish();
    }

    const QStringList held = QDir(state::backup_data_dir()).entryList({QStringLiteral("*_backup*.xlsx")}, QDir::Files);
    std::printf("slots after %d backups: %lld\n", rounds + state::MAX_BACKUPS, static_cast<long long>(held.size()));
    std::printf("one backup:          CPU (all threads) median %.2f ms, wall %.2f ms\n", median(backups.cpu),
                median(backups.wall));
    std::printf("the copy it makes:   CPU median %.2f ms, wall %.2f ms  (backup/copy CPU %.2fx)\n", median(copies.cpu),
                median(copies.wall), median(backups.cpu) / median(copies.cpu));
    std::printf("entry-by-entry check: CPU (all threads) median %.2f ms, wall %.2f ms\n", median(inflate.cpu),
                median(inflate.wall));
    std::printf("the table's save, opened afresh: CPU of the saving thread median %.2f ms\n", median(table_saves));
    std::printf("a slow backups folder, 25 saves: at most %d replaced versions held open (%.0f MB)\n", most_open,
                most_bytes / 1e6);
    std::printf("backup_cpu_ms %.3f copy_cpu_ms %.3f backup_wall_ms %.3f copy_wall_ms %.3f inflate_check_cpu_ms %.3f "
                "table_save_thread_cpu_ms %.3f slow_folder_open_versions %d slow_folder_open_mb %.1f\n",
                median(backups.cpu), median(copies.cpu), median(backups.wall), median(copies.wall), median(inflate.cpu),
                median(table_saves), most_open, most_bytes / 1e6);
    return 0;
}
