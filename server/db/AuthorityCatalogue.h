#pragma once
// The authority catalogue: every item the authority tree shows and `tAuth` holds. Top-level
// groups (two digits) hang under "00", screens and menu entries (four digits) under their
// group, the actions of a screen (six or seven digits) under the screen. The menu and
// navigation captions are the QXName texts that `prTAuthItems` hands to the main window.

#include <span>

namespace fleet::db {

/// One row of `tAuth`. Texts are UTF-8.
struct AuthorityItem {
    const char* code;    // QXCode
    const char* caption; // QXName
    const char* parent;  // Prid: "00" for a top-level group
};

/// The whole catalogue in tree order: each group, then each of its screens followed by the
/// screen's actions.
std::span<const AuthorityItem> AuthorityCatalogue();

/// The parent code of the top-level groups.
inline constexpr const char* kAuthorityRoot = "00";

} // namespace fleet::db
