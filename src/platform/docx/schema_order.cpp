/*
 * Looks up where a child element may stand among its parent's children in WordprocessingML, and
 * inserts new children at that place. The order tables are text: per parent, children separated by
 * spaces, with '|' joining children that share a rank. orders() parses them once into a map from
 * parent name to a map from child name to rank. child_rank and has_order read that map, and
 * insert_ordered uses it to choose the sibling after which a new node goes. ensure adds a child
 * only when none of that name exists yet.
 */
#include "platform/docx/schema_order.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace docx::schema {
namespace {

// Each entry: the parent, then its children in order, '|' joining children of one rank.
// Names without a prefix are in the main "w:" namespace.
struct OrderText {
    // The parent's full prefixed name, used as the key of the outer map.
    const char* parent;
    // The ranks in the text format described above; an unprefixed name gets "w:" when parsed, and
    // a prefixed one such as "mc:AlternateContent" is kept as written.
    const char* children;
};

// All run content is joined by '|', so every item in it has one rank and may interleave freely
// after rPr.
constexpr const char* kRunContent =
    "t|br|tab|cr|drawing|fldChar|instrText|delText|delInstrText|sym|lastRenderedPageBreak|noBreakHyphen|"
    "softHyphen|pict|object|footnoteReference|endnoteReference|commentReference|ptab|contentPart|"
    "separator|continuationSeparator|pgNum|annotationRef|footnoteRef|endnoteRef|dayShort|monthShort|"
    "yearShort|dayLong|monthLong|yearLong|ruby|mc:AlternateContent";
// Also a single rank: in w:p everything after pPr shares rank 1, so runs, hyperlinks and bookmarks
// keep the order they are inserted in.
constexpr const char* kParagraphContent =
    "r|hyperlink|fldSimple|bookmarkStart|bookmarkEnd|ins|del|moveFrom|moveTo|proofErr|smartTag|sdt|customXml|"
    "commentRangeStart|commentRangeEnd|permStart|permEnd|moveFromRangeStart|moveFromRangeEnd|"
    "moveToRangeStart|moveToRangeEnd|subDoc|m:oMath|m:oMathPara|mc:AlternateContent";
// Block content shares one rank; w:body, w:tc, w:hdr and w:ftr each prepend or append their own
// ranks to it.
constexpr const char* kBlockContent =
    "p|tbl|sdt|customXml|bookmarkStart|bookmarkEnd|proofErr|permStart|permEnd|ins|del|moveFrom|moveTo|"
    "commentRangeStart|commentRangeEnd|altChunk|m:oMath|m:oMathPara|mc:AlternateContent";

// Allocated with new and never deleted, so the c_str() that tables() hands out stays valid for the
// rest of the process. The first rank holds the four revision marks, and every later name has a
// rank of its own.
const std::string& run_props() {
    static const auto& s = *new std::string(
        "ins|del|moveFrom|moveTo rStyle rFonts b bCs i iCs caps smallCaps strike dstrike outline shadow emboss "
        "imprint noProof snapToGrid vanish webHidden color spacing w kern position sz szCs highlight u effect "
        "bdr shd fitText vertAlign rtl cs em lang eastAsianLayout specVanish oMath rPrChange");
    return s;
}

// Returns a fresh vector, but each const char* in it points into a string literal or a
// function-local static, so the pointers stay valid after the vector is gone. orders() consumes it
// once.
std::vector<OrderText> tables() {
    static const auto& p_props = *new std::string(
        "pStyle keepNext keepLines pageBreakBefore framePr widowControl numPr suppressLineNumbers pBdr shd tabs "
        "suppressAutoHyphens kinsoku wordWrap overflowPunct topLinePunct autoSpaceDE autoSpaceDN bidi "
        "adjustRightInd snapToGrid spacing ind contextualSpacing mirrorIndents suppressOverlap jc textDirection "
        "textAlignment textboxTightWrap outlineLvl divId cnfStyle rPr sectPr pPrChange");
    // "pPr " puts pPr at rank 0 and all paragraph content at rank 1.
    static const auto& p = *new std::string(std::string("pPr ") + kParagraphContent);
    static const auto& r = *new std::string(std::string("rPr ") + kRunContent);
    // No leading space: block content is rank 0 and sectPr is rank 1, so sectPr stays after every
    // paragraph and table.
    static const auto& body = *new std::string(std::string(kBlockContent) + " sectPr");
    static const auto& tc = *new std::string(std::string("tcPr ") + kBlockContent);
    // A single rank; both w:ftr and w:hdr point at this one string.
    static const auto& hdrftr = *new std::string(kBlockContent);
    // fldData is rank 0, and the paragraph content after it is rank 1.
    static const auto& fld = *new std::string(std::string("fldData ") + kParagraphContent);
    return {
        {"w:pPr", p_props.c_str()},
        {"w:rPr", run_props().c_str()},
        {"w:sectPr",
         "headerReference|footerReference footnotePr endnotePr type pgSz pgMar paperSrc pgBorders lnNumType "
         "pgNumType cols formProt vAlign noEndnote titlePg textDirection bidi rtlGutter docGrid printerSettings "
         "sectPrChange"},
        {"w:tblPr",
         "tblStyle tblpPr tblOverlap bidiVisual tblStyleRowBandSize tblStyleColBandSize tblW jc tblCellSpacing "
         "tblInd tblBorders shd tblLayout tblCellMar tblLook tblCaption tblDescription tblPrChange"},
        {"w:tcPr",
         "cnfStyle tcW gridSpan hMerge vMerge tcBorders shd noWrap tcMar textDirection tcFitText vAlign hideMark "
         "headers cellIns|cellDel|cellMerge tcPrChange"},
        {"w:tcBorders", "top left|start bottom right|end insideH insideV tl2br tr2bl"},
        {"w:tblBorders", "top left|start bottom right|end insideH insideV"},
        {"w:pBdr", "top left bottom right between bar"},
        {"w:tcMar", "top left|start bottom right|end"},
        {"w:tblCellMar", "top left|start bottom right|end"},
        {"w:tabs", "tab"},
        {"w:cols", "col"},
        {"w:p", p.c_str()},
        {"w:r", r.c_str()},
        {"w:tbl", "tblPr tblGrid tr|customXml|sdt|bookmarkStart|bookmarkEnd|proofErr|permStart|permEnd|ins|del"},
        {"w:tblGrid", "gridCol tblGridChange"},
        {"w:tr", "tblPrEx trPr tc|customXml|sdt|bookmarkStart|bookmarkEnd|proofErr|permStart|permEnd|ins|del"},
        {"w:tc", tc.c_str()},
        {"w:body", body.c_str()},
        {"w:ftr", hdrftr.c_str()},
        {"w:hdr", hdrftr.c_str()},
        {"w:fldSimple", fld.c_str()},
        {"w:styles", "docDefaults latentStyles style"},
        {"w:docDefaults", "rPrDefault pPrDefault"},
        {"w:style",
         "name aliases basedOn next link autoRedefine hidden uiPriority semiHidden unhideWhenUsed qFormat locked "
         "personal personalCompose personalReply rsid pPr rPr tblPr trPr tcPr tblStylePr"},
        {"w:settings",
         "writeProtection view zoom removePersonalInformation removeDateAndTime doNotDisplayPageBoundaries "
         "displayBackgroundShape printPostScriptOverText printFractionalCharacterWidth printFormsData "
         "embedTrueTypeFonts embedSystemFonts saveSubsetFonts saveFormsData mirrorMargins alignBordersAndEdges "
         "bordersDoNotSurroundHeader bordersDoNotSurroundFooter gutterAtTop hideSpellingErrors "
         "hideGrammaticalErrors activeWritingStyle proofState formsDesign attachedTemplate linkStyles "
         "stylePaneFormatFilter stylePaneSortMethod documentType mailMerge revisionView trackRevisions "
         "doNotTrackMoves doNotTrackFormatting documentProtection autoFormatOverride styleLockTheme "
         "styleLockQFSet defaultTabStop autoHyphenation consecutiveHyphenLimit hyphenationZone "
         "doNotHyphenateCaps showEnvelope summaryLength clickAndTypeStyle defaultTableStyle evenAndOddHeaders "
         "bookFoldRevPrinting bookFoldPrinting bookFoldPrintingSheets drawingGridHorizontalSpacing "
         "drawingGridVerticalSpacing displayHorizontalDrawingGridEvery displayVerticalDrawingGridEvery "
         "doNotUseMarginsForDrawingGridOrigin drawingGridHorizontalOrigin drawingGridVerticalOrigin "
         "doNotShadeFormData noPunctuationKerning characterSpacingControl printTwoOnOne "
         "strictFirstAndLastChars noLineBreaksAfter noLineBreaksBefore savePreviewPicture "
         "doNotValidateAgainstSchema saveInvalidXml ignoreMixedContent alwaysShowPlaceholderText "
         "doNotDemarcateInvalidXml saveXmlDataOnly useXSLTWhenSaving saveThroughXslt showXMLTags "
         "alwaysMergeEmptyNamespace updateFields hdrShapeDefaults footnotePr endnotePr compat docVars rsids "
         "m:mathPr attachedSchema themeFontLang clrSchemeMapping doNotIncludeSubdocsInStats "
         "doNotAutoCompressPictures forceUpgrade captions readModeInkLockDown smartTagType sl:schemaLibrary "
         "shapeDefaults doNotEmbedSmartTags decimalSymbol listSeparator"},
        {"w:compat",
         "useSingleBorderforContiguousCells wpJustification noTabHangInd noLeading spaceForUL noColumnBalance "
         "balanceSingleByteDoubleByteWidth noExtraLineSpacing doNotLeaveBackslashAlone ulTrailSpace "
         "doNotExpandShiftReturn spacingInWholePoints lineWrapLikeWord6 printBodyTextBeforeHeader printColBlack "
         "wpSpaceWidth showBreaksInFrames subFontBySize suppressBottomSpacing suppressTopSpacing "
         "suppressSpacingAtTopOfPage suppressSpBfAfterPgBrk swapBordersFacingPages convMailMergeEsc "
         "truncateFontHeightsLikeWP6 mwSmallCaps usePrinterMetrics doNotSuppressParagraphBorders wrapTrailSpaces "
         "footnoteLayoutLikeWW8 shapeLayoutLikeWW8 alignTablesRowByRow forgetLastTabAlignment "
         "adjustLineHeightInTable autoSpaceLikeWord95 noSpaceRaiseLower doNotUseHTMLParagraphAutoSpacing "
         "layoutRawTableWidth layoutTableRowsApart useWord97LineBreakRules doNotBreakWrappedTables "
         "doNotSnapToGridInCell selectFldWithFirstOrLastChar applyBreakingRules doNotWrapTextWithPunct "
         "doNotUseEastAsianBreakRules useWord2002TableStyleRules growAutofit useFELayout useNormalStyleForList "
         "doNotUseIndentAsNumberingTabStop useAltKinsokuLineBreakRules allowSpaceOfSameStyleInTable "
         "doNotSuppressIndentation doNotAutofitConstrainedTables autofitToFirstFixedWidthCell "
         "underlineTabInNumList displayHangulFixedWidth splitPgBreakAndParaMark doNotVertAlignCellWithSp "
         "doNotBreakConstrainedForcedTable doNotVertAlignInTxbx useAnsiKerningPairs cachedColBandSize "
         "compatSetting"},
    };
}

// Looked up by a node's name as it stands (const char*, string_view): no string is made.
struct NameHash {
    using is_transparent = void;
    // With is_transparent and std::equal_to<>, find accepts a string_view or a const char*
    // directly, so a lookup builds no std::string.
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Keyed by std::string so that each map owns its names, while lookups stay heterogeneous through
// NameHash.
template <typename T>
using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;
using RankMap = ByName<int>;

// Built on the first call only (a function-local static is initialised once, even with several
// threads), and never destroyed. For example, "top left|start bottom" gives w:top 0, w:left 1,
// w:start 1 and w:bottom 2.
const ByName<RankMap>& orders() {
    static const auto& all = *new ByName<RankMap>([] {
        ByName<RankMap> m;
        for (const OrderText& t : tables()) {
            // operator[] creates the parent's map; a parent listed twice would add its children to
            // the same map.
            RankMap& ranks = m[t.parent];
            // Ranks restart at 0 for each parent and are compared only among that parent's
            // children.
            int rank = 0;
            std::string name;
            // Stores the collected name, if any, at the current rank, then clears it for the next
            // name.
            auto flush = [&] {
                if (name.empty()) return;
                // emplace keeps the first rank when a name repeats within one parent's text.
                ranks.emplace(name.find(':') == std::string::npos ? "w:" + name : name, rank);
                name.clear();
            };
            // No length is known, so the loop ends only on the terminating '\0', which also
            // flushes the last name.
            for (const char* c = t.children;; ++c) {
                if (*c == ' ' || *c == '\0') {
                    flush();
                    // Advances even when flush stored nothing, so doubled spaces leave gaps in the
                    // ranks. Gaps are harmless because ranks are only compared.
                    ++rank;
                    if (*c == '\0') break;
                } else if (*c == '|') {
                    flush();
                } else {
                    name += *c;
                }
            }
        }
        // Returned into the heap copy that the static reference binds to.
        return m;
    }());
    return all;
}

}  // namespace

// Both names must carry their prefix exactly as stored (e.g. "w:p", "w:r"); an unprefixed "p" is
// not found.
int child_rank(std::string_view parent, std::string_view child) {
    const auto& all = orders();
    auto it = all.find(parent);
    if (it == all.end()) return -1;
    auto c = it->second.find(child);
    // -1 also when the parent is known but the child is not listed under it.
    return c == it->second.end() ? -1 : c->second;
}

// count rather than find, since only presence matters.
bool has_order(std::string_view parent) { return orders().count(parent) != 0; }

// The first element child with exactly that name, searched in document order; pugixml returns an
// empty node when there is none.
pugi::xml_node find(pugi::xml_node parent, const char* name) { return parent.child(name); }

// Falls back to append_child when the parent or the child has no table entry. Example: a w:p
// holding pPr (0) and r (1) that gets a hyperlink (1) places it after the r. A pPr (0) added to a
// w:p holding only runs finds no rank of 0 or lower and is prepended.
pugi::xml_node insert_ordered(pugi::xml_node parent, const char* name) {
    const auto& all = orders();
    auto it = all.find(std::string_view(parent.name()));
    if (it == all.end()) return parent.append_child(name);
    const RankMap& ranks = it->second;
    auto own = ranks.find(std::string_view(name));
    if (own == ranks.end()) return parent.append_child(name);
    // after the last child that comes before it or beside it (children mostly come in
    // order, so the walk from the end is short)
    for (pugi::xml_node c = parent.last_child(); c; c = c.previous_sibling()) {
        // Text, comment and other non-element nodes are passed over, so the new element is never
        // anchored to them.
        if (c.type() != pugi::node_element) continue;
        auto r = ranks.find(std::string_view(c.name()));
        // Unlisted siblings are passed over too. Using <= places a child of equal rank after its
        // peers, so repeated inserts of one rank keep call order.
        if (r != ranks.end() && r->second <= own->second) return parent.insert_child_after(name, c);
    }
    // Prepended even ahead of unlisted or non-element children, because nothing of lower or equal
    // rank was found.
    return parent.prepend_child(name);
}

// An existing child is returned wherever it stands, even out of order; only a missing child is
// placed by rank.
pugi::xml_node ensure(pugi::xml_node parent, const char* name) {
    pugi::xml_node c = parent.child(name);
    return c ? c : insert_ordered(parent, name);
}

}  // namespace docx::schema
