/*
 * Handles cover files on disk: finding a soffice or libreoffice executable and running it headless
 * to make a PDF beside a document, placeholder text and centring, creating missing thumbnails,
 * checking and copying imported documents, deleting a cover's files, and restoring the factory
 * cover set. The converter override and the timeout are process-wide, guarded by a mutex and an
 * atomic. reset_covers_folder fills a hidden sibling folder with the factory set before swapping
 * it in, so a failed copy leaves the current covers untouched.
 */
#include "export_window/cover_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "export_window/book_cover_folder.h"
#include "platform/log.h"

namespace book_covers {

namespace {
std::atomic<int> g_timeout_ms{kConverterTimeoutMs};
std::mutex g_mutex;
QString g_converter_override;
}  // namespace

// ---- turning a document into a PDF -------------------------------------------------------

QString find_converter() {
    {
        // The override wins. Otherwise the search covers "soffice" and then "libreoffice" on the
        // search path, then the macOS bundle path, and gives empty if none is found.
        std::lock_guard lock(g_mutex);
        if (!g_converter_override.isEmpty()) return g_converter_override;
    }
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    const QString mac = QStringLiteral("/Applications/LibreOffice.app/Contents/MacOS/soffice");
    return QFileInfo::exists(mac) ? mac : QString();
}

void set_converter_for_tests(const QString& program) {
    std::lock_guard lock(g_mutex);
    // Setting an empty program clears the override, because find_converter skips an empty one.
    g_converter_override = program;
}

QStringList converter_arguments(const QString& docx_path) {
    // The path is made absolute because the process runs with its working directory set to the
    // document's folder, which is where pdf_for_docx expects the PDF.
    return {QStringLiteral("--convert-to"), QStringLiteral("pdf"), QFileInfo(docx_path).absoluteFilePath(),
            QStringLiteral("--headless")};
}

QString pdf_for_docx(const QString& docx_path) {
    const QFileInfo fi(docx_path);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".pdf"));
}

int converter_timeout_ms() { return g_timeout_ms.load(); }
// Zero or a negative value restores the default.
void set_converter_timeout_ms(int ms) { g_timeout_ms = ms > 0 ? ms : kConverterTimeoutMs; }

ConvertOutcome convert_to_pdf(const QString& docx_path) {
    const QString pdf = pdf_for_docx(docx_path);
    // a PDF from an earlier document of this name must never stand in for this one
    if (QFileInfo::exists(pdf) && !QFile::remove(pdf)) return ConvertOutcome::Failed;
    const QString program = find_converter();
    // An override naming a missing file also gives NoConverter.
    if (program.isEmpty() || !QFileInfo::exists(program)) return ConvertOutcome::NoConverter;

    QProcess p;
    p.setProgram(program);
    p.setArguments(converter_arguments(docx_path));
    p.setWorkingDirectory(QFileInfo(docx_path).absolutePath());
    // Output is discarded rather than piped, so a full pipe cannot stall the converter.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted()) return ConvertOutcome::StartFailed;
    if (!p.waitForFinished(converter_timeout_ms())) {
        // The process is killed and reaped for up to 5 s, and the timeout is logged.
        p.kill();
        p.waitForFinished(5000);
        logging::get("app").warning(
            QStringLiteral("표지 변환이 시간을 넘겨 중단되었습니다: %1").arg(QFileInfo(docx_path).fileName()));
        return ConvertOutcome::TimedOut;
    }
    // A crash or a nonzero exit is Failed; exit 0 without the PDF is NoPdf.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return ConvertOutcome::Failed;
    return QFileInfo::exists(pdf) ? ConvertOutcome::Converted : ConvertOutcome::NoPdf;
}

// ---- placeholders ---------------------------------------------------------------------------

QString placeholder_text(const QString& docx_path) {
    // NFC composes decomposed names, so Hangul jamo sequences show as whole syllables.
    return QFileInfo(docx_path).completeBaseName().normalized(QString::NormalizationForm_C);
}

QPoint placeholder_origin(QSize image, QSize text) {
    // half_down rounds toward minus infinity: a text 5 wider than the image gives -3, where plain
    // division would give -2. Image 100 with text 41 gives 29.
    auto half_down = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    return {half_down(image.width() - text.width()), half_down(image.height() - text.height())};
}

// ---- the thumbnails of a folder -----------------------------------------------------------

QStringList generate_thumbnails_for_docx(const QString& folder, const ThumbnailMaker& make) {
    // A missing folder throws. Hidden files count too. make runs only for a missing PNG, yet every
    // expected PNG path is returned whether or not it was made.
    if (!QFileInfo(folder).isDir())
        throw std::runtime_error(QStringLiteral("Bookcovers folder not found: %1").arg(folder).toStdString());
    QStringList out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo& fi : entries) {
        if (!is_cover_document(fi.fileName())) continue;
        const QString png = thumbnail_for_docx(fi.filePath());
        if (!QFileInfo::exists(png) && make) make(fi.filePath(), png);
        out << png;
    }
    return out;
}

// ---- adding, deleting, the factory set ----------------------------------------------------

ImportNameCheck check_import_name(const QString& path) {
    // The suffix test looks at the whole path, but the character test looks only at the file name.
    if (!path.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive)) return ImportNameCheck::NotDocx;
    const QString name = QFileInfo(path).fileName();
    for (const char c : std::string_view(kInvalidFilenameChars))
        if (name.contains(QLatin1Char(c))) return ImportNameCheck::InvalidCharacters;
    return ImportNameCheck::Ok;
}

bool copy_file_with_times(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(from, in.errorString());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so on failure
    // cancelWriting leaves the target as it was.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(to, out.errorString());
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty read with an error ends the loop; that error is reported by the check after it.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
        if (out.write(chunk) != chunk.size()) break;
    }
    if (in.error() != QFileDevice::NoError || !out.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(to, out.errorString().isEmpty() ? in.errorString() : out.errorString());
        out.cancelWriting();
        return false;
    }
    const QFileInfo src(from);
    QFile done(to);
    // The times are copied after the commit; if the file cannot be opened, this step is skipped
    // and the copy still counts as done.
    if (done.open(QIODevice::ReadWrite)) {
        done.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
        done.setFileTime(src.lastRead(), QFileDevice::FileAccessTime);
    }
    return true;
}

bool delete_cover_files(const QString& docx_path, const QString& png_path, QString* error) {
    // The document, thumbnail and PDF are deleted in that order, and the loop stops at the first
    // failure, so earlier files are already gone.
    for (const QString& p : {docx_path, png_path, pdf_for_docx(docx_path)}) {
        if (p.isEmpty() || !QFileInfo::exists(p)) continue;
        QFile f(p);
        if (!f.remove()) {
            if (error) *error = QStringLiteral("%1: %2").arg(p, f.errorString());
            return false;
        }
    }
    return true;
}

namespace {

// Copies a folder's entries into `to` (which exists): folders whole, files with their
// timestamps. The names that could not be copied go into `failed`.
void copy_tree(const QString& from, const QString& to, const CopyFn& copy, QStringList& failed) {
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        const QString target = QDir(to).filePath(fi.fileName());
        // Symlinked folders go to copy like files. If a subfolder cannot be created, its bare name
        // is recorded and its whole subtree is skipped.
        if (fi.isDir() && !fi.isSymLink()) {
            if (!QDir().mkdir(target)) {
                failed << fi.fileName();
                continue;
            }
            copy_tree(fi.filePath(), target, copy, failed);
            continue;
        }
        QString why;
        if (!copy(fi.filePath(), target, &why)) failed << fi.fileName();
    }
}

QString unused_sibling(const QString& folder, const QString& tag) {
    const QFileInfo fi(folder);
    for (;;) {
        const QString candidate = fi.dir().filePath(
            QStringLiteral(".%1.%2-%3").arg(fi.fileName(), tag).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

}  // namespace

ResetResult reset_covers_folder(const QString& covers_folder, const QString& factory_folder, const CopyFn& copy) {
    ResetResult r;
    const QString covers = QFileInfo(covers_folder).absoluteFilePath();
    bool has_docx = false;
    // The factory folder must hold at least one cover document at its top level.
    if (QFileInfo(factory_folder).isDir()) {
        const QFileInfoList files = QDir(factory_folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& f : files)
            if (is_cover_document(f.fileName())) has_docx = true;
    }
    if (!has_docx) {
        r.error = QStringLiteral("초기 표지 폴더가 없거나 비어 있습니다: %1").arg(factory_folder);
        return r;
    }

    // the factory set goes into a folder beside the covers first
    QDir().mkpath(QFileInfo(covers).absolutePath());
    // The parent is created first so the staging folder can sit beside the covers.
    const QString staging = unused_sibling(covers, QStringLiteral("reset"));
    if (!QDir().mkdir(staging)) {
        r.error = QStringLiteral("표지를 초기값으로 되돌리지 못했습니다: %1").arg(QFileInfo(staging).fileName());
        return r;
    }
    QStringList failed;
    copy_tree(factory_folder, staging, copy, failed);
    if (!failed.isEmpty()) {
        // On any failed copy, the staging folder is removed and the covers stay untouched.
        QDir(staging).removeRecursively();
        r.error = QStringLiteral("표지를 초기값으로 되돌리지 못했습니다: %1").arg(failed.join(QStringLiteral(", ")));
        return r;
    }

    // then the two folders change places
    QString old;
    // The current folder is moved aside rather than deleted, so it can be put back.
    if (QFileInfo::exists(covers)) {
        old = unused_sibling(covers, QStringLiteral("old"));
        if (!QDir().rename(covers, old)) {
            QDir(staging).removeRecursively();
            r.error = QStringLiteral("표지를 초기값으로 되돌리지 못했습니다: %1").arg(QFileInfo(covers).fileName());
            return r;
        }
    }
    if (!QDir().rename(staging, covers)) {
        // If the swap fails, the old folder is returned to its place.
        if (!old.isEmpty()) QDir().rename(old, covers);
        QDir(staging).removeRecursively();
        r.error = QStringLiteral("표지를 초기값으로 되돌리지 못했습니다: %1").arg(QFileInfo(covers).fileName());
        return r;
    }
    // Leftovers of the old folder are only logged; the reset still succeeds.
    if (!old.isEmpty() && !QDir(old).removeRecursively())
        logging::get("app").warning(QStringLiteral("이전 표지 폴더를 모두 지우지 못했습니다: %1").arg(old));
    r.ok = true;
    return r;
}

}  // namespace book_covers
