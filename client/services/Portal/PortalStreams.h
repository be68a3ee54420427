// Byte-stream helpers shared by the portal records: lists and maps in the layout of the portal's
// byte forms (a 32-bit count, then the elements; a map from its greatest key down). Reading never
// trusts the count for an allocation, so a hostile or cut stream costs only what it holds: a list
// or map whose stream runs short comes back empty.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QMap>

namespace PortalStream {

template <typename Container>
void WriteList(QDataStream& out, const Container& list)
{
    out << static_cast<quint32>(list.size());
    for (const auto& element : list)
        out << element;
}

// Replaces the contents of `list` with the stream's elements; empty when the stream runs short.
template <typename Container>
void ReadList(QDataStream& in, Container& list)
{
    list.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        typename Container::value_type element;
        in >> element;
        if (in.status() != QDataStream::Ok)
            break;
        list.append(element);
    }
    if (in.status() != QDataStream::Ok)
        list.clear();
}

template <typename Key, typename Value>
void WriteMap(QDataStream& out, const QMap<Key, Value>& map)
{
    out << static_cast<quint32>(map.size());
    auto it = map.constEnd();
    while (it != map.constBegin()) {
        --it;
        out << it.key() << it.value();
    }
}

// Clears `map`, then inserts the entries in stream order (a later equal key replaces the earlier);
// empty when the stream runs short.
template <typename Key, typename Value>
void ReadMap(QDataStream& in, QMap<Key, Value>& map)
{
    map.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Key key;
        Value value;
        in >> key >> value;
        if (in.status() != QDataStream::Ok)
            break;
        map.insert(key, value);
    }
    if (in.status() != QDataStream::Ok)
        map.clear();
}

}  // namespace PortalStream
