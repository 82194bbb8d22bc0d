// Placeholder until the editor lands: keeps the bytes, shows nothing.
#include "app/editor/gbk_memo.h"

#include <map>

namespace tessarine {

namespace {
std::string& Store(const GbkMemo* memo) {
  static std::map<const GbkMemo*, std::string> stores;
  return stores[memo];
}
}  // namespace

GbkMemo::GbkMemo(QWidget* parent) : QAbstractScrollArea(parent) {}
GbkMemo::~GbkMemo() = default;
void GbkMemo::SetBytes(std::string bytes) { Store(this) = std::move(bytes); }
void GbkMemo::AppendBytes(std::string_view bytes) { Store(this) += bytes; }
void GbkMemo::ClearBytes() { Store(this).clear(); }
std::string GbkMemo::Bytes() const { return Store(this); }

}  // namespace tessarine
