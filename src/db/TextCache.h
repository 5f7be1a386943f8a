#pragma once
// A small cache of what is derived from a statement's text alone (its translation, its
// server text), kept per connection: a window runs the same texts over and over, while
// texts built with their values in them come and go. When full, the entry unused for
// longest goes.

#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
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
        // The same few texts come back as the very same strings (the caller's kept
        // statement, a set's write texts): found by where their characters are, without
        // reading them. A kept key holds its characters, so no other text can be there.
        for (Node* node : m_recent)
            if (node && node->first.constData() == text.constData() && node->first.size() == text.size()) {
                node->second.lastUse = ++m_clock;
                return node->second.value;
            }
        auto found = m_kept.find(text);
        if (found == m_kept.end()) {
            auto value = std::make_shared<const Value>(make(text));
            if (m_kept.size() >= m_capacity) {
                const auto oldest = std::min_element(m_kept.begin(), m_kept.end(), [](const auto& a, const auto& b) {
                    return a.second.lastUse < b.second.lastUse;
                });
                for (Node*& node : m_recent)
                    if (node == &*oldest)
                        node = nullptr;
                m_kept.erase(oldest);
            }
            found = m_kept.emplace(text, Entry{value, 0}).first;
        }
        found->second.lastUse = ++m_clock;
        if (std::find(m_recent.begin(), m_recent.end(), &*found) == m_recent.end()) {
            m_recent[m_nextRecent] = &*found;
            m_nextRecent = (m_nextRecent + 1) % m_recent.size();
        }
        return found->second.value;
    }

private:
    struct Entry {
        std::shared_ptr<const Value> value;
        std::uint64_t lastUse = 0;
    };
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept { return qHash(text); }
    };
    using Map = std::unordered_map<QString, Entry, TextHash>;
    using Node = typename Map::value_type;
    Map m_kept;
    std::size_t m_capacity;
    std::uint64_t m_clock = 0;
    // The entries found last (elements of the map stay where they are until erased).
    std::array<Node*, 8> m_recent{};
    std::size_t m_nextRecent = 0;
};

} // namespace kalmor::db
