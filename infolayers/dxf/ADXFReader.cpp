#include "infolayers/dxf/ADXFReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <type_traits>

namespace {

// The group 0 words that the converters tell apart, with their codes.
struct KeywordEntry {
    std::string_view word;
    int code;
};
constexpr std::array<KeywordEntry, 30> kKeywords = {{
    {"SECTION", 3},  {"ENDSEC", 4},  {"TABLE", 5},    {"ENDTAB", 6},   {"VPORT", 7},    {"LTYPE", 8},
    {"LAYER", 9},    {"STYLE", 10},  {"VIEW", 11},    {"UCB", 12},     {"DEGMGR", 13},  {"BLOCK", 14},
    {"LINE", 15},    {"POINT", 16},  {"CIRCLE", 17},  {"ARC", 18},     {"TRACE", 19},   {"SOLID", 20},
    {"TEXT", 21},    {"SHAPE", 22},  {"INSERT", 23},  {"ATTDEF", 24},  {"ATTRIB", 25},  {"POLYLINE", 26},
    {"VERTEX", 27},  {"3DLINE", 28}, {"3DFACE", 29},  {"DIMENTION", 30}, {"LWPOLYLINE", 31},
    {"HATCH", 32},
}};

constexpr std::size_t kLongestWord = 64;

constexpr double kDegrees = 0.017453292519943295;

std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return text.substr(i);
}

// A number at the start of the text after blanks (a leading "+" allowed);
// false when there is none or it is not finite.
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const std::from_chars_result result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc()) return false;
    if constexpr (std::is_floating_point_v<Number>) return std::isfinite(value);
    return true;
}

// a times b, held to the ceiling of counts.
std::uint64_t CountTimes(std::uint64_t a, std::uint64_t b) {
    return a > 0 && b > ADXFReader::kCountCeiling / a ? ADXFReader::kCountCeiling : a * b;
}

std::string CountText(std::uint64_t count) {
    return count >= ADXFReader::kCountCeiling ? "more than " + std::to_string(ADXFReader::kCountCeiling)
                                               : std::to_string(count);
}

// Bytes in the unit that keeps at most four digits before the point: "3.2
// GB", "512 MB", "700 KB" (units of 1024).
std::string MemoryText(std::uint64_t bytes) {
    if (bytes >= ADXFReader::kCountCeiling) return "more than " + MemoryText(ADXFReader::kCountCeiling - 1);
    const char* const units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double amount = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (amount >= 1024.0 && unit + 1 < std::size(units)) {
        amount /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0 || amount >= 100.0 || amount == std::floor(amount)) {
        std::snprintf(text, sizeof text, "%.0f %s", std::floor(amount), units[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", std::floor(amount * 10.0) / 10.0, units[unit]);
    }
    return text;
}

int Classify(std::string_view word) {
    for (const KeywordEntry& entry : kKeywords) {
        if (entry.word == word) return entry.code;
    }
    return dxfkey::kOther;
}

}  // namespace

ADXFReader::ADXFReader(std::istream& in) : lines_(in) {}

// --- Groups and values ---

int ADXFReader::ReadGroupCode() {
    if (ended_) {
        replays_.clear();
        pending_ = true;
        return -1;
    }
    if (!replays_.empty()) {
        if (pending_) ++replays_.back().position;
        pending_ = true;
        while (!replays_.empty() && replays_.back().position >= replays_.back().block->codes.size()) {
            // An array insertion replays the block once for each copy.
            Replay& ended = replays_.back();
            if (++ended.copy < ended.at.Copies()) {
                ended.position = 0;
                PlaceCopy(replays_.size() - 1);
                break;
            }
            replays_.pop_back();
        }
        // Back in the file: the value of the group 0 that ended the INSERT
        // is read next.
        if (replays_.empty()) return 0;
        if (++replayed_ > replayLimit_) {
            overLimit_ = true;
            EndInput();
            replays_.clear();
            return -1;
        }
        const Replay& replay = replays_.back();
        return replay.block->codes[replay.position];
    }
    std::string_view line;
    // A value nobody took is passed over as a whole line.
    if (pending_ && !lines_.Next(line)) {
        EndInput();
        return -1;
    }
    pending_ = true;
    int code = -1;
    if (!lines_.Next(line) || !ParseNumber(line, code)) {
        EndInput();
        return -1;
    }
    pendingCode_ = code;
    return code;
}

bool ADXFReader::TakeFileValue(std::string_view& value) {
    if (ended_ || !lines_.Next(value)) {
        EndInput();
        return false;
    }
    if (pendingCode_ == 0 && SkipBlanks(value) == "EOF") {
        complete_ = true;
        EndInput();
        return false;
    }
    return true;
}

std::string_view ADXFReader::TakeReplayValue() {
    Replay& replay = replays_.back();
    if (replay.position >= replay.block->values.size()) return {};
    return replay.block->values[replay.position++];
}

bool ADXFReader::TakeValue(std::string_view& value) {
    if (!pending_) return false;
    pending_ = false;
    if (!replays_.empty()) {
        value = TakeReplayValue();
        return true;
    }
    return TakeFileValue(value);
}

int ADXFReader::ReadKeyword() {
    if (!pending_) return lastKeyword_ = dxfkey::kNone;
    std::string_view value;
    if (!TakeValue(value)) return lastKeyword_ = dxfkey::kEndOfInput;
    const std::string_view word = SkipBlanks(value);
    lastKeyword_ = Classify(word);
    if (lastKeyword_ == dxfkey::kOther) lastWord_.assign(word.substr(0, kLongestWord));
    return lastKeyword_;
}

std::string_view ADXFReader::LastWord() const {
    if (lastKeyword_ == dxfkey::kOther) return lastWord_;
    for (const KeywordEntry& entry : kKeywords) {
        if (entry.code == lastKeyword_) return entry.word;
    }
    return {};
}

std::string ADXFReader::ReadString() {
    std::string_view value;
    if (!TakeValue(value)) return std::string();
    return std::string(SkipBlanks(value));
}

std::int32_t ADXFReader::ReadInteger() {
    std::string_view value;
    std::int32_t number = 0;
    if (TakeValue(value) && !ParseNumber(value, number)) EndInput();
    return number;
}

double ADXFReader::ReadReal() {
    std::string_view value;
    double number = 0.0;
    if (TakeValue(value) && !ParseNumber(value, number)) {
        EndInput();
        number = 0.0;
    }
    return number;
}

// --- Walking the groups ---

std::string ADXFReader::ReadName() {
    for (int code = ReadGroupCode(); code >= 0; code = ReadGroupCode()) {
        if (code == 2) return ReadString();
    }
    return std::string();
}

void ADXFReader::SkipToValue(std::string_view text) {
    for (int code = ReadGroupCode(); code >= 0; code = ReadGroupCode()) {
        if (code == 0 && ReadString() == text) return;
    }
}

int ADXFReader::NextKeyword() {
    int code = ReadGroupCode();
    while (code > 0) code = ReadGroupCode();
    return code < 0 ? dxfkey::kEndOfInput : ReadKeyword();
}

int ADXFReader::ReadTables() {
    for (;;) {
        const int keyword = NextKeyword();
        if (keyword == dxfkey::kEndSection || keyword == dxfkey::kNone || keyword == dxfkey::kEndOfInput) {
            return keyword;
        }
        if (keyword != dxfkey::kTable) continue;
        // The table's header: its type and entry count are not needed.
        while (ReadGroupCode() > 0) {
        }
        // Layers give their colours and block records the layouts; entries
        // of other tables are passed over one by one by the loop.
        for (int entry = ReadKeyword();; entry = ReadKeyword()) {
            if (entry == dxfkey::kLayer) {
                ReadLayerEntry();
            } else if (entry == dxfkey::kOther && LastWord() == "BLOCK_RECORD") {
                ReadBlockRecord();
            } else {
                break;
            }
        }
    }
}

void ADXFReader::ReadBlockRecord() {
    std::string handle;
    std::string name;
    for (int code = ReadGroupCode(); code > 0; code = ReadGroupCode()) {
        if (code == 5) handle = ReadString();
        if (code == 2) name = ReadString();
    }
    // "*Paper_Space", "*Paper_Space0", ...: the layouts' own blocks.
    constexpr std::string_view kPaperSpace = "*PAPER_SPACE";
    if (handle.empty() || name.size() < kPaperSpace.size()) return;
    for (std::size_t i = 0; i < kPaperSpace.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != kPaperSpace[i]) return;
    }
    paperSpaceOwners_.insert(std::move(handle));
}

bool ADXFReader::IsPaperSpaceOwner(std::string_view handle) const {
    return paperSpaceOwners_.find(handle) != paperSpaceOwners_.end();
}

void ADXFReader::ReadLayerEntry() {
    const std::string name = ReadName();
    std::int32_t color = 0;
    for (int code = ReadGroupCode(); code > 0; code = ReadGroupCode()) {
        if (code == 62) color = ReadInteger();
    }
    layerColors_[name] = color;
}

std::int32_t ADXFReader::LookUpLayerColor(const std::string& name) const {
    const auto found = layerColors_.find(name);
    return found != layerColors_.end() ? found->second : 0;
}

int ADXFReader::ReadBlocks() {
    for (;;) {
        const int keyword = NextKeyword();
        if (keyword == dxfkey::kEndSection || keyword == dxfkey::kNone || keyword == dxfkey::kEndOfInput) {
            return keyword;
        }
        if (keyword == dxfkey::kBlock) ReadBlock();
    }
}

void ADXFReader::ReadBlock() {
    auto block = std::make_shared<ADXFBlock>();
    int code = ReadGroupCode();
    for (; code > 0; code = ReadGroupCode()) {
        switch (code) {
            case 2: block->name = ReadString(); break;
            case 10: block->baseX = ReadReal(); break;
            case 20: block->baseY = ReadReal(); break;
            case 30: block->baseZ = ReadReal(); break;
            default: break;
        }
    }
    // Every group up to the group 0 of "ENDBLK", values as written; a
    // block that the input ends in is not kept.
    while (code >= 0) {
        std::string_view value;
        if (!TakeValue(value)) return;
        if (code == 0 && SkipBlanks(value) == "ENDBLK") break;
        block->codes.push_back(code);
        block->values.emplace_back(value);
        code = ReadGroupCode();
    }
    if (code < 0) return;
    // The word ends the replay at the next group 0 of the entity loop.
    block->codes.push_back(0);
    block->values.emplace_back("Dummy");
    expanded_.clear();
    blocks_[block->name] = std::move(block);
}

// --- Insertions ---

bool ADXFReader::BeginInsert(const std::string& name, const ADXFInsertion& at, std::string_view layer) {
    const auto found = blocks_.find(name);
    if (found == blocks_.end() || replays_.size() >= kMaxNesting) return false;
    // A block that inserts itself, directly or through others, replays once.
    for (const Replay& replay : replays_) {
        if (replay.block == found->second) return false;
    }
    // What the insertion would make, every copy, is counted before any of
    // it is: a drawing that multiplies itself ends here at once.
    const ADXFExpansion expanded = Expanded(name);
    const std::uint64_t copies = at.Copies();
    // An insertion of the drawing itself counts what its blocks make; the
    // insertions replayed inside it are counted with it.
    if (replays_.empty()) {
        const std::uint64_t objects = CountTimes(expanded.objects, copies);
        const std::uint64_t points = CountTimes(expanded.points, copies);
        // What it makes is bounded by the memory that takes, not by a count:
        // a drawing may insert a symbol hundreds of thousands of times.
        const std::uint64_t memory = InsertedMemory(objects, points);
        const std::uint64_t before = InsertedMemory(insertedObjects_, insertedPoints_);
        if (memory > memoryLimit_ || before > memoryLimit_ - memory) {
            const std::string least = expanded.partial ? "at least " : "";
            std::string would = "would make " + least + CountText(objects) + " objects of " + CountText(points) +
                                " points, taking about " + least + MemoryText(memory);
            if (insertedObjects_ > 0 || insertedPoints_ > 0) {
                would += ", after the " + std::to_string(insertedObjects_) + " objects of " +
                         std::to_string(insertedPoints_) + " points of the insertions before it (" +
                         MemoryText(before) + ")";
            }
            Refuse(name, at,
                   would + "; the insertions of a drawing may take at most " + MemoryText(memoryLimit_) +
                       " of memory");
            return false;
        }
        insertedObjects_ += objects;
        insertedPoints_ += points;
    }
    const std::uint64_t groups = expanded.groups;
    if (groups > replayLimit_ || (groups > 0 && copies > replayLimit_ / groups) ||
        replayed_ + groups * copies > replayLimit_) {
        Refuse(name, at,
               "would replay more than " + std::to_string(replayLimit_) +
                   " groups of the drawing: its blocks are inserted into each other too often");
        return false;
    }
    // An outer insertion's layer stays with the entities of every block
    // inside it.
    std::string onLayer = replays_.empty() || replays_.back().layer.empty() ? std::string(layer)
                                                                            : replays_.back().layer;
    if (onLayer == "0") onLayer.clear();
    extruded_ = false;
    replays_.push_back(Replay{found->second, 0, AXformMatrix(), std::move(onLayer), at, 0});
    PlaceCopy(replays_.size() - 1);
    return true;
}

std::uint64_t ADXFReader::InsertedMemory(std::uint64_t objects, std::uint64_t points) {
    const std::uint64_t a = CountTimes(objects, kBytesPerInsertedObject);
    const std::uint64_t b = CountTimes(points, kBytesPerInsertedPoint);
    return a >= kCountCeiling || b >= kCountCeiling - a ? kCountCeiling : a + b;
}

void ADXFReader::Refuse(const std::string& name, const ADXFInsertion& at, const std::string& would) {
    // The insertion the drawing itself makes, when the refused one lies
    // inside a replay.
    std::string outer = name;
    ADXFInsertion outerAt = at;
    if (!replays_.empty()) {
        outer = replays_.front().block->name;
        outerAt = replays_.front().at;
    }
    auto array = [](const std::string& block, std::int32_t rows, std::int32_t columns) {
        std::string words = "block \"" + block + "\"";
        if (rows > 1 || columns > 1) {
            words += " as an array of " + std::to_string(rows) + " by " + std::to_string(columns) + " copies";
        }
        return words;
    };
    std::string text = "the insertion of " + array(outer, outerAt.Rows(), outerAt.Columns());
    // Arrays inside it are named too: the largest of them.
    const Inserted inner = LargestArrayIn(outer);
    if (inner.copies > 1) text += " (which inserts " + array(inner.name, inner.rows, inner.columns) + ")";
    overLimitText_ = text + " " + would;
    overLimit_ = true;
    EndInput();
    replays_.clear();
}

ADXFReader::Inserted ADXFReader::LargestArrayIn(const std::string& name) {
    Inserted largest;
    largest.copies = 0;
    std::set<const ADXFBlock*> seen;
    std::vector<const ADXFBlock*> pending;
    if (const auto root = blocks_.find(name); root != blocks_.end()) pending.push_back(root->second.get());
    while (!pending.empty()) {
        const ADXFBlock* block = pending.back();
        pending.pop_back();
        if (!seen.insert(block).second) continue;
        for (const Inserted& inserted : ContentsOf(*block).inserted) {
            if (inserted.copies > largest.copies) largest = inserted;
            if (const auto child = blocks_.find(inserted.name); child != blocks_.end()) {
                pending.push_back(child->second.get());
            }
        }
    }
    return largest;
}

void ADXFReader::PlaceCopy(std::size_t index) {
    Replay& replay = replays_[index];
    const ADXFBlock& block = *replay.block;
    const ADXFInsertion& at = replay.at;
    // The copy's place in the array, along the insertion's turned axes.
    const auto column = static_cast<double>(replay.copy % static_cast<std::uint64_t>(at.Columns()));
    const auto row = static_cast<double>(replay.copy / static_cast<std::uint64_t>(at.Columns()));
    const double c = std::cos(at.rotation);
    const double s = std::sin(at.rotation);
    const double dx = column * at.columnSpacing;
    const double dy = row * at.rowSpacing;
    const double x = at.x + dx * c - dy * s;
    const double y = at.y + dx * s + dy * c;
    // p' = insertion + R S (p - base) in the insertion's object
    // coordinates, row-vector order, then into the drawing's coordinates.
    AXformMatrix toBase, scale, rotate, toInsertion, axes;
    toBase.SetTranslationTo(block.baseX, block.baseY, block.baseZ);
    scale.SetScaling(at.scaleX, at.scaleY, at.scaleZ);
    rotate.SetRotationZ(at.rotation);
    toInsertion.SetTranslationTo(-x, -y, -at.z);
    AXformMatrix transform = toBase.Multiply(scale).Multiply(rotate).Multiply(toInsertion);
    if (ObjectCoordinates(at.extrusionX, at.extrusionY, at.extrusionZ, axes)) transform = transform.Multiply(axes);
    if (index > 0) transform = transform.Multiply(replays_[index - 1].transform);
    replay.transform = transform;
}

const std::string& ADXFReader::InsertLayer() const {
    static const std::string none;
    return replays_.empty() ? none : replays_.back().layer;
}

void ADXFReader::SetCirclePoints(std::uint64_t points) {
    circlePoints_ = points;
    expanded_.clear();
}

ADXFReader::Contents ADXFReader::ContentsOf(const ADXFBlock& block) const {
    Contents contents;
    // The entity being read: its kind, and the groups that give it points.
    int kind = dxfkey::kNone;
    ADXFInsertion at;
    std::string name;
    std::uint64_t tens = 0, curvePoints = 0, paths = 0;
    double arcStart = 0.0, arcEnd = 360.0;
    // The points of a curve of that many degrees: its share of a whole
    // circle's steps, at least the three steps the converters draw, and its
    // end; never fewer than they write.
    auto curve = [this](double degrees) -> std::uint64_t {
        const double steps = std::ceil(std::clamp(degrees, 0.0, 360.0) / 360.0 *
                                       static_cast<double>(circlePoints_ > 0 ? circlePoints_ - 1 : 0));
        return std::max<std::uint64_t>(static_cast<std::uint64_t>(steps), 3) + 1;
    };
    auto made = [&contents](std::uint64_t objects, std::uint64_t points) {
        contents.own.objects += objects;
        contents.own.points += points;
    };
    auto done = [&] {
        switch (kind) {
            case dxfkey::kInsert:
                if (!name.empty()) contents.inserted.push_back(Inserted{name, at.Rows(), at.Columns(), at.Copies()});
                break;
            case dxfkey::kLine: made(1, 2); break;
            case dxfkey::kPoint:
            case dxfkey::kText: made(1, 1); break;
            case dxfkey::kCircle: made(1, circlePoints_); break;
            case dxfkey::kArc: {
                double sweep = std::fmod(arcEnd - arcStart, 360.0);
                if (!(sweep > 0.0)) sweep += 360.0;
                made(1, std::isfinite(sweep) ? curve(sweep) : circlePoints_);
                break;
            }
            // A polyline's vertices follow as VERTEX entities; a ring
            // repeats its first point.
            case dxfkey::kPolyline:
            case dxfkey::kLwPolyline: made(1, tens + curvePoints + 1); break;
            case dxfkey::kVertex: made(0, tens + curvePoints); break;
            case dxfkey::kHatch: made(paths, tens + curvePoints + paths); break;
            default: break;
        }
    };
    for (std::size_t i = 0; i < block.codes.size(); ++i) {
        const int code = block.codes[i];
        const std::string_view value = block.values[i];
        if (code == 0) {
            done();
            kind = Classify(SkipBlanks(value));
            at = ADXFInsertion();
            name.clear();
            tens = curvePoints = paths = 0;
            arcStart = 0.0;
            arcEnd = 360.0;
            continue;
        }
        switch (code) {
            case 10: ++tens; break;
            // A curved side of a polyline (or of a hatch's polyline path);
            // an insertion's 42 is its y scale.
            case 42: {
                double bulge = 0.0;
                if (kind != dxfkey::kInsert && ParseNumber(value, bulge) && bulge != 0.0) {
                    const double included = 4.0 * std::atan(std::fabs(bulge)) * 180.0 / std::numbers::pi;
                    curvePoints += std::isfinite(included) ? curve(included) : circlePoints_;
                }
                break;
            }
            // An arc edge of a hatch's path.
            case 72: {
                std::int32_t type = 0;
                if (kind == dxfkey::kHatch && ParseNumber(value, type) && type == 2) curvePoints += circlePoints_;
                break;
            }
            // An arc's start and end angles.
            case 50:
                if (kind == dxfkey::kArc) ParseNumber(value, arcStart);
                break;
            case 51:
                if (kind == dxfkey::kArc) ParseNumber(value, arcEnd);
                break;
            case 92: ++paths; break;
            default: break;
        }
        if (kind != dxfkey::kInsert) continue;
        switch (code) {
            case 2: name.assign(SkipBlanks(value)); break;
            case 70: ParseNumber(value, at.columns); break;
            case 71: ParseNumber(value, at.rows); break;
            case 44: ParseNumber(value, at.columnSpacing); break;
            case 45: ParseNumber(value, at.rowSpacing); break;
            default: break;
        }
    }
    done();
    return contents;
}

ADXFExpansion ADXFReader::Expanded(const std::string& name) {
    const auto root = blocks_.find(name);
    if (root == blocks_.end()) return {};
    // Groups stop at the limit plus one (no deeper insertion is looked at
    // then: the insertion is refused all the same), objects and points at
    // the ceiling.
    const std::uint64_t cap = replayLimit_ + 1;
    auto add = [](std::uint64_t a, std::uint64_t b, std::uint64_t ceiling) {
        return a >= ceiling || b >= ceiling - a ? ceiling : a + b;
    };
    auto times = [](std::uint64_t a, std::uint64_t copies, std::uint64_t ceiling) {
        return a > 0 && copies > ceiling / a ? ceiling : a * copies;
    };
    auto addTimes = [&](ADXFExpansion& sum, const ADXFExpansion& part, std::uint64_t copies) {
        sum.groups = add(sum.groups, times(part.groups, copies, cap), cap);
        sum.objects = add(sum.objects, times(part.objects, copies, kCountCeiling), kCountCeiling);
        sum.points = add(sum.points, times(part.points, copies, kCountCeiling), kCountCeiling);
        sum.partial = sum.partial || part.partial;
    };
    if (const auto known = expanded_.find(root->second.get()); known != expanded_.end()) return known->second;
    // Depth first without recursion (a chain of blocks may be as long as
    // the file allows).  A block met again on the current path adds
    // nothing, as its replay would be refused.  A count that such a cut
    // made smaller holds only while the blocks above it on the path are
    // there, so only counts whose cuts lie inside their own block are kept.
    constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
    struct Frame {
        const ADXFBlock* block;
        const std::vector<Inserted>* children;
        // The copies of the insertion that entered this block.
        std::uint64_t copies = 1;
        std::size_t next = 0;
        ADXFExpansion sum;
        std::size_t cutDepth = kNoCut;  // the shallowest path block a cut met
    };
    std::map<const ADXFBlock*, Contents> contents;
    std::vector<Frame> path;
    std::map<const ADXFBlock*, std::size_t> onPath;  // block -> its depth
    auto enter = [&](const ADXFBlock* block, std::uint64_t copies) {
        auto found = contents.find(block);
        if (found == contents.end()) found = contents.emplace(block, ContentsOf(*block)).first;
        onPath[block] = path.size();
        ADXFExpansion own = found->second.own;
        own.groups = std::min<std::uint64_t>(block->codes.size(), cap);
        path.push_back(Frame{block, &found->second.inserted, copies, 0, own, kNoCut});
    };
    enter(root->second.get(), 1);
    ADXFExpansion result;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.children->size() && frame.sum.groups < cap) {
            const Inserted& inserted = (*frame.children)[frame.next++];
            const auto child = blocks_.find(inserted.name);
            if (child == blocks_.end()) continue;
            if (const auto met = onPath.find(child->second.get()); met != onPath.end()) {
                frame.cutDepth = std::min(frame.cutDepth, met->second);
                continue;
            }
            if (const auto known = expanded_.find(child->second.get()); known != expanded_.end()) {
                addTimes(frame.sum, known->second, inserted.copies);
                continue;
            }
            enter(child->second.get(), inserted.copies);
            continue;
        }
        // Inserted blocks left uncounted at the limit: the objects and
        // points found are the least the block makes.
        if (frame.next < frame.children->size()) frame.sum.partial = true;
        const Frame done = frame;
        onPath.erase(done.block);
        path.pop_back();
        if (done.cutDepth == kNoCut || done.cutDepth >= path.size() || done.sum.groups >= cap) {
            expanded_[done.block] = done.sum;
        }
        if (path.empty()) {
            result = done.sum;
        } else {
            addTimes(path.back().sum, done.sum, done.copies);
            path.back().cutDepth = std::min(path.back().cutDepth, done.cutDepth);
        }
    }
    return result;
}

void ADXFReader::SetExtrusion(double x, double y, double z) {
    AXformMatrix axes;
    extruded_ = ObjectCoordinates(x, y, z, axes);
    if (extruded_) entityTransform_ = replays_.empty() ? axes : axes.Multiply(replays_.back().transform);
}

bool ADXFReader::ObjectCoordinates(double x, double y, double z, AXformMatrix& axes) {
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(length) || !(length > 0.0)) return false;
    const double nx = x / length, ny = y / length, nz = z / length;
    if (nx == 0.0 && ny == 0.0 && nz > 0.0) return false;
    // The arbitrary-axis rule: the object's x axis is the world's y axis
    // (near the poles) or its z axis crossed with the direction.
    constexpr double kNearPole = 1.0 / 64.0;
    double ax = 0.0, ay = 0.0, az = 0.0;
    if (std::fabs(nx) < kNearPole && std::fabs(ny) < kNearPole) {
        ax = nz, ay = 0.0, az = -nx;
    } else {
        ax = -ny, ay = nx, az = 0.0;
    }
    const double axLength = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= axLength, ay /= axLength, az /= axLength;
    double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
    const double byLength = std::sqrt(bx * bx + by * by + bz * bz);
    bx /= byLength, by /= byLength, bz /= byLength;
    axes.SetIdentity();
    const double rows[3][3] = {{ax, ay, az}, {bx, by, bz}, {nx, ny, nz}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) axes.At(r, c) = rows[r][c];
    }
    return true;
}

void ADXFReader::TransformPoint(double& x, double& y, double& z) const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return;
    const AHomogeneousPoint image = AHomogeneousPoint(x, y, z, 1.0).Transformed(*m);
    x = image.x;
    y = image.y;
    z = image.z;
}

void ADXFReader::TransformPoint(double& x, double& y) const {
    double z = 0.0;
    TransformPoint(x, y, z);
}

double ADXFReader::TransformLength(double length) const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return length;
    return length * std::hypot(m->At(0, 0), m->At(0, 1));
}

double ADXFReader::TransformAngle(double degrees) const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return degrees;
    const double c = std::cos(degrees * kDegrees);
    const double s = std::sin(degrees * kDegrees);
    double image = std::atan2(c * m->At(0, 1) + s * m->At(1, 1), c * m->At(0, 0) + s * m->At(1, 0)) / kDegrees;
    if (image < 0.0) image += 360.0;
    return image;
}

double ADXFReader::TransformHeight(double height, double degrees) const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return height;
    const double c = -std::sin(degrees * kDegrees);
    const double s = std::cos(degrees * kDegrees);
    return height * std::hypot(c * m->At(0, 0) + s * m->At(1, 0), c * m->At(0, 1) + s * m->At(1, 1));
}

bool ADXFReader::Mirrors() const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return false;
    return m->At(0, 0) * m->At(1, 1) - m->At(0, 1) * m->At(1, 0) < 0.0;
}

bool ADXFReader::KeepsCircles() const {
    const AXformMatrix* m = Current();
    if (m == nullptr) return true;
    // The images of the x and y axes in the plane: equally long and at
    // right angles.
    const double xx = m->At(0, 0), xy = m->At(0, 1), yx = m->At(1, 0), yy = m->At(1, 1);
    const double xLength = std::hypot(xx, xy), yLength = std::hypot(yx, yy);
    constexpr double kTolerance = 1e-9;
    return std::fabs(xLength - yLength) <= kTolerance * std::max(xLength, yLength) &&
           std::fabs(xx * yx + xy * yy) <= kTolerance * xLength * yLength;
}
