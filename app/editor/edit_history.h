// The changes made to a GbkDocument, kept for undo and redo. Typing at the
// caret joins the change before it while it goes on where that one ended,
// so that one undo takes back a typed word, not a character.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/editor/gbk_document.h"

namespace tessarine {

class EditHistory {
 public:
  explicit EditHistory(GbkDocument& document) : document_(document) {}
  EditHistory(const EditHistory&) = delete;
  EditHistory& operator=(const EditHistory&) = delete;

  // Replaces bytes [from, to) of the document by `text` and keeps the
  // change; what was undone can no longer be redone. `typed` text joins the
  // last change when that was typed too and ends at `from`.
  void Change(std::size_t from, std::size_t to, const EncodedText& text, bool typed);
  // Takes back the last change, or makes again the last one taken back.
  // Returns the bytes it put in place, or nothing when there was none.
  std::optional<GbkDocument::Span> Undo() { return Step(undo_, redo_, true); }
  std::optional<GbkDocument::Span> Redo() { return Step(redo_, undo_, false); }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // Forgets every change: the text was set anew.
  void Clear();
  // The next typed text is a change of its own: the caret has moved.
  void EndTyping() { typing_ = false; }

 private:
  struct Edit {
    std::size_t from;
    EncodedText removed;
    EncodedText inserted;
  };
  std::optional<GbkDocument::Span> Step(std::vector<Edit>& from, std::vector<Edit>& to, bool undo);

  GbkDocument& document_;
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  bool typing_ = false;  // the last change was typed: more typing joins it
};

}  // namespace tessarine
