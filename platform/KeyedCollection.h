#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <iterator>
#include <list>
#include <utility>

// A collection whose entries keep the order in which they were added and are
// found by a text key. Users, windows and shortcuts compare keys without regard
// to case; department counts compare them exactly.
//
// The entries sit in a linked list and the index points straight at them, so
// adding, finding and removing cost the same with ten entries or fifty
// thousand: a whole office logging out at once must not rebuild anything.
// It has no bound of its own: what it holds is bounded by its owner (the
// users on line, the windows open, the remembered users' bound).
template<typename T> class KeyedCollection
{
public:
    struct Entry
    {
        QString key;
        T value;
    };
    using const_iterator = typename std::list<Entry>::const_iterator;
    using const_reverse_iterator = typename std::list<Entry>::const_reverse_iterator;

    explicit KeyedCollection(Qt::CaseSensitivity cs = Qt::CaseInsensitive)
        : m_cs(cs)
    {}

    // The index holds positions in the list, so a copy builds its own.
    KeyedCollection(const KeyedCollection &other)
        : m_cs(other.m_cs)
    {
        for (const Entry &e : other.m_entries)
            add(e.key, e.value);
    }
    KeyedCollection &operator=(const KeyedCollection &other)
    {
        if (this != &other) {
            KeyedCollection copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // A moved list keeps its nodes, so the moved index stays right.
    KeyedCollection(KeyedCollection &&) noexcept = default;
    KeyedCollection &operator=(KeyedCollection &&) noexcept = default;

    Qt::CaseSensitivity caseSensitivity() const { return m_cs; }

    // Adds at the end; refuses a key that is already there.
    bool add(const QString &key, T value)
    {
        const QString folded = fold(key);
        if (m_index.contains(folded))
            return false;
        m_entries.push_back(Entry{key, std::move(value)});
        m_index.insert(folded, std::prev(m_entries.end()));
        return true;
    }

    bool contains(const QString &key) const { return m_index.contains(fold(key)); }

    T value(const QString &key, const T &fallback = T()) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? fallback : (*it)->value;
    }

    T *find(const QString &key)
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? nullptr : &(*it)->value;
    }

    const T *find(const QString &key) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? nullptr : &(*it)->value;
    }

    // Replaces the value of an existing key or adds a new entry at the end.
    void set(const QString &key, T value)
    {
        if (T *existing = find(key))
            *existing = std::move(value);
        else
            add(key, std::move(value));
    }

    bool remove(const QString &key)
    {
        const auto it = m_index.constFind(fold(key));
        if (it == m_index.constEnd())
            return false;
        m_entries.erase(*it);
        m_index.erase(it);
        return true;
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    // Lets the index go of the room it kept for entries since removed.
    void squeeze() { m_index.squeeze(); }

    qsizetype count() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    const T &last() const { return m_entries.back().value; }

    QStringList keys() const
    {
        QStringList out;
        out.reserve(count());
        for (const Entry &e : m_entries)
            out.append(e.key);
        return out;
    }

    // A copy, for loops whose body may change the collection.
    QList<T> values() const
    {
        QList<T> out;
        out.reserve(count());
        for (const Entry &e : m_entries)
            out.append(e.value);
        return out;
    }

    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }
    // Newest first.
    const_reverse_iterator rbegin() const { return m_entries.crbegin(); }
    const_reverse_iterator rend() const { return m_entries.crend(); }

private:
    using Node = typename std::list<Entry>::iterator;

    QString fold(const QString &key) const
    {
        return m_cs == Qt::CaseInsensitive ? key.toCaseFolded() : key;
    }

    Qt::CaseSensitivity m_cs;
    std::list<Entry> m_entries;
    QHash<QString, Node> m_index;
};
