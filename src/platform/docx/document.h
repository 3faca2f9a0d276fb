// Our .docx layer (pugixml over the shared OOXML package): a Word document as a tree of
// light handles over its WordprocessingML.
//
// A Document is opened from a file (used as the base of a new document, a cover for
// example) or created from our own blank A4 package. Content is appended at the end of the
// body, ahead of the body's final section properties. Every element the layer writes is
// put in the schema's child order (schema_order.h). Parts the layer does not understand
// (headers, images, custom XML, themes…) are copied into the saved file byte for byte.
//
// Units: font sizes in points (written as half-points), spacing in points (written as
// twentieths), widths, indents, tab stops and page measures in twips (twentieths of a
// point, twips_from_cm), border widths in eighths of a point, line spacing as a multiple of
// single spacing (240 × factor, rule "auto"), picture widths in EMU (914400 an inch).
//
// Handles (Paragraph, Run, Table, Cell, Section, Footer, Style) stay valid while their
// element is in the document; a handle of a removed element must not be used. Not
// thread-safe: one Document belongs to one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

namespace docx {

enum class ErrorKind {
    FileMissing,       // no file at the path
    PermissionDenied,  // the file may not be read (or the target not written on save)
    NotZip,            // not a zip archive, or a truncated/damaged one
    NotDocument,       // a zip, but no Word document inside
    BadPart,           // a part of the document does not parse
    NotPng,            // picture bytes that are not a PNG image
    NoSuchStyle,       // a style name the document does not have
    InvalidArgument,   // a value the format cannot hold (a negative width, a bad colour…)
    WriteFailed,       // the new file could not be written
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& message);
    ErrorKind kind() const { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    ErrorKind kind_;
};

// cm × 567, cut toward zero (1.27 cm gives 720).
int twips_from_cm(double cm);
constexpr std::int64_t kEmuPerInch = 914400;

enum class Alignment { Left, Center, Right, Justify };
enum class VerticalAlignment { Top, Center, Bottom };
enum class SectionStart { Continuous, NewColumn, NewPage, EvenPage, OddPage };
enum class BreakType { Line, Page, Column };
enum class BorderSide { Top, Left, Bottom, Right, InsideH, InsideV };

// One border edge: w:val, w:sz (eighths of a point), w:space (points), w:color.
struct Border {
    QString style = QStringLiteral("single");
    int size = 5;
    int space = 0;
    QString color = QStringLiteral("auto");
};

class Document;
class Paragraph;
class Table;
struct DocumentImpl;

namespace detail {
// The element and document a handle stands for.
struct Handle {
    pugi::xml_node node;
    DocumentImpl* doc = nullptr;
};
}  // namespace detail

// Run formatting, shared by runs and styles (the w:rPr of its owner).
class RunFormat {
public:
    // The same family in all three font slots (Latin, high ANSI, East Asian).
    void set_font(const QString& family);
    // Only the Latin and high ANSI slots.
    void set_latin_font(const QString& family);
    QString font_ascii() const;
    QString font_east_asia() const;
    void set_size(double points);
    std::optional<double> size() const;
    void set_color(const QString& rrggbb);  // "FF0000"; a leading '#' is dropped
    QString color() const;
    void set_bold(std::optional<bool> on);
    std::optional<bool> bold() const;
    void set_italic(std::optional<bool> on);
    std::optional<bool> italic() const;
    // w:u w:val (e.g. "single"), with w:color when a colour is given; empty style removes it.
    void set_underline(const QString& style, const QString& color = {});
    QString underline() const;
    QString underline_color() const;
    void set_shading(const QString& fill_rrggbb);
    QString shading() const;

protected:
    RunFormat() = default;
    explicit RunFormat(detail::Handle h) : h_(h) {}
    pugi::xml_node props(bool create) const;
    detail::Handle h_;
};

// Paragraph formatting, shared by paragraphs and styles (the w:pPr of its owner).
class ParagraphFormat {
public:
    void set_alignment(Alignment a);
    std::optional<Alignment> alignment() const;
    void set_space_before(double points);
    void set_space_after(double points);
    std::optional<double> space_before() const;
    std::optional<double> space_after() const;
    void set_line_spacing(double factor);  // 240 × factor, rule "auto"
    std::optional<double> line_spacing() const;
    void set_indent_left(int twips);
    void set_indent_right(int twips);
    std::optional<int> indent_left() const;
    std::optional<int> indent_right() const;
    void add_left_tab_stop(int twips);
    std::vector<int> tab_stops() const;  // positions of its own tab stops
    void set_border(BorderSide side, const Border& border);  // top, left, bottom, right
    // Kept on the page of the next paragraph (w:keepNext); in a table row it keeps the row
    // with the next one.
    void set_keep_with_next();
    bool keeps_with_next() const;

protected:
    ParagraphFormat() = default;
    explicit ParagraphFormat(detail::Handle h) : h_(h) {}
    pugi::xml_node props(bool create) const;
    detail::Handle h_;
};

class Run : public RunFormat {
public:
    Run() = default;
    explicit Run(detail::Handle h) : RunFormat(h) {}
    bool valid() const { return bool(h_.node); }
    pugi::xml_node node() const { return h_.node; }

    // The text: w:t joined, a tab as '\t', every break as '\n'.
    QString text() const;
    // Appends text: blanks kept, '\n' becomes a line break, '\t' a tab.
    void add_text(const QString& text);
    void add_break(BreakType type = BreakType::Line);
    void add_tab();
    bool has_page_break() const;
    // An inline PNG picture `width_emu` wide, its height in proportion (from the IHDR).
    // Throws NotPng for other bytes.
    void add_picture(const QByteArray& png, std::int64_t width_emu);
};

// Something that holds paragraphs and tables: the body, a table cell, a footer.
class BlockItem;
class BlockContainer {
public:
    std::vector<BlockItem> items() const;
    std::vector<Paragraph> paragraphs() const;
    std::vector<Table> tables() const;
    // Appends a paragraph (in the body: ahead of the final section properties). An empty
    // style leaves the paragraph in the default style.
    Paragraph add_paragraph(const QString& text = {}, const QString& style = {});
    // A table of rows × columns with fixed layout, every column `column_width` twips wide.
    Table add_table(int rows, int columns, int column_width);
    pugi::xml_node node() const { return h_.node; }

protected:
    friend class Paragraph;
    BlockContainer() = default;
    explicit BlockContainer(detail::Handle h) : h_(h) {}
    pugi::xml_node insertion_point() const;  // the child new content goes before (or null)
    detail::Handle h_;
};

class Paragraph : public ParagraphFormat {
public:
    Paragraph() = default;
    explicit Paragraph(detail::Handle h) : ParagraphFormat(h) {}
    bool valid() const { return bool(h_.node); }
    pugi::xml_node node() const { return h_.node; }

    // The style's name as Word shows it ("Heading 1"); "Normal" when it names none.
    QString style_name() const;
    // Throws NoSuchStyle.
    void set_style(const QString& name);

    std::vector<Run> runs() const;  // direct runs and runs in hyperlinks, fields, insertions
    Run add_run(const QString& text = {});
    QString text() const;
    // Replaces all content with one run of this text and no run formatting (the paragraph
    // properties stay).
    void set_text(const QString& text);
    bool has_page_break() const;
    bool is_blank() const;  // no text but white space
    // A simple field (w:fldSimple) with its instruction and the run showing its result.
    Run add_simple_field(const QString& instruction, const QString& shown = {});
    void remove_content();  // every child but the paragraph properties
    void remove();
    // What holds it (the body, a table cell, a footer), to append after it there.
    BlockContainer container() const;
};

class Cell : public BlockContainer {
public:
    Cell() = default;
    explicit Cell(detail::Handle h) : BlockContainer(h) {}
    QString text() const;  // its paragraphs' texts joined with '\n'
    void set_width(int twips);
    std::optional<int> width() const;
    void set_border(BorderSide side, const Border& border);
    void set_margins(double top, double left, double bottom, double right);  // points
    void set_shading(const QString& fill_rrggbb);
    void set_vertical_alignment(VerticalAlignment a);
    Paragraph first_paragraph() const;
};

class Table {
public:
    Table() = default;
    explicit Table(detail::Handle h) : h_(h) {}
    pugi::xml_node node() const { return h_.node; }
    int row_count() const;
    int column_count() const;  // columns of the grid
    Cell cell(int row, int column) const;  // 0-based; throws InvalidArgument out of range
    void set_column_width(int column, int twips);  // grid and every cell of the column
    std::vector<int> column_widths() const;
    void set_style(const QString& name);  // throws NoSuchStyle
    void set_cell_margins(double top, double left, double bottom, double right);  // defaults, points
    void set_borders(const Border& border);  // table edges and inside lines
    void remove();

private:
    detail::Handle h_;
};

class BlockItem {
public:
    explicit BlockItem(detail::Handle h) : h_(h) {}
    bool is_paragraph() const;
    bool is_table() const;
    Paragraph paragraph() const { return Paragraph(h_); }
    Table table() const { return Table(h_); }
    void remove();

private:
    detail::Handle h_;
};

class Footer : public BlockContainer {
public:
    Footer() = default;
    explicit Footer(detail::Handle h) : BlockContainer(h) {}
    bool valid() const { return bool(h_.node); }
};

class Section {
public:
    Section() = default;
    explicit Section(detail::Handle h) : h_(h) {}
    pugi::xml_node node() const { return h_.node; }

    SectionStart start() const;
    void set_start(SectionStart s);
    void set_page_size(int width, int height);  // twips
    int page_width() const;
    int page_height() const;
    void set_margins(int top, int bottom, int left, int right);  // twips
    std::optional<int> margin(BorderSide side) const;            // Top, Bottom, Left, Right
    // One column (num 1), or `count` columns with a line between when `separator`.
    void set_columns(int count, bool separator = false, int space = 0);
    int column_count() const;
    // The gap between columns (twips; 720 when not given).
    int column_space() const;
    // True when it has no default footer of its own (it shows the previous section's).
    bool footer_linked_to_previous() const;
    // Its own default footer (a new empty footer part when it has none).
    Footer footer();

private:
    detail::Handle h_;
};

class Style : public RunFormat {
public:
    Style() = default;
    explicit Style(detail::Handle h) : RunFormat(h) {}
    bool valid() const { return bool(h_.node); }
    pugi::xml_node node() const { return h_.node; }
    QString name() const;     // as Word shows it ("Heading 1")
    QString style_id() const;
    QString type() const;     // "paragraph", "character", "table", "numbering"
    QString based_on() const;  // the base style's name, empty when none
    void set_based_on(const QString& name);  // throws NoSuchStyle
    // Its paragraph formatting.
    ParagraphFormat paragraph_format() const;
};

class Styles {
public:
    explicit Styles(DocumentImpl* doc) : doc_(doc) {}
    std::vector<Style> all() const;
    std::optional<Style> find(const QString& name) const;
    Style get(const QString& name) const;  // throws NoSuchStyle
    // A new paragraph style (an existing one of that name is returned as it is).
    Style add_paragraph_style(const QString& name, const QString& based_on = {});

private:
    DocumentImpl* doc_;
};

class Settings {
public:
    explicit Settings(DocumentImpl* doc) : doc_(doc) {}
    // Facing pages: w:mirrorMargins, written once however often it is asked for.
    void set_mirror_margins(bool on);
    bool mirror_margins() const;
    // A justified line that ends in a manual line break keeps its natural spacing instead of
    // being stretched to the margin: w:doNotExpandShiftReturn in the compatibility settings
    // (w:compat, made when missing), written once however often it is asked for.
    void set_do_not_expand_shift_return(bool on);
    bool do_not_expand_shift_return() const;
    // Every w:zoom without the w:percent the schema requires (python-docx's template and some
    // covers leave it out) gets w:percent="100"; its other attributes stay.
    void complete_zoom();

private:
    DocumentImpl* doc_;
};

class Body : public BlockContainer {
public:
    explicit Body(detail::Handle h) : BlockContainer(h) {}
    // The last top-level paragraph (paragraphs in tables do not count); invalid when none.
    Paragraph last_paragraph() const;
    // A paragraph holding a page break.
    Paragraph add_page_break();
};

class Document {
public:
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Throws Error (FileMissing, PermissionDenied, NotZip, NotDocument, BadPart).
    static std::unique_ptr<Document> open(const QString& path);
    // Our blank A4 document: styles Normal, Heading 1, Heading 2 and a default table style,
    // one empty paragraph.
    static std::unique_ptr<Document> create();

    QString path() const;  // empty for a created document not yet saved

    Body body();
    Styles styles();
    Settings settings();
    std::vector<Section> sections();
    // A new section at the end, starting as asked; it copies the previous section's page
    // size, margins and columns and shows its header and footer.
    Section add_section(SectionStart start);
    // Joins the last two sections: the last paragraph that carries section properties loses
    // them (and its paragraph properties when nothing else is left in them); the final
    // section's setup then holds for both. False when there is one section only.
    bool remove_last_section_break();

    // Writes the body's finished content out of the tree, for a large document built front
    // to back (an export): every body item before the last top-level paragraph with text is
    // serialised and deflated now, as the save will write it, and its nodes are freed.
    // Paragraphs that carry section properties stay, so sections() and
    // remove_last_section_break() still see every section; so do the last paragraph with
    // text and everything after it. Handles into the items written out become invalid;
    // items(), paragraphs() and tables() no longer list them, and they can no longer be read
    // or changed. The save writes them where they stood.
    void flush_finished_body();

    // Writes the document to `path` (a new file beside it, then renamed over it: a failed
    // save leaves an existing file whole). Throws PermissionDenied or WriteFailed.
    void save(const QString& path);
    // The bytes a save would write for one part (its XML), for checks.
    QByteArray part_bytes(const QString& part_name) const;
    QStringList part_names() const;

private:
    Document();
    std::unique_ptr<DocumentImpl> d;
};

}  // namespace docx
