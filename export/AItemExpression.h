// The expression of a template item: the text as the template wrote it and
// the parsed expressions of its macro-expanded forms.
//
// An item runs once per object of its loops, and its text changes only
// where a macro's value changes: a text without a "$" expands to itself and
// is parsed once per run, and one naming "$PARAMETER$" inside a loop over
// nodes comes back to the same few texts for every node.  So the parsed
// expressions are kept by their expanded text (with the function owner and
// result handler they were parsed for), and a text met again is evaluated
// without parsing it again.  The store is bounded: when it is full it starts
// afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ADataHandler;
class AExpression;
class XFunctionAware;

class AItemExpression {
public:
    // Expanded texts kept at most; beyond it the store starts afresh.
    static constexpr std::size_t kMaxKept = 256;

    explicit AItemExpression(ADataHandler* handler = nullptr);
    ~AItemExpression();
    AItemExpression(const AItemExpression&) = delete;
    AItemExpression& operator=(const AItemExpression&) = delete;

    // The text as written in the template (macros not expanded).
    void SetText(std::string text);
    const std::string& GetText() const { return fText; }
    // False when the text holds no "$", so that expanding it cannot change it.
    bool MayHoldMacros() const { return fMayHoldMacros; }
    // The semicolons that begin and end the text (those of a text of
    // semicolons alone count as leading).
    std::size_t LeadingSemicolons() const { return fLeading; }
    std::size_t TrailingSemicolons() const { return fTrailing; }

    // The handler that results are converted to (none: the expression's own
    // result type).
    void SetDataHandler(ADataHandler* handler) { fHandler = handler; }
    ADataHandler* DataHandler() const { return fHandler; }

    // The expression of the expanded text in the owner, checked once: `valid`
    // tells whether it parsed and `message` holds the parser's lines when it
    // did not.  `handler` overrides the item's handler when given.
    AExpression& Prepare(std::string_view expanded, XFunctionAware* owner, bool& valid,
                         const std::string*& message, ADataHandler* handler = nullptr) {
        const ADataHandler* used = handler != nullptr ? handler : fHandler;
        for (const Place& place : fPlaces) {
            if (place.entry != nullptr && expanded.data() == place.data && expanded.size() == place.size &&
                owner == place.owner && used == place.handler) {
                valid = place.entry->valid;
                message = &place.entry->message;
                return *place.entry->expression;
            }
        }
        return PrepareAgain(expanded, owner, valid, message, handler);
    }

    // Drops every parsed expression and kept expansion.
    void Forget();
    std::size_t KeptCount() const { return fKept.size(); }

    // The expansions of the text that the template keeps for the item (see
    // AExportTemplate::ExpandKept): the stamp of the macro names they were
    // made under and, for each, the values of the macros it replaced.
    struct Expansion {
        std::vector<std::pair<std::int32_t, std::string>> used;
        std::string text;
    };
    struct Expansions {
        // Whether the text names tags (then nothing is kept); settled once.
        bool checked = false;
        bool namesTags = false;
        std::uint64_t names = 0;
        std::vector<Expansion> kept;
        std::size_t next = 0;
        std::string scratch;
    };
    Expansions& KeptExpansions() { return fExpansions; }
    // The kept expansions are about to change: their texts are no longer
    // places that the parsed expressions can be known by.
    void ForgetExpansionPlaces();

    // How the template evaluates a parsed expression, settled for the loop
    // it runs in (see AExportTemplate::EvaluateExpanded): what the answer
    // was worked out for, and whether it evaluates in place.  A few are
    // kept, one a parsed expression, for an item whose text names each
    // parameter in turn.
    struct Settled {
        std::uint64_t loop = 0;
        const void* parsed = nullptr;
        const void* overrides = nullptr;
        const void* layer = nullptr;
        const void* services = nullptr;
        std::int32_t ignoreOverrides = 0;
        bool direct = false;
    };
    // The answer kept for the parsed expression, or the one that makes way
    // for it (its `parsed` then differs).
    Settled& SettledWay(const AExpression* parsed) {
        for (Settled& settled : fSettled)
            if (settled.parsed == parsed) return settled;
        Settled& room = fSettled[fNextSettled];
        fNextSettled = (fNextSettled + 1) % kSettled;
        return room;
    }

    // The way of an expression that evaluates in place, as the template
    // settled it (see AExportTemplate::EvaluateExpandedForWriting), kept by
    // the place of its text (a part of the text as written or of a kept
    // expansion, like Prepare's places) with what the answer depends on:
    // the current object (whose functions the text was parsed in), the
    // loop, and the context's overrides, layer, services and override
    // switch.  The parsed expression when all of them match, else null.
    struct DirectKey {
        const char* data = nullptr;
        std::size_t size = 0;
        const void* object = nullptr;
        std::uint64_t loop = 0;
        const void* overrides = nullptr;
        const void* layer = nullptr;
        const void* services = nullptr;
        std::int32_t ignoreOverrides = 0;
    };
    AExpression* DirectWay(const DirectKey& key) const {
        for (const Direct& direct : fDirect) {
            if (direct.parsed != nullptr && direct.key.data == key.data && direct.key.size == key.size &&
                direct.key.object == key.object && direct.key.loop == key.loop &&
                direct.key.overrides == key.overrides && direct.key.layer == key.layer &&
                direct.key.services == key.services && direct.key.ignoreOverrides == key.ignoreOverrides &&
                direct.handler == fHandler)
                return direct.parsed;
        }
        return nullptr;
    }
    // Keeps the way of a parsed expression that parsed and evaluates in
    // place, when its text stays where it is.
    void NoteDirectWay(const DirectKey& key, AExpression& parsed);

private:
    // Whether the text is a part of the text as written or of a kept
    // expansion, which stay where they are until the text is set again or
    // the expansions change.
    bool Stays(std::string_view text) const;
    // Prepare's look-up in the kept expressions.
    AExpression& PrepareAgain(std::string_view expanded, XFunctionAware* owner, bool& valid,
                              const std::string*& message, ADataHandler* handler);

    struct Key {
        std::string text;
        XFunctionAware* owner;
        ADataHandler* handler;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::unique_ptr<AExpression> expression;
        bool valid = false;
        std::string message;
    };

    std::string fText;
    bool fMayHoldMacros = false;
    std::size_t fLeading = 0;
    std::size_t fTrailing = 0;
    ADataHandler* fHandler;
    std::unordered_map<Key, Entry, KeyHash> fKept;
    // The entries used last, the latest first: a text met again after a few
    // others (a loop over parameters names each in turn) is found without
    // hashing it.
    static constexpr std::size_t kRecent = 4;
    struct Recent {
        const Key* key = nullptr;
        Entry* entry = nullptr;
    };
    Recent fRecent[kRecent];
    // The entries last used for a part of the item's own text (as written,
    // without macros) or of one of its kept expansions, known by their
    // place there: the same place, the same text (until the text is set
    // again or the expansions change).
    struct Place {
        const char* data = nullptr;
        std::size_t size = 0;
        XFunctionAware* owner = nullptr;
        ADataHandler* handler = nullptr;
        Entry* entry = nullptr;
    };
    static constexpr std::size_t kPlaces = 4;
    Place fPlaces[kPlaces];
    std::size_t fNextPlace = 0;
    Expansions fExpansions;
    struct Direct {
        DirectKey key;
        const ADataHandler* handler = nullptr;
        AExpression* parsed = nullptr;
    };
    static constexpr std::size_t kDirect = 2;
    Direct fDirect[kDirect];
    std::size_t fNextDirect = 0;
    static constexpr std::size_t kSettled = 4;
    Settled fSettled[kSettled];
    std::size_t fNextSettled = 0;
};
