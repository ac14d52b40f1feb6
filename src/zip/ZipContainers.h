#pragma once

#include "platform/Exception.h"

#include <QString>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

namespace zip {

// Index, capacity and ordering faults of the engine's lists.
class EListError : public Exception
{
public:
    using Exception::Exception;
};

// The engine's list of objects. An owning list (OwnsObjects) frees its items
// when they are cleared or the list ends, and takes over every item handed
// to Add or Insert, also one that it does not keep.
template <typename T>
class TObjectList
{
public:
    static constexpr int kMaxCount = 0x1FFFFFFF;

    explicit TObjectList(bool ownsObjects = true) : OwnsObjects(ownsObjects) {}
    virtual ~TObjectList() { Clear(); }
    TObjectList(const TObjectList &) = delete;
    TObjectList &operator=(const TObjectList &) = delete;

    bool OwnsObjects;

    int Count() const { return static_cast<int>(m_items.size()); }
    int Capacity() const { return m_capacity; }

    T *Items(int index) const
    {
        CheckIndex(index, Count() - 1);
        return m_items[static_cast<std::size_t>(index)];
    }
    T *operator[](int index) const { return Items(index); }

    virtual void Put(int index, T *item)
    {
        CheckIndex(index, Count() - 1);
        m_items[static_cast<std::size_t>(index)] = item;
    }

    virtual int Add(T *item)
    {
        if (Count() == m_capacity)
            Grow();
        m_items.push_back(item);
        return Count() - 1;
    }

    virtual void Insert(int index, T *item)
    {
        if (index < 0 || index > Count()) {
            FreeItem(item);
            Error(QStringLiteral("List index out of bounds (%1)").arg(index));
        }
        if (Count() == m_capacity)
            Grow();
        m_items.insert(m_items.begin() + index, item);
    }

    virtual int IndexOf(const T *item) const
    {
        for (int i = 0; i < Count(); ++i) {
            if (m_items[static_cast<std::size_t>(i)] == item)
                return i;
        }
        return -1;
    }

    virtual void Clear()
    {
        for (T *item : m_items)
            FreeItem(item);
        m_items.clear();
        m_items.shrink_to_fit();
        m_capacity = 0;
    }

    T *First() const { return m_items.empty() ? nullptr : m_items.front(); }
    T *Last() const { return m_items.empty() ? nullptr : m_items.back(); }

    // The item after (Forward) or before Item; null beyond either end. A null
    // Item gives the first (Forward) or the last item.
    T *Neighbour(const T *item, bool forward) const
    {
        if (!item)
            return forward ? First() : Last();
        const int index = IndexOf(item);
        if (index < 0)
            Error(QStringLiteral("tObject %1 not in item list").arg(QString::fromLatin1(typeid(T).name())));
        const int other = forward ? index + 1 : index - 1;
        return other >= 0 && other < Count() ? m_items[static_cast<std::size_t>(other)] : nullptr;
    }

    void SetCapacity(int capacity)
    {
        if (capacity < Count() || capacity >= kMaxCount)
            Error(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
        m_items.reserve(static_cast<std::size_t>(capacity));
        m_capacity = capacity;
    }

    void SetCount(int count)
    {
        if (count < 0 || count >= kMaxCount)
            Error(QStringLiteral("List count out of bounds (%1)").arg(count));
        if (count > m_capacity)
            SetCapacity(count);
        while (Count() > count) {
            FreeItem(m_items.back());
            m_items.pop_back();
        }
        m_items.resize(static_cast<std::size_t>(count), nullptr);
    }

protected:
    [[noreturn]] void Error(const QString &text) const { throw EListError(text); }

    void CheckIndex(int index, int highest) const
    {
        if (index < 0 || index > highest)
            Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    }

    // Small lists grow by 4 or 8; larger ones by the square root of their
    // capacity, so a list of 10,000 items grows by 100 at a time.
    virtual void Grow()
    {
        int delta = 4;
        if (m_capacity > 8)
            delta = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m_capacity))));
        else if (m_capacity > 4)
            delta = 8;
        SetCapacity(m_capacity + delta);
    }

    virtual void FreeItem(T *item)
    {
        if (OwnsObjects) {
            const std::unique_ptr<T> owned(item);
        }
    }

    void InsertAt(int index, T *item)
    {
        if (Count() == m_capacity)
            Grow();
        m_items.insert(m_items.begin() + index, item);
    }

private:
    std::vector<T *> m_items;
    int m_capacity = 0;
};

enum TDuplicates : char { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// A list kept in the order of Compare over the keys of its items.
template <typename T>
class TSortedObjectList : public TObjectList<T>
{
public:
    explicit TSortedObjectList(TDuplicates duplicates, bool ownsObjects = true)
        : TObjectList<T>(ownsObjects), Duplicates(duplicates)
    {
    }

    TDuplicates Duplicates;

    virtual const T *KeyOf(const T *item) const { return item; }
    // Negative, zero or positive as Key1 sorts before, with or after Key2.
    virtual int Compare(const T *key1, const T *key2) const = 0;

    // Binary search: whether Key is present, and where it is or would go
    // (with duplicates accepted, the first of the equal items).
    virtual bool Search(const T *key, int &index) const
    {
        bool found = false;
        int low = 0;
        int high = this->Count() - 1;
        while (low <= high) {
            const int middle = (low + high) >> 1;
            const int comparison = Compare(KeyOf(this->Items(middle)), key);
            if (comparison < 0) {
                low = middle + 1;
            } else {
                high = middle - 1;
                if (comparison == 0) {
                    found = true;
                    if (Duplicates != dupAccept)
                        low = middle;
                }
            }
        }
        index = low;
        return found;
    }

    // The index is ignored: the item goes to the place of its key.
    void Insert(int, T *item) override
    {
        int index = 0;
        if (Search(KeyOf(item), index)) {
            if (Duplicates == dupIgnore) {
                this->FreeItem(item);
                return;
            }
            if (Duplicates == dupError) {
                this->FreeItem(item);
                this->Error(QStringLiteral("Duplicate Object index"));
            }
        }
        this->InsertAt(index, item);
    }

    int Add(T *item) override
    {
        Insert(0, item);
        return 0;
    }

    int IndexOf(const T *item) const override
    {
        int index = 0;
        return Search(KeyOf(item), index) ? index : -1;
    }

    void Put(int, T *) override { this->Error(QStringLiteral("Cannot <Put> an Object in a sorted list!")); }
};

} // namespace zip
