// The stand-in's word list: what the vocabulary types (어휘, 동반의어, 영영정의, 단어정리, ...)
// know about a passage word. Every entry has exactly three synonyms and three antonyms, so
// the program's own synonym quiz (which needs three of each) can use every row it lists.
#include <string>

#include "reply_text.h"

namespace standin_reply {

// Returns one list shared by every caller, built on the first call as a function-local static and
// never changed afterwards. It lives until the program ends, which lets look_up's index and
// is_noun keep raw pointers to its entries. Each entry gives, in order, the lower-case English
// base form, its Korean meaning, three synonyms, three antonyms and an English definition. look_up
// matches words against the base form. korean_line shows the Korean meaning. Passage::keywords
// turns a recognised inflected word back into the base form, so all forms of one entry count as
// the same keyword.
const std::vector<LexEntry>& lexicon() {
    // Order matters in two ways. First, is_noun treats every entry from "advantage" to the end as
    // a noun, so verbs and adjectives must stay above that entry and new nouns must go below it.
    // Second, look_up's inflection pass returns the first entry whose regular form matches, so
    // when two entries share an inflected form, the earlier one wins. A base form listed twice
    // would be reachable in look_up's index only through its first entry, because the index is
    // filled with emplace.
    static const std::vector<LexEntry> words = {
        // verbs
        {"accept", "받아들이다", {"receive", "welcome", "approve"}, {"reject", "refuse", "deny"}, "to agree to take something that is offered"},
        {"agree", "동의하다", {"consent", "concur", "accept"}, {"disagree", "differ", "object"}, "to have the same opinion as someone"},
        {"allow", "허락하다", {"permit", "let", "enable"}, {"forbid", "prevent", "prohibit"}, "to let someone do something"},
        {"attract", "끌어들이다", {"draw", "lure", "charm"}, {"repel", "deter", "discourage"}, "to make someone come near or feel interest"},
        {"begin", "시작하다", {"start", "launch", "initiate"}, {"end", "finish", "stop"}, "to start doing something"},
        {"build", "짓다", {"construct", "make", "create"}, {"destroy", "demolish", "ruin"}, "to make something by putting parts together"},
        {"continue", "계속하다", {"proceed", "persist", "carry"}, {"stop", "quit", "halt"}, "to keep doing something without stopping"},
        {"create", "창조하다", {"make", "produce", "form"}, {"destroy", "ruin", "erase"}, "to bring something new into existence"},
        {"decrease", "감소하다", {"reduce", "decline", "drop"}, {"increase", "rise", "grow"}, "to become smaller in amount"},
        {"defend", "방어하다", {"protect", "guard", "shield"}, {"attack", "assault", "abandon"}, "to protect someone or something from harm"},
        {"dedicate", "바치다", {"devote", "commit", "give"}, {"withhold", "neglect", "withdraw"}, "to give your time or effort to a purpose"},
        {"discover", "발견하다", {"find", "detect", "uncover"}, {"miss", "overlook", "hide"}, "to find something for the first time"},
        {"encourage", "격려하다", {"support", "inspire", "urge"}, {"discourage", "deter", "dissuade"}, "to give someone confidence or hope"},
        {"endure", "견디다", {"bear", "last", "survive"}, {"collapse", "fail", "perish"}, "to continue to exist or suffer patiently"},
        {"expand", "확장하다", {"enlarge", "extend", "widen"}, {"shrink", "reduce", "narrow"}, "to become larger in size or range"},
        {"fail", "실패하다", {"miss", "lose", "collapse"}, {"succeed", "win", "achieve"}, "to not succeed in doing something"},
        {"forget", "잊다", {"overlook", "neglect", "omit"}, {"remember", "recall", "recollect"}, "to be unable to remember something"},
        {"gain", "얻다", {"obtain", "acquire", "earn"}, {"lose", "forfeit", "sacrifice"}, "to get something useful or wanted"},
        {"grow", "자라다", {"develop", "expand", "increase"}, {"shrink", "decline", "wither"}, "to become bigger or develop"},
        {"help", "돕다", {"assist", "aid", "support"}, {"hinder", "obstruct", "impede"}, "to make it easier for someone to do something"},
        {"hide", "숨기다", {"conceal", "cover", "mask"}, {"reveal", "show", "expose"}, "to put something where it cannot be seen"},
        {"ignore", "무시하다", {"disregard", "neglect", "overlook"}, {"notice", "heed", "observe"}, "to pay no attention to something"},
        {"improve", "향상시키다", {"better", "enhance", "refine"}, {"worsen", "weaken", "damage"}, "to make something better"},
        {"include", "포함하다", {"contain", "involve", "cover"}, {"exclude", "omit", "remove"}, "to make something a part of a whole"},
        {"increase", "증가하다", {"rise", "grow", "expand"}, {"decrease", "reduce", "decline"}, "to become larger in amount"},
        {"learn", "배우다", {"study", "master", "acquire"}, {"forget", "ignore", "neglect"}, "to get knowledge or skill"},
        {"live", "살다", {"exist", "survive", "dwell"}, {"die", "perish", "expire"}, "to be alive"},
        {"lose", "잃다", {"misplace", "drop", "forfeit"}, {"find", "gain", "win"}, "to no longer have something"},
        {"prepare", "준비하다", {"arrange", "ready", "plan"}, {"neglect", "ignore", "idle"}, "to make ready for something that will happen"},
        {"prevent", "막다", {"stop", "block", "avoid"}, {"allow", "permit", "cause"}, "to stop something from happening"},
        {"protect", "보호하다", {"guard", "defend", "shield"}, {"attack", "harm", "expose"}, "to keep someone or something safe"},
        {"reduce", "줄이다", {"lower", "cut", "lessen"}, {"increase", "raise", "boost"}, "to make something smaller"},
        {"reject", "거부하다", {"refuse", "decline", "deny"}, {"accept", "approve", "welcome"}, "to refuse to accept something"},
        {"remember", "기억하다", {"recall", "recollect", "retain"}, {"forget", "overlook", "neglect"}, "to keep something in your mind"},
        {"reveal", "드러내다", {"show", "expose", "disclose"}, {"hide", "conceal", "cover"}, "to make something known"},
        {"share", "나누다", {"divide", "split", "distribute"}, {"keep", "hoard", "withhold"}, "to use or have something together with others"},
        {"strip", "벗기다", {"remove", "peel", "bare"}, {"cover", "dress", "clothe"}, "to take off a covering"},
        {"struggle", "분투하다", {"strive", "fight", "labor"}, {"relax", "rest", "yield"}, "to try very hard to do something difficult"},
        {"succeed", "성공하다", {"prosper", "thrive", "triumph"}, {"fail", "lose", "collapse"}, "to achieve what you want"},
        {"support", "지지하다", {"back", "help", "aid"}, {"oppose", "resist", "undermine"}, "to help or agree with someone"},
        {"teach", "가르치다", {"instruct", "train", "educate"}, {"learn", "study", "follow"}, "to give lessons or show someone how"},
        {"trust", "믿다", {"believe", "rely", "depend"}, {"doubt", "distrust", "suspect"}, "to believe that someone is honest"},
        {"wish", "바라다", {"want", "desire", "hope"}, {"dread", "fear", "refuse"}, "to want something to happen"},
        {"win", "이기다", {"triumph", "prevail", "succeed"}, {"lose", "fail", "surrender"}, "to be the best in a contest"},
        {"wrap", "감싸다", {"cover", "fold", "enclose"}, {"unwrap", "open", "expose"}, "to cover something by putting material around it"},
        // adjectives
        {"ancient", "고대의", {"old", "early", "antique"}, {"modern", "recent", "new"}, "belonging to a time long ago"},
        {"brave", "용감한", {"bold", "courageous", "fearless"}, {"cowardly", "timid", "fearful"}, "ready to face danger or pain"},
        {"broad", "넓은", {"wide", "large", "vast"}, {"narrow", "thin", "small"}, "wide from one side to the other"},
        {"careful", "신중한", {"cautious", "wary", "attentive"}, {"careless", "reckless", "hasty"}, "giving attention to avoid mistakes"},
        {"certain", "확실한", {"sure", "definite", "clear"}, {"doubtful", "uncertain", "unsure"}, "having no doubt"},
        {"close", "가까운", {"near", "nearby", "adjacent"}, {"distant", "far", "remote"}, "near in space or time"},
        {"common", "흔한", {"usual", "ordinary", "typical"}, {"rare", "unusual", "uncommon"}, "happening or found often"},
        {"dear", "소중한", {"precious", "beloved", "valued"}, {"worthless", "hated", "cheap"}, "loved or valued very much"},
        {"deep", "깊은", {"profound", "intense", "thorough"}, {"shallow", "surface", "slight"}, "going far down or in"},
        {"difficult", "어려운", {"hard", "tough", "demanding"}, {"easy", "simple", "effortless"}, "not easy to do or understand"},
        {"easy", "쉬운", {"simple", "effortless", "plain"}, {"difficult", "hard", "complex"}, "not difficult"},
        {"equal", "동등한", {"same", "even", "identical"}, {"unequal", "different", "uneven"}, "the same in size, value or rank"},
        {"essential", "필수적인", {"necessary", "vital", "crucial"}, {"unnecessary", "optional", "minor"}, "completely necessary"},
        {"final", "마지막의", {"last", "closing", "ultimate"}, {"first", "initial", "opening"}, "coming at the end"},
        {"great", "위대한", {"grand", "major", "huge"}, {"small", "minor", "petty"}, "very large or important"},
        {"happy", "행복한", {"glad", "cheerful", "joyful"}, {"sad", "unhappy", "miserable"}, "feeling pleasure"},
        {"important", "중요한", {"significant", "crucial", "vital"}, {"trivial", "minor", "unimportant"}, "having great value or effect"},
        {"large", "큰", {"big", "huge", "vast"}, {"small", "little", "tiny"}, "big in size or amount"},
        {"necessary", "필요한", {"essential", "required", "needed"}, {"unnecessary", "needless", "optional"}, "needed in order to achieve something"},
        {"new", "새로운", {"fresh", "novel", "recent"}, {"old", "ancient", "former"}, "recently made or begun"},
        {"poor", "가난한", {"needy", "humble", "weak"}, {"rich", "wealthy", "strong"}, "having little money or power"},
        {"positive", "긍정적인", {"hopeful", "optimistic", "favorable"}, {"negative", "pessimistic", "harmful"}, "hopeful and confident"},
        {"powerful", "강력한", {"strong", "mighty", "forceful"}, {"weak", "powerless", "feeble"}, "having great power or force"},
        {"proper", "적절한", {"suitable", "appropriate", "fitting"}, {"improper", "unsuitable", "wrong"}, "right or suitable"},
        {"quick", "빠른", {"fast", "rapid", "swift"}, {"slow", "sluggish", "gradual"}, "done or happening fast"},
        {"simple", "단순한", {"plain", "easy", "basic"}, {"complex", "complicated", "difficult"}, "easy to understand or do"},
        {"strong", "강한", {"powerful", "sturdy", "firm"}, {"weak", "feeble", "fragile"}, "having great physical power"},
        {"sudden", "갑작스러운", {"abrupt", "quick", "unexpected"}, {"gradual", "slow", "expected"}, "happening quickly and without warning"},
        {"true", "사실인", {"real", "genuine", "accurate"}, {"false", "untrue", "fake"}, "based on facts"},
        {"useful", "유용한", {"helpful", "handy", "practical"}, {"useless", "worthless", "pointless"}, "helping you to do something"},
        {"whole", "전체의", {"entire", "complete", "full"}, {"partial", "incomplete", "divided"}, "all of something"},
        // nouns
        {"advantage", "이점", {"benefit", "merit", "gain"}, {"disadvantage", "drawback", "loss"}, "something that helps you succeed"},
        {"courage", "용기", {"bravery", "boldness", "nerve"}, {"fear", "cowardice", "timidity"}, "the ability to do something frightening"},
        {"effort", "노력", {"attempt", "work", "labor"}, {"ease", "idleness", "rest"}, "the work needed to do something"},
        {"force", "힘", {"power", "strength", "might"}, {"weakness", "gentleness", "mildness"}, "physical power or violence"},
        {"freedom", "자유", {"liberty", "independence", "release"}, {"slavery", "restriction", "captivity"}, "the right to act as you want"},
        {"hope", "희망", {"wish", "expectation", "desire"}, {"despair", "hopelessness", "fear"}, "the feeling that what you want will happen"},
        {"hunger", "굶주림", {"starvation", "famine", "appetite"}, {"fullness", "plenty", "satisfaction"}, "the feeling of needing food"},
        {"knowledge", "지식", {"understanding", "learning", "wisdom"}, {"ignorance", "unawareness", "inexperience"}, "information and understanding"},
        {"liberty", "자유", {"freedom", "independence", "autonomy"}, {"slavery", "bondage", "captivity"}, "the freedom to live as you choose"},
        {"necessity", "필요", {"need", "requirement", "essential"}, {"luxury", "option", "choice"}, "something that you need"},
        {"plenty", "풍부함", {"abundance", "wealth", "lots"}, {"shortage", "lack", "scarcity"}, "a large amount that is enough"},
        {"power", "힘", {"strength", "force", "might"}, {"weakness", "impotence", "frailty"}, "the ability to control or influence"},
        {"success", "성공", {"achievement", "triumph", "victory"}, {"failure", "defeat", "loss"}, "achieving what you wanted"},
        {"toil", "노고", {"labor", "work", "effort"}, {"rest", "leisure", "idleness"}, "hard and tiring work"},
        {"victory", "승리", {"win", "triumph", "success"}, {"defeat", "loss", "failure"}, "success in a fight or contest"},
        {"warmth", "따뜻함", {"heat", "kindness", "comfort"}, {"coldness", "chill", "coolness"}, "a pleasant feeling of heat"},
        {"war", "전쟁", {"battle", "conflict", "combat"}, {"peace", "harmony", "truce"}, "fighting between countries or groups"},
        {"winter", "겨울", {"cold", "frost", "wintertime"}, {"summer", "heat", "warmth"}, "the coldest season of the year"},
    };
    // The reference stays valid for the whole run. This is what the pointer caches in is_noun and
    // look_up depend on.
    return words;
}

// Decides by position rather than by a stored flag: an entry counts as a noun when its address is
// at or after the first noun entry. The answer is meaningful only for entries that belong to
// lexicon() itself, such as those look_up returns. Passage::keywords uses it to skip verb and
// adjective hits, so that only nouns and unknown words are counted as possible topics.
bool is_noun(const LexEntry& e) {
    // Computed once, on the first call, by scanning the list for "advantage", which is the first
    // entry of the noun group in the list's order.
    static const LexEntry* first_noun = [] {
        // Compares through std::string because the word field is compared here as text, not by
        // pointer.
        for (const LexEntry& x : lexicon())
            if (std::string(x.word) == "advantage") return &x;
        // If "advantage" were not in the list, only the last entry would count as a noun.
        return &lexicon().back();
    }();
    // The address comparison works because every entry lives in the same vector. For example,
    // "gain" (among the verbs) lies before "advantage" and is not a noun, while "winter" lies
    // after it and is.
    return &e >= first_noun;
}

}  // namespace standin_reply
