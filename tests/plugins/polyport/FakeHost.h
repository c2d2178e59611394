// A host callback over layers, parameters and objects held in the test,
// with scripted answers to the dialogs, so that the plug-in's commands run
// without a project.  Handles are addresses of the fake's objects (data
// points and cells too: the plug-in hands them back as numbers).
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace polyporttest {

// Built by position, here in AddParameters and in tests as {"KF", 16, kVLMReal}, so the order of
// the fields matters. A field left out at the end keeps its default.
struct FakeParameter {
    std::string name;
    std::int32_t paramType = 16;  // the kind bits the masks test
    std::int32_t valueType = kVLMReal;
    // Its default expression, which an object without a value of its own
    // gives (0 here, as such an object gives).
    std::string expression = "0";
};

using FakeValue = std::variant<double, std::string>;

// Reads and writes are kept apart: the plug-in reads from values, and what it sets goes to the
// three set lists, so setting a value does not change what a later read gives. Add fills the
// struct by position, so a new field has to be added there too.
struct FakeObject {
    std::int32_t kind = 1;
    std::vector<double> xy;          // vertices; a node or data point holds one
    std::int32_t pictureKind = 0x10010;
    std::vector<FakeValue> values;   // its own values, by parameter index (the others: 0)
    // What the plug-in set.
    std::vector<std::int32_t> setTypes;
    // Runs parallel to setTypes and setValues: entry i of the three comes from the same
    // assignment. Repeated calls append, so one parameter may appear more than once.
    std::vector<std::int16_t> setParameters;
    std::vector<FakeValue> setValues;
};

// A layer's address is its handle, and the objects' addresses are theirs. Both have to stay put
// for as long as the plug-in may hand them back.
struct FakeLayer {
    std::string name;
    std::int32_t kind = 4;
    std::vector<FakeParameter> parameters;
    // A deque, because push_back leaves the addresses of its elements valid. In a vector, growth
    // would move the objects and break the handles already given out.
    std::deque<FakeObject> objects;
    std::string createdFrom;  // the layer description text of a new layer
    std::vector<std::string> appliedTexts;  // layer description texts applied to it
    // Keyed by what follows "TAG " in the property name, in the letter case it was set with.
    std::map<std::string, std::string> tags;
    bool allowIntersection = false;
    // Counts down with each object made: at 1 the next one is accepted and the one after it
    // refused. At 0 it stays at 0 and refuses; a negative number sets no limit.
    std::int32_t refuseAfter = -1;  // refuses new objects after so many

    // The reference stays good while more objects are added, and ends when the test clears the
    // objects.
    FakeObject& Add(std::int32_t kind, std::vector<double> xy, std::vector<FakeValue> values = {}) {
        objects.push_back(FakeObject{kind, std::move(xy), 0x10010, std::move(values), {}, {}, {}});
        return objects.back();
    }
    // The pointers lead into the layer's own objects, in the order they were added, so a test can
    // change an object through them.
    std::vector<FakeObject*> OfKind(std::int32_t kind) {
        std::vector<FakeObject*> out;
        for (FakeObject& o : objects) {
            if (o.kind == kind) out.push_back(&o);
        }
        return out;
    }
};

class FakeHost {
public:
    // Registers this host as the one that answers callbacks. There is a single slot, so only one
    // host may be alive at a time: a second would take over the calls, and the end of either one
    // empties the slot.
    FakeHost() {
        std::memset(&context, 0, sizeof context);
        context.callback = &FakeHost::Callback;
        Current() = this;
    }
    ~FakeHost() { Current() = nullptr; }

    // The layer is held by pointer, so its address, which is its handle, stays the same when the
    // list grows. Names are not checked for duplicates; Find gives the first layer of a name.
    FakeLayer& AddLayer(const std::string& name, std::int32_t kind) {
        layers.push_back(std::make_unique<FakeLayer>());
        layers.back()->name = name;
        layers.back()->kind = kind;
        return *layers.back();
    }
    // Compares names exactly, letter case included, unlike the property keys.
    FakeLayer* Find(const std::string& name) {
        for (auto& l : layers) {
            if (l->name == name) return l.get();
        }
        return nullptr;
    }

    APIEHostContext context{};
    std::vector<std::unique_ptr<FakeLayer>> layers;
    // Not owned. While it is null, the plug-in is told 0 for the context layer.
    FakeLayer* current = nullptr;
    std::string projectName = "Project.lwb";
    // Scripted answers: the chosen path (empty: cancel), the target choice,
    // the fields (null: cancel), yes or no.
    std::string chosenPath;
    // Handed back unchanged: the position, from 0, in the list of choices offered, which the
    // plug-in may shorten. The tests cancel with -1.
    std::int32_t chooseOne = 0;
    // Positions, from 0, in the list of fields offered. An empty list still confirms the dialog
    // with nothing chosen; cancelSeveral is what cancels it.
    std::vector<std::int32_t> chooseSeveral;
    bool cancelSeveral = false;
    // Answer i belongs to entry i of questions, and a question past the end gets no. A test that
    // imports twice without clearing questions has to keep the first answer in front, as in
    // {false, true}.
    std::vector<bool> yesNo;
    // A negative number means no break. With 1, the first progress update goes on and the second
    // asks to stop. It is compared with steps, which adds up over all commands run on this host.
    std::int32_t breakAfterSteps = -1;
    // What the plug-in showed and asked.
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> choiceTexts;
    std::string choiceTitle;
    std::vector<std::string> fieldTexts;
    std::string fieldTitle;
    std::vector<std::string> statusTexts;
    std::vector<std::string> fileDialogs;  // title | default name | pattern
    // Openings less closings, so 0 after a command means that the two were balanced.
    int progressOpen = 0;
    int keepAlives = 0;
    int steps = 0;
    int hostBlocks = 0;  // blocks handed out and not yet freed

private:
    // The callback is a plain function pointer and carries no object, so the live host is found
    // here. A static inside the function needs no definition in a source file.
    static FakeHost*& Current() {
        static FakeHost* host = nullptr;
        return host;
    }
    static FakeLayer* L(const VLMArg& a) { return static_cast<FakeLayer*>(const_cast<void*>(a.p)); }
    static FakeObject* O(const VLMArg& a) { return static_cast<FakeObject*>(const_cast<void*>(a.p)); }
    // The same kind of address as O takes, but read from the argument's number, which is how data
    // points and grid cells come back.
    static FakeObject* ON(const VLMArg& a) { return reinterpret_cast<FakeObject*>(static_cast<std::intptr_t>(a.i)); }
    // Gives the plug-in a block of its own, with the closing zero byte. It comes from malloc
    // because kPIEFree releases it with free, and it is counted so that a test can find blocks
    // that were not given back.
    char* Text(const std::string& s) {
        ++hostBlocks;
        char* t = static_cast<char*>(std::malloc(s.size() + 1));
        std::memcpy(t, s.c_str(), s.size() + 1);
        return t;
    }
    // Ignores letter case. A null key matches no name.
    static bool Is(const char* key, const char* name) { return key != nullptr && strcasecmp(key, name) == 0; }
    // Writes a value as the type the plug-in asked for, so out must point at a word of that type:
    // a char*, a double or, for the remaining types, a 32-bit integer. The number 2.5 becomes
    // "2.500000", 2.5 or 2. Text asked for as a number gives 0, except "$NaN" read as a real.
    void Store(const FakeValue& v, std::int32_t type, void* out) {
        if (out == nullptr) return;
        if (type == kVLMString) {
            // The program shows a value that is not available as "$N/A".
            const bool missing = std::holds_alternative<double>(v) && std::isnan(std::get<double>(v));
            *static_cast<char**>(out) = Text(std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                             : missing                             ? std::string("$N/A")
                                                                                   : std::to_string(std::get<double>(v)));
        } else if (type == kVLMReal) {
            // A value that is not available (NaN here) or a failed
            // evaluation ("$NaN") reaches a real word as NaN, as the
            // program gives it.
            const bool failed = std::holds_alternative<std::string>(v) && std::get<std::string>(v) == "$NaN";
            *static_cast<double*>(out) = std::holds_alternative<double>(v) ? std::get<double>(v)
                                         : failed                           ? std::nan("")
                                                                            : 0.0;
        } else {
            // NaN is tested first because converting it to an integer is undefined. Other numbers
            // lose their fraction and must fit into 32 bits.
            const bool number = std::holds_alternative<double>(v) && !std::isnan(std::get<double>(v));
            *static_cast<std::int32_t*>(out) = number ? static_cast<std::int32_t>(std::get<double>(v)) : 0;
        }
    }
    // The index counts only objects of the wanted kind. With kinds 1, 16, 1, index 1 of kind 1 is
    // the third object. A negative index or one past the last gives null, which reaches the
    // plug-in as 0.
    FakeObject* Nth(FakeLayer* layer, std::int32_t kind, std::int64_t i) {
        std::int64_t k = 0;
        for (FakeObject& o : layer->objects) {
            if (o.kind != kind) continue;
            if (k++ == i) return &o;
        }
        return nullptr;
    }
    // Vertex i lies at xy[2i] and xy[2i + 1]. With four numbers, i = 1 reads entries 2 and 3,
    // while i = 2 would need entry 5 and is dropped. In that case x and y are left as they were.
    static void Vertex(FakeObject* o, std::int64_t i, const VLMArg& x, const VLMArg& y) {
        if (o == nullptr || i < 0 || 2 * i + 1 >= static_cast<std::int64_t>(o->xy.size())) return;
        *static_cast<double*>(const_cast<void*>(x.p)) = o->xy[2 * i];
        *static_cast<double*>(const_cast<void*>(y.p)) = o->xy[2 * i + 1];
    }
    FakeLayer* NewLayer(const std::string& text) {
        // The layer's own name line comes before those of its parameters, so the first match is
        // the layer's. The text must contain one.
        const std::size_t name = text.find("Name: \"");
        // The search is for a quote followed by a line end, so an escaped quote inside the name
        // does not cut it short. The 7 skips the length of the opening mark, and escapes stay in
        // the name as written.
        const std::size_t end = text.find("\"\n", name + 7);
        std::string n = text.substr(name + 7, end - name - 7);
        // A maps layer gets kind 32, any other type kind 4.
        const bool maps = text.find("Type: \"Maps\"") != std::string::npos;
        FakeLayer& layer = AddLayer(n, maps ? 32 : 4);
        layer.createdFrom = text;
        AddParameters(layer, text);
        return &layer;
    }
    // The parameters of the blocks of a layer description text.
    static void AddParameters(FakeLayer& layer, const std::string& text) {
        // The colon straight after the word keeps the "Parameter Type:" lines inside a block from
        // being taken for a new block.
        std::size_t at = text.find("\tParameter: ");
        while (at != std::string::npos) {
            // Searching from the start of the block passes over the layer's own name and those of
            // earlier blocks.
            const std::size_t p = text.find("Name: \"", at);
            const std::size_t e = text.find("\"\n", p + 7);
            const std::size_t t = text.find("Value Type: ", at);
            // 12 is the length of "Value Type: ". With the mark at 100 and the line end at 116,
            // 116 - 100 - 12 = 4 characters are left: "Real".
            const std::string type = text.substr(t + 12, text.find('\n', t) - t - 12);
            // A type that is not Real, String or Boolean counts as Integer. The block's "Value:"
            // line is not read, so the expression stays "0"; tests look for it in createdFrom
            // instead.
            FakeParameter parameter{text.substr(p + 7, e - p - 7), 16,
                                    type == "Real" ? kVLMReal : type == "String" ? kVLMString
                                                            : type == "Boolean" ? kVLMBoolean : kVLMInteger};
            layer.parameters.push_back(parameter);
            // Going on from the end of this block's name keeps the same block from being found
            // again.
            at = text.find("\tParameter: ", e);
        }
    }
    // Only the four characters of the prefix are compared, in any letter case. The callers take
    // the rest, from key + 4, as the tag's name.
    static bool IsTag(const char* key) { return key != nullptr && strncasecmp(key, "TAG ", 4) == 0; }

    // The code decides what each argument means and whether it is read as a number or a pointer.
    // Handles go back as addresses in the result, other results through pointers among the
    // arguments. A code not listed gives 0.
    intptr_t Answer(std::int32_t code, const VLMArg* a) {
        switch (code) {
            case kPIEKeepAlive: ++keepAlives; return 1;
            case kPIECountLayers: return static_cast<intptr_t>(layers.size());
            case kPIELayerAt:
                return a[0].i >= 0 && a[0].i < static_cast<std::int64_t>(layers.size())
                           ? reinterpret_cast<intptr_t>(layers[static_cast<std::size_t>(a[0].i)].get())
                           : 0;
            case kPIEContextLayer: return reinterpret_cast<intptr_t>(current);
            case kPIEFindLayer: return reinterpret_cast<intptr_t>(Find(static_cast<const char*>(a[0].p)));
            case kPIELayerTypeCode: return L(a[0]) != nullptr ? L(a[0])->kind : 0;
            case kPIEAddLayers: return reinterpret_cast<intptr_t>(NewLayer(static_cast<const char*>(a[0].p)));
            case kPIEUniqueLayerName: {
                std::string base = static_cast<const char*>(a[0].p);
                std::string name = base;
                // With "wells" taken this gives "wells 1", and with that taken too "wells 2". A
                // free name comes back unchanged.
                for (int n = 1; Find(name) != nullptr; ++n) name = base + " " + std::to_string(n);
                std::snprintf(static_cast<char*>(const_cast<void*>(a[2].p)), static_cast<std::size_t>(a[1].i), "%s",
                              name.c_str());
                return 0;
            }
            case kPIEGetSetting:
                if (!Is(static_cast<const char*>(a[0].p), "ProjectName")) return 0;
                *static_cast<char**>(const_cast<void*>(a[2].p)) = Text(projectName);
                return 1;
            case kPIEGetLayerProperty: {
                const char* key = static_cast<const char*>(a[1].p);
                if (IsTag(key)) {
                    // The tag's name is looked up in its exact letter case. A tag that was not set
                    // gives 0 and leaves the output alone.
                    const auto tag = L(a[0])->tags.find(key + 4);
                    if (tag == L(a[0])->tags.end()) return 0;
                    *static_cast<char**>(const_cast<void*>(a[3].p)) = Text(tag->second);
                    return 1;
                }
                if (Is(key, "ALLOW INTERSECTION")) {
                    *static_cast<std::int32_t*>(const_cast<void*>(a[3].p)) = L(a[0])->allowIntersection ? 1 : 0;
                    return 1;
                }
                if (!Is(key, "Name")) return 0;
                *static_cast<char**>(const_cast<void*>(a[3].p)) = Text(L(a[0])->name);
                return 1;
            }
            case kPIESetLayerProperty: {
                const char* key = static_cast<const char*>(a[1].p);
                if (IsTag(key) && a[2].i == kVLMString) {
                    // For a text the argument is the character pointer itself, while the flag
                    // below comes as a pointer to its 32-bit word. The text is copied, so the
                    // plug-in may release its own.
                    L(a[0])->tags[key + 4] = static_cast<const char*>(a[3].p);
                    return 1;
                }
                if (!Is(key, "ALLOW INTERSECTION") || a[2].i != kVLMBoolean) return 0;
                L(a[0])->allowIntersection = *static_cast<const std::int32_t*>(a[3].p) != 0;
                return 1;
            }
            case kPIEApplyLayerText:
                L(a[0])->appliedTexts.emplace_back(static_cast<const char*>(a[1].p));
                // New parameters go to the end, so the indices of the old ones stay valid: added
                // to a layer of three, a field gets index 3.
                AddParameters(*L(a[0]), static_cast<const char*>(a[1].p));
                return 1;
            case kPIECountParameters: {
                std::int32_t n = 0;
                // A parameter counts when it shares at least one bit with the mask, so one of type
                // 16 is counted under 16 or 48, but not under 32.
                for (const FakeParameter& p : L(a[0])->parameters) n += (p.paramType & a[1].i) != 0 ? 1 : 0;
                return n;
            }
            case kPIEGetParameterProperty: {
                FakeLayer* layer = L(a[0]);
                // The index runs over all of the layer's parameters, not only those a mask would
                // count.
                if (a[1].i < 0 || a[1].i >= static_cast<std::int64_t>(layer->parameters.size())) return 0;
                const FakeParameter& p = layer->parameters[static_cast<std::size_t>(a[1].i)];
                const char* key = static_cast<const char*>(a[2].p);
                void* out = const_cast<void*>(a[4].p);
                if (Is(key, "PARAMTYPE")) *static_cast<std::int32_t*>(out) = p.paramType;
                else if (Is(key, "TYPE")) *static_cast<std::int32_t*>(out) = p.valueType;
                else if (Is(key, "NAME")) *static_cast<char**>(out) = Text(p.name);
                else if (Is(key, "TYPESTR")) *static_cast<char**>(out) = Text(p.valueType == kVLMReal ? "Real" : "Other");
                else if (Is(key, "EXPR")) *static_cast<char**>(out) = Text(p.expression);
                else return 0;
                return 1;
            }
            case kPIECountObjects: return static_cast<intptr_t>(L(a[0])->OfKind(static_cast<std::int32_t>(a[1].i)).size());
            case kPIEObjectAt:
                return reinterpret_cast<intptr_t>(Nth(L(a[0]), static_cast<std::int32_t>(a[1].i), a[2].i));
            case kPIEContourVertexCount:
            case kPIEPictureVertexCount:
            case kPIEElementNodeCount: return static_cast<intptr_t>(O(a[0])->xy.size() / 2);
            case kPIEContourVertex:
            case kPIEPictureVertex:
            case kPIEElementNode: Vertex(O(a[0]), a[1].i, a[2], a[3]); return 0;
            case kPIEPictureKind: return O(a[0])->pictureKind;
            // A node's position, like a data point's, is its first vertex.
            case kPIENodePosition: Vertex(O(a[0]), 0, a[1], a[2]); return 0;
            case kPIEDataPoint: Vertex(ON(a[1]), 0, a[2], a[3]); return 0;
            case kPIEGridCell: {
                FakeObject* cell = ON(a[1]);
                // Fills two arrays of four, one of x and one of y. The corners are read without a
                // check, so a test must add a grid cell with at least eight numbers.
                for (int i = 0; i < 4; ++i) {
                    static_cast<double*>(const_cast<void*>(a[2].p))[i] = cell->xy[2 * i];
                    static_cast<double*>(const_cast<void*>(a[3].p))[i] = cell->xy[2 * i + 1];
                }
                return 0;
            }
            case kPIEGetObjectValues: {
                FakeObject* o = O(a[2]);
                const auto* types = static_cast<const std::int32_t*>(a[4].p);
                const auto* params = static_cast<const std::int16_t*>(a[5].p);
                auto* outs = static_cast<void* const*>(a[6].p);
                // Types, parameter indices and output words are parallel arrays of a[3] entries,
                // so one call can fetch values of several types.
                for (std::int64_t i = 0; i < a[3].i; ++i) {
                    // A negative index turns into a very large unsigned number, so it falls past
                    // the end of the object's values and gives 0.
                    const auto p = static_cast<std::size_t>(params[i]);
                    Store(p < o->values.size() ? o->values[p] : FakeValue{0.0}, types[i], outs[i]);
                }
                return 1;
            }
            case kPIEObjectOwnValues: {
                // The values an object was given are its own; the others
                // are its parameters'.
                FakeObject* o = O(a[2]);
                const auto* params = static_cast<const std::int16_t*>(a[4].p);
                auto* owns = static_cast<std::int32_t*>(const_cast<void*>(a[5].p));
                for (std::int64_t i = 0; i < a[3].i; ++i) {
                    // Values are stored by position, so an object with a value for parameter 2
                    // also owns 0 and 1. A NaN counts as owned too.
                    owns[i] = static_cast<std::size_t>(params[i]) < o->values.size() ? 1 : 0;
                }
                return 1;
            }
            case kPIESetObjectValues: {
                FakeObject* o = O(a[2]);
                const auto* types = static_cast<const std::int32_t*>(a[4].p);
                const auto* params = static_cast<const std::int16_t*>(a[5].p);
                const auto* words = static_cast<const void* const*>(a[6].p);
                for (std::int64_t i = 0; i < a[3].i; ++i) {
                    o->setTypes.push_back(types[i]);
                    o->setParameters.push_back(params[i]);
                    // A text is passed as its character pointer, a number as a pointer to its
                    // word. Integers and booleans are kept as doubles, which is why a test expects
                    // -2.0 for a whole number field.
                    if (types[i] == kVLMString) o->setValues.emplace_back(std::string(static_cast<const char*>(words[i])));
                    else if (types[i] == kVLMReal) o->setValues.emplace_back(*static_cast<const double*>(words[i]));
                    else o->setValues.emplace_back(static_cast<double>(*static_cast<const std::int32_t*>(words[i])));
                }
                return 1;
            }
            case kPIENewContour:
            case kPIENewPicturePolygon: {
                FakeLayer* layer = L(a[0]);
                if (layer->refuseAfter == 0) return 0;
                // Only a positive count goes down, so -1 stays without a limit and does not run
                // on.
                if (layer->refuseAfter > 0) --layer->refuseAfter;
                const auto* xy = static_cast<const double*>(a[2].p);
                // a[1] counts vertices, so twice as many numbers are copied, x and y in turn. The
                // copy lets the plug-in reuse its buffer. Kind 1 is a contour, 16 a picture
                // object.
                FakeObject& o = layer->Add(code == kPIENewContour ? 1 : 16,
                                           std::vector<double>(xy, xy + 2 * a[1].i));
                return reinterpret_cast<intptr_t>(&o);
            }
            case kPIEInfoAlert: messages.emplace_back(static_cast<const char*>(a[0].p)); return 0;
            case kPIEConfirmAlert: {
                questions.emplace_back(static_cast<const char*>(a[0].p));
                // The question has already been added, so its answer is at size - 1. The result is
                // 1 for yes and 2 for no, not 0.
                const bool yes = questions.size() <= yesNo.size() && yesNo[questions.size() - 1];
                return yes ? 1 : 2;
            }
            case kPIEChooseOne: {
                // The list ends with a null pointer. Texts add up over several dialogs until the
                // test clears them.
                for (auto t = static_cast<const char* const*>(a[0].p); *t != nullptr; ++t) choiceTexts.emplace_back(*t);
                choiceTitle = static_cast<const char*>(a[1].p);
                return chooseOne;
            }
            case kPIEChooseSeveral: {
                for (auto t = static_cast<const char* const*>(a[0].p); *t != nullptr; ++t) fieldTexts.emplace_back(*t);
                fieldTitle = static_cast<const char*>(a[1].p);
                // On cancel neither the count nor the block is written, so there is nothing to
                // free.
                if (cancelSeveral) return 0;
                *static_cast<std::int32_t*>(const_cast<void*>(a[3].p)) = static_cast<std::int32_t>(chooseSeveral.size());
                // One entry more than needed, because malloc of 0 bytes may return null. An empty
                // choice thus still hands out a block to be freed and counted.
                auto* block = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (chooseSeveral.size() + 1)));
                ++hostBlocks;
                for (std::size_t i = 0; i < chooseSeveral.size(); ++i) block[i] = chooseSeveral[i];
                *static_cast<std::int32_t**>(const_cast<void*>(a[4].p)) = block;
                return 1;
            }
            case kPIEFree: {
                // The argument is the address of the plug-in's pointer. It is set to null after
                // the release, so freeing through it again changes neither the memory nor the
                // count.
                void** block = static_cast<void**>(const_cast<void*>(a[0].p));
                if (*block != nullptr) --hostBlocks;
                std::free(*block);
                *block = nullptr;
                return 0;
            }
            case kPIEChooseFileFiltered: {
                fileDialogs.push_back(std::string(static_cast<const char*>(a[0].p)) + "|" +
                                      static_cast<const char*>(a[2].p) + "|" + static_cast<const char*>(a[6].p));
                if (chosenPath.empty()) return 0;
                std::snprintf(static_cast<char*>(const_cast<void*>(a[4].p)), static_cast<std::size_t>(a[5].i), "%s",
                              chosenPath.c_str());
                return 1;
            }
            case kPIEOpenProgress: ++progressOpen; return 0;
            case kPIECloseProgress: --progressOpen; return 0;
            case kPIEUpdateProgress:
                ++steps;
                // The step is counted before the comparison: with breakAfterSteps 1, step 1 gives
                // 1 to go on and step 2 gives 0 to stop.
                return breakAfterSteps >= 0 && steps > breakAfterSteps ? 0 : 1;
            case kPIEProgressTitle: statusTexts.emplace_back(static_cast<const char*>(a[0].p)); return 1;
            default: return 0;
        }
    }
    // The context passed in is not used; the registered host answers, so a FakeHost must be alive
    // whenever the plug-in calls.
    static intptr_t Callback(APIEHostContext*, std::int32_t code, const VLMArg* args) {
        return Current()->Answer(code, args);
    }
};

}  // namespace polyporttest
