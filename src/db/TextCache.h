#pragma once
// A small cache of what is derived from a statement's text alone (its translation, its
// server text), kept per connection: a window runs the same texts over and over, while
// texts built with their values in them come and go. When full, the entry unused for
// longest goes.

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kalmor::db {

template <typename Value>
class TextCache {
public:
    explicit TextCache(std::size_t capacity) : m_capacity(capacity) {}

    // The value kept for `text`, made by make(text) when none is kept. The value stays
    // valid for its holder after the entry goes.
    template <typename Make>
    std::shared_ptr<const Value> get(const QString& text, Make make)
    {
        if (auto found = m_kept.find(text); found != m_kept.end()) {
            found->second.lastUse = ++m_clock;
            return found->second.value;
        }
        auto value = std::make_shared<const Value>(make(text));
        if (m_kept.size() >= m_capacity)
            m_kept.erase(std::min_element(m_kept.begin(), m_kept.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        m_kept[text] = Entry{value, ++m_clock};
        return value;
    }

private:
    struct Entry {
        std::shared_ptr<const Value> value;
        std::uint64_t lastUse = 0;
    };
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    std::unordered_map<QString, Entry, TextHash> m_kept;
    std::size_t m_capacity;
    std::uint64_t m_clock = 0;
};

} // namespace kalmor::db
