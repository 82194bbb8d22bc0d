// Where a merge cuts and joins texts and what record count it writes, worked
// out from summaries of the texts (DeclarationSummary) rather than the texts
// themselves: the merge job splices its texts in memory by these plans, and
// the streaming merge, which never holds a whole text, by the same plans.
//
// A merge of a later file into the accumulated text M: the spliced text S is
// M up to its first "</Records>" (the head; all of M is dropped when it has
// none) followed by the later file's text after its first "<Records>" (the
// tail). The result is S with everything from its first "RECORDCOUNT=" up to
// its first "CJLX=" replaced by "RECORDCOUNT=\"N\" ", N the "Record " markers
// in S. No two of these markers can overlap, so a summary of where each
// first occurs, with the "Record " markers before it, says all that a merge
// needs, except for markers that the join of head and tail makes: those are
// found in the few bytes at both sides of the seam.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "merge/declaration_scan.h"

namespace tessarine {

// The accumulated text up to its first "</Records>".
struct HeadSummary {
  std::uint64_t length = 0;
  std::optional<MarkerAt> countAttribute;  // its first "RECORDCOUNT="
  std::optional<MarkerAt> countFollower;   // its first "CJLX="
  std::uint64_t records = 0;               // its "Record " markers
};

// The head of a text that a first file's load makes the accumulated text;
// `reference` must be a declaration.
HeadSummary ReferenceHead(const DeclarationSummary& reference);

// The offset in a later file's text where its tail begins; `later` must be
// a declaration.
std::uint64_t TailBegin(const DeclarationSummary& later);

// One merge. Offsets count in S, the head followed by the tail.
struct Splice {
  std::uint64_t countAt = 0;     // S's first "RECORDCOUNT="
  std::uint64_t followerAt = 0;  // S's first "CJLX="
  std::string attribute;         // "RECORDCOUNT=\"N\" ", which replaces what lies between
  HeadSummary next;              // the result's head
};

// The merge of the later file that `later` summarises (a declaration) into
// the accumulated text whose head `head` ends with the bytes `headEnd` (its
// last kSeamBytes, or all of it when shorter). Nothing when S would have no
// "RECORDCOUNT=" before its first "CJLX=".
std::optional<Splice> PlanSplice(const HeadSummary& head, std::string_view headEnd, const DeclarationSummary& later);

}  // namespace tessarine
