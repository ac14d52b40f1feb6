/*
 * Keeps two parallel lists of untyped pointers, with one entry of each per index. After each add,
 * delete, replacement and clear it calls whichever callbacks are set. The list never deletes what
 * it points to, so freeing items is left to its users. The change callbacks receive the pair as it
 * stood before the change.
 */
#include "app/controls/ZqList.h"

#include "platform/Exception.h"

void *TZqList::GetItem2(int index) const
{
    return m_items2.at(index);
}

void TZqList::SetItem2(int index, void *item)
{
    CheckIndex(index);
    // Captures the pair before the write, so the callback sees both old items together with their
    // index.
    const TZqListChange before{m_items1[index], m_items2[index], index};
    m_items2[index] = item;
    if (OnItem2Changed)
        OnItem2Changed(this, before);
}

void *TZqList::GetItem1(int index) const
{
    return m_items1.at(index);
}

void TZqList::SetItem1(int index, void *item)
{
    CheckIndex(index);
    const TZqListChange before{m_items1[index], m_items2[index], index};
    m_items1[index] = item;
    if (OnItem1Changed)
        OnItem1Changed(this, before);
}

int TZqList::Add(void *item1, void *item2)
{
    m_items1.append(item1);
    m_items2.append(item2);
    const int index = int(m_items1.size()) - 1;
    if (OnItemAdded)
        OnItemAdded(this, TZqListChange{item1, item2, index});
    return index;
}

void TZqList::Delete(int index)
{
    // Taken before removal. After the removal, the reported index names the pair that followed.
    const TZqListChange removed{m_items1.at(index), m_items2.at(index), index};
    m_items1.removeAt(index);
    m_items2.removeAt(index);
    if (OnItemDeleted)
        OnItemDeleted(this, removed);
}

int TZqList::IndexOf1(void *item) const
{
    return int(m_items1.indexOf(item));
}

int TZqList::IndexOf2(void *item) const
{
    return int(m_items2.indexOf(item));
}

void TZqList::Clear()
{
    // Fires while the items are still in the list, so a handler can walk through them and free
    // them.
    if (OnBeforeClear)
        OnBeforeClear(this);
    m_items1.clear();
    m_items2.clear();
    if (OnAfterClear)
        OnAfterClear(this);
}

int TZqList::GetCount() const
{
    return int(m_items1.size());
}

void TZqList::CheckIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        throw Exception(QStringLiteral("Index out of bounds!"));
}
