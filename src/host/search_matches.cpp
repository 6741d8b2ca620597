#include "host/search_matches.hpp"

#include <algorithm>
#include <utility>

namespace quenro {

namespace {

template <typename Kept>
bool better(const Kept& a, const Kept& b) {
    if (a.entry.modified_unix != b.entry.modified_unix) return a.entry.modified_unix > b.entry.modified_unix;
    return a.order < b.order;
}

}  // namespace

bool SearchMatches::count(std::uint64_t modified_unix) {
    ++found_;
    // A later match with the same time as the worst kept one comes after it.
    keeping_ = heap_.size() < limit_ || (!heap_.empty() && modified_unix > heap_.front().entry.modified_unix);
    return keeping_;
}

void SearchMatches::keep(FileEntry entry) {
    if (!std::exchange(keeping_, false)) return;
    const std::uint64_t order = found_ - 1;
    const auto by_rank = [](const Kept& a, const Kept& b) { return better(a, b); };
    if (heap_.size() == limit_) {
        std::pop_heap(heap_.begin(), heap_.end(), by_rank);
        heap_.pop_back();
    }
    heap_.push_back({std::move(entry), order});
    std::push_heap(heap_.begin(), heap_.end(), by_rank);
}

std::vector<FileEntry> SearchMatches::take_sorted() && {
    std::sort_heap(heap_.begin(), heap_.end(), [](const Kept& a, const Kept& b) { return better(a, b); });
    std::vector<FileEntry> sorted;
    sorted.reserve(heap_.size());
    for (Kept& kept : heap_) sorted.push_back(std::move(kept.entry));
    return sorted;
}

}  // namespace quenro
