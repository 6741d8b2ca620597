// Keeping only the best matches while walking must answer what keeping them
// all, sorting them once (stable, newest first) and cutting the list did:
// the same entries in the same order, ties in the order they were found.

#include "host/search_matches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quenro {
namespace {

std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

TEST(SearchMatchesTest, AnswersWhatSortingEveryMatchAndCuttingDid) {
    std::mt19937 random(39);
    for (const std::size_t limit : {1u, 2u, 7u, 100u, 1000u}) {
        for (const std::size_t found : {0u, 1u, 6u, 7u, 8u, 250u, 3000u}) {
            for (const std::uint64_t spread : {1u, 3u, 50u, 1'000'000u}) {  // 1: every time equal
                SCOPED_TRACE(std::to_string(limit) + " of " + std::to_string(found) + ", times below " +
                             std::to_string(spread));
                std::vector<FileEntry> all;
                SearchMatches kept(limit);
                for (std::size_t i = 0; i < found; ++i) {
                    FileEntry entry{"m" + std::to_string(i), "/p/m" + std::to_string(i), false, i, random() % spread};
                    all.push_back(entry);
                    if (kept.count(entry.modified_unix)) kept.keep(entry);
                }
                std::stable_sort(all.begin(), all.end(), [](const FileEntry& a, const FileEntry& b) {
                    return a.modified_unix > b.modified_unix;
                });
                const bool cut = all.size() > limit;
                if (cut) all.resize(limit);
                EXPECT_EQ(kept.cut(), cut);
                EXPECT_EQ(names_of(std::move(kept).take_sorted()), names_of(all));
            }
        }
    }
}

}  // namespace
}  // namespace quenro
