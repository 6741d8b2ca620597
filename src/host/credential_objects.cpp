#include "host/credential_objects.hpp"

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>

#include "host/credential_blocklist.hpp"
#include "platform/home.hpp"

namespace quenro {

namespace {

struct IdentityHash {
    std::size_t operator()(const platform::ObjectIdentity& id) const noexcept {
        const std::hash<std::uint64_t> hash;
        return hash(id.file) ^ (hash(id.volume) * 31) ^ (hash(id.born) * 1'000'003);
    }
};

// A walk can meet any number of entries under blocked names (a tree the
// agent is pointed at may hold thousands of "credentials" folders), so what
// is remembered is bounded, and the object remembered longest ago is let go
// first. The home's own places are remembered again at every call and so
// stay among the newest; a key folder moved away from them is let go only
// after kRememberedCredentialObjects other objects were seen since.
class Remembered {
public:
    void add(const platform::ObjectIdentity& identity) {
        const std::lock_guard lock(mutex_);
        if (const auto found = index_.find(identity); found != index_.end()) {
            order_.splice(order_.end(), order_, found->second);
            return;
        }
        order_.push_back(identity);
        index_.emplace(identity, std::prev(order_.end()));
        if (order_.size() > kRememberedCredentialObjects) {
            index_.erase(order_.front());
            order_.pop_front();
        }
    }

    bool has(const platform::ObjectIdentity& identity) const {
        const std::lock_guard lock(mutex_);
        return index_.contains(identity);
    }

private:
    mutable std::mutex mutex_;
    std::list<platform::ObjectIdentity> order_;  // the newest last
    std::unordered_map<platform::ObjectIdentity, std::list<platform::ObjectIdentity>::iterator, IdentityHash> index_;
};

Remembered& remembered() {
    static Remembered objects;
    return objects;
}

}  // namespace

void remember_home_credential_objects() {
    const auto home = platform::home_directory();
    if (!home) return;
    for (const auto& place : credential_places_below(*home))
        if (const auto identity = platform::identity_at(place)) remembered().add(*identity);
}

void remember_credential_object(const platform::ObjectIdentity& identity) { remembered().add(identity); }

bool is_credential_object(const platform::ObjectIdentity& identity) { return remembered().has(identity); }

platform::RefusedObject credential_objects_now() {
    remember_home_credential_objects();
    return is_credential_object;
}

}  // namespace quenro
