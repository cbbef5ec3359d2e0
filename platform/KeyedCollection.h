#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// A collection whose entries keep the order in which they were added and are
// found by a text key. Users, windows and shortcuts compare keys without regard
// to case; department counts compare them exactly.
template<typename T> class KeyedCollection
{
public:
    struct Entry
    {
        QString key;
        T value;
    };

    explicit KeyedCollection(Qt::CaseSensitivity cs = Qt::CaseInsensitive)
        : m_cs(cs)
    {}

    Qt::CaseSensitivity caseSensitivity() const { return m_cs; }

    // Adds at the end; refuses a key that is already there.
    bool add(const QString &key, T value)
    {
        const QString folded = fold(key);
        if (m_index.contains(folded))
            return false;
        m_index.insert(folded, m_entries.size());
        m_entries.append(Entry{key, std::move(value)});
        return true;
    }

    bool contains(const QString &key) const { return m_index.contains(fold(key)); }

    T value(const QString &key, const T &fallback = T()) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? fallback : m_entries.at(*it).value;
    }

    T *find(const QString &key)
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? nullptr : &m_entries[*it].value;
    }

    const T *find(const QString &key) const
    {
        const auto it = m_index.constFind(fold(key));
        return it == m_index.constEnd() ? nullptr : &m_entries.at(*it).value;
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
        m_entries.removeAt(*it);
        reindex();
        return true;
    }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    const Entry &entryAt(qsizetype i) const { return m_entries.at(i); }
    const T &at(qsizetype i) const { return m_entries.at(i).value; }
    T &at(qsizetype i) { return m_entries[i].value; }
    const T &last() const { return m_entries.last().value; }

    QStringList keys() const
    {
        QStringList out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.append(e.key);
        return out;
    }

    // A copy, for loops whose body may change the collection.
    QList<T> values() const
    {
        QList<T> out;
        out.reserve(m_entries.size());
        for (const Entry &e : m_entries)
            out.append(e.value);
        return out;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QString fold(const QString &key) const
    {
        return m_cs == Qt::CaseInsensitive ? key.toCaseFolded() : key;
    }

    void reindex()
    {
        m_index.clear();
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_index.insert(fold(m_entries.at(i).key), i);
    }

    Qt::CaseSensitivity m_cs;
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};
