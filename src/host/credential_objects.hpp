#pragma once
// The objects seen under a credential name, remembered by what they are. A
// key folder renamed into the place of an ordinary one is no link, and both
// when it is opened and when its name is looked up again it sits where the
// ordinary one was, exactly as after a user's own rename: no look at names at
// one moment tells the two apart, but the key folder was seen under its
// blocked name before. The file tools refuse every folder and file they open
// that is one of these. Shared by all threads.

#include <cstddef>

#include "platform/object_identity.hpp"

namespace quenro {

// How many objects are remembered at most; beyond it the one remembered
// longest ago is let go.
inline constexpr std::size_t kRememberedCredentialObjects = 4096;

// Looks at the places below the home where credentials are kept
// (credential_places_below) and remembers what is there now: when the host
// tools start and at every call of a file tool, so that what moves away from
// there later is still known.
void remember_home_credential_objects();

// Remembers an object a walk met under a blocked name.
void remember_credential_object(const platform::ObjectIdentity& identity);

// True for an object once seen under a credential name.
bool is_credential_object(const platform::ObjectIdentity& identity);

// The test every open of one tool call takes (is_credential_object), with
// what lies at the home's credential places now remembered first.
platform::RefusedObject credential_objects_now();

}  // namespace quenro
