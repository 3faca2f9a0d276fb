// word_export_cli JOB.json: runs one Word export described by a JSON job (see export_job.h)
// and prints {"saved", "warnings"} as JSON. Exit 0 when saved, 1 when the export was
// abandoned (the reason is in the log on standard error), 2 for a job it cannot read.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <iostream>

#include "export_job.h"
#include "platform/log.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: word_export_cli JOB.json\n");
        return 2;
    }
    logging::basic_config(logging::Level::Info);
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const nlohmann::json job = nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
    if (job.is_discarded() || !job.is_object()) {
        std::fprintf(stderr, "the job is not a JSON object\n");
        return 2;
    }
    try {
        const export_job::Outcome o = export_job::run(job);
        std::cout << export_job::to_json(o).dump(2) << std::endl;
        return o.saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export failed: %s\n", e.what());
        return 2;
    }
}
