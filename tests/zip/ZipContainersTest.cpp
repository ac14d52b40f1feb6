/*
 * Tests the zip container templates: a sorted owning list, whose Compare override sets the order
 * and whose duplicates mode decides what Add does with an equal key, and a plain object list with
 * checked indexes and capacity growth. Items count live instances in a static counter, so a test
 * can show that every item handed to an owning list gets freed.
 */
#include "zip/ZipContainers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Item
{
    int key;
    int tag;
    // Raised by each constructor and lowered by each destructor; zero after a scope means every
    // Item made there was destroyed.
    static inline int alive = 0;
    Item(int k, int t) : key(k), tag(t) { ++alive; }
    ~Item() { --alive; }
};

class ByKey : public zip::TSortedObjectList<Item>
{
public:
    using TSortedObjectList::TSortedObjectList;
    // Orders by key alone, so items with equal keys but different tags count as duplicates.
    int Compare(const Item *a, const Item *b) const override { return a->key - b->key; }
};

Item *Make(int key, int tag = 0)
{
    // Returns a raw pointer whose ownership passes to the list it is added to.
    return std::make_unique<Item>(key, tag).release();
}

TEST(SortedObjectListTest, KeepsItemsInKeyOrderAndAppliesTheDuplicatesRule)
{
    {
        ByKey ignore(zip::dupIgnore);
        for (int key : {5, 1, 3})
            ignore.Add(Make(key));
        ignore.Add(Make(3, 1));
        ASSERT_EQ(ignore.Count(), 3);
        EXPECT_EQ(ignore[0]->key, 1);
        EXPECT_EQ(ignore[2]->key, 5);
        EXPECT_EQ(ignore[1]->tag, 0) << "the first of two equal keys stays";

        ByKey error(zip::dupError);
        error.Add(Make(3));
        EXPECT_THROW(error.Add(Make(3)), zip::EListError);

        ByKey accept(zip::dupAccept);
        for (int tag : {1, 2, 3})
            accept.Add(Make(7, tag));
        int index = -1;
        const Item key(7, 0);
        // With equal keys accepted, Search reports the first of them: index 0 of three.
        EXPECT_TRUE(accept.Search(&key, index));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(accept.Count(), 3);
    }
    EXPECT_EQ(Item::alive, 0) << "owning lists free kept, dropped and refused items";
}

TEST(SortedObjectListTest, RefusesPutAndReportsAbsentNeighbours)
{
    ByKey list(zip::dupError);
    list.Add(Make(1));
    list.Add(Make(2));
    EXPECT_THROW(list.Put(0, nullptr), zip::EListError);
    EXPECT_EQ(list.Neighbour(list[0], true), list[1]);
    EXPECT_EQ(list.Neighbour(list[1], true), nullptr);
    // With null and false, Neighbour gives the last item, list[1] of two.
    EXPECT_EQ(list.Neighbour(nullptr, false), list[1]);
    const Item stranger(9, 0);
    EXPECT_THROW(list.Neighbour(&stranger, true), zip::EListError);
}

TEST(ObjectListTest, ChecksIndexesAndCapacityAndGrowsByTheSquareRoot)
{
    Item a(1, 0);
    zip::TObjectList<Item> list(false);
    EXPECT_THROW(list.Items(0), zip::EListError);
    EXPECT_THROW(list.Insert(1, &a), zip::EListError);
    list.Insert(0, &a);
    EXPECT_EQ(list.IndexOf(&a), 0);
    EXPECT_THROW(list.SetCapacity(0), zip::EListError);
    EXPECT_THROW(list.SetCount(-1), zip::EListError);

    list.SetCapacity(10000);
    list.SetCount(10000);
    list.Add(&a);
    // Growth adds the square root of the current capacity: 10000 + 100 = 10100.
    EXPECT_EQ(list.Capacity(), 10100);
}

} // namespace
