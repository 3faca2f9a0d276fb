/*
 * Runs independent readers over a written package and turns what they see into values the tests
 * compare. Python's zipfile and openpyxl run as scripts that print JSON, which python_json parses.
 * `unzip -tq` gives a plain pass or fail. LibreOffice headless converts files, and libreoffice_csv
 * collects its CSV output into one string per sheet. python_json and soffice_convert mark the test
 * failed through EXPECT but still return an empty object or false, so the caller's later checks
 * still run and report their own mismatches.
 */
#include "package_oracle_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "support/test_support.h"

namespace package_oracle {

namespace {
// Passes the path as the script's one argument (sys.argv[1]). On a nonzero exit the error output
// goes into the failure message, and an empty json is returned instead of parsing output that may
// be empty.
nlohmann::json python_json(const char* script, const QString& path) {
    auto r = testing_support::run_python(QString::fromUtf8(script), {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.exit_code != 0) return {};
    return nlohmann::json::parse(r.out.toStdString());
}
}  // namespace

// The "raw" hash covers the 30-byte local header, the name and extra fields (their lengths n and m
// are read at offsets 26..29), and the compressed bytes. For example, n=24, m=0 and compress_size
// 1000 give a 1054-byte span, so the hash matches only if the entry's stored bytes are identical.
nlohmann::json zip_view(const QString& path) {
    return python_json(R"(
import json, sys, zipfile, struct, hashlib
path = sys.argv[1]
raw = open(path, 'rb').read()
out = {}
with zipfile.ZipFile(path) as z:
    assert z.testzip() is None
    for i in z.infolist():
        data = z.read(i)
        o = i.header_offset
        n, m = struct.unpack('<HH', raw[o + 26:o + 30])
        span = raw[o:o + 30 + n + m + i.compress_size]
        out[i.filename] = {'text': data.decode('utf-8', 'replace'), 'raw': hashlib.sha1(span).hexdigest(),
                           'method': i.compress_type}
print(json.dumps(out))
)",
                       path);
}

// Cells whose value is None are left out, so each sheet's object holds only filled cells keyed by
// coordinates such as "B50".
nlohmann::json openpyxl_cells(const QString& path) {
    return python_json(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({ws.title: {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
                  for ws in wb.worksheets}))
)",
                       path);
}

// Only the exit code is reported here; unlike the other readers, this adds no test failure of its
// own.
bool unzip_test(const QString& path) {
    auto r = testing_support::run_process(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
    return r.exit_code == 0;
}

bool soffice_convert(const QString& input, const QString& out_dir, const QString& filter) {
    return soffice_convert(QStringList{input}, out_dir, filter);
}

bool soffice_convert(const QStringList& inputs, const QString& out_dir, const QString& filter) {
    // A fresh profile for each run means no earlier or concurrent soffice profile takes part. The
    // profile goes away with the QTemporaryDir when this function returns. UserInstallation takes
    // a file URL, hence QUrl::fromLocalFile.
    QTemporaryDir profile_dir;
    const QString profile = QUrl::fromLocalFile(profile_dir.filePath(QStringLiteral("profile"))).toString();
    auto r = testing_support::run_process(
        QStringLiteral("soffice"),
        QStringList{QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                    QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
                    out_dir} +
            inputs,
        {}, 180000);
    // Counts as success only if the process finished and also exited with 0.
    EXPECT_TRUE(r.finished && r.exit_code == 0)
        << "soffice (setup installs it): " << r.err.toStdString() << r.out.toStdString();
    return r.finished && r.exit_code == 0;
}

nlohmann::json libreoffice_csv(const QString& path) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // UTF-8, every sheet to a file of its own ("<base>-<sheet>.csv")
    soffice_convert(path, out, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"));
    nlohmann::json sheets = nlohmann::json::object();
    const QString base = QFileInfo(path).completeBaseName();
    // Strips the "<base>-" prefix to leave the sheet name: with base "과제", the file "과제-대기열.csv"
    // is stored under "대기열". A file without that prefix keeps its whole base name as the key.
    for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        QString name = f.completeBaseName();
        if (name.startsWith(base + u'-')) name = name.mid(base.size() + 1);
        sheets[name.toStdString()] = QString::fromUtf8(file.readAll()).toStdString();
    }
    // An empty object here means no sheet was converted; it is still returned, so the caller's own
    // lookups fail next.
    EXPECT_FALSE(sheets.empty()) << "soffice wrote no CSV for " << path.toStdString();
    return sheets;
}

}  // namespace package_oracle
