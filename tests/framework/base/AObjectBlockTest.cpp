#include "framework/base/AObjectBlock.h"

#include <gtest/gtest.h>

#include "framework/base/AObject.h"

namespace {

class Probe : public AObject {
public:
    explicit Probe(int& destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(AObjectBlockTest, HoldsObjectsUniquelyAndDeletesThemThroughTheirDestructors) {
    int destroyed = 0;
    AObjectBlock objects;
    AObject* a = new Probe(destroyed);
    AObject* b = new Probe(destroyed);
    EXPECT_EQ(objects.AddUnique(a), 0);
    EXPECT_EQ(objects.AddUnique(b), 1);
    EXPECT_EQ(objects.AddUnique(a), 0);
    EXPECT_EQ(objects.IndexOf(b), 1);
    AObjectBlock copy = objects;  // copies the pointers, not the objects
    EXPECT_EQ(copy.Count(), 2);
    copy.Clear();
    EXPECT_EQ(destroyed, 0);
    objects.DeleteAll();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(objects.Count(), 0);
}

}  // namespace
