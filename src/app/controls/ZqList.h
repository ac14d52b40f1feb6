#pragma once

#include <QList>

#include <functional>

class TZqList;

// One pair of the list as an event sees it; valid only during the event call.
struct TZqListChange
{
    void *Item1 = nullptr;
    void *Item2 = nullptr;
    qint32 Index = 0;
};

using TZqListNotify = std::function<void(TZqList *sender)>;
using TZqListChangeEvent = std::function<void(TZqList *sender, const TZqListChange &change)>;

// A list of item pairs (two parallel lists) that reports every change.
class TZqList
{
public:
    virtual ~TZqList() = default;

    virtual void *GetItem2(int index) const;
    virtual void SetItem2(int index, void *item);
    virtual void *GetItem1(int index) const;
    virtual void SetItem1(int index, void *item);
    virtual int Add(void *item1, void *item2);
    virtual void Delete(int index);
    virtual int IndexOf1(void *item) const;
    virtual int IndexOf2(void *item) const;
    virtual void Clear();
    virtual int GetCount() const;

    TZqListChangeEvent OnItemAdded;
    TZqListChangeEvent OnItemDeleted;
    TZqListNotify OnBeforeClear;
    TZqListNotify OnAfterClear;
    TZqListChangeEvent OnItem1Changed;
    TZqListChangeEvent OnItem2Changed;
    // Two indexes exchanged; no operation of the list fires it.
    std::function<void(TZqList *sender, int index1, int index2)> OnItemsExchanged;

private:
    void CheckIndex(int index) const;

    QList<void *> m_items1;
    QList<void *> m_items2;
};
