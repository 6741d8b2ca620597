#pragma once
// The matches a search keeps while it walks: only the best `limit` of them in
// the order the answer uses (newest `modified_unix` first, equal times in the
// order the walk found them), so that memory holds no more than the answer
// will, however many files match on the way.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/records.hpp"

namespace quenro {

class SearchMatches {
public:
    explicit SearchMatches(std::size_t limit) : limit_(limit) {}

    // Counts a match with this time, found now, and answers whether it is
    // among the best so far; only then is its record built (which costs the
    // length of its path) and handed to keep().
    bool count(std::uint64_t modified_unix);
    void keep(FileEntry entry);

    // More matches were found than are kept.
    bool cut() const { return found_ > limit_; }

    // The kept matches, best first; the same list as sorting every match
    // found (stable, newest first) and keeping the first `limit`.
    std::vector<FileEntry> take_sorted() &&;

private:
    struct Kept {
        FileEntry entry;
        std::uint64_t order;  // which match of the walk it was
    };
    std::size_t limit_;
    std::uint64_t found_ = 0;
    bool keeping_ = false;  // the last match counted is to be kept
    std::vector<Kept> heap_;  // the worst kept match on top
};

}  // namespace quenro
