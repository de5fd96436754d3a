#pragma once
// File names as Windows matches and orders them: without regard to letter case, by the upper case
// of their UTF-16 units (RtlUpcaseUnicodeChar's mapping, which NTFS uses). Names are UTF-8, as
// POSIX file names are.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dir.h"

namespace tarnwick::platform {

// The name as Windows matches it without regard to case: every UTF-16 unit upper-cased, then
// UTF-8 again. A name that is not valid UTF-8 folds to itself behind a 0xFF byte (which valid
// UTF-8 never holds), so that it matches only itself.
std::string FoldedName(std::string_view name);
// The same into out, whose memory a caller that folds many names reuses.
void FoldName(std::string_view name, std::string& out);

// Whether two names of one path part are the same name to Windows: FoldedName(a) == FoldedName(b).
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// <0, 0 or >0: the order in which Windows lists a folder's names on NTFS, the upper-cased UTF-16
// units compared one by one; names that are the same name to Windows (possible on POSIX only) in
// the order of their bytes, so that only equal names tie. Bytes that are not valid UTF-8 count
// as U+FFFD.
int CompareListingOrder(std::string_view a, std::string_view b);
// The first key of that order, made once per name for a sort: its units compare as the names do
// before their bytes break a tie.
std::u16string ListingKey(std::string_view name);
// Puts a folder's entries in that order; the POSIX backend lists every folder so. readdir's own
// order differs between file systems and machines; this one makes a scan's reports the same
// wherever the tree lies, and the same as on Windows.
void SortAsDelivered(std::vector<DirEntry>& entries);

}  // namespace tarnwick::platform
