#include "merge/splice.h"

#include "merge/text.h"

namespace tessarine {

namespace {

constexpr std::string_view kCountAttribute = MarkerText(Marker::kCountAttribute);
constexpr std::string_view kCountFollower = MarkerText(Marker::kCountFollower);
constexpr std::string_view kListClose = MarkerText(Marker::kListClose);

// Where `marker` lies across the joint of `seam`, the head's last bytes and
// then the tail's first: the offset in `seam` of its first byte.
std::optional<std::size_t> AcrossJoint(std::string_view seam, std::size_t joint, std::string_view marker) {
  const std::size_t from = joint >= marker.size() - 1 ? joint - (marker.size() - 1) : 0;
  for (std::size_t at = from; at < joint; ++at) {
    if (seam.substr(at, marker.size()) == marker) return at;
  }
  return std::nullopt;
}

// An occurrence in S, and whether it lies in the tail.
struct InSpliced {
  MarkerAt marker;
  bool inTail;
};

}  // namespace

HeadSummary ReferenceHead(const DeclarationSummary& reference) {
  const MarkerAt closing = *reference.First(Marker::kListClose);
  const auto before = [&closing](const std::optional<MarkerAt>& marker) {
    return marker && marker->at < closing.at ? marker : std::nullopt;
  };
  return {closing.at, before(reference.First(Marker::kCountAttribute)),
          before(reference.First(Marker::kCountFollower)), closing.recordsBefore};
}

std::uint64_t TailBegin(const DeclarationSummary& later) {
  return later.First(Marker::kListOpen)->at + MarkerText(Marker::kListOpen).size();
}

std::optional<Splice> PlanSplice(const HeadSummary& head, std::string_view headEnd, const DeclarationSummary& later) {
  const std::uint64_t tailBegin = TailBegin(later);
  const std::uint64_t recordsBeforeTail = later.First(Marker::kListOpen)->recordsBefore;

  // Markers that only the join makes. At most one marker can lie across it.
  const std::string seam = std::string(headEnd) + later.listStart;
  const std::uint64_t seamStart = head.length - headEnd.size();
  const auto acrossJoint = [&](std::string_view marker) -> std::optional<InSpliced> {
    const std::optional<std::size_t> at = AcrossJoint(seam, headEnd.size(), marker);
    if (!at) return std::nullopt;
    return InSpliced{{seamStart + *at, head.records}, false};
  };
  const std::uint64_t seamRecords = AcrossJoint(seam, headEnd.size(), kRecordMarker) ? 1 : 0;
  const auto inTail = [&](const std::optional<MarkerAt>& marker) -> std::optional<InSpliced> {
    if (!marker) return std::nullopt;
    return InSpliced{{head.length + (marker->at - tailBegin), head.records + seamRecords + marker->recordsBefore - recordsBeforeTail},
                     true};
  };
  const auto inHead = [](const std::optional<MarkerAt>& marker) -> std::optional<InSpliced> {
    if (!marker) return std::nullopt;
    return InSpliced{*marker, false};
  };
  // The first in S: in the head, across the joint, or in the tail.
  const auto first = [](std::initializer_list<std::optional<InSpliced>> candidates) -> std::optional<InSpliced> {
    for (const std::optional<InSpliced>& candidate : candidates) {
      if (candidate) return candidate;
    }
    return std::nullopt;
  };

  const std::optional<InSpliced> count =
      first({inHead(head.countAttribute), acrossJoint(kCountAttribute), inTail(later.listCountAttribute)});
  const std::optional<InSpliced> follower =
      first({inHead(head.countFollower), acrossJoint(kCountFollower), inTail(later.listCountFollower)});
  if (!count || !follower || follower->marker.at < count->marker.at) return std::nullopt;
  const MarkerAt p = count->marker;
  const MarkerAt q = follower->marker;

  Splice splice;
  splice.countAt = p.at;
  splice.followerAt = q.at;
  const std::uint64_t records = head.records + seamRecords + (later.records - recordsBeforeTail);
  splice.attribute = std::string(kCountAttribute) + "\"" + DecimalText(records) + "\" ";

  // The result's first "</Records>": the first of S's that the rewrite
  // keeps. The head holds none, so it lies across the joint or in the tail;
  // past a rewrite that swallowed the tail's first, it is the first after
  // the tail's "CJLX=".
  std::optional<InSpliced> closing;
  for (const std::optional<InSpliced>& candidate :
       {acrossJoint(kListClose), inTail(later.First(Marker::kListClose)),
        follower->inTail ? inTail(later.closingAfterListFollower) : std::nullopt}) {
    if (candidate && (candidate->marker.at < p.at || candidate->marker.at >= q.at)) {
      closing = candidate;
      break;
    }
  }
  const std::uint64_t attributeLength = splice.attribute.size();
  if (!closing) {
    splice.next = {};
  } else if (closing->marker.at < p.at) {
    splice.next = {closing->marker.at, std::nullopt, std::nullopt, closing->marker.recordsBefore};
  } else {
    splice.next = {closing->marker.at - (q.at - p.at) + attributeLength,
                   MarkerAt{p.at, p.recordsBefore},
                   MarkerAt{p.at + attributeLength, p.recordsBefore},
                   p.recordsBefore + (closing->marker.recordsBefore - q.recordsBefore)};
  }
  return splice;
}

}  // namespace tessarine
