/*
 * Keeps edits on two stacks, each with its start and the text before and after, so that undo and
 * redo are one swap run in opposite directions.
 */
#include "app/editor/edit_history.h"

#include <utility>

namespace tessarine {

void EditHistory::Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed) {
  Edit* last = undo_.empty() ? nullptr : &undo_.back();
  if (typed && typing_ && last != nullptr && from == to && last->from + last->inserted.bytes.size() == from) {
    // Positions count from the start of the joined text: with the edit at 10 and typing at 13,
    // position 0 becomes 3.
    for (const ForeignChar& c : text.foreign) last->inserted.foreign.push_back({c.pos + (from - last->from), c.code});
    last->inserted.bytes += text.bytes;
  } else {
    // The removed text must be sliced out before Replace overwrites it.
    undo_.push_back({from, document_.Slice(from, to), text});
  }
  redo_.clear();
  document_.Replace(from, to, text);
  typing_ = typed;
}

std::optional<GbkDocument::Span> EditHistory::Step(std::vector<Edit>& from, std::vector<Edit>& to, bool undo) {
  typing_ = false;
  if (from.empty()) return std::nullopt;
  Edit edit = std::move(from.back());
  from.pop_back();
  const EncodedText& gone = undo ? edit.inserted : edit.removed;
  const EncodedText& back = undo ? edit.removed : edit.inserted;
  document_.Replace(edit.from, edit.from + gone.bytes.size(), back);
  // `back` refers into `edit`, so its size is read before the move.
  const GbkDocument::Span placed{edit.from, edit.from + back.bytes.size()};
  to.push_back(std::move(edit));
  return placed;
}

void EditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  typing_ = false;
}

}  // namespace tessarine
