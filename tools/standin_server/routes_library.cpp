// The exam library of the stand-in: the listing and the workbooks of the import dialogs.
//
//   GET /list_excel_files_tolvex          {"files": [...]}: two grades, two years, months "3"
//                                         and "11", one entry with a non-digit month.
//                                         Config "library_files" replaces the array.
//   GET /get_excel_file_tolvex/<name>     small real workbooks written at start with our
//                                         xlsx layer: YY-MM-gN.xlsx (대기열 and a type sheet)
//                                         and YY-M-gN.xlsx (대기열 and type sheets of
//                                         ready-made questions keyed by id); 404 otherwise.
//   GET /list_excel_files                 {"years": ["2024", "2023"]} (config "past_exam_years"
//                                         replaces the array)
//   GET /get_excel_file/<year>.xlsx       the past-exam question banks 2024.xlsx and 2023.xlsx:
//                                         대기열 rows in columns A-N and one further column;
//                                         404 for other years.
//
// Every request is recorded with its headers and query (GET /__standin/requests).
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <mutex>
#include <string>

#include "platform/xlsx/workbook.h"
#include "standin.h"

namespace {

using standin::json;

// Sheet rows are kept per sheet name, and `order` records each name on its first row. The std::map
// sorts its keys, so only `order` decides the sheet order in the workbook. Every book here adds
// 대기열 first, so it becomes the first sheet.
struct Book {
    std::map<QString, std::vector<QStringList>> sheets;  // name -> rows
    std::vector<QString> order;
    void add(const QString& sheet, const QStringList& row) {
        if (!sheets.count(sheet)) order.push_back(sheet);
        sheets[sheet].push_back(row);
    }
};

// Saves the book as dir/name through the xlsx layer and reads the file back as raw bytes. It
// returns an empty string when the file cannot be opened, and both download routes answer 404 for
// empty bytes. `book.order` must not be empty, because its front() names the sheet the workbook is
// created with.
std::string write_book(const Book& book, const QString& dir, const QString& name, bool with_formula) {
    auto wb = xlsx::Workbook::create(book.order.front());
    for (size_t i = 0; i < book.order.size(); ++i) {
        const QString& s = book.order[i];
        // The first sheet already exists from create(), and each later sheet is appended in
        // `order`.
        xlsx::Sheet& sh = i == 0 ? wb->sheet(s) : wb->append_sheet(s);
        const auto& rows = book.sheets.at(s);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) sh.set_text(static_cast<int>(r) + 1, c + 1, rows[r][c]);
        // Only the type sheets after 대기열 get these cells, in F1 and G1, past their four text
        // columns A–D. The cached 6 equals F1*2 with F1 = 3, so the cached value matches a
        // recalculation.
        if (with_formula && i > 0) {
            // a number and a formula with its cached value after the texts of the first row
            sh.set_number(1, 6, 3);
            xlsx::CellValue cached;
            cached.type = xlsx::CellValue::Type::Number;
            cached.number = 6;
            sh.set_formula(1, 7, QStringLiteral("F1*2"), cached);
        }
    }
    // The file lives in the caller's temporary directory. It is read back at once, so it is not
    // needed after build() returns.
    const QString path = dir + u'/' + name;
    wb->save_as(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QString passage_text(const QString& id) {
    return QStringLiteral("Passage %1. Students who read widely learn to think clearly about the world.").arg(id);
}

// An exam: YY-MM ids for its grade, passages 18-20.
Book exam_book(const QString& yy, const QString& mm, int grade, bool variants) {
    // For yy "24", mm "03", grade 1 and n 18, the id is "24-03-고1-18". 대기열 gets passages 18–20 and
    // 빈칸추론 gets 18–19, each with answer ②.
    Book b;
    for (int n = 18; n <= 20; ++n) {
        const QString id = QStringLiteral("%1-%2-고%3-%4").arg(yy, mm).arg(grade).arg(n);
        b.add(QStringLiteral("대기열"), {id, passage_text(id)});
    }
    for (int n = 18; n <= 19; ++n) {
        const QString id = QStringLiteral("%1-%2-고%3-%4").arg(yy, mm).arg(grade).arg(n);
        b.add(QStringLiteral("빈칸추론"), {id, QStringLiteral("빈칸 문제 ") + id, QStringLiteral("②"),
                                          QStringLiteral("해설 ") + id});
    }
    if (variants) {
        // Rows go in as 20 and then 18, so the 순서배열 sheet is not in passage order.
        for (int n : {20, 18}) {
            const QString id = QStringLiteral("%1-%2-고%3-%4").arg(yy, mm).arg(grade).arg(n);
            b.add(QStringLiteral("순서배열"), {id, QStringLiteral("순서 문제 ") + id, QStringLiteral("③"),
                                              QStringLiteral("해설 ") + id});
        }
    }
    return b;
}

// A bank row: id, passage, question, answer, explanation, translation, vocabulary, rate,
// the five shares, type, and a further column.
QStringList bank_row(const QString& id, const QString& type, const QString& rate, const QString& explanation = {}) {
    // Fifteen columns result: id in A, rate in H, the shares in I–M, type in N and the extra text
    // in O.
    return {id, QStringLiteral("Passage of ") + id, QStringLiteral("Question of ") + id, QStringLiteral("②"),
            explanation, QStringLiteral("해석"), QStringLiteral("word 단어\nterm 용어"), rate,
            QStringLiteral("0.05"), QStringLiteral("0.65"), QStringLiteral("0.1"), QStringLiteral("0.1"),
            QStringLiteral("0.1"), type, QStringLiteral("extra ") + id};
}

Book bank_2024() {
    Book b;
    const QString q = QStringLiteral("대기열");
    // This bank holds an exact duplicate row for 24-03-고1-18, an empty rate for the range id 41~42
    // and a non-numeric rate "n/a". The first row has no explanation.
    b.add(q, bank_row(QStringLiteral("24-03-고1-18"), QStringLiteral("빈칸추론"), QStringLiteral("0.65")));
    b.add(q, bank_row(QStringLiteral("24-03-고1-2"), QStringLiteral("목적"), QStringLiteral("0.125"), QStringLiteral("해설 2")));
    b.add(q, bank_row(QStringLiteral("24-03-고1-41~42"), QStringLiteral("장문독해1"), QString(), QStringLiteral("해설 41")));
    b.add(q, bank_row(QStringLiteral("24-03-고1-18"), QStringLiteral("빈칸추론"), QStringLiteral("0.65")));
    b.add(q, bank_row(QStringLiteral("24-03-고2-18"), QStringLiteral("빈칸추론"), QStringLiteral("0.5"), QStringLiteral("해설 고2")));
    b.add(q, bank_row(QStringLiteral("24-11-고1-20"), QStringLiteral("빈칸추론"), QStringLiteral("n/a"), QStringLiteral("해설 20")));
    b.add(q, bank_row(QStringLiteral("24-11-고1-25"), QStringLiteral("도표"), QStringLiteral("0.375"), QStringLiteral("해설 25")));
    return b;
}

Book bank_2023() {
    Book b;
    b.add(QStringLiteral("대기열"),
          bank_row(QStringLiteral("23-06-고1-18"), QStringLiteral("빈칸추론"), QStringLiteral("0.07"), QStringLiteral("해설 23")));
    return b;
}

// Every workbook is built once, on the first call to either files() or banks(). Both accessors
// share one once_flag, so that single build() fills both maps. Concurrent first requests wait on
// call_once until the build finishes.
class Library {
public:
    const std::map<std::string, std::string>& files() {
        std::call_once(once_, [this] { build(); });
        return files_;
    }

private:
    void build() {
        // The directory is removed when build() returns. If it could not be created, saves and
        // read-backs fail, and the entries stay empty, which the routes serve as 404.
        QTemporaryDir dir;
        struct Exam {
            const char* yy;
            int month;
            int grade;
        };
        for (const Exam& e : {Exam{"24", 3, 1}, Exam{"24", 11, 1}, Exam{"23", 6, 1}, Exam{"24", 3, 2}}) {
            // The month is zero-padded for the passage name and unpadded for the variant name. For
            // 24/3/1 these are "24-03-g1.xlsx" (no variant sheet, no formula) and "24-3-g1.xlsx"
            // (variants and formula). For month 11 both names are "24-11-g1.xlsx", so only one
            // book is written: it has variants but no formula.
            const QString mm = QStringLiteral("%1").arg(e.month, 2, 10, QLatin1Char('0'));
            const QString yy = QString::fromLatin1(e.yy);
            const QString passage_name = QStringLiteral("%1-%2-g%3.xlsx").arg(yy, mm).arg(e.grade);
            const QString variant_name = QStringLiteral("%1-%2-g%3.xlsx").arg(yy).arg(e.month).arg(e.grade);
            files_[passage_name.toStdString()] =
                write_book(exam_book(yy, mm, e.grade, passage_name == variant_name), dir.path(), passage_name, false);
            if (variant_name != passage_name)
                files_[variant_name.toStdString()] =
                    write_book(exam_book(yy, mm, e.grade, true), dir.path(), variant_name, true);
        }
        // Only the keys "2024.xlsx" and "2023.xlsx" exist, so any other year gets 404.
        banks_["2024.xlsx"] = write_book(bank_2024(), dir.path(), QStringLiteral("2024.xlsx"), false);
        banks_["2023.xlsx"] = write_book(bank_2023(), dir.path(), QStringLiteral("2023.xlsx"), false);
    }
    std::once_flag once_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> banks_;

public:
    const std::map<std::string, std::string>& banks() {
        std::call_once(once_, [this] { build(); });
        return banks_;
    }
};

// A function-local static, so the library is constructed on first use; its workbooks are built by
// the first files() or banks() call.
Library& library() {
    static Library lib;
    return lib;
}

// Months appear as sent in the listing: unpadded "3", "11" and "6", and "9월", which holds a
// non-digit.
json default_listing() {
    return json::array({
        {{"grade", "1학년"}, {"year", "2024"}, {"month", "11"}},
        {{"grade", "1학년"}, {"year", "2024"}, {"month", "3"}},
        {{"grade", "1학년"}, {"year", "2023"}, {"month", "6"}},
        {{"grade", "1학년"}, {"year", "2023"}, {"month", "9월"}},
        {{"grade", "2학년"}, {"year", "2024"}, {"month", "3"}},
    });
}

const char* kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

void install(httplib::Server& server, standin::State& state) {
    standin::route(server, state, "GET", "/list_excel_files_tolvex",
                   [&state](const httplib::Request&, httplib::Response& res) {
                       // Whatever value is configured under "library_files" is sent unchanged in
                       // place of the whole default array.
                       standin::send_json(res, 200, {{"files", state.config("library_files", default_listing())}});
                   });
    standin::prefix_route(server, state, "GET", "/get_excel_file_tolvex/",
                          [](const httplib::Request& req, httplib::Response& res) {
                              // The captured remainder of the path is the exact key into the file
                              // map, so no name normalisation happens.
                              const std::string name = req.matches[1];
                              const auto& files = library().files();
                              auto it = files.find(name);
                              // Empty bytes mean the write or read-back failed, and that is
                              // answered the same as an unknown name.
                              if (it == files.end() || it->second.empty()) {
                                  standin::send_json(res, 404, {{"error", "File not found"}});
                                  return;
                              }
                              res.status = 200;
                              res.set_content(it->second, kXlsxType);
                          });
}

void install_past_exams(httplib::Server& server, standin::State& state) {
    standin::route(server, state, "GET", "/list_excel_files", [&state](const httplib::Request&, httplib::Response& res) {
        // The configured "past_exam_years" value, of any JSON type, replaces the default ["2024",
        // "2023"] unchanged.
        standin::send_json(res, 200, {{"years", state.config("past_exam_years", json::array({"2024", "2023"}))}});
    });
    standin::prefix_route(server, state, "GET", "/get_excel_file/", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const auto& banks = library().banks();
        auto it = banks.find(name);
        if (it == banks.end() || it->second.empty()) {
            standin::send_json(res, 404, {{"error", "File not found"}});
            return;
        }
        res.status = 200;
        res.set_content(it->second, kXlsxType);
    });
}

// Two registrars install the listing routes and the bank routes separately, but both read the same
// library() instance and its single build.
const standin::Registrar reg("exam library", install);
const standin::Registrar reg_past("past-exam banks", install_past_exams);

}  // namespace
