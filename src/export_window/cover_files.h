// What the layout window does to the covers folder, without widgets: finding the office
// suite that turns a cover document into a PDF and running it, the place of a placeholder's
// text, the list of thumbnails (made where missing by a maker the window passes), and the
// file operations behind "표지 추가", "Delete Cover" and "초기값".
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

namespace book_covers {

// ---- turning a document into a PDF -------------------------------------------------------

// The office suite: "soffice" on the search path, else "libreoffice" on the search path,
// else the macOS application's program; empty when none of them exists.
QString find_converter();
// Its arguments for one document. The document goes in as its absolute path, so a name
// beginning with "-" is never read as an option; the PDF lands in the working folder.
QStringList converter_arguments(const QString& docx_path);
// The PDF beside a document (same folder and stem).
QString pdf_for_docx(const QString& docx_path);

// How long one conversion may take before the child is killed (tests shorten it). Generous:
// the office suite's first start makes its profile, most of a minute on a busy computer, and
// a cover whose conversion was cut short keeps its placeholder for good.
constexpr int kConverterTimeoutMs = 5 * 60 * 1000;
int converter_timeout_ms();
void set_converter_timeout_ms(int ms);  // 0: back to kConverterTimeoutMs
// Test seam: the program to run instead of find_converter() (an empty text puts it back).
void set_converter_for_tests(const QString& program);

enum class ConvertOutcome { Converted, NoConverter, StartFailed, Failed, TimedOut, NoPdf };
// Removes a PDF left from before, runs the converter in the document's folder (the
// process's own current folder is never changed) and waits for it, up to the time-out.
// Converted: the PDF now exists.
ConvertOutcome convert_to_pdf(const QString& docx_path);

// ---- placeholders ---------------------------------------------------------------------------

inline constexpr QSize kPlaceholderSize{600, 800};
inline constexpr int kPlaceholderFontSize = 70;
// The text of a placeholder: the document's stem in Unicode NFC.
QString placeholder_text(const QString& docx_path);
// Where a text of that size starts on an image of that size: centred, halves rounded down.
QPoint placeholder_origin(QSize image, QSize text);

// ---- the thumbnails of a folder -----------------------------------------------------------

// Makes one thumbnail (document, thumbnail path).
using ThumbnailMaker = std::function<void(const QString& docx_path, const QString& png_path)>;
// For every cover document of `folder` (".docx" in any letter case, not "~$..."): its
// thumbnail path, made with `make` where no such file exists; in the folder's listing order.
// A missing folder throws std::runtime_error "Bookcovers folder not found: {folder}".
QStringList generate_thumbnails_for_docx(const QString& folder, const ThumbnailMaker& make);

// ---- adding, deleting, the factory set ----------------------------------------------------

// The seven characters a cover's file name may not hold, in this order.
inline constexpr const char* kInvalidFilenameChars = "<>:\"|?*";
enum class ImportNameCheck { Ok, NotDocx, InvalidCharacters };
ImportNameCheck check_import_name(const QString& path);

// Copies a file and its timestamps; an existing target is replaced only once the copy is
// complete. False with the reason on failure.
bool copy_file_with_times(const QString& from, const QString& to, QString* error);
using CopyFn = std::function<bool(const QString& from, const QString& to, QString* error)>;

// Removes the document, the thumbnail and the document's PDF, each where it exists.
bool delete_cover_files(const QString& docx_path, const QString& png_path, QString* error);

struct ResetResult {
    bool ok = false;
    QString error;  // the text of the "오류" box
};
// Puts the factory set in place of the covers folder. The factory folder must hold at least
// one cover document (".docx", not a "~$" lock file); it is copied whole into a temporary
// folder beside the covers folder, which takes the covers folder's place only when every
// copy succeeded. Otherwise the covers folder is left as it was.
ResetResult reset_covers_folder(const QString& covers_folder, const QString& factory_folder,
                                const CopyFn& copy = copy_file_with_times);

}  // namespace book_covers
