// Ordered maps and their iterators.
//
// A map keeps its entries in key order.  Iterators register themselves in
// their map: while any iterator is registered, a removed entry is only marked
// (iterators skip it) and the memory is freed when the last iterator goes, so
// a live iterator never points at a freed entry.  Destroying a map detaches
// the iterators still registered on it.
//
// Walking a map:
//     for (AMapIter it(map); it.Next();) use(it.Key(), it.Value());
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

template <class K, class V>
class AMapIter;

template <class K, class V>
class AMap {
public:
    using key_type = K;
    using mapped_type = V;

    AMap() = default;
    explicit AMap(V defaultValue) : default_(std::move(defaultValue)) {}
    AMap(const AMap& other) : default_(other.default_) { CopyEntries(other); }
    // Removes every entry, then copies every entry of the other map.
    AMap& operator=(const AMap& other) {
        if (this != &other) {
            RemoveAll();
            CopyEntries(other);
        }
        return *this;
    }
    ~AMap() {
        for (AMapIter<K, V>* it : iterators_) it->map_ = nullptr;
    }

    // The number of live entries.
    int Count() const { return count_; }

    const V& DefaultValue() const { return default_; }
    void SetDefaultValue(V value) { default_ = std::move(value); }

    // The value of the key.  An absent key, or one whose entry was removed
    // while iterators walked, is inserted with the default value.
    V& Lookup(const K& key) {
        auto [node, inserted] = nodes_.try_emplace(key, Node{default_, false});
        if (inserted) {
            ++count_;
        } else if (node->second.removed) {
            node->second.value = default_;
            node->second.removed = false;
            ++count_;
        }
        return node->second.value;
    }

    // An iterator positioned at the key, or at no entry when it is absent.
    AMapIter<K, V> Find(const K& key) {
        AMapIter<K, V> it(*this);
        auto node = nodes_.find(key);
        if (node != nodes_.end() && !node->second.removed) {
            it.node_ = node;
            it.atEntry_ = true;
        }
        return it;
    }

    bool Contains(const K& key) const {
        auto node = nodes_.find(key);
        return node != nodes_.end() && !node->second.removed;
    }

    // The value of a present key, null when it is absent.  Inserts nothing.
    const V* Get(const K& key) const {
        auto node = nodes_.find(key);
        if (node == nodes_.end() || node->second.removed) return nullptr;
        return &node->second.value;
    }

    // Removes the key: 0 when it is absent, else 1.
    int Remove(const K& key) {
        auto node = nodes_.find(key);
        if (node == nodes_.end() || node->second.removed) return 0;
        if (iterators_.empty()) {
            nodes_.erase(node);
        } else {
            node->second.removed = true;
            pending_ = true;
        }
        --count_;
        return 1;
    }

    // Removes every entry.
    void RemoveAll() {
        if (iterators_.empty()) {
            nodes_.clear();
        } else {
            for (auto& [key, node] : nodes_) {
                if (!node.removed) {
                    node.removed = true;
                    pending_ = true;
                }
            }
        }
        count_ = 0;
    }

    // Replaces every entry by the given pairs; of a key given twice the
    // first pair counts.  Pairs in key order go in at constant cost each,
    // so a whole map re-keyed in order is rebuilt in linear time.
    void ReplaceAll(std::vector<std::pair<K, V>>&& entries) {
        RemoveAll();
        if (!iterators_.empty()) {
            for (auto& [key, value] : entries) {
                if (!Contains(key)) Lookup(key) = std::move(value);
            }
            return;
        }
        for (auto& [key, value] : entries) nodes_.emplace_hint(nodes_.end(), std::move(key), Node{std::move(value), false});
        count_ = static_cast<int>(nodes_.size());
    }

    // How many iterators are registered (for tests and assertions).
    int IteratorCount() const { return static_cast<int>(iterators_.size()); }

private:
    friend class AMapIter<K, V>;

    struct Node {
        V value;
        bool removed = false;
    };
    using Nodes = std::map<K, Node>;

    void CopyEntries(const AMap& other) {
        for (const auto& [key, node] : other.nodes_) {
            if (!node.removed) Lookup(key) = node.value;
        }
    }

    void Register(AMapIter<K, V>* it) { iterators_.insert(iterators_.begin(), it); }

    void Unregister(AMapIter<K, V>* it) {
        auto found = std::find(iterators_.begin(), iterators_.end(), it);
        if (found != iterators_.end()) iterators_.erase(found);
        if (iterators_.empty() && pending_) {
            std::erase_if(nodes_, [](const auto& entry) { return entry.second.removed; });
            pending_ = false;
        }
    }

    Nodes nodes_;
    int count_ = 0;
    V default_{};
    bool pending_ = false;
    std::vector<AMapIter<K, V>*> iterators_;  // the newest first
};

template <class K, class V>
class AMapIter {
public:
    // Registers on the map, at no entry: the first Next moves to the first.
    explicit AMapIter(AMap<K, V>& map) : map_(&map) { map_->Register(this); }
    AMapIter(const AMapIter& other)
        : map_(other.map_), node_(other.node_), atEntry_(other.atEntry_) {
        if (map_ != nullptr) map_->Register(this);
    }
    // Moves the registration to the other iterator's map and position.
    AMapIter& operator=(const AMapIter& other) {
        if (this == &other) return *this;
        if (map_ != other.map_) {
            if (other.map_ != nullptr) other.map_->Register(this);
            if (map_ != nullptr) map_->Unregister(this);
            map_ = other.map_;
        }
        node_ = other.node_;
        atEntry_ = other.atEntry_;
        return *this;
    }
    ~AMapIter() {
        if (map_ != nullptr) map_->Unregister(this);
    }

    // Moves to the next entry in key order, skipping removed entries.
    // Returns false, at no entry, after the last.
    bool Next() {
        if (map_ == nullptr) return false;
        auto end = map_->nodes_.end();
        if (atEntry_) {
            ++node_;
        } else {
            node_ = map_->nodes_.begin();
        }
        while (node_ != end && node_->second.removed) ++node_;
        atEntry_ = node_ != end;
        return atEntry_;
    }

    // Whether the iterator stands at an entry.
    bool AtEntry() const { return atEntry_ && map_ != nullptr && !node_->second.removed; }
    // The current entry (requires AtEntry).
    const K& Key() const { return node_->first; }
    V& Value() const { return node_->second.value; }

    // Removes the current entry; the iterator stays on it until Next.
    void Remove() {
        if (!AtEntry()) return;
        node_->second.removed = true;
        map_->pending_ = true;
        --map_->count_;
    }

    // The map walked, null once that map is gone.
    AMap<K, V>* Map() const { return map_; }

private:
    friend class AMap<K, V>;

    AMap<K, V>* map_;
    typename AMap<K, V>::Nodes::iterator node_{};
    bool atEntry_ = false;
};

// Maps with integer keys (pointer-sized, ordered as unsigned) and with string
// keys (ordered byte by byte as unsigned, a shorter key before a longer one
// that begins with it).
template <class V = void*>
using AIdMap = AMap<std::uintptr_t, V>;
template <class V = void*>
using ANameMap = AMap<std::string, V>;
