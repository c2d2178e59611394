#include "infolayers/dxf/ADXFReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace {

// The group 0 words that the converters tell apart, with their codes.
struct KeywordEntry {
    std::string_view word;
    int code;
};
constexpr std::array<KeywordEntry, 29> kKeywords = {{
    {"SECTION", 3},  {"ENDSEC", 4},  {"TABLE", 5},    {"ENDTAB", 6},   {"VPORT", 7},    {"LTYPE", 8},
    {"LAYER", 9},    {"STYLE", 10},  {"VIEW", 11},    {"UCB", 12},     {"DEGMGR", 13},  {"BLOCK", 14},
    {"LINE", 15},    {"POINT", 16},  {"CIRCLE", 17},  {"ARC", 18},     {"TRACE", 19},   {"SOLID", 20},
    {"TEXT", 21},    {"SHAPE", 22},  {"INSERT", 23},  {"ATTDEF", 24},  {"ATTRIB", 25},  {"POLYLINE", 26},
    {"VERTEX", 27},  {"3DLINE", 28}, {"3DFACE", 29},  {"DIMENTION", 30}, {"LWPOLYLINE", 31},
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
        // Entries of other tables are passed over one by one by the loop.
        while (ReadKeyword() == dxfkey::kLayer) ReadLayerEntry();
    }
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

bool ADXFReader::BeginInsert(const std::string& name, double x, double y, double z, double scaleX, double scaleY,
                             double scaleZ, double rotation, std::string_view layer) {
    const auto found = blocks_.find(name);
    if (found == blocks_.end() || replays_.size() >= kMaxNesting) return false;
    // A block that inserts itself, directly or through others, replays once.
    for (const Replay& replay : replays_) {
        if (replay.block == found->second) return false;
    }
    // What the insertion would replay is counted before any of it is: a
    // drawing that multiplies itself ends here at once.
    const std::uint64_t expanded = ExpandedGroups(name);
    if (expanded > replayLimit_ || replayed_ + expanded > replayLimit_) {
        overLimit_ = true;
        EndInput();
        replays_.clear();
        return false;
    }
    const ADXFBlock& block = *found->second;
    // p' = insertion + R S (p - base), in row-vector order.
    AXformMatrix toBase, scale, rotate, toInsertion;
    toBase.SetTranslationTo(block.baseX, block.baseY, block.baseZ);
    scale.SetScaling(scaleX, scaleY, scaleZ);
    rotate.SetRotationZ(rotation);
    toInsertion.SetTranslationTo(-x, -y, -z);
    AXformMatrix transform = toBase.Multiply(scale).Multiply(rotate).Multiply(toInsertion);
    if (!replays_.empty()) transform = transform.Multiply(replays_.back().transform);
    // An outer insertion's layer stays with the entities of every block
    // inside it.
    std::string onLayer = replays_.empty() || replays_.back().layer.empty() ? std::string(layer)
                                                                            : replays_.back().layer;
    if (onLayer == "0") onLayer.clear();
    replays_.push_back(Replay{found->second, 0, transform, std::move(onLayer)});
    return true;
}

const std::string& ADXFReader::InsertLayer() const {
    static const std::string none;
    return replays_.empty() ? none : replays_.back().layer;
}

std::vector<std::string> ADXFReader::InsertedNames(const ADXFBlock& block) {
    std::vector<std::string> names;
    bool inInsert = false;
    for (std::size_t i = 0; i < block.codes.size(); ++i) {
        const int code = block.codes[i];
        if (code == 0) {
            inInsert = Classify(SkipBlanks(block.values[i])) == dxfkey::kInsert;
        } else if (code == 2 && inInsert) {
            names.emplace_back(SkipBlanks(block.values[i]));
            inInsert = false;
        }
    }
    return names;
}

std::uint64_t ADXFReader::ExpandedGroups(const std::string& name) {
    const auto root = blocks_.find(name);
    if (root == blocks_.end()) return 0;
    const std::uint64_t cap = replayLimit_ + 1;
    auto add = [cap](std::uint64_t a, std::uint64_t b) { return a >= cap || b >= cap - a ? cap : a + b; };
    if (const auto known = expanded_.find(root->second.get()); known != expanded_.end()) return known->second;
    // Depth first without recursion (a chain of blocks may be as long as
    // the file allows).  A block met again on the current path adds
    // nothing, as its replay would be refused.  A count that such a cut
    // made smaller holds only while the blocks above it on the path are
    // there, so only counts whose cuts lie inside their own block are kept.
    constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
    struct Frame {
        const ADXFBlock* block;
        const std::vector<std::string>* children;
        std::size_t next = 0;
        std::uint64_t sum = 0;
        std::size_t cutDepth = kNoCut;  // the shallowest path block a cut met
    };
    std::map<const ADXFBlock*, std::vector<std::string>> names;
    std::vector<Frame> path;
    std::map<const ADXFBlock*, std::size_t> onPath;  // block -> its depth
    auto enter = [&](const ADXFBlock* block) {
        auto found = names.find(block);
        if (found == names.end()) found = names.emplace(block, InsertedNames(*block)).first;
        onPath[block] = path.size();
        path.push_back(Frame{block, &found->second, 0, block->codes.size(), kNoCut});
    };
    enter(root->second.get());
    std::uint64_t result = 0;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.children->size() && frame.sum < cap) {
            const auto child = blocks_.find((*frame.children)[frame.next++]);
            if (child == blocks_.end()) continue;
            if (const auto met = onPath.find(child->second.get()); met != onPath.end()) {
                frame.cutDepth = std::min(frame.cutDepth, met->second);
                continue;
            }
            if (const auto known = expanded_.find(child->second.get()); known != expanded_.end()) {
                frame.sum = add(frame.sum, known->second);
                continue;
            }
            enter(child->second.get());
            continue;
        }
        const Frame done = frame;
        onPath.erase(done.block);
        path.pop_back();
        if (done.cutDepth == kNoCut || done.cutDepth >= path.size() || done.sum >= cap) {
            expanded_[done.block] = done.sum;
        }
        if (path.empty()) {
            result = done.sum;
        } else {
            path.back().sum = add(path.back().sum, done.sum);
            path.back().cutDepth = std::min(path.back().cutDepth, done.cutDepth);
        }
    }
    return result;
}

void ADXFReader::TransformPoint(double& x, double& y, double& z) const {
    if (replays_.empty()) return;
    const AHomogeneousPoint image = AHomogeneousPoint(x, y, z, 1.0).Transformed(replays_.back().transform);
    x = image.x;
    y = image.y;
    z = image.z;
}

void ADXFReader::TransformPoint(double& x, double& y) const {
    double z = 0.0;
    TransformPoint(x, y, z);
}

double ADXFReader::TransformLength(double length) const {
    if (replays_.empty()) return length;
    const AXformMatrix& m = replays_.back().transform;
    return length * std::hypot(m.At(0, 0), m.At(0, 1));
}

double ADXFReader::TransformAngle(double degrees) const {
    if (replays_.empty()) return degrees;
    const AXformMatrix& m = replays_.back().transform;
    const double c = std::cos(degrees * kDegrees);
    const double s = std::sin(degrees * kDegrees);
    double image = std::atan2(c * m.At(0, 1) + s * m.At(1, 1), c * m.At(0, 0) + s * m.At(1, 0)) / kDegrees;
    if (image < 0.0) image += 360.0;
    return image;
}

double ADXFReader::TransformHeight(double height, double degrees) const {
    if (replays_.empty()) return height;
    const AXformMatrix& m = replays_.back().transform;
    const double c = -std::sin(degrees * kDegrees);
    const double s = std::cos(degrees * kDegrees);
    return height * std::hypot(c * m.At(0, 0) + s * m.At(1, 0), c * m.At(0, 1) + s * m.At(1, 1));
}

bool ADXFReader::Mirrors() const {
    if (replays_.empty()) return false;
    const AXformMatrix& m = replays_.back().transform;
    return m.At(0, 0) * m.At(1, 1) - m.At(0, 1) * m.At(1, 0) < 0.0;
}
