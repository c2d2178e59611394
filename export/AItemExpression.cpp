/*
 * Finds the parsed expression of an expanded text, trying cheap look-ups before dear ones:
 * PrepareAgain compares the last few entries, then hashes into fKept, and parses only when both
 * miss. The entries of fKept own the expressions, while the recent, place and direct tables point
 * into them, so all are emptied together. Places and direct ways also go by address in fText or a
 * kept expansion, and must be dropped when those strings change.
 */
#include "export/AItemExpression.h"

#include "expression/AExpression.h"

#include <functional>

namespace {

// The flags of every function an item may call.
constexpr std::int32_t kAllFunctionFlags = 0x7fff;

}  // namespace

std::size_t AItemExpression::KeyHash::operator()(const Key& key) const {
    const std::size_t text = std::hash<std::string>{}(key.text);
    const std::size_t owner = std::hash<const void*>{}(key.owner);
    const std::size_t handler = std::hash<const void*>{}(key.handler);
    return text ^ (owner * 31 + handler) * 0x9e3779b97f4a7c15ULL;
}

AItemExpression::AItemExpression(ADataHandler* handler) : fHandler(handler) {}

AItemExpression::~AItemExpression() = default;

void AItemExpression::SetText(std::string text) {
    // These are addresses in the old text; fKept goes by content and stays.
    for (Place& place : fPlaces) place = {};
    for (Direct& direct : fDirect) direct = {};
    fText = std::move(text);
    fMayHoldMacros = fText.find('$') != std::string::npos;
    fLeading = 0;
    while (fLeading < fText.size() && fText[fLeading] == ';') ++fLeading;
    // Stopping at fLeading counts no semicolon twice: ";a;;" gives 1 and 2, ";;" gives 2 and 0.
    std::size_t last = fText.size();
    while (last > fLeading && fText[last - 1] == ';') --last;
    fTrailing = fText.size() - last;
}

AExpression& AItemExpression::PrepareAgain(std::string_view expanded, XFunctionAware* owner, bool& valid,
                                           const std::string*& message, ADataHandler* handler) {
    if (handler == nullptr) handler = fHandler;
    std::size_t at = 0;
    // Slots fill from the front, so an empty one ends the search.
    while (at < kRecent && fRecent[at].key != nullptr &&
           (fRecent[at].key->owner != owner || fRecent[at].key->handler != handler ||
            fRecent[at].key->text != expanded))
        ++at;
    Recent found;
    if (at < kRecent && fRecent[at].key != nullptr) {
        found = fRecent[at];
    } else {
        // A miss drops the oldest: A B C D becomes E A B C.
        at = kRecent - 1;
        Key key{std::string(expanded), owner, handler};
        auto kept = fKept.find(key);
        if (kept == fKept.end()) {
            // Also clears the expansions that the argument may lie in; parsing uses the key's own
            // copy.
            if (fKept.size() >= kMaxKept) Forget();
            Entry entry;
            entry.expression = std::make_unique<AExpression>(owner, handler);
            entry.expression->SetText(key.text);
            // A failed parse is kept too, with its message, so it isn't repeated.
            entry.valid = entry.expression->Validate(entry.message, kAllFunctionFlags, 1) != 0;
            kept = fKept.emplace(std::move(key), std::move(entry)).first;
        }
        // Map nodes don't move on rehashing, so these pointers hold until Forget.
        found = {&kept->first, &kept->second};
    }
    // The entry found goes first; those before it move down by one.
    for (; at > 0; --at) fRecent[at] = fRecent[at - 1];
    fRecent[0] = found;
    // A passing buffer could later hold another text at the same address.
    if (Stays(expanded)) {
        fPlaces[fNextPlace] = {expanded.data(), expanded.size(), owner, handler, found.entry};
        fNextPlace = (fNextPlace + 1) % kPlaces;
    }
    valid = found.entry->valid;
    message = &found.entry->message;
    return *found.entry->expression;
}

bool AItemExpression::Stays(std::string_view text) const {
    // A part of the text as written stays where it is until the text is set
    // again, a part of a kept expansion until the expansions change.
    const auto within = [&](const std::string& whole) {
        return !text.empty() && text.data() >= whole.data() && text.data() + text.size() <= whole.data() + whole.size();
    };
    bool stays = within(fText);
    for (const Expansion& expansion : fExpansions.kept) stays = stays || within(expansion.text);
    return stays;
}

void AItemExpression::NoteDirectWay(const DirectKey& key, AExpression& parsed) {
    if (!Stays(std::string_view(key.data, key.size))) return;
    for (Direct& direct : fDirect) {
        // The same place's older way makes room.
        if (direct.parsed != nullptr && direct.key.data == key.data && direct.key.size == key.size) {
            // Replacing it keeps one text from taking both slots.
            direct = {key, fHandler, &parsed};
            return;
        }
    }
    fDirect[fNextDirect] = {key, fHandler, &parsed};
    fNextDirect = (fNextDirect + 1) % kDirect;
}

void AItemExpression::ForgetExpansionPlaces() {
    // The ways kept by place go with the places.
    for (Direct& direct : fDirect) direct = {};
    // Places in the text as written stay.
    for (Place& place : fPlaces) {
        // Compares addresses only, entries themselves stay in fKept.
        if (place.entry != nullptr && (place.data < fText.data() || place.data + place.size > fText.data() + fText.size()))
            place = {};
    }
}

void AItemExpression::Forget() {
    for (Place& place : fPlaces) place = {};
    for (Direct& direct : fDirect) direct = {};
    // A new expression could get a dropped one's address and match its old answer.
    for (Settled& settled : fSettled) settled = {};
    fKept.clear();
    fExpansions = {};
    for (Recent& recent : fRecent) recent = {};
}
