// Flat lists of things (edges, corners) by a vertex of each, for the
// searches that look at what lies at a vertex and at those it matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessarin_host {

// The items at vertex v are items[start[v - lowest]] ..
// items[start[v - lowest + 1] - 1], in the order they were listed.
template <typename Item> struct ByVertex {
    int lowest = 0;
    std::vector<std::uint32_t> start;
    std::vector<Item> items;

    std::span<const Item> At(int vertex) const {
        if (vertex < lowest || static_cast<std::size_t>(vertex - lowest) + 1 >= start.size()) {
            return {};
        }
        const auto at = static_cast<std::size_t>(vertex - lowest);
        return std::span<const Item>(items).subspan(start[at], start[at + 1] - start[at]);
    }
};

// Each of `sources` listed at vertex keyOf(source), lowest .. highest, as
// itemOf(source).
template <typename Item, typename Source, typename KeyOf, typename ItemOf>
ByVertex<Item> ListByVertex(const std::vector<Source>& sources, int lowest, int highest,
                            KeyOf keyOf, ItemOf itemOf) {
    ByVertex<Item> list;
    list.lowest = lowest;
    list.start.assign(static_cast<std::size_t>(highest - lowest) + 2, 0);
    for (const Source& source : sources) {
        ++list.start[static_cast<std::size_t>(keyOf(source) - lowest) + 1];
    }
    for (std::size_t k = 0; k + 1 < list.start.size(); ++k) {
        list.start[k + 1] += list.start[k];
    }
    list.items.resize(sources.size());
    std::vector<std::uint32_t> next(list.start.begin(), list.start.end() - 1);
    for (const Source& source : sources) {
        list.items[next[static_cast<std::size_t>(keyOf(source) - lowest)]++] = itemOf(source);
    }
    return list;
}

} // namespace tessarin_host
