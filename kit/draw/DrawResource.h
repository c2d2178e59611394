// Reference counting of the kit's drawing resources (colours, pens,
// patterns, fonts, font families, icons, cursors).
//
// A new resource starts with one reference, its creator's.  Ref takes one
// more, Unref gives one back and deletes the object at zero.  Stock
// resources belong to the kit: their counts still move, but they are never
// deleted.
#pragma once

namespace kit {

class DrawResource {
public:
    DrawResource(const DrawResource&) = delete;
    DrawResource& operator=(const DrawResource&) = delete;

    void Ref() { ++refs_; }
    void Unref() {
        if (--refs_ <= 0 && !stock_) delete this;
    }
    int RefCount() const { return refs_; }
    bool IsStock() const { return stock_; }

protected:
    constexpr DrawResource() = default;
    constexpr explicit DrawResource(bool stock) : stock_(stock) {}
    constexpr virtual ~DrawResource() = default;

private:
    int refs_ = 1;
    bool stock_ = false;
};

// Null-tolerant helpers: a lookup that found nothing may be passed on.
inline void Ref(DrawResource* r) {
    if (r) r->Ref();
}
inline void Unref(DrawResource* r) {
    if (r) r->Unref();
}

}  // namespace kit
